// Storing an argument text into a binding value: sniffed as MessagePack, JSON
// or YAML when the argument may hold structured data (formats/text_sniffing.h),
// otherwise kept as a string.
#pragma once

#include <string>
#include <string_view>

#include "binding/binding_result.h"

namespace zun {

// On success the decoded value replaces `target`; a reader's failure is
// recorded in `status` with the codec's message naming `parameter` and
// `function`. With `sniff` false the target always becomes the string.
void DeserializeText(BindingResult& status, BindingProperty& target, std::string_view parameter,
                     std::string_view function, const std::string& text, bool sniff);

}  // namespace zun
