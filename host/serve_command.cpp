// zun-host serve: listening, and the graceful stop.
#include "host/serve_command.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <thread>

#include "host/host_messages.h"
#include "host/log_stream.h"
#include "host/plugin_host.h"

namespace zun::host {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr time_t kKeepAliveSeconds = 2;
constexpr size_t kKeepAliveRequests = 10000;

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

void BlockStopSignals() {
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

int Serve(PluginHost& host, const ServeOptions& options) {
  httplib::Server server;
  const unsigned threads = options.threads;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server.set_keep_alive_timeout(kKeepAliveSeconds);
  server.set_keep_alive_max_count(kKeepAliveRequests);
  // Headers and body go out as separate writes; without this each answer
  // waits for the client's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  // The live log outlives this function: the host's log keeps its listener.
  auto liveLog = std::make_shared<LogStream>();
  host.Log().AddListener([liveLog](const LogLine& line) {
    liveLog->Publish(
        ServerSentEvent(kLogEventType, LogLineJson(line.source, HostLogLevelName(line.level), line.text)));
  });
  InstallHttpFront(server, host, options.limits, liveLog);

  int port = options.port;
  const bool bound =
      port == 0 ? (port = server.bind_to_any_port(kLoopback)) > 0 : server.bind_to_port(kLoopback, port);
  if (!bound) {
    host.Log().Host(HostLogLevel::Error, messages::kCannotListen, options.port);
    return 1;
  }
  std::printf(messages::kListening, port);
  std::printf("\n");
  std::fflush(stdout);

  // The stop signals are blocked everywhere; this thread alone waits for
  // one. A listen that ends by itself wakes it with a signal of its own.
  std::thread watcher([&server, &host, liveLog] {
    const sigset_t signals = StopSignals();
    int received = 0;
    sigwait(&signals, &received);
    host.Log().Host(HostLogLevel::Always, messages::kStopping);
    liveLog->Close();  // open live logs end, so stopping waits for none
    server.stop();
  });
  server.listen_after_bind();
  // listen_after_bind returns once every running request is answered.
  if (server.is_running()) server.stop();
  pthread_kill(watcher.native_handle(), SIGTERM);
  watcher.join();
  host.Log().Host(HostLogLevel::Always, messages::kStopped);
  return 0;
}

}  // namespace zun::host
