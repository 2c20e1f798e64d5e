// The live log of zun-host serve, fanned out to every open stream of
// GET /_host/log as Server-Sent Events. Publishing never blocks on a reader:
// each reader has a bounded queue, and a reader that falls behind loses its
// oldest messages and is told how many. A new reader first receives the
// last lines published (the backlog), so a page opened late still sees how
// the plugins were loaded.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zun::host {

// One Server-Sent Events message: "event: TYPE\ndata: ...\n\n". Every line
// of `data` becomes a data line of its own, so no text can end the message
// early or forge a field.
[[nodiscard]] std::string ServerSentEvent(std::string_view type, std::string_view data);

// The data of a log message: {"source": ..., "level": ..., "text": ...}, the
// text cut as CutForLiveLog does.
[[nodiscard]] std::string LogLineJson(std::string_view source, std::string_view level, std::string_view text);

inline constexpr std::string_view kLogEventType = "log";

// The data of a reload (serve --watch): {"path": the module file, "plugin":
// the plugin serving it now, "reloaded": whether the new module took over,
// "replaced": the plugin it took over from, when it did, "error": why not,
// when it did not}.
[[nodiscard]] std::string ReloadEventJson(std::string_view path, std::string_view plugin, bool reloaded,
                                          std::string_view replaced, std::string_view error);

inline constexpr std::string_view kReloadEventType = "reload";

// A log line's text or an event's payload longer than this is cut in the live
// log, with its full length shown, so the backlog stays bounded in bytes.
inline constexpr size_t kLiveLogTextLimit = 4096;
// `text` itself, or its first kLiveLogTextLimit bytes (never half a UTF-8
// character) followed by "... (N bytes)".
[[nodiscard]] std::string CutForLiveLog(std::string_view text);
// Sent to a reader in place of the messages it lost, after their count.
inline constexpr std::string_view kDroppedText = " log lines were dropped: the page read too slowly";

class LogStream {
 public:
  struct Options {
    size_t backlog = 200;       // messages a new reader receives first
    size_t readerQueue = 2000;  // messages a reader may have waiting
  };

  class Reader {
   public:
    // Waits up to `timeout` for messages and returns them joined (empty when
    // none came); std::nullopt once the stream is closed.
    std::optional<std::string> Next(std::chrono::milliseconds timeout);
    // Calls `wake` (from the publishing thread, without this reader's lock)
    // whenever a message arrives or the stream closes, so that a reader
    // driven by an event loop need not poll; calls it once at once if
    // something is already waiting.
    void OnReady(std::function<void()> wake);

   private:
    friend class LogStream;
    std::mutex lock_;
    std::condition_variable ready_;
    std::function<void()> wake_;
    std::deque<std::string> queue_;
    size_t dropped_ = 0;
    size_t limit_ = 0;
    bool closed_ = false;
    void Push(const std::string& message);
    void Close();
    void Wake();
  };

  LogStream() : LogStream(Options{}) {}
  explicit LogStream(Options options) : options_(options) {}

  // A reader stays subscribed for as long as the caller keeps it.
  [[nodiscard]] std::shared_ptr<Reader> Open();
  // `message` is a whole Server-Sent Events message (see ServerSentEvent).
  void Publish(std::string message);
  // Ends every stream, open or opened later: the server is stopping.
  void Close();

 private:
  Options options_;
  std::mutex lock_;
  std::deque<std::string> backlog_;
  std::vector<std::weak_ptr<Reader>> readers_;
  bool closed_ = false;
};

}  // namespace zun::host
