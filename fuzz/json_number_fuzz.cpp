// Fuzz target of the JSON reader's number reader: a text that starts like a
// number must read exactly as the tokenizer's own number reader reads it
// (kind, bits, error text and offset), from a buffer of exactly its size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/json_number_scan.h"
#include "tests/support/json_number_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!zun::kJsonNumberScanInUse) return 0;
  const std::string text(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  // Only a root number: other documents reach the tokenizer's unbounded
  // nesting through the plain recorder.
  if (text.empty() || (text[0] != '-' && (text[0] < '0' || text[0] > '9'))) return 0;
  const std::string byReader = zun::testing::DescribeByReader(text);
  const std::string byTokenizer = zun::testing::DescribeByTokenizer(text);
  if (byReader != byTokenizer) {
    std::fprintf(stderr, "text %s\nreader    %s\ntokenizer %s\n", text.c_str(), byReader.c_str(),
                 byTokenizer.c_str());
    std::abort();
  }
  return 0;
}
