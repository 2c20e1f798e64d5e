// JSON to flat values and back, with RapidJSON.
//
// Reading: a JSON document becomes a FlatTree, a flat value whose arrays and
// texts are the host's own memory (the parsed document and arrays it keeps),
// valid while the tree lives. Plugins only borrow it: texts are borrowed
// strings (kind 5), arrays belong to the tree. Non-negative integers become
// unsigned, negative ones signed, other numbers float.
//
// Writing: any flat value a plugin produced becomes JSON: blobs as standard
// base64 texts, enumerators as they arrive (names, or numbers when the
// plugin knew no name), non-finite floats and unknown kinds as null.
// Malformed values (null arrays with entries, nesting past kMaxFlatDepth)
// are written as null instead of being followed.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "boundary/flat_value.h"
#include "host/core/expected.h"

namespace zun::host {

inline constexpr unsigned kMaxFlatDepth = 128;

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;
using PrettyJsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

class FlatTree {
 public:
  FlatTree();
  FlatTree(const FlatTree&) = delete;
  FlatTree& operator=(const FlatTree&) = delete;

  // Parses `json` and builds the tree; a failure holds RapidJSON's message
  // and the offset, and the root stays empty.
  [[nodiscard]] Expected<void> Parse(std::string_view json);

  [[nodiscard]] const FlatValue& Root() const { return root_; }
  [[nodiscard]] FlatValue& Root() { return root_; }

 private:
  [[nodiscard]] bool Build(FlatValue& target, const rapidjson::Value& source, unsigned depth);

  rapidjson::Document document_;
  std::deque<std::vector<FlatValue>> valueArrays_;
  std::deque<std::vector<FlatField>> fieldArrays_;
  FlatValue root_;
};

// Writes `value` as one JSON value into `writer`.
template <typename Writer>
void WriteFlatJson(Writer& writer, const FlatValue& value);

// `value` as compact JSON text.
[[nodiscard]] std::string FlatToJson(const FlatValue& value);

}  // namespace zun::host
