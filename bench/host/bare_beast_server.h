// A bare server on the same HTTP library as zun-host serve (Boost.Beast, one
// I/O thread, keep-alive) that answers every request with one JSON document
// and nothing else: the yardstick of the host benchmarks.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <memory>
#include <string>
#include <thread>

namespace zun::bench {

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;
using boost::system::error_code;

// One connection, kept alive by the shared_ptr that each pending handler captures. When a read or
// write fails, or the client does not ask for keep-alive, no new operation starts and the last
// reference ends the connection.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, const std::string& document)
      : socket_(std::move(socket)), document_(document) {}

  // The previous request is cleared before each read because async_read parses into request_,
  // while bytes already received past it stay in buffer_ for the next request.
  void Read() {
    request_ = {};
    http::async_read(socket_, buffer_, request_, [self = shared_from_this()](error_code failure, size_t) {
      if (!failure) self->Answer();
    });
  }

 private:
  void Answer() {
    // Echoes the request's HTTP version and keep-alive choice; prepare_payload sets the
    // Content-Length from the document's size.
    response_ = http::response<http::string_body>(http::status::ok, request_.version());
    response_.set(http::field::content_type, "application/json");
    response_.body() = document_;
    response_.keep_alive(request_.keep_alive());
    response_.prepare_payload();
    // response_ is a member, not a local, because async_write reads it until the handler runs.
    http::async_write(socket_, response_, [self = shared_from_this()](error_code failure, size_t) {
      if (!failure && self->response_.keep_alive()) self->Read();
    });
  }

  tcp::socket socket_;
  const std::string& document_;
  boost::beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  http::response<http::string_body> response_;
};

// Starts the next accept after every completion. Each accepted socket has Nagle's delay turned off
// so the small request and response are sent at once.
inline void Accept(tcp::acceptor& acceptor, const std::string& document) {
  acceptor.async_accept([&acceptor, &document](error_code failure, tcp::socket socket) {
    if (!failure) {
      socket.set_option(tcp::no_delay(true));
      std::make_shared<Connection>(std::move(socket), document)->Read();
    }
    Accept(acceptor, document);
  });
}

// Serves `document` on a free loopback port from a thread of its own.
class BareBeastServer {
 public:
  // Binding port 0 lets the system choose a free port, which Port() reads back; 128 is the listen
  // backlog.
  explicit BareBeastServer(std::string document)
      : document_(std::move(document)), acceptor_(io_, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)) {
    acceptor_.listen(128);
    Accept(acceptor_, document_);
  }
  // Stopping the io_context makes io_.run() return in the background thread, which is then joined.
  // Run() instead blocks its caller until the context stops.
  ~BareBeastServer() {
    io_.stop();
    if (thread_.joinable()) thread_.join();
  }
  BareBeastServer(const BareBeastServer&) = delete;
  BareBeastServer& operator=(const BareBeastServer&) = delete;

  [[nodiscard]] int Port() const { return acceptor_.local_endpoint().port(); }
  void RunInBackground() {
    thread_ = std::thread([this] { io_.run(); });
  }
  void Run() { io_.run(); }

 private:
  std::string document_;
  // Concurrency hint 1, matching the single thread that runs every handler.
  net::io_context io_{1};
  tcp::acceptor acceptor_;
  std::thread thread_;
};

}  // namespace zun::bench
