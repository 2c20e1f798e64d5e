// Decoding of texts from paths and query strings, and the query string split
// into named parameters.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zun {

// '+' becomes a space; '%' and two characters become the byte (first digit
// times 16) | second digit, where a character that is no hexadecimal digit
// counts as 16; a '%' with fewer than two characters after it is dropped.
[[nodiscard]] std::string PercentDecode(std::string_view text);

// Named texts in the order the request gave them, so that whatever is
// reported first about them is the same on every platform.
using NamedTextList = std::vector<std::pair<std::string, std::string>>;
using QueryParameters = NamedTextList;

// Splits the text after '?' at every '&' (empty pieces kept); a piece's name
// ends at its first '=' (no '=': the empty value). Names and values are
// percent-decoded. Parameters keep the order of their first piece; a later
// piece of the same name replaces that one's value.
[[nodiscard]] QueryParameters ParseQuery(std::string_view query);

}  // namespace zun
