// The JSON reader's number reader in the tokenizer's place, for the plain
// string stream and the value builder: the same events with the same values
// and the same errors, at a fraction of the cost on long numbers, where
// ScanJsonNumber matches the tokenizer (kJsonNumberScanInUse). Elsewhere the
// tokenizer reads numbers itself.
#pragma once

#include "formats/rapidjson_config.h"

#include <rapidjson/reader.h>

#include "formats/json_number_scan.h"
#include "formats/json_value_builder.h"

namespace rapidjson {

#if RAPIDJSON_64BIT && FLT_EVAL_METHOD == 0
static_assert(zun::kJsonNumberScanInUse);

template <>
template <>
inline void
GenericReader<UTF8<>, UTF8<>, CrtAllocator>::ParseNumber<kParseNoFlags, StringStream, zun::JsonValueBuilder>(
    StringStream& is, zun::JsonValueBuilder& handler) {
  const char* const start = is.src_;
  const zun::JsonNumberScan scan = zun::ScanJsonNumber(start, handler.TextEnd());
  bool accepted = true;
  switch (scan.kind) {
    case zun::JsonNumberScan::Kind::Float:
      accepted = handler.Double(scan.floatValue);
      break;
    case zun::JsonNumberScan::Kind::Unsigned:
      accepted = handler.Uint64(scan.unsignedValue);
      break;
    case zun::JsonNumberScan::Kind::Signed:
      accepted = handler.Int64(scan.signedValue);
      break;
    case zun::JsonNumberScan::Kind::Error:
      RAPIDJSON_PARSE_ERROR(scan.error, static_cast<size_t>(scan.end - is.head_));
  }
  is.src_ = scan.end;
  if (!accepted) RAPIDJSON_PARSE_ERROR(kParseErrorTermination, static_cast<size_t>(start - is.head_));
}
#else
static_assert(!zun::kJsonNumberScanInUse);
#endif

}  // namespace rapidjson
