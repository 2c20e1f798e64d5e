// zun-host serve's transport on Boost.Beast: the accept loop, one session per
// connection with its deadlines, the worker pool and the graceful stop.
#include "host/http/http_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <csignal>
#include <optional>
#include <set>
#include <utility>

#include "host/core/host_log.h"
#include "host/core/host_messages.h"
#include "host/http/http_front.h"

namespace zun::host {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;
using boost::system::error_code;

namespace {

// Listen binds this address only, so the server takes connections from the same machine alone.
constexpr const char* kLoopback = "127.0.0.1";
// The Content-Type of an answer that names none, and of the 503 sent past the connection cap.
constexpr const char* kJsonType = "application/json";
// A client that does not read its answer is dropped after this long.
constexpr std::chrono::seconds kWriteTimeout{30};
// A live log stream looks for new lines this often and sends a comment line
// after this many quiet looks, to notice a page that went away.
constexpr std::chrono::milliseconds kStreamWake{250};
// At a 250 ms wake, the twentieth quiet look in a row sends the heartbeat. A silent stream
// therefore writes one roughly every five seconds (19 waits, 4.75 s).
constexpr int kQuietWakesPerHeartbeat = 20;
// A Server-Sent Events line that starts with a colon is a comment, so readers skip it, yet writing
// it still fails once the page has gone.
constexpr std::string_view kHeartbeat = ": idle\n\n";
// After a refusal the unread rest of a request is drained this long (so the
// client reads the answer instead of a reset), at most this much of it.
constexpr std::chrono::seconds kLingerTime{1};
constexpr size_t kLingerBytes = 1u << 20;
// Connections still open this long after a stop are closed regardless.
constexpr std::chrono::seconds kStopGrace{2};
// An accept that fails (out of descriptors) is retried after this pause.
constexpr std::chrono::milliseconds kAcceptRetry{50};

class Session;

}  // namespace

// Everything the I/O thread and the sessions share; each Session keeps a reference to it, so it
// must outlive all of them.
struct HttpServer::State {
  // A workers count of 0 still gives the pool one thread.
  State(HttpFront& served, const HttpLimits& held)
      : front(served), limits(held), workers(held.workers == 0 ? 1 : held.workers) {}

  // Set before any member is destroyed, so a Session released while io is torn down makes Forget
  // return without touching sessions.
  ~State() { closingDown = true; }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  HttpFront& front;
  HttpLimits limits;
  // Declared before the loop: sessions whose handlers the loop destroys last
  // still find them.
  bool closingDown = false;
  // Each Session adds itself in its constructor and leaves through Forget in its destructor, so
  // the set's size is the count Accept checks against maxConnections.
  std::set<Session*> sessions;  // the I/O thread's alone
  // The hint of 1 matches the one thread, the caller of Run, that runs this context; every session
  // handler and StopNow run there.
  net::io_context io{1};
  // Runs HttpFront::Respond for each dispatched request, so a slow answer does not hold up the I/O
  // thread.
  net::thread_pool workers;
  tcp::acceptor acceptor{io};
  net::signal_set signals{io, SIGINT, SIGTERM};
  net::steady_timer retryTimer{io};
  net::steady_timer graceTimer{io};
  uint16_t port = 0;
  bool stopping = false;
  std::function<void()> onStopping;

  void Accept();
  void Refuse(tcp::socket socket);
  void StopNow();
  void Forget(Session* session);
};

namespace {

HostResponse ErrorAnswer(int status, const std::string& text) { return ErrorResponse(status, text); }

// Copies the answer's headers except those IsServerOwnedHeader drops, then sets a Content-Type
// only if none came through: a plugin's own Content-Type header wins, then contentType, then JSON.
template <typename Response>
void SetAnswerFields(Response& response, const HostResponse& answer) {
  for (const auto& [name, value] : answer.headers) {
    if (!IsServerOwnedHeader(name)) response.insert(name, value);
  }
  if (response.find(http::field::content_type) == response.end()) {
    response.set(http::field::content_type, answer.contentType.empty() ? kJsonType : answer.contentType);
  }
}

// One connection from accept to close. Pending handlers hold it by shared_ptr, so Close only
// cancels; the session is destroyed once the cancelled handlers have run and started nothing new.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(HttpServer::State& server, tcp::socket socket)
      : server_(server),
        socket_(std::move(socket)),
        deadline_(socket_.get_executor()),
        streamTimer_(socket_.get_executor()) {
    server_.sessions.insert(this);
  }
  ~Session() { server_.Forget(this); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The first request waits for headers up to headerTimeout; later ones on a kept-alive connection
  // get idleTimeout instead (see Write).
  void Start() { ReadHeader(server_.limits.headerTimeout); }
  // StopNow leaves busy sessions open so the answer their worker computes can still be written.
  [[nodiscard]] bool Busy() const { return busy_; }

  void Close() {
    error_code ignored;
    deadline_.cancel();
    streamTimer_.cancel();
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

 private:
  using Parser = http::request_parser<http::string_body>;

  // Cancels the socket's operations when `limit` passes; the handler that
  // sees the cancellation reads timedOut_.
  void Arm(std::chrono::steady_clock::duration limit) {
    // Cleared on each arm so a timeout seen by an earlier read or write cannot mark the next
    // failure as one.
    timedOut_ = false;
    // A timer fired for an older arm changes nothing: armed 3 against generation_ 4 after a Disarm
    // returns at once.
    const unsigned armed = ++generation_;
    deadline_.expires_after(limit);
    // Only a weak pointer is held, so a pending deadline does not keep an otherwise finished
    // session alive.
    deadline_.async_wait([self = weak_from_this(), armed](error_code failure) {
      auto session = self.lock();
      if (failure || !session || session->generation_ != armed) return;
      session->timedOut_ = true;
      error_code ignored;
      // The pending read or write then completes with an error, and its handler finds timedOut_
      // set.
      session->socket_.cancel(ignored);
    });
  }

  void Disarm() {
    // Bumping generation_ as well covers a timer that already expired and whose handler is queued,
    // which cancel can no longer stop.
    ++generation_;
    deadline_.cancel();
  }

  void ReadHeader(std::chrono::milliseconds limit) {
    // A fresh parser for each request, with its limits set before any byte is read.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.limits.maxHeaders));
    parser_->body_limit(server_.limits.maxBody);
    Arm(limit);
    http::async_read_header(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](error_code failure, size_t) { self->OnHeader(failure); });
  }

  void OnHeader(error_code failure) {
    Disarm();
    if (failure) return Failed(failure, true);
    const auto& message = parser_->get();
    request_ = HostRequest{};
    request_.method = std::string(message.method_string());
    request_.path = std::string(message.target());
    for (const auto& field : message) request_.headers.emplace_back(field.name_string(), field.value());
    request_.contentType = std::string(message[http::field::content_type]);
    // HEAD answers keep the GET length but send no body; see Write.
    head_ = message.method() == http::verb::head;
    keepAlive_ = message.keep_alive();
    // Beast reports chunked() only when chunked is the final coding; any other Transfer-Encoding
    // leaves the body length unknown, so the request is refused rather than read.
    if (message.find(http::field::transfer_encoding) != message.end() && !parser_->chunked()) {
      return Refuse(ErrorAnswer(400, messages::kBadFraming));
    }
    // Screening happens before any body byte is read, so a refused request's body is only drained
    // by Linger, never parsed.
    if (std::optional<HostResponse> refusal = server_.front.Screen(request_, server_.port)) {
      return Refuse(*refusal);
    }
    // Headers with no body (no Content-Length, or 0) already complete the message.
    if (parser_->is_done()) return Dispatch();
    // Such a client waits for the interim 100 before sending its body, so one refused above need
    // not send it.
    if (beast::iequals(message[http::field::expect], "100-continue")) return SendContinue();
    ReadBody();
  }

  void SendContinue() {
    auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
    Arm(kWriteTimeout);
    http::async_write(socket_, *interim, [self = shared_from_this(), interim](error_code failure, size_t) {
      self->Disarm();
      if (failure) return self->Close();
      self->ReadBody();
    });
  }

  void ReadBody() {
    Arm(server_.limits.bodyTimeout);
    http::async_read(socket_, buffer_, *parser_,
                     [self = shared_from_this()](error_code failure, size_t) { self->OnBody(failure); });
  }

  void OnBody(error_code failure) {
    Disarm();
    if (failure) return Failed(failure, false);
    Dispatch();
  }

  // Sorts out why a read ended: a closed or silent connection is closed, a
  // request the parser refused is answered before closing.
  void Failed(error_code failure, bool readingHeader) {
    // Bytes already read tell a slow request, answered 408, from an idle kept-alive connection,
    // closed silently.
    const bool gotBytes = parser_->got_some() || buffer_.size() > 0;
    if (timedOut_) {
      if (!gotBytes) return Close();
      const long long limit = static_cast<long long>(
          (readingHeader ? server_.limits.headerTimeout : server_.limits.bodyTimeout).count());
      return Refuse(
          ErrorAnswer(408, Printf(readingHeader ? messages::kHeaderTimeout : messages::kBodyTimeout, limit)));
    }
    // header_limit and body_limit come from the limits set in ReadHeader and are answered 431 and
    // 413 with the configured size.
    if (failure == http::error::header_limit) {
      return Refuse(ErrorAnswer(431, Printf(messages::kHeadersTooLarge, server_.limits.maxHeaders)));
    }
    if (failure == http::error::body_limit) {
      return Refuse(ErrorAnswer(413, Printf(messages::kBodyTooLarge, server_.limits.maxBody)));
    }
    // Beast's HTTP errors share one category. Within it, end_of_stream and partial_message mean
    // the peer stopped rather than sent something unreadable, so those close quietly below.
    if (failure.category() == http::make_error_code(http::error::bad_target).category() &&
        failure != http::error::end_of_stream && failure != http::error::partial_message) {
      return Refuse(ErrorAnswer(400, Printf(messages::kUnreadable, failure.message().c_str())));
    }
    Close();
  }

  void Dispatch() {
    // The body moves into request_; the parser is not read again until ReadHeader replaces it.
    request_.body = std::move(parser_->get().body());
    busy_ = true;
    // The worker's shared_ptr keeps the session alive while Respond runs, even if the socket is
    // closed meanwhile.
    net::post(server_.workers, [self = shared_from_this()]() {
      EndpointAnswer answer = self->server_.front.Respond(self->request_);
      // The answer returns to the socket's executor, the I/O thread, so busy_ and the socket are
      // touched there only.
      net::post(self->socket_.get_executor(), [self, answer = std::move(answer)]() mutable {
        self->busy_ = false;
        self->Answer(std::move(answer));
      });
    });
  }

  void Answer(EndpointAnswer answer) {
    if (server_.stopping) keepAlive_ = false;
    if (answer.eventStream) return OpenStream(answer);
    Write(answer.response, keepAlive_);
  }

  // Answers and closes, draining what the client still sends for a while.
  void Refuse(const HostResponse& refusal) { Write(refusal, false); }

  void Write(const HostResponse& answer, bool keepAlive) {
    auto response = std::make_shared<http::response<http::string_body>>();
    response->version(11);
    response->result(static_cast<unsigned>(answer.status));
    SetAnswerFields(*response, answer);
    response->body() = answer.body;
    response->keep_alive(keepAlive);
    response->prepare_payload();
    // Cleared after prepare_payload, so Content-Length still gives the full body's size.
    if (head_) response->body().clear();  // the GET answer's length, no body
    Arm(kWriteTimeout);
    http::async_write(socket_, *response,
                      [self = shared_from_this(), response, keepAlive](error_code failure, size_t) {
                        self->Disarm();
                        if (failure) return self->Close();
                        // A kept-alive connection waits for its next request; otherwise Linger
                        // follows the response, which also ends every refused request.
                        if (keepAlive && !self->server_.stopping) {
                          return self->ReadHeader(self->server_.limits.idleTimeout);
                        }
                        self->Linger();
                      });
  }

  void Linger() {
    error_code ignored;
    // Only the sending side closes, so the client reads the whole answer while what it still sends
    // is drained.
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    // After kLingerTime the pending read is cancelled and the drain ends in Close.
    Arm(kLingerTime);
    DrainSome();
  }

  void DrainSome() {
    // Each read gets its own 4096-byte scrap, held by the handler until the read completes.
    auto scrap = std::make_shared<std::array<char, 4096>>();
    socket_.async_read_some(net::buffer(*scrap),
                            [self = shared_from_this(), scrap](error_code failure, size_t bytes) {
                              self->drained_ += bytes;
                              // Any error, the linger deadline's cancel included, or passing
                              // kLingerBytes (1,048,576) ends the drain.
                              if (failure || self->drained_ > kLingerBytes) return self->Close();
                              self->DrainSome();
                            });
  }

  void OpenStream(EndpointAnswer& answer) {
    reader_ = std::move(answer.eventStream);
    auto response = std::make_shared<http::response<http::empty_body>>(http::status::ok, 11);
    SetAnswerFields(*response, answer.response);
    // Chunked framing leaves the length open, so the stream can run until the log closes.
    response->chunked(true);
    // The serializer and response are captured by the handler, since async_write_header uses both
    // until it completes.
    auto serializer = std::make_shared<http::response_serializer<http::empty_body>>(*response);
    Arm(kWriteTimeout);
    http::async_write_header(socket_, *serializer,
                             [self = shared_from_this(), response, serializer](error_code failure, size_t) {
                               self->Disarm();
                               if (failure) return self->Close();
                               self->PumpStream();
                             });
  }

  void PumpStream() {
    // A zero wait makes Next return at once; the waiting is done on streamTimer_ so the I/O thread
    // never blocks.
    std::optional<std::string> messages = reader_->Next(std::chrono::milliseconds(0));
    // No value means the live log was closed; the stream then ends with its last chunk.
    if (!messages) return EndStream();
    // An empty string means no new lines: wait kStreamWake and look again, until enough quiet
    // looks call for a heartbeat.
    if (messages->empty() && ++quietWakes_ < kQuietWakesPerHeartbeat) {
      streamTimer_.expires_after(kStreamWake);
      streamTimer_.async_wait([self = shared_from_this()](error_code failure) {
        if (!failure) self->PumpStream();
      });
      return;
    }
    quietWakes_ = 0;
    auto text =
        std::make_shared<std::string>(messages->empty() ? std::string(kHeartbeat) : std::move(*messages));
    Arm(kWriteTimeout);
    // Each batch of lines, or the heartbeat, goes out as one chunk under the write deadline, so a
    // page that stopped reading is dropped after kWriteTimeout.
    net::async_write(socket_, http::make_chunk(net::buffer(*text)),
                     [self = shared_from_this(), text](error_code failure, size_t) {
                       self->Disarm();
                       if (failure) return self->Close();
                       self->PumpStream();
                     });
  }

  void EndStream() {
    Arm(kWriteTimeout);
    net::async_write(socket_, http::make_chunk_last(),
                     [self = shared_from_this()](error_code, size_t) { self->Close(); });
  }

  HttpServer::State& server_;
  tcp::socket socket_;
  beast::flat_buffer buffer_;
  net::steady_timer deadline_;
  net::steady_timer streamTimer_;
  std::optional<Parser> parser_;
  HostRequest request_;
  std::shared_ptr<LogStream::Reader> reader_;
  unsigned generation_ = 0;
  int quietWakes_ = 0;
  size_t drained_ = 0;
  bool timedOut_ = false;
  bool busy_ = false;
  bool head_ = false;
  bool keepAlive_ = false;
};

}  // namespace

void HttpServer::State::Accept() {
  acceptor.async_accept([this](error_code failure, tcp::socket socket) {
    // A closed acceptor completes with operation_aborted, and a stop ends accepting, so no new
    // accept is started in either case.
    if (stopping || failure == net::error::operation_aborted) return;
    if (failure) {
      // Other failures, such as running out of descriptors, retry after kAcceptRetry instead of
      // spinning on an accept that fails at once.
      retryTimer.expires_after(kAcceptRetry);
      retryTimer.async_wait([this](error_code waited) {
        if (!waited) Accept();
      });
      return;
    }
    error_code ignored;
    // Nagle's algorithm is turned off so small answers and stream chunks go out without delay.
    socket.set_option(tcp::no_delay(true), ignored);
    // Refused connections never become Sessions, so they do not count toward the cap.
    if (sessions.size() >= limits.maxConnections) {
      Refuse(std::move(socket));
    } else {
      std::make_shared<Session>(*this, std::move(socket))->Start();
    }
    Accept();
  });
}

// Past the connection cap: a 503 with the reason, then the connection ends.
void HttpServer::State::Refuse(tcp::socket socket) {
  auto answer = std::make_shared<http::response<http::string_body>>(http::status::service_unavailable, 11);
  answer->set(http::field::content_type, kJsonType);
  answer->body() = ErrorAnswer(503, Printf(messages::kTooManyConnections, limits.maxConnections)).body;
  answer->keep_alive(false);
  answer->prepare_payload();
  // The socket moves to the heap so it lives until the write handler, which holds it and the
  // answer, closes it.
  auto held = std::make_shared<tcp::socket>(std::move(socket));
  http::async_write(*held, *answer, [held, answer](error_code, size_t) {
    error_code ignored;
    held->shutdown(tcp::socket::shutdown_both, ignored);
    held->close(ignored);
  });
}

void HttpServer::State::StopNow() {
  // A second signal, or Stop after a signal, does nothing.
  if (stopping) return;
  stopping = true;
  if (onStopping) onStopping();
  error_code ignored;
  acceptor.close(ignored);
  signals.cancel(ignored);
  retryTimer.cancel();
  // Sessions waiting on a worker answer first; the rest end now.
  std::vector<Session*> idle;
  // Busy sessions are skipped; Answer then writes their reply with keep-alive off.
  for (Session* session : sessions) {
    if (!session->Busy()) idle.push_back(session);
  }
  for (Session* session : idle) session->Close();
  // Sessions still open after kStopGrace are closed and the loop stopped; Forget cancels this
  // timer sooner when the last session ends.
  graceTimer.expires_after(kStopGrace);
  graceTimer.async_wait([this](error_code failure) {
    if (failure) return;
    for (Session* session : sessions) session->Close();
    io.stop();
  });
}

void HttpServer::State::Forget(Session* session) {
  if (closingDown) return;
  sessions.erase(session);
  // The last session gone during a stop cancels the grace timer; with acceptor, signals and timers
  // idle, the loop runs out of work and io.run returns.
  if (stopping && sessions.empty()) graceTimer.cancel();
}

HttpServer::HttpServer(HttpFront& front, const HttpLimits& limits)
    : state_(std::make_unique<State>(front, limits)) {}

// Joins the worker pool before State, which queued tasks reference, is destroyed.
HttpServer::~HttpServer() { state_->workers.join(); }

Expected<uint16_t> HttpServer::Listen(uint16_t port) {
  error_code failure;
  const tcp::endpoint endpoint(net::ip::make_address(kLoopback), port);
  tcp::acceptor& acceptor = state_->acceptor;
  acceptor.open(endpoint.protocol(), failure);
#ifndef _WIN32
  // Windows reads this option as leave to take a port another socket holds.
  if (!failure) acceptor.set_option(tcp::acceptor::reuse_address(true), failure);
#endif
  if (!failure) acceptor.bind(endpoint, failure);
  if (!failure) acceptor.listen(state_->limits.backlog, failure);
  if (failure) return Failure{failure.message()};
  state_->port = acceptor.local_endpoint().port();
  return state_->port;
}

void HttpServer::Run() {
  State& state = *state_;
  // SIGINT or SIGTERM starts the same stop as Stop; StopNow cancels this wait, whose handler then
  // sees failure set and does nothing.
  state.signals.async_wait([&state](error_code failure, int) {
    if (!failure) state.StopNow();
  });
  state.Accept();
  // The calling thread is the I/O thread for every session until the loop runs out of work or is
  // stopped.
  state.io.run();
  // Requests still running on a worker finish before the plugins unload.
  state.workers.join();
}

void HttpServer::Stop() {
  // Posted so StopNow runs on the I/O thread, which alone touches sessions and the acceptor.
  net::post(state_->io, [state = state_.get()] { state->StopNow(); });
}

void HttpServer::SetStoppingHook(std::function<void()> hook) { state_->onStopping = std::move(hook); }

}  // namespace zun::host
