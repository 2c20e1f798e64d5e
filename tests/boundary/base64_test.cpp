// Base64 as blobs travel in text: encoding with padding, decoding back, and
// which texts are accepted.
#include "boundary/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zun {
namespace {

TEST(Base64Test, EncodesWithPaddingAndDecodesBack) {
  const struct {
    std::string bytes;
    std::string text;
  } rows[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {std::string("\0\xff\xfe", 3), "AP/+"},
      {std::string("\xfb\xff", 2), "+/8="},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(EncodeBase64(row.bytes.data(), row.bytes.size()), row.text);
    std::string appended = "x:";
    AppendBase64(appended, row.bytes.data(), row.bytes.size());
    EXPECT_EQ(appended, "x:" + row.text);
    EXPECT_TRUE(IsBase64Text(row.text));
    const std::vector<uint8_t> decoded = DecodeBase64(row.text);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), row.bytes);
  }
}

TEST(Base64Test, AcceptsOnlyTheAlphabetAndDecodesUpToThePadding) {
  EXPECT_FALSE(IsBase64Text("Zm9v!"));
  EXPECT_FALSE(IsBase64Text("Zm 9v"));
  EXPECT_FALSE(IsBase64Text("Zm9v-_"));  // the URL alphabet is another one
  const std::vector<uint8_t> cut = DecodeBase64("Zg==Zm9v");
  EXPECT_EQ(std::string(cut.begin(), cut.end()), "f");
  EXPECT_TRUE(DecodeBase64("Z").empty());  // a single character gives nothing
}

}  // namespace
}  // namespace zun
