// The live log's fan-out to Server-Sent Events readers.
#include "host/web/log_stream.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

namespace zun::host {

// Each line of data becomes its own "data: " line and a blank line ends the event. Example: type
// "log", data "a\r\nb" gives "event: log\ndata: a\ndata: b\n\n"; empty data still yields one empty
// data line.
std::string ServerSentEvent(std::string_view type, std::string_view data) {
  std::string message = "event: ";
  message.append(type);
  message += '\n';
  size_t start = 0;
  while (true) {
    size_t end = data.find_first_of("\r\n", start);
    message += "data: ";
    message.append(data.substr(start, end == std::string_view::npos ? end : end - start));
    message += '\n';
    if (end == std::string_view::npos) break;
    // "\r\n" is one line break, as the event-stream format reads it.
    start = end + ((data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n') ? 2 : 1);
  }
  message += '\n';
  return message;
}

// Text within the limit is kept whole; longer text is cut to at most kLiveLogTextLimit bytes and
// followed by its original size.
std::string CutForLiveLog(std::string_view text) {
  if (text.size() <= kLiveLogTextLimit) return std::string(text);
  size_t end = kLiveLogTextLimit;
  // Continuation bytes are 10xxxxxx: back off to the start of a character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) --end;
  std::string cut(text.substr(0, end));
  cut += "... (" + std::to_string(text.size()) + " bytes)";
  return cut;
}

// Only the text is cut; source and level are written as given.
std::string LogLineJson(std::string_view source, std::string_view level, std::string_view text) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  auto member = [&writer](const char* name, std::string_view value) {
    writer.Key(name);
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
  };
  writer.StartObject();
  member("source", source);
  member("level", level);
  member("text", CutForLiveLog(text));
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string ReloadEventJson(std::string_view path, std::string_view plugin, bool reloaded,
                            std::string_view replaced, std::string_view error) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  auto member = [&writer](const char* name, std::string_view value) {
    writer.Key(name);
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
  };
  writer.StartObject();
  member("path", path);
  member("plugin", plugin);
  writer.Key("reloaded");
  writer.Bool(reloaded);
  // The object carries "replaced" when reloaded and "error" otherwise, never both.
  if (reloaded) member("replaced", replaced);
  if (!reloaded) member("error", CutForLiveLog(error));
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

// Waits up to timeout; gives nullopt only once closed and drained, so messages queued before Close
// still arrive, and an empty string when the wait ends with nothing. A drop notice with the count
// leads the joined messages.
std::optional<std::string> LogStream::Reader::Next(std::chrono::milliseconds timeout) {
  std::unique_lock hold(lock_);
  ready_.wait_for(hold, timeout, [this] { return closed_ || dropped_ > 0 || !queue_.empty(); });
  if (closed_ && queue_.empty()) return std::nullopt;
  std::string joined;
  if (dropped_ > 0) {
    std::string text = std::to_string(dropped_);
    text.append(kDroppedText);
    joined = ServerSentEvent(kLogEventType, LogLineJson("zun-host", "warn", text));
    dropped_ = 0;
  }
  for (const std::string& message : queue_) joined += message;
  queue_.clear();
  return joined;
}

void LogStream::Reader::Push(const std::string& message) {
  {
    std::lock_guard hold(lock_);
    if (closed_) return;
    // The queue is bounded by limit_: the oldest message gives way and is counted for the next
    // drop notice.
    if (queue_.size() >= limit_) {
      queue_.pop_front();
      ++dropped_;
    }
    queue_.push_back(message);
  }
  // Both wake-ups come after the lock is released, since Wake takes lock_ itself.
  ready_.notify_one();
  Wake();
}

void LogStream::Reader::Close() {
  {
    std::lock_guard hold(lock_);
    // Later pushes are ignored; queued messages stay for Next.
    closed_ = true;
  }
  ready_.notify_all();
  Wake();
}

void LogStream::Reader::OnReady(std::function<void()> wake) {
  bool waiting = false;
  {
    std::lock_guard hold(lock_);
    wake_ = std::move(wake);
    // A callback installed after messages arrived is called at once, so nothing waits unseen.
    waiting = closed_ || dropped_ > 0 || !queue_.empty();
  }
  if (waiting) Wake();
}

void LogStream::Reader::Wake() {
  // The callback is copied under the lock and run outside it, so it may call back into the reader.
  std::function<void()> wake;
  {
    std::lock_guard hold(lock_);
    wake = wake_;
  }
  if (wake) wake();
}

std::shared_ptr<LogStream::Reader> LogStream::Open() {
  auto reader = std::make_shared<Reader>();
  // The limit is at least 1. The backlog is replayed under the stream's lock, so no publish slips
  // between replay and registration; a backlog longer than the limit leaves a drop notice.
  reader->limit_ = std::max<size_t>(options_.readerQueue, 1);
  std::lock_guard hold(lock_);
  for (const std::string& message : backlog_) reader->Push(message);
  // A reader opened after Close gets the backlog and is closed at once.
  if (closed_) {
    reader->Close();
  } else {
    readers_.push_back(reader);
  }
  return reader;
}

void LogStream::Publish(std::string message) {
  std::lock_guard hold(lock_);
  if (closed_) return;
  // Readers that went away are forgotten here rather than on every read.
  std::erase_if(readers_, [](const std::weak_ptr<Reader>& weak) { return weak.expired(); });
  for (const std::weak_ptr<Reader>& weak : readers_) {
    if (std::shared_ptr<Reader> reader = weak.lock()) reader->Push(message);
  }
  // A zero backlog keeps nothing for later readers; otherwise the oldest message gives way at the
  // bound.
  if (options_.backlog == 0) return;
  if (backlog_.size() == options_.backlog) backlog_.pop_front();
  backlog_.push_back(std::move(message));
}

void LogStream::Close() {
  std::lock_guard hold(lock_);
  closed_ = true;
  // Each live reader is closed and the stream forgets them; later Publish calls do nothing.
  for (const std::weak_ptr<Reader>& weak : readers_) {
    if (std::shared_ptr<Reader> reader = weak.lock()) reader->Close();
  }
  readers_.clear();
}

}  // namespace zun::host
