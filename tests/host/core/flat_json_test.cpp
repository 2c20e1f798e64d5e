// JSON to flat values and back.
#include "host/core/flat_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace zun::host {
namespace {

TEST(FlatJsonTest, DocumentsSurviveTheRoundTrip) {
  // Each row: the JSON read, and the JSON written back from its flat form.
  const struct {
    const char* json;
    const char* written;
  } rows[] = {
      {"null", "null"},
      {"true", "true"},
      {"[0,7,-7,18446744073709551615,-9223372036854775808]",
       "[0,7,-7,18446744073709551615,-9223372036854775808]"},
      {"2.5", "2.5"},
      {R"("a\"b\\c\n\u00e9")", R"("a\"b\\c\né")"},
      {R"({"b":[1,{"c":[]}],"a":{}})", R"({"b":[1,{"c":[]}],"a":{}})"},
      {" [ ] ", "[]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.json);
    FlatTree tree;
    const Expected<void> parsed = tree.Parse(row.json);
    ASSERT_TRUE(parsed) << parsed.Error();
    EXPECT_EQ(FlatToJson(tree.Root()), row.written);
  }
}

// Integers without sign are Unsigned (0 included) and with minus are Signed. Any fraction or
// exponent gives Float, even 5.0 and 1e3.
TEST(FlatJsonTest, NumbersTakeTheKindThePluginExpects) {
  const struct {
    const char* json;
    FlatKind kind;
  } rows[] = {{"5", FlatKind::Unsigned}, {"0", FlatKind::Unsigned}, {"-5", FlatKind::Signed},
              {"5.0", FlatKind::Float},  {"1e3", FlatKind::Float},  {"\"5\"", FlatKind::BorrowedString}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.json);
    FlatTree tree;
    ASSERT_TRUE(tree.Parse(row.json));
    EXPECT_EQ(tree.Root().kind, static_cast<uint32_t>(row.kind));
  }
}

// Names and texts point into the tree's storage (ownsName 0), so they are valid only while the
// tree lives. count is 3, the bytes of "Ada" without its NUL.
TEST(FlatJsonTest, FieldNamesAndTextsAreBorrowedFromTheTree) {
  FlatTree tree;
  ASSERT_TRUE(tree.Parse(R"({"name":"Ada"})"));
  ASSERT_EQ(tree.Root().kind, static_cast<uint32_t>(FlatKind::Structure));
  const auto& field = static_cast<const FlatField*>(tree.Root().payload.span.data)[0];
  EXPECT_STREQ(field.name, "name");
  EXPECT_EQ(field.ownsName, 0);
  EXPECT_EQ(field.value.kind, static_cast<uint32_t>(FlatKind::BorrowedString));
  EXPECT_EQ(field.value.payload.span.count, 3u);
  EXPECT_STREQ(static_cast<const char*>(field.value.payload.span.data), "Ada");
}

// Reader errors carry the offset. Nesting deeper than 128 gets its own message. After any failure
// the root stays Empty.
TEST(FlatJsonTest, BadDocumentsAreRefusedWithReadersMessage) {
  const struct {
    std::string json;
    const char* message;
  } rows[] = {
      {"{\"a\":", "Invalid value. (at offset 5)"},
      {"[1] [2]", "The document root must not be followed by other values. (at offset 4)"},
      {"", "The document is empty. (at offset 0)"},
      {std::string(200, '[') + std::string(200, ']'), "The JSON document is nested deeper than 128 levels"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.json.substr(0, 20));
    FlatTree tree;
    const Expected<void> parsed = tree.Parse(row.json);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(parsed.Error(), row.message);
    EXPECT_EQ(tree.Root().kind, static_cast<uint32_t>(FlatKind::Empty));
  }
}

// Wraps the first `count` bytes as a blob value for FlatToJson to encode.
FlatValue Blob(const char* bytes, uint32_t count) {
  FlatValue value = EmptyFlatValue();
  value.kind = static_cast<uint32_t>(FlatKind::OwnedBlob);
  value.payload.span = FlatSpan{bytes, count};
  return value;
}

// Base64 pads to whole groups of 4: 1 byte gives 2 characters plus "==", 2 give 3 plus "=", 3 and
// 6 need none, and 0 bytes give an empty string.
TEST(FlatJsonTest, BlobsAreWrittenInBase64WithPadding) {
  const struct {
    uint32_t count;
    const char* written;
  } rows[] = {{0, R"("")"}, {1, R"("Zg==")"}, {2, R"("Zm8=")"}, {3, R"("Zm9v")"}, {6, R"("Zm9vYmFy")"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    EXPECT_EQ(FlatToJson(Blob("foobar", row.count)), row.written);
  }
}

// Infinity, NaN, the unknown kind 11, and a collection with null data but count 3 are all written
// as null rather than failing.
TEST(FlatJsonTest, ValuesJsonCannotHoldOrThatAreMalformedBecomeNull) {
  FlatValue infinite = EmptyFlatValue();
  infinite.kind = static_cast<uint32_t>(FlatKind::Float);
  infinite.payload.floatValue = std::numeric_limits<double>::infinity();
  FlatValue unknownKind = EmptyFlatValue();
  unknownKind.kind = 11;
  FlatValue nullArray = EmptyFlatValue();
  nullArray.kind = static_cast<uint32_t>(FlatKind::Collection);
  nullArray.payload.span = FlatSpan{nullptr, 3};
  FlatValue nanValue = infinite;
  nanValue.payload.floatValue = std::nan("");
  for (const FlatValue& value : {infinite, nanValue, unknownKind, nullArray}) {
    EXPECT_EQ(FlatToJson(value), "null");
  }
}

// The span says 5 bytes, but writing stops at the embedded NUL, giving "ab"; a null field name is
// written as "".
TEST(FlatJsonTest, StringsEndAtTheirNulAndUnnamedFieldsGetAnEmptyName) {
  FlatValue text = EmptyFlatValue();
  text.kind = static_cast<uint32_t>(FlatKind::OwnedString);
  text.payload.span = FlatSpan{"ab\0cd", 5};
  FlatField field{nullptr, text, 0};
  FlatValue structure = EmptyFlatValue();
  structure.kind = static_cast<uint32_t>(FlatKind::Structure);
  structure.payload.span = FlatSpan{&field, 1};
  EXPECT_EQ(FlatToJson(structure), R"({"":"ab"})");
}

}  // namespace
}  // namespace zun::host
