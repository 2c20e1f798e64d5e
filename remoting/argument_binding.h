// Binding request texts to a function's argument values.
//
//   BindRequestArguments(headers, path parameters, query parameters)
//     non-optional Bool arguments start as false
//     each header   -> BindNamedValue(name, text, Header)  in argument order
//     each path one -> BindNamedValue(name, text, Path)    in name order
//     each query    -> BindNamedValue(name, text, Query)   in request order
//   stops at the first error, which is thus the same on every platform
//
//   BindNamedValue("opts.items.2", text, source)
//     "opts" must name an argument whose location is Any or `source`;
//     without a member path the text goes through AssignTextValue, else the
//     path is walked (digits: an element index below kMemberIndexLimit; other
//     segments: members) and its leaf becomes the string; all indexes of one
//     request add at most kMemberIndexLimit elements between them
//
//   AssignTextValue(argument, text)
//     non-empty: sniffed for Object, Vector and Struct arguments, else a string
//     empty: Bool true, Object/Struct {}, Vector [], others fail
//
// Every failure is recorded in the status, whose first message wins.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "binding/binding_result.h"
#include "boundary/percent_decoding.h"
#include "boundary/wire_codes.h"

namespace zun {

struct BindingFunction;
struct RemotingEndpoint;

using NamedTexts = std::unordered_map<std::string, std::string>;

// The values of one call being filled, with what binding needs to know.
class ArgumentBinder {
 public:
  ArgumentBinder(const BindingFunction& function, const RemotingEndpoint& endpoint,
                 std::span<BindingProperty> values, BindingResult& status);

  // Path parameters come in name order, so that their first error does not
  // depend on the template's order of placeholders.
  void BindRequestArguments(const NamedTextList& headers, const NamedTextList& pathParameters,
                            const NamedTextList& queryParameters);
  void BindNamedValue(std::string_view name, const std::string& text, ArgumentLocation source);
  void AssignTextValue(size_t position, const std::string& text);

  // The position of the argument of that name (the later of equal names).
  [[nodiscard]] std::optional<size_t> FindPosition(std::string_view name) const;
  // Where the argument at `position` may be filled from.
  [[nodiscard]] ArgumentLocation LocationOf(size_t position) const;

 private:
  // Binds each text in turn; false at the first error.
  bool BindEach(const NamedTextList& texts, ArgumentLocation source);
  void BindMemberPath(size_t position, std::string_view memberPath, const std::string& text);
  // The element of `target` named by an index segment, or null after
  // recording why the segment is refused.
  [[nodiscard]] BindingProperty* IndexedElement(BindingProperty& target, std::string_view segment);

  const BindingFunction& function_;
  const RemotingEndpoint& endpoint_;
  std::span<BindingProperty> values_;
  BindingResult& status_;
  size_t addedElements_ = 0;  // by member-path indexes, at most kMemberIndexLimit
};

}  // namespace zun
