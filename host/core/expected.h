// A value, or the message that says why there is none: how the host's
// fallible steps answer, instead of a flag beside an out-parameter.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zun::host {

// The failing side of an Expected, spelled at the return: `return Failure{"no PLUGIN given"};`.
struct Failure {
  std::string message;
};

template <typename T>
class [[nodiscard]] Expected {
 public:
  // Implicit on purpose: a step returns its value or a Failure as it is.
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  [[nodiscard]] bool HasValue() const { return state_.index() == 0; }
  explicit operator bool() const { return HasValue(); }

  [[nodiscard]] T& Value() {
    assert(HasValue());
    return std::get<0>(state_);
  }
  [[nodiscard]] const T& Value() const {
    assert(HasValue());
    return std::get<0>(state_);
  }
  T& operator*() { return Value(); }
  const T& operator*() const { return Value(); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }

  // Why there is no value; empty when there is one.
  [[nodiscard]] const std::string& Error() const {
    static const std::string none;
    return HasValue() ? none : std::get<1>(state_).message;
  }

 private:
  std::variant<T, Failure> state_;
};

// A step that yields nothing but may fail.
template <>
class [[nodiscard]] Expected<void> {
 public:
  Expected() = default;
  Expected(Failure failure) : failure_(std::move(failure)) {}

  [[nodiscard]] bool HasValue() const { return !failure_.has_value(); }
  explicit operator bool() const { return HasValue(); }

  [[nodiscard]] const std::string& Error() const {
    static const std::string none;
    return failure_ ? failure_->message : none;
  }

 private:
  std::optional<Failure> failure_;
};

}  // namespace zun::host
