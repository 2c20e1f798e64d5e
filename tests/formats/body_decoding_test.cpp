// Content types to body formats, bodies decoded within their size, and the
// sniffing of argument texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/body_decoding.h"
#include "formats/body_messages.h"
#include "formats/canonical_text.h"
#include "formats/text_sniffing.h"

namespace zun {
namespace {

// Per the rows, case does not matter and text after the type name still matches, such as ";
// charset=utf-8", "x" or "-ext". "application/vnd.api+json" also maps to Json. A leading space,
// "text/json", the shorter "application/js" and the empty string give Unsupported.
TEST(BodyDecodingTest, ContentTypesChooseFormatsByPrefixIgnoringCase) {
  struct Row {
    // Each row fills this with __LINE__, so the SCOPED_TRACE below names the row of a failing
    // expectation.
    int line;
    const char* contentType;
    BodyFormat format;
  };
  const Row rows[] = {
      {__LINE__, "application/json", BodyFormat::Json},
      {__LINE__, "Application/JSON; charset=utf-8", BodyFormat::Json},
      {__LINE__, "application/jsonx", BodyFormat::Json},
      {__LINE__, "application/vnd.api+json", BodyFormat::Json},
      {__LINE__, "application/x-yaml", BodyFormat::Yaml},
      {__LINE__, "APPLICATION/X-YAML;q=1", BodyFormat::Yaml},
      {__LINE__, "application/x-msgpack", BodyFormat::MessagePack},
      {__LINE__, "application/x-msgpack-ext", BodyFormat::MessagePack},
      {__LINE__, "application/js", BodyFormat::Unsupported},
      {__LINE__, "text/json", BodyFormat::Unsupported},
      {__LINE__, " application/json", BodyFormat::Unsupported},
      {__LINE__, "", BodyFormat::Unsupported},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(ChooseBodyCodec(row.contentType), row.format);
  }
}

// Each body lies in a buffer of exactly its size, so a read past it is caught
// by the address checker.
TEST(BodyDecodingTest, ReadsNoFurtherThanTheFirstNulOrTheSize) {
  struct Row {
    int line;
    BodyFormat format;
    std::string bytes;
    std::string value;  // canonical text, or the error message
    bool ok;
  };
  const Row rows[] = {
      {__LINE__, BodyFormat::Json, "[1,2]", "[u:1,u:2]", true},
      {__LINE__, BodyFormat::Json, std::string("[1]\0[", 5), "[u:1]", true},
      {__LINE__, BodyFormat::Json, "", "null", true},
      {__LINE__, BodyFormat::Yaml, "a: 1", "{\"a\":u:1}", true},
      {__LINE__, BodyFormat::Yaml, std::string("a: 1\0]]", 7), "{\"a\":u:1}", true},
      {__LINE__, BodyFormat::MessagePack, "\x91\x05", "[i:5]", true},
      {__LINE__, BodyFormat::MessagePack, "\x91\x05\x06", kMessagePackExtraData, false},
      {__LINE__, BodyFormat::MessagePack, "", "null", true},
      {__LINE__, BodyFormat::Unsupported, "[1]", kUnsupportedBodyContentType, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    // For an empty row this is a zero-length array, so decoding "" runs with size 0; per the rows
    // that gives null for JSON and MessagePack, not an error.
    auto buffer = std::make_unique<char[]>(row.bytes.size());
    std::copy(row.bytes.begin(), row.bytes.end(), buffer.get());
    // In the NUL rows, JSON and YAML stop at the first NUL and never parse the "[" or "]]" after
    // it. MessagePack instead fails on a trailing byte with kMessagePackExtraData.
    const BindingResult result =
        DecodeBody(row.format, buffer.get(), static_cast<uint32_t>(row.bytes.size()));
    EXPECT_EQ(result.Ok(), row.ok);
    // One column serves both cases: it holds canonical text for successful rows and a message
    // constant for failing ones.
    EXPECT_EQ(result.Ok() ? CanonicalText(result.Value()) : std::string(result.ErrorMessage()), row.value);
  }
  // A null buffer with a nonzero size still decodes successfully for JSON and MessagePack.
  EXPECT_TRUE(DecodeBody(BodyFormat::Json, nullptr, 10).Ok());
  EXPECT_TRUE(DecodeBody(BodyFormat::MessagePack, nullptr, 10).Ok());
}

TEST(TextSniffingTest, FirstBytesChooseTheCodec) {
  struct Row {
    int line;
    std::string text;
    TextCodec codec;
    std::string value;
  };
  const Row rows[] = {
      {__LINE__, "\x92\x01\x02", TextCodec::MessagePack, "[i:1,i:2]"},
      {__LINE__, std::string("\xdf\x00\x00\x00\x00", 5), TextCodec::MessagePack, "{}"},
      {__LINE__, "  [1]", TextCodec::Json, "[u:1]"},
      {__LINE__, "{\"a\":null}", TextCodec::Json, "{\"a\":null}"},
      {__LINE__, "---\nx", TextCodec::Yaml, "\"x\""},
      // Sniffed as YAML after spaces; YAML itself then reads no document marker.
      {__LINE__, " ---\nx", TextCodec::Yaml, "\"--- x\""},
      {__LINE__, "\t[1]", TextCodec::PlainText, "\"\\t[1]\""},
      {__LINE__, "--", TextCodec::PlainText, "\"--\""},
      {__LINE__, "", TextCodec::PlainText, "\"\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    // Per the rows, leading spaces still let "[" or "---" choose JSON or YAML. A leading tab, a
    // lone "--" or empty text give PlainText, whose value is the whole text as a string.
    SniffedValue sniffed = DecodeSniffedText(row.text);
    EXPECT_EQ(sniffed.codec, row.codec);
    // ASSERT ends the whole test at the first row that fails to decode, so the later rows go
    // unchecked.
    ASSERT_TRUE(sniffed.result.Ok()) << sniffed.result.ErrorMessage();
    EXPECT_EQ(CanonicalText(sniffed.result.Value()), row.value);
  }
  // Text that is sniffed as JSON but left unfinished fails; it does not fall back to plain text.
  EXPECT_FALSE(DecodeSniffedText("[1,").result.Ok());
}

}  // namespace
}  // namespace zun
