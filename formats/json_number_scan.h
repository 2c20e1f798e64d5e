// Reads one JSON number with exactly the tokenizer's own results: the same
// kind (unsigned, signed or float), the same bits, the same error at the same
// offset, for every input. Only the method differs: runs of digits that
// cannot reach a bound where the tokenizer changes its arithmetic are read
// eight or four at a time instead of one by one, which is most of the cost
// of a number such as -65.613616999999977.
//
// Unlike the tokenizer's, it needs no guard against huge negative exponents:
// it reads them as the tokenizer reads the guarded text.
//
// The tokenizer's arithmetic differs between its 64-bit and 32-bit builds
// and, with x87 excess precision, between compilations; this reader matches
// the 64-bit build with double arithmetic and is used only there.
#pragma once

#include "formats/rapidjson_config.h"

#include <rapidjson/error/error.h>

#include <cfloat>
#include <cstdint>

namespace zun {

// Whether ScanJsonNumber matches the tokenizer on this build, which is where
// the reader uses it.
inline constexpr bool kJsonNumberScanInUse = RAPIDJSON_64BIT && FLT_EVAL_METHOD == 0;

struct JsonNumberScan {
  enum class Kind : uint8_t { Unsigned, Signed, Float, Error };
  Kind kind = Kind::Error;
  union {
    uint64_t unsignedValue;
    int64_t signedValue;
    double floatValue = 0.0;
  };
  // After a number: its first byte past the end. After an error: where the
  // tokenizer reports it.
  const char* end = nullptr;
  rapidjson::ParseErrorCode error = rapidjson::kParseErrorNone;
};

// The number that starts at `text`, which the tokenizer reached as a value
// that is no literal, string or container. The bytes from `text` to `end`
// are readable and `*end` is NUL; the number itself stops at the first byte
// that cannot continue it.
[[nodiscard]] JsonNumberScan ScanJsonNumber(const char* text, const char* end);

}  // namespace zun
