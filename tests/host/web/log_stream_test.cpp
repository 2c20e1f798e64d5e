// Tests for the live log stream: the event-stream framing, the JSON of a log
// line, fan-out to readers with a backlog, bounded queues and closing.
#include "host/web/log_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zun::host {
namespace {

using std::chrono::milliseconds;

// Each CR, LF or CRLF in the data starts a new "data:" line. So a trailing newline adds an empty
// data line, and a line such as "event: forged" stays inside the data instead of starting an
// event.
TEST(LogStreamTest, EveryLineOfTheDataIsADataLine) {
  struct Row {
    const char* data;
    const char* expected;
  };
  const Row rows[] = {
      {"{}", "event: log\ndata: {}\n\n"},
      {"", "event: log\ndata: \n\n"},
      {"a\nb", "event: log\ndata: a\ndata: b\n\n"},
      {"a\r\nb", "event: log\ndata: a\ndata: b\n\n"},
      {"a\rb", "event: log\ndata: a\ndata: b\n\n"},
      {"a\n\nevent: forged", "event: log\ndata: a\ndata: \ndata: event: forged\n\n"},
      {"a\n", "event: log\ndata: a\ndata: \n\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.data);
    EXPECT_EQ(ServerSentEvent("log", row.data), row.expected);
  }
}

TEST(LogStreamTest, LogLineJsonEscapesText) {
  EXPECT_EQ(LogLineJson("zun-party-demo", "warn", "said \"hi\"\n\x01"),
            R"({"source":"zun-party-demo","level":"warn","text":"said \"hi\"\n\u0001"})");
}

// Long texts are cut so that the backlog stays bounded in bytes; a cut never
// splits a UTF-8 character.
TEST(LogStreamTest, LongTextsAreCutWithTheirLengthShown) {
  // The rows fix kLiveLogTextLimit at 4096, since a text one byte longer is reported as 4097
  // bytes.
  const std::string limit(kLiveLogTextLimit, 'a');
  const std::string euro = "\xE2\x82\xAC";  // three bytes
  struct Row {
    std::string text;
    std::string expected;
  };
  // With 4095 'a's plus a 3-byte euro sign (4098 bytes), the limit falls inside the sign, so all
  // of it is dropped. With 4093 'a's the sign ends exactly at byte 4096, and only the "z" is cut.
  const Row rows[] = {
      {"short", "short"},
      {limit, limit},
      {limit + "b", limit + "... (4097 bytes)"},
      // The limit falls inside the euro sign: the cut stops before it.
      {std::string(kLiveLogTextLimit - 1, 'a') + euro,
       std::string(kLiveLogTextLimit - 1, 'a') + "... (4098 bytes)"},
      {std::string(kLiveLogTextLimit - 3, 'a') + euro + "z",
       std::string(kLiveLogTextLimit - 3, 'a') + euro + "... (4097 bytes)"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(CutForLiveLog(row.text), row.expected) << row.text.size();
  }
  // A 100000-byte text shrinks to the limit plus its suffix, so the whole JSON stays under the
  // limit plus 100 bytes of framing.
  const std::string json = LogLineJson("p", "okay", std::string(100000, 'x'));
  EXPECT_LT(json.size(), kLiveLogTextLimit + 100);
  EXPECT_NE(json.find("... (100000 bytes)"), std::string::npos);
}

// Next returns every queued message joined into one string, or an empty string when the wait
// passes with nothing queued. A backlog of 2 gives the first reader only "2" and "3", and a later
// reader "3" and "4".
TEST(LogStreamTest, ReadersGetTheBacklogThenWhatIsPublished) {
  LogStream stream(LogStream::Options{.backlog = 2, .readerQueue = 10});
  stream.Publish("1");
  stream.Publish("2");
  stream.Publish("3");
  auto early = stream.Open();
  EXPECT_EQ(early->Next(milliseconds(0)), "23");
  stream.Publish("4");
  auto late = stream.Open();
  EXPECT_EQ(early->Next(milliseconds(0)), "4");
  EXPECT_EQ(late->Next(milliseconds(0)), "34");
  EXPECT_EQ(late->Next(milliseconds(1)), "");
}

// With a queue of 2, "a" to "c" are dropped. The reader first gets a framed warning line from
// zun-host counting the 3 lost messages, then the kept "d" and "e".
TEST(LogStreamTest, ASlowReaderLosesItsOldestMessagesAndIsTold) {
  LogStream stream(LogStream::Options{.backlog = 0, .readerQueue = 2});
  auto reader = stream.Open();
  for (const char* message : {"a", "b", "c", "d", "e"}) stream.Publish(message);
  std::optional<std::string> read = reader->Next(milliseconds(0));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read,
            ServerSentEvent(kLogEventType, LogLineJson("zun-host", "warn", "3" + std::string(kDroppedText))) +
                "de");
  EXPECT_EQ(reader->Next(milliseconds(0)), "");
}

// After Close, a Next that is already waiting returns std::nullopt long before its 10-second wait
// ends, and a reader opened afterwards returns nullopt at once.
TEST(LogStreamTest, ThreadsWaitingOnAReaderWakeWhenTheStreamCloses) {
  LogStream stream;
  auto reader = stream.Open();
  std::optional<std::string> read = "unset";
  std::thread waiting([&] { read = reader->Next(milliseconds(10000)); });
  std::this_thread::sleep_for(milliseconds(20));
  auto started = std::chrono::steady_clock::now();
  stream.Close();
  waiting.join();
  EXPECT_EQ(read, std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(5000));
  EXPECT_EQ(stream.Open()->Next(milliseconds(0)), std::nullopt);
  stream.Publish("after");  // ignored, no reader left
}

// Close ends a reader only once its queue is drained: "last" is still returned, and only then
// nullopt.
TEST(LogStreamTest, MessagesQueuedBeforeCloseAreStillRead) {
  LogStream stream(LogStream::Options{.backlog = 0, .readerQueue = 10});
  auto reader = stream.Open();
  stream.Publish("last");
  stream.Close();
  EXPECT_EQ(reader->Next(milliseconds(0)), "last");
  EXPECT_EQ(reader->Next(milliseconds(0)), std::nullopt);
}

// The reader expires when its only shared_ptr leaves scope, and Publish must not revive it, so the
// stream can keep no owning reference to it.
TEST(LogStreamTest, AReaderLetGoIsNoLongerFed) {
  LogStream stream(LogStream::Options{.backlog = 0, .readerQueue = 10});
  std::weak_ptr<LogStream::Reader> weak;
  {
    auto reader = stream.Open();
    weak = reader;
  }
  stream.Publish("x");
  EXPECT_TRUE(weak.expired());
}

// The queue of 100000 is larger than the 2000 messages sent, so none is dropped. Each "x" is one
// byte, so the length of a read counts messages, and an empty read means a whole second passed
// with none.
TEST(LogStreamTest, PublishersAndReadersRunConcurrently) {
  LogStream stream(LogStream::Options{.backlog = 0, .readerQueue = 100000});
  auto reader = stream.Open();
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  std::vector<std::thread> publishers;
  for (int t = 0; t < kThreads; ++t) {
    publishers.emplace_back([&stream] {
      for (int i = 0; i < kEach; ++i) stream.Publish("x");
    });
  }
  size_t received = 0;
  while (received < kThreads * kEach) {
    std::optional<std::string> read = reader->Next(milliseconds(1000));
    ASSERT_TRUE(read.has_value());
    ASSERT_FALSE(read->empty()) << "stalled after " << received;
    received += read->size();
  }
  for (std::thread& publisher : publishers) publisher.join();
  EXPECT_EQ(received, size_t{kThreads * kEach});
}

}  // namespace
}  // namespace zun::host
