// Signature texts and identity records of native types.
#include "binding/static_type.h"

#include <cstdio>

#include "binding/fnv1a.h"

namespace zun {

namespace {

// Wraps a type's spelling in a fixed prefix and suffix to make its signature text and hashes that
// text with 32-bit FNV-1a. StaticTypeRecord keeps the hash next to the "#%08X" text made from it,
// so the id pointer lives as long as the record.
constexpr std::string_view kSignaturePrefix = "unsigned int __cdecl StaticType::HashCode<";
constexpr std::string_view kSignatureSuffix = ">(void)";

}  // namespace

void CloseTemplateArguments(std::string& text) {
  // For example, "…<int>" becomes "…<int> >", so two closing brackets never run together as ">>".
  if (!text.empty() && text.back() == '>') {
    text += ' ';
  }
  text += '>';
}

std::string StaticTypeSignature(std::string_view spelling) {
  std::string signature;
  signature.reserve(kSignaturePrefix.size() + spelling.size() + kSignatureSuffix.size());
  signature.append(kSignaturePrefix).append(spelling).append(kSignatureSuffix);
  return signature;
}

uint32_t StaticTypeHashOfSpelling(std::string_view spelling) {
  const std::string signature = StaticTypeSignature(spelling);
  return Fnv1a32(signature.c_str());
}

bool StaticType::IsVoid(const StaticTypeId& identity) { return identity.hash == HashCode<void>(); }

namespace static_type_detail {

StaticTypeRecord::StaticTypeRecord(std::string_view spelling)
    : id_{StaticTypeHashOfSpelling(spelling), text_}, text_{} {
  // The "#", eight hex digits and the NUL fill all ten bytes of text_.
  std::snprintf(text_, sizeof text_, "#%08X", static_cast<unsigned>(id_.hash));
}

}  // namespace static_type_detail

}  // namespace zun
