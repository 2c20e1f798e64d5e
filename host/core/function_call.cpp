// Calling a plugin function and reading its response record.
#include "host/core/function_call.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "boundary/api_description.h"
#include "boundary/ascii.h"
#include "boundary/incoming_request.h"
#include "boundary/request_method.h"
#include "boundary/response_record.h"
#include "host/core/flat_json.h"
#include "host/core/host_messages.h"
#include "host/core/plugin_module.h"
#include "host/core/route_table.h"

namespace zun::host {

namespace {

constexpr const char* kJsonType = "application/json";
constexpr const char* kTextType = "text/plain; charset=utf-8";
constexpr const char* kStreamType = "application/octet-stream";
// Streamed bodies are read in pieces of this size.
constexpr size_t kReadChunk = 64 * 1024;

// An atomic counter gives concurrent calls distinct request numbers. Relaxed ordering is enough
// because only uniqueness matters.
std::atomic<uintptr_t> nextRequestNumber{1};

// The JSON writer escapes `text`, so quotes or control characters in an error message still give
// valid JSON.
std::string ErrorJson(const std::string& text) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartObject();
  writer.Key("error");
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

void ReadStreamedBody(ResponseRecord& record, HostResponse& answer) {
  const uint64_t size = record.bodySize;  // a packed field: read once, by value
  // A body size of 0, or one at or above kMaxStreamedBody, reads up to the cap. For example,
  // bodySize 1000 reads at most 1000 bytes, and 0 reads at most 256 MiB.
  const uint64_t limit = size != 0 && size < kMaxStreamedBody ? size : kMaxStreamedBody;
  std::string buffer(kReadChunk, '\0');
  uint64_t offset = 0;
  // Reading ends when there is no read operation, when it returns 0, or when the limit is reached.
  // A source without a read operation gives an empty body.
  while (record.bodyRead != nullptr && offset < limit) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kReadChunk, limit - offset));
    const uint32_t got = record.bodyRead(record.bodySource, reinterpret_cast<uintptr_t>(buffer.data()), want,
                                         static_cast<uintptr_t>(offset));
    if (got == 0) break;
    // `got` is clamped to `want`, so a reader that claims more bytes than were asked for cannot
    // push the copy past the buffer.
    answer.body.append(buffer.data(), std::min<size_t>(got, want));
    offset += std::min<size_t>(got, want);
  }
  // Release runs whether reading finished, stopped at 0, or was cut off.
  if (record.bodyRelease != nullptr) record.bodyRelease(record.bodySource);
  answer.contentType = kStreamType;
}

void CopyHeaders(const ResponseRecord& record, HostResponse& answer) {
  if (record.headers == nullptr) return;
  for (uint32_t i = 0; i < record.headerCount; ++i) {
    const char* name = record.headers[i][0];
    const char* value = record.headers[i][1];
    if (name == nullptr || *name == '\0') continue;
    // The header name is compared without regard to case. A Content-Type replaces the host's
    // chosen type rather than being added as a header.
    if (EqualsIgnoringAsciiCase(name, "content-type")) {
      answer.contentType = value != nullptr ? value : "";
    } else {
      answer.headers.emplace_back(name, value != nullptr ? value : "");
    }
  }
}

}  // namespace

HostResponse ErrorResponse(int status, const std::string& text) {
  HostResponse answer;
  answer.status = status;
  answer.failed = true;
  answer.errorText = text;
  answer.contentType = kJsonType;
  answer.body = ErrorJson(text);
  return answer;
}

bool ResponseFailed(const ResponseRecord& record) {
  return record.errorFlag != 0 || record.errorText != nullptr;
}

int AnsweredStatus(const ResponseRecord& record) {
  const uint32_t status = record.statusCode;  // a packed field: read once, by value
  // A status outside 100-599, 0 included, falls back by outcome. For example, 700 with the error
  // flag set answers 400, and 0 without it answers 200.
  if (status >= 100 && status <= 599) return static_cast<int>(status);
  return ResponseFailed(record) ? kStatusForUnspecifiedError : kStatusForUnspecifiedSuccess;
}

HostResponse ReadResponseRecord(ResponseRecord& record) {
  HostResponse answer;
  // The branches are tried in order: an error wins over any body, a stream wins over text, and
  // text is used only when the result is empty and the text is non-empty.
  if (ResponseFailed(record)) {
    const std::string text = record.errorText != nullptr ? record.errorText : "";
    answer = ErrorResponse(AnsweredStatus(record), text);
    // An error's own stream is released unread.
    if (record.bodyRelease != nullptr && record.bodySource != nullptr) record.bodyRelease(record.bodySource);
  } else {
    answer.status = AnsweredStatus(record);
    if (record.bodyRead != nullptr || record.bodySource != nullptr) {
      ReadStreamedBody(record, answer);
    } else if (record.result.kind == static_cast<uint32_t>(FlatKind::Empty) && record.text != nullptr &&
               *record.text != '\0') {
      answer.contentType = kTextType;
      answer.body = record.text;
    } else {
      answer.contentType = kJsonType;
      answer.body = FlatToJson(record.result);
    }
  }
  // Headers are copied after the body is chosen, so the plugin's Content-Type overrides the host's
  // default.
  CopyHeaders(record, answer);
  // The record's release runs last, after every pointer in the record has been read, because it
  // may free them.
  if (record.release != nullptr) record.release(&record);
  return answer;
}

void InvokeHandleRequest(LoadedPlugin& plugin, const ApiFunction& function, ResponseRecord& response,
                         IncomingRequest& request) {
  request.endpointBinding = function.userData;
  if (function.threadSafe != 0) {
    function.handleRequest(&response, &request);
    return;
  }
  // The lock is recursive, so a nested call into the same plugin on the same thread can lock it
  // again instead of blocking.
  std::lock_guard<std::recursive_mutex> guard(plugin.SerialLock());
  function.handleRequest(&response, &request);
}

HostResponse CallFunction(LoadedPlugin& plugin, const ApiFunction& function, const HostRequest& request) {
  // Lower-cased names are kept in `names` so the c_str pointers handed to the plugin stay alive
  // for the whole call.
  std::vector<std::string> names;
  names.reserve(request.headers.size());
  for (const auto& header : request.headers) names.push_back(AsciiLowerCase(header.first));
  std::vector<RequestHeader> headers(request.headers.size());
  for (size_t i = 0; i < headers.size(); ++i) {
    headers[i] = RequestHeader{names[i].c_str(), request.headers[i].second.c_str()};
  }
  const HttpMethod method = HttpMethodOfName(request.method);
  IncomingRequest incoming{};
  incoming.method = WireWord(method);
  incoming.path = request.path.c_str();
  incoming.headers = headers.empty() ? nullptr : headers.data();
  incoming.headerCount = static_cast<uint32_t>(headers.size());
  incoming.contentType = request.contentType.c_str();
  incoming.body = request.body.empty() ? nullptr : request.body.data();
  incoming.bodySize = static_cast<uint32_t>(request.body.size());
  incoming.requestContext = nextRequestNumber.fetch_add(1, std::memory_order_relaxed);
  // A method outside the known codes travels by name. Known methods send an empty name.
  incoming.methodName = method == HttpMethod::Other ? request.method.c_str() : "";

  ResponseRecord response;
  // The record is zeroed so every field the plugin leaves unset reads as 0 or null.
  std::memset(&response, 0, sizeof(response));
  if (function.handleRequest == nullptr) return ErrorResponse(500, "The function has no request entry");
  InvokeHandleRequest(plugin, function, response, incoming);
  HostResponse answer = ReadResponseRecord(response);
  // A failure that carries no text still gets a readable message.
  if (answer.failed && answer.errorText.empty())
    answer = ErrorResponse(answer.status, messages::kPluginError);
  return answer;
}

}  // namespace zun::host
