// JSON to flat values and back, with RapidJSON's reader and writer.
#include "host/core/flat_json.h"

#include <cmath>
#include <cstring>

#include <rapidjson/error/en.h>

#include "boundary/base64.h"

namespace zun::host {

namespace {

// Wraps the text without copying it. Texts taken from the parsed document stay valid only while
// that document lives.
FlatValue StringValue(const char* text, size_t length) {
  FlatValue value = EmptyFlatValue();
  value.kind = static_cast<uint32_t>(FlatKind::BorrowedString);
  value.payload.span = FlatSpan{text, static_cast<uint32_t>(length)};
  return value;
}

// Unsigned is tested first, so a non-negative integer that also fits int64 becomes Unsigned. For
// example, 5 becomes Unsigned 5 and -5 becomes Signed -5. Both 2.5 and an integer beyond the
// uint64 range (which RapidJSON holds as a double) become Float.
void SetNumber(FlatValue& target, const rapidjson::Value& source) {
  if (source.IsUint64()) {
    target.kind = static_cast<uint32_t>(FlatKind::Unsigned);
    target.payload.unsignedValue = source.GetUint64();
  } else if (source.IsInt64()) {
    target.kind = static_cast<uint32_t>(FlatKind::Signed);
    target.payload.signedValue = source.GetInt64();
  } else {
    target.kind = static_cast<uint32_t>(FlatKind::Float);
    target.payload.floatValue = source.GetDouble();
  }
}

// Declared ahead because WriteValue and WriteSpan call each other for nested arrays and objects.
template <typename Writer>
void WriteSpan(Writer& writer, const FlatValue& value, unsigned depth);

// Passes `depth` through unchanged; only WriteSpan checks it against kMaxFlatDepth.
template <typename Writer>
void WriteValue(Writer& writer, const FlatValue& value, unsigned depth) {
  const FlatSpan span = value.payload.span;
  switch (static_cast<FlatKind>(value.kind)) {
    case FlatKind::Bool:
      writer.Bool(value.payload.boolean != 0);
      return;
    case FlatKind::Signed:
      writer.Int64(value.payload.signedValue);
      return;
    case FlatKind::Unsigned:
      writer.Uint64(value.payload.unsignedValue);
      return;
    case FlatKind::Float:
      // JSON has no NaN or infinity, so such floats are written as null.
      if (std::isfinite(value.payload.floatValue)) {
        writer.Double(value.payload.floatValue);
      } else {
        writer.Null();
      }
      return;
    case FlatKind::BorrowedString:
    case FlatKind::OwnedString:
      // A string with no data is written as "" rather than followed.
      if (span.data == nullptr) {
        writer.String("", 0);
      } else {
        // The plugin reads strings up to their NUL; so does the host.
        const auto* text = static_cast<const char*>(span.data);
        // strnlen stops at a NUL or after span.count bytes, whichever comes first. For example,
        // count 5 over "ab\0cd" writes "ab", and text with no NUL in its 5 bytes is cut at 5.
        writer.String(text, static_cast<rapidjson::SizeType>(strnlen(text, span.count)));
      }
      return;
    case FlatKind::BorrowedBlob:
    case FlatKind::OwnedBlob: {
      // Blobs have no JSON form, so their bytes go out as a base64 text. A null blob gives "".
      const std::string text = span.data == nullptr ? std::string() : EncodeBase64(span.data, span.count);
      writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
      return;
    }
    case FlatKind::Collection:
    case FlatKind::Structure:
      WriteSpan(writer, value, depth);
      return;
    // Kinds this writer does not know are written as null instead of guessed at.
    default:
      writer.Null();
      return;
  }
}

template <typename Writer>
void WriteSpan(Writer& writer, const FlatValue& value, unsigned depth) {
  const FlatSpan span = value.payload.span;
  // A span past the depth limit, or with entries but no data, is written as null. A null span with
  // count 0 still passes and gives [] or {}.
  if (depth >= kMaxFlatDepth || (span.data == nullptr && span.count != 0)) {
    writer.Null();
    return;
  }
  if (value.kind == static_cast<uint32_t>(FlatKind::Collection)) {
    writer.StartArray();
    const auto* elements = static_cast<const FlatValue*>(span.data);
    for (uint32_t i = 0; i < span.count; ++i) WriteValue(writer, elements[i], depth + 1);
    writer.EndArray();
    return;
  }
  writer.StartObject();
  const auto* fields = static_cast<const FlatField*>(span.data);
  for (uint32_t i = 0; i < span.count; ++i) {
    // A field without a name gets the key "".
    const char* name = fields[i].name == nullptr ? "" : fields[i].name;
    writer.Key(name);
    WriteValue(writer, fields[i].value, depth + 1);
  }
  writer.EndObject();
}

}  // namespace

FlatTree::FlatTree() : root_(EmptyFlatValue()) {}

// The root is emptied first, so a failed parse never leaves a root that points into an earlier
// tree.
Expected<void> FlatTree::Parse(std::string_view json) {
  root_ = EmptyFlatValue();
  // The iterative parser keeps deep documents off the stack.
  document_.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
  if (document_.HasParseError()) {
    // The message reads like "<RapidJSON text> (at offset 12)".
    return Failure{std::string(rapidjson::GetParseError_En(document_.GetParseError())) + " (at offset " +
                   std::to_string(document_.GetErrorOffset()) + ")"};
  }
  // Build fails only when containers nest past kMaxFlatDepth.
  if (!Build(root_, document_, 0)) {
    root_ = EmptyFlatValue();
    return Failure{"The JSON document is nested deeper than " + std::to_string(kMaxFlatDepth) + " levels"};
  }
  return {};
}

// JSON null matches no branch, so it stays the empty value set here.
bool FlatTree::Build(FlatValue& target, const rapidjson::Value& source, unsigned depth) {
  target = EmptyFlatValue();
  if (source.IsBool()) {
    target.kind = static_cast<uint32_t>(FlatKind::Bool);
    target.payload.boolean = source.GetBool() ? 1 : 0;
  } else if (source.IsNumber()) {
    SetNumber(target, source);
  } else if (source.IsString()) {
    target = StringValue(source.GetString(), source.GetStringLength());
  } else if (source.IsArray() || source.IsObject()) {
    // Only containers count against the limit. Top-level containers start at depth 0, so 128
    // nested levels pass and the 129th fails.
    if (depth >= kMaxFlatDepth) return false;
    if (source.IsArray()) {
      // Each array gets its own vector, sized once before recursion and never resized. Its data()
      // pointer is therefore stable, and deque::emplace_back leaves earlier vectors in place, so
      // spans already taken stay valid.
      auto& elements = valueArrays_.emplace_back(source.Size(), EmptyFlatValue());
      for (rapidjson::SizeType i = 0; i < source.Size(); ++i) {
        if (!Build(elements[i], source[i], depth + 1)) return false;
      }
      target.kind = static_cast<uint32_t>(FlatKind::Collection);
      target.payload.span = FlatSpan{elements.data(), static_cast<uint32_t>(elements.size())};
    } else {
      auto& fields = fieldArrays_.emplace_back(source.MemberCount());
      size_t i = 0;
      for (auto member = source.MemberBegin(); member != source.MemberEnd(); ++member, ++i) {
        // The name is borrowed from the document, hence ownsName 0.
        fields[i].name = member->name.GetString();
        fields[i].ownsName = 0;
        if (!Build(fields[i].value, member->value, depth + 1)) return false;
      }
      target.kind = static_cast<uint32_t>(FlatKind::Structure);
      target.payload.span = FlatSpan{fields.data(), static_cast<uint32_t>(fields.size())};
    }
  }
  return true;
}

template <typename Writer>
void WriteFlatJson(Writer& writer, const FlatValue& value) {
  WriteValue(writer, value, 0);
}

// Explicit instantiations let the template defined in this file link for the two writer types.
template void WriteFlatJson<JsonWriter>(JsonWriter& writer, const FlatValue& value);
template void WriteFlatJson<PrettyJsonWriter>(PrettyJsonWriter& writer, const FlatValue& value);

std::string FlatToJson(const FlatValue& value) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  WriteFlatJson(writer, value);
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace zun::host
