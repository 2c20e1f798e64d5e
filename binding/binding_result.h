// A value or an error message: what codecs and conversions return. A failed
// result holds a structure whose only member "error" is the message.
#pragma once

#include <string_view>
#include <utility>

#include "binding/binding_property.h"
#include "diagnostics/format_text.h"

namespace zun {

inline constexpr const char* kBindingErrorMember = "error";

class BindingResult {
 public:
  // An ok result holding Empty.
  BindingResult() = default;
  // An ok result holding `value` (taken over when it is a root).
  explicit BindingResult(BindingProperty&& value) : value_(std::move(value)) {}
  // Copies carry the flag with the value, so a failure stays a failure.
  BindingResult(const BindingResult& other) = default;
  BindingResult& operator=(const BindingResult& other);
  // The source ends up ok and Empty. Not noexcept: the value's move may copy,
  // which allocates.
  // NOLINTNEXTLINE(bugprone-exception-escape,performance-noexcept-move-constructor)
  BindingResult(BindingResult&& other);
  // NOLINTNEXTLINE(bugprone-exception-escape,performance-noexcept-move-constructor)
  BindingResult& operator=(BindingResult&& other);
  ~BindingResult() = default;

  [[nodiscard]] bool Ok() const { return ok_; }
  [[nodiscard]] BindingProperty& Value() { return value_; }
  [[nodiscard]] const BindingProperty& Value() const { return value_; }

  // Records a failure: the value becomes {"error": message} and the flag is
  // cleared. The first failure wins: on a failed result this does nothing, so
  // a step that forgets to check the flag cannot change the message reported.
  void Fail(std::string_view message);
  // As above with a message built from a pattern with %1, %2, %3 (built only
  // when it is recorded).
  template <typename First, typename... Rest>
  void Fail(const char* pattern, const First& first, const Rest&... rest) {
    if (ok_) Fail(std::string_view(FormatText(pattern, first, rest...)));
  }

  // Records a failure that replaces an earlier one. Only the rules that say
  // so use it (a request body's failure replaces the binding's).
  void ReplaceError(std::string_view message);

  // "" when ok; otherwise the "error" member's text ("" when it is no string).
  [[nodiscard]] std::string_view ErrorMessage() const;
  void ResetToOk();

 private:
  BindingProperty value_;
  bool ok_ = true;
};

}  // namespace zun
