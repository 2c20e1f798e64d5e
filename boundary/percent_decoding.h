// Decoding of texts from paths and query strings, and the query string split
// into named parameters.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace zun {

// '+' becomes a space; '%' and two characters become the byte (first digit
// times 16) | second digit, where a character that is no hexadecimal digit
// counts as 16; a '%' with fewer than two characters after it is dropped.
[[nodiscard]] std::string PercentDecode(std::string_view text);

using QueryParameters = std::unordered_map<std::string, std::string>;

// Splits the text after '?' at every '&' (empty pieces kept); a piece's name
// ends at its first '=' (no '=': the empty value). Names and values are
// percent-decoded; a later piece replaces an earlier one of the same name.
[[nodiscard]] QueryParameters ParseQuery(std::string_view query);

}  // namespace zun
