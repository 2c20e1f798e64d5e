// The response record: writing a result into it and releasing it.
#include "remoting/response_writer.h"

#include <cstring>
#include <string>

#include "boundary/flat_value_conversion.h"
#include "diagnostics/framework_allocator.h"
#include "remoting/remoting_result.h"

namespace zun {

namespace {

// One static empty text serves every record without text; ReleaseResponse recognizes it by address
// and leaves it alone.
constexpr char kSharedEmptyText[] = "";

using HeaderPair = const char* [2];

// A copy in framework memory of a text that may hold no NUL of its own.
[[nodiscard]] char* CopyText(std::string_view text) {
  // One byte more for the terminator; an allocation failure passes through as null.
  auto* copy = static_cast<char*>(FrameworkAllocator::Allocate(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// The core hands the source back as void*; both trampolines cast it to the object HandOverBody
// released.
uint32_t ZUN_CALL ReadBodySource(void* source, uintptr_t first, uintptr_t second, uintptr_t third) {
  return static_cast<ResponseBodySource*>(source)->Read(first, second, third);
}

// delete matches the unique_ptr ownership the source came out of.
void ZUN_CALL ReleaseBodySource(void* source) { delete static_cast<ResponseBodySource*>(source); }

void WriteHeaders(ResponseRecord& response, const std::map<std::string, std::string>& headers) {
  if (headers.empty()) return;
  // All pairs share one block; it is zeroed first, so a pair whose copy fails holds null. If the
  // block itself fails, no headers are written.
  auto* pairs = static_cast<HeaderPair*>(FrameworkAllocator::Allocate(headers.size() * sizeof(HeaderPair)));
  if (pairs == nullptr) return;
  std::memset(static_cast<void*>(pairs), 0, headers.size() * sizeof(HeaderPair));
  size_t index = 0;
  // The map iterates in name order, so the response carries the headers sorted by name.
  for (const auto& [name, value] : headers) {
    pairs[index][0] = CopyText(name);
    pairs[index][1] = CopyText(value);
    ++index;
  }
  response.headers = pairs;
  response.headerCount = static_cast<uint32_t>(headers.size());
}

void HandOverBody(ResponseRecord& response, RemotingResult& result) {
  if (result.bodySource == nullptr) return;
  // Size is read while the unique_ptr still owns the source; release then hands ownership to the
  // record and its release operation.
  response.bodySize = result.bodySource->Size();
  response.bodySource = result.bodySource.release();
  response.bodyRead = &ReadBodySource;
  response.bodyRelease = &ReleaseBodySource;
}

}  // namespace

const char* SharedEmptyText() { return kSharedEmptyText; }

void WriteResponse(ResponseRecord& response, RemotingResult& result, const BindingContext* context) {
  // On success the value is flattened; on failure any earlier flat value is released and the
  // error's message copied with errorFlag 1.
  if (result.result.Ok()) {
    ValueToFlat(response.result, result.result.Value(), context);
  } else {
    ReleaseFlatValue(response.result);
    response.errorText = CopyText(result.result.ErrorMessage());
    response.errorFlag = 1;
  }
  response.flags = result.flags;
  response.formatCode = WireWord(result.format);
  response.statusCode = result.statusCode;
  // Empty text, and text whose copy failed, both end as the shared empty text, so the record's
  // text is never null.
  const char* text = result.text.empty() ? nullptr : CopyText(result.text);
  response.text = text != nullptr ? text : kSharedEmptyText;
  WriteHeaders(response, result.headers);
  HandOverBody(response, result);
}

void ZUN_CALL ReleaseResponse(ResponseRecord* response) {
  if (response == nullptr) return;
  ReleaseFlatValue(response->result);
  FrameworkAllocator::Free(response->errorText);
  // Only the shared empty text is skipped; every other text was copied by CopyText.
  if (response->text != kSharedEmptyText) FrameworkAllocator::Free(const_cast<char*>(response->text));
  if (response->headers != nullptr) {
    for (uint32_t index = 0; index < response->headerCount; ++index) {
      FrameworkAllocator::Free(const_cast<char*>(response->headers[index][0]));
      FrameworkAllocator::Free(const_cast<char*>(response->headers[index][1]));
    }
    FrameworkAllocator::Free(static_cast<void*>(response->headers));
  }
  // The record is zeroed after release, so it holds no pointer to freed memory.
  std::memset(static_cast<void*>(response), 0, sizeof(ResponseRecord));
}

}  // namespace zun
