// The text the JSON reader tokenizes: a string stream that also knows where
// the text ends, so that numbers may be read a word of digits at a time.
//
// Where ScanJsonNumber matches the tokenizer (kJsonNumberScanInUse), the
// tokenizer's number reader for this stream and the value builder is
// replaced by it: the same events with the same values and the same errors,
// at a fraction of the cost on long numbers. Elsewhere the tokenizer reads
// numbers itself.
#pragma once

#include "formats/rapidjson_config.h"

#include <rapidjson/reader.h>

#include "formats/json_number_scan.h"
#include "formats/json_value_builder.h"

namespace zun {

class JsonTextStream : public rapidjson::StringStream {
 public:
  // `end` points at the NUL that ends `text`.
  JsonTextStream(const char* text, const char* end) : rapidjson::StringStream(text), end_(end) {}
  [[nodiscard]] const char* End() const { return end_; }

 private:
  const char* end_;
};

}  // namespace zun

namespace rapidjson {

// Copied into the tokenizer's locals like the plain string stream.
template <>
struct StreamTraits<zun::JsonTextStream> {
  enum { copyOptimization = 1 };
};

#if RAPIDJSON_64BIT && FLT_EVAL_METHOD == 0
static_assert(zun::kJsonNumberScanInUse);

template <>
template <>
inline void GenericReader<UTF8<>, UTF8<>, CrtAllocator>::ParseNumber<kParseNoFlags, zun::JsonTextStream,
                                                                     zun::JsonValueBuilder>(
    zun::JsonTextStream& is, zun::JsonValueBuilder& handler) {
  const size_t startOffset = is.Tell();
  const zun::JsonNumberScan scan = zun::ScanJsonNumber(is.src_, is.End());
  const size_t endOffset = static_cast<size_t>(scan.end - is.head_);
  if (scan.kind == zun::JsonNumberScan::Kind::Error) RAPIDJSON_PARSE_ERROR(scan.error, endOffset);
  is.src_ = scan.end;
  bool accepted = true;
  switch (scan.kind) {
    case zun::JsonNumberScan::Kind::Unsigned:
      accepted = handler.Uint64(scan.unsignedValue);
      break;
    case zun::JsonNumberScan::Kind::Signed:
      accepted = handler.Int64(scan.signedValue);
      break;
    default:
      accepted = handler.Double(scan.floatValue);
      break;
  }
  if (!accepted) RAPIDJSON_PARSE_ERROR(kParseErrorTermination, startOffset);
}
#else
static_assert(!zun::kJsonNumberScanInUse);
#endif

}  // namespace rapidjson
