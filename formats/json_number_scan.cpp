// ScanJsonNumber: the tokenizer's method step by step, with whole words of
// digits taken at once where no step of the method could have stopped.
#include "formats/json_number_scan.h"

#include <rapidjson/internal/strtod.h>

#include <bit>
#include <climits>
#include <cstring>

namespace zun {
namespace {

static_assert(std::endian::native == std::endian::little, "digit words are read lowest byte first");

// The integer part is exact until the next digit would pass these: 2^63 for
// a negative number, 2^64 - 1 for a positive one. Beyond, it goes on in
// double arithmetic.
constexpr uint64_t kNegativeIntegerStop = 922337203685477580u;   // (2^63) / 10
constexpr uint64_t kPositiveIntegerStop = 1844674407370955161u;  // (2^64 - 1) / 10

// The fraction joins the integer while the significand fits 53 bits: each
// digit is taken when the significand before it does, so the digit that
// passes them is the last one taken. A word of digits may be taken at once
// when the significand before its last digit still fits.
constexpr uint64_t kLargestExactSignificand = (uint64_t{1} << 53) - 1;
constexpr uint64_t kSignificandRoomForEight = 900719924u;     // * 10^7 + 9999999 <= 2^53 - 1
constexpr uint64_t kSignificandRoomForFour = 9007199254739u;  // * 10^3 + 999 <= 2^53 - 1
static_assert(kSignificandRoomForEight * 10000000 + 9999999 <= kLargestExactSignificand);
static_assert((kSignificandRoomForEight + 1) * 10000000 + 9999999 > kLargestExactSignificand);
static_assert(kSignificandRoomForFour * 1000 + 999 <= kLargestExactSignificand);
static_assert((kSignificandRoomForFour + 1) * 1000 + 999 > kLargestExactSignificand);
constexpr uint64_t kSignificandRoomForTwo = 900719925474098u;  // * 10 + 9 <= 2^53 - 1
static_assert(kSignificandRoomForTwo * 10 + 9 <= kLargestExactSignificand);
static_assert((kSignificandRoomForTwo + 1) * 10 + 9 > kLargestExactSignificand);

// Digits after the first that the integer part takes before it can reach a
// stop: an integer of 17 digits is below both.
constexpr int kDigitsBelowTheStops = 17;
static_assert(kNegativeIntegerStop >= 100000000000000000u);

// Beyond this many significant digits the fraction's digits are skipped.
constexpr int kSignificantDigitsKept = 17;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int DigitValue(char c) { return c - '0'; }

uint64_t LoadEight(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

uint32_t LoadFour(const char* at) {
  uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

uint16_t LoadTwo(const char* at) {
  uint16_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Every byte within '0'..'9': its high half is 3, and stays 3 with 6 added.
bool AllDigits(uint64_t word) {
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u;
  return ((word & kHigh) | (((word + 0x0606060606060606u) & kHigh) >> 4)) == 0x3333333333333333u;
}

bool AllDigits(uint32_t word) {
  constexpr uint32_t kHigh = 0xF0F0F0F0u;
  return ((word & kHigh) | (((word + 0x06060606u) & kHigh) >> 4)) == 0x33333333u;
}

bool AllDigits(uint16_t word) { return ((word & 0xF0F0u) | (((word + 0x0606u) & 0xF0F0u) >> 4)) == 0x3333u; }

// The digits' values, first digit in the lowest byte.
uint64_t DigitBytes(uint64_t word) { return word - 0x3030303030303030u; }
uint32_t DigitBytes(uint32_t word) { return word - 0x30303030u; }

// Eight digits as a number: neighbours joined into pairs (each byte times
// ten plus the next, never above 99), then the four pairs.
uint64_t ValueOfEight(uint64_t digits) {
  const uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFu;
  return (pairs & 0xFF) * 1000000 + ((pairs >> 16) & 0xFF) * 10000 + ((pairs >> 32) & 0xFF) * 100 +
         (pairs >> 48);
}

uint32_t ValueOfTwo(uint16_t word) {
  const uint32_t digits = word - 0x3030u;
  return (digits & 0xFF) * 10 + (digits >> 8);
}

uint32_t ValueOfFour(uint32_t digits) {
  const uint32_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FFu;
  return (pairs & 0xFF) * 100 + (pairs >> 16);
}

// How many of `count` digits count as significant when the significand was
// zero before them: those from the first digit that is not zero.
template <typename Word>
int SignificantFromZero(Word digits, int count) {
  return digits == 0 ? 0 : count - std::countr_zero(digits) / 8;
}

JsonNumberScan Failure(rapidjson::ParseErrorCode error, const char* at) {
  JsonNumberScan scan;
  scan.error = error;
  scan.end = at;
  return scan;
}

// The state of a number being read, in the tokenizer's own terms.
struct NumberState {
  const char* at;
  const char* end;
  bool minus = false;
  uint64_t integer = 0;  // exact, while !useDouble
  bool useDouble = false;
  double value = 0.0;
  int significandDigit = 0;
  int expFrac = 0;
};

// The integer part's digits after the first. Returns false on a number too
// big for a double.
bool ReadIntegerDigits(NumberState& state) {
  const char*& at = state.at;
  for (int taken = 0; taken < kDigitsBelowTheStops && IsDigit(*at); ++taken, ++at) {
    state.integer = state.integer * 10 + static_cast<unsigned>(DigitValue(*at));
    ++state.significandDigit;
  }
  const uint64_t stop = state.minus ? kNegativeIntegerStop : kPositiveIntegerStop;
  const char lastDigitAtStop = state.minus ? '8' : '5';
  for (; IsDigit(*at); ++at) {
    if (state.integer >= stop && (state.integer != stop || *at > lastDigitAtStop)) {
      state.value = static_cast<double>(state.integer);
      state.useDouble = true;
      break;
    }
    state.integer = state.integer * 10 + static_cast<unsigned>(DigitValue(*at));
    ++state.significandDigit;
  }
  if (!state.useDouble) return true;
  for (; IsDigit(*at); ++at) {
    if (state.value >= 1.7976931348623157e307) return false;  // DBL_MAX / 10
    state.value = state.value * 10 + DigitValue(*at);
  }
  return true;
}

// The fraction's digits while the significand is an exact integer.
void ReadExactFraction(NumberState& state) {
  const char*& at = state.at;
  uint64_t significand = state.integer;
  while (state.end - at >= 8 && significand <= kSignificandRoomForEight) {
    const uint64_t word = LoadEight(at);
    if (!AllDigits(word)) break;
    const uint64_t digits = DigitBytes(word);
    state.significandDigit += significand != 0 ? 8 : SignificantFromZero(digits, 8);
    significand = significand * 100000000 + ValueOfEight(digits);
    state.expFrac -= 8;
    at += 8;
  }
  while (state.end - at >= 4 && significand <= kSignificandRoomForFour) {
    const uint32_t word = LoadFour(at);
    if (!AllDigits(word)) break;
    const uint32_t digits = DigitBytes(word);
    state.significandDigit += significand != 0 ? 4 : SignificantFromZero(digits, 4);
    significand = significand * 10000 + ValueOfFour(digits);
    state.expFrac -= 4;
    at += 4;
  }
  if (state.end - at >= 2 && significand <= kSignificandRoomForTwo && AllDigits(LoadTwo(at))) {
    const uint32_t pair = ValueOfTwo(LoadTwo(at));
    state.significandDigit += significand != 0 ? 2 : (pair == 0 ? 0 : (pair >= 10 ? 2 : 1));
    significand = significand * 100 + pair;
    state.expFrac -= 2;
    at += 2;
  }
  for (; IsDigit(*at) && significand <= kLargestExactSignificand; ++at) {
    significand = significand * 10 + static_cast<unsigned>(DigitValue(*at));
    --state.expFrac;
    if (significand != 0) ++state.significandDigit;
  }
  state.value = static_cast<double>(significand);
  state.useDouble = true;
}

// The fraction, after its decimal point.
void ReadFraction(NumberState& state) {
  if (!state.useDouble) ReadExactFraction(state);
  for (const char*& at = state.at; IsDigit(*at); ++at) {
    if (state.significandDigit < kSignificantDigitsKept) {
      state.value = state.value * 10.0 + DigitValue(*at);
      --state.expFrac;
      if (state.value > 0.0) ++state.significandDigit;
    }
  }
}

// The exponent's digits, after "e", "E" and a sign. Returns false on a
// number too big for a double.
bool ReadExponentDigits(NumberState& state, bool negative, int& exponent) {
  const char*& at = state.at;
  exponent = DigitValue(*at++);
  if (negative) {
    while (IsDigit(*at)) {
      exponent = exponent * 10 + DigitValue(*at++);
      if (exponent >= 214748364) {
        while (IsDigit(*at)) ++at;  // the value is zero whatever follows
      }
    }
    exponent = -exponent;
    return true;
  }
  const int largestExponent = 308 - state.expFrac;
  while (IsDigit(*at)) {
    exponent = exponent * 10 + DigitValue(*at++);
    if (exponent > largestExponent) return false;
  }
  return true;
}

// The power of ten that scales the significand. The tokenizer adds the two
// as ints, which overflows on a huge negative exponent after fraction
// digits; any power below the least int scales every significand to zero
// just as the least int does.
int DecimalPower(int exponent, int expFrac) {
  const int64_t power = int64_t{exponent} + expFrac;
  return power < INT_MIN ? INT_MIN : static_cast<int>(power);
}

}  // namespace

JsonNumberScan ScanJsonNumber(const char* const text, const char* const end) {
  NumberState state{.at = text, .end = end};
  const char*& at = state.at;
  state.minus = *at == '-';
  if (state.minus) ++at;
  if (*at == '0') {
    ++at;
  } else if (*at >= '1' && *at <= '9') {
    state.integer = static_cast<unsigned>(DigitValue(*at++));
    if (!ReadIntegerDigits(state)) return Failure(rapidjson::kParseErrorNumberTooBig, text);
  } else {
    return Failure(rapidjson::kParseErrorValueInvalid, at);
  }

  if (*at == '.') {
    ++at;
    if (!IsDigit(*at)) return Failure(rapidjson::kParseErrorNumberMissFraction, at);
    ReadFraction(state);
  }

  int exponent = 0;
  if (*at == 'e' || *at == 'E') {
    ++at;
    if (!state.useDouble) {
      state.value = static_cast<double>(state.integer);
      state.useDouble = true;
    }
    const bool negative = *at == '-';
    if (*at == '+' || *at == '-') ++at;
    if (!IsDigit(*at)) return Failure(rapidjson::kParseErrorNumberMissExponent, at);
    if (!ReadExponentDigits(state, negative, exponent))
      return Failure(rapidjson::kParseErrorNumberTooBig, text);
  }

  JsonNumberScan scan;
  scan.end = at;
  if (state.useDouble) {
    const double magnitude =
        rapidjson::internal::StrtodNormalPrecision(state.value, DecimalPower(exponent, state.expFrac));
    scan.kind = JsonNumberScan::Kind::Float;
    scan.floatValue = state.minus ? -magnitude : magnitude;
  } else if (state.minus) {
    scan.kind = JsonNumberScan::Kind::Signed;
    scan.signedValue = static_cast<int64_t>(~state.integer + 1);
  } else {
    scan.kind = JsonNumberScan::Kind::Unsigned;
    scan.unsignedValue = state.integer;
  }
  return scan;
}

}  // namespace zun
