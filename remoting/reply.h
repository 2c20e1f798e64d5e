// What a registered function returns when a call may fail in an expected way
// (nothing found, a bad request, a conflict): either the value, or a failure
// with the status the response carries and its message. No exception needed:
//
//   zun::Reply<Party> GetParty(int32_t id) {
//     if (!Known(id)) return zun::NotFound("No party has the id " + std::to_string(id));
//     return Lookup(id);
//   }
//
// The failure's status and message go into the response exactly as given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace zun {

inline constexpr uint32_t kStatusBadRequest = 400;
inline constexpr uint32_t kStatusNotFound = 404;
inline constexpr uint32_t kStatusConflict = 409;

// A failure as the response reports it.
struct Failure {
  uint32_t status = 0;
  std::string message;
};

[[nodiscard]] inline Failure Fail(uint32_t status, std::string message) {
  return Failure{status, std::move(message)};
}
[[nodiscard]] inline Failure BadRequest(std::string message) {
  return Fail(kStatusBadRequest, std::move(message));
}
[[nodiscard]] inline Failure NotFound(std::string message) {
  return Fail(kStatusNotFound, std::move(message));
}
[[nodiscard]] inline Failure Conflict(std::string message) {
  return Fail(kStatusConflict, std::move(message));
}

// A value of T, or a failure.
template <typename T>
class [[nodiscard]] Reply {
 public:
  using ValueType = T;

  Reply(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Reply(Failure failure)
      : state_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT: implicit by design

  [[nodiscard]] bool Ok() const { return state_.index() == 0; }
  [[nodiscard]] const T& Value() const { return std::get<0>(state_); }
  [[nodiscard]] const Failure& Error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

// Nothing on success, or a failure.
template <>
class [[nodiscard]] Reply<void> {
 public:
  using ValueType = void;

  Reply() = default;
  Reply(Failure failure) : failure_(std::move(failure)) {}  // NOLINT: implicit by design

  [[nodiscard]] bool Ok() const { return !failure_.has_value(); }
  [[nodiscard]] const Failure& Error() const { return *failure_; }

 private:
  std::optional<Failure> failure_;
};

template <typename T>
inline constexpr bool kIsReply = false;
template <typename T>
inline constexpr bool kIsReply<Reply<T>> = true;

}  // namespace zun
