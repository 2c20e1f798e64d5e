// The bodies of the per-type member rules: which scalar rule, range and type
// name a C++ member type takes, and the vector and map rules over element
// rules. Included from binding_member_rules.h only.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "binding/binding_member_type.h"
#include "binding/binding_native_type.h"
#include "binding/conversion_messages.h"
#include "binding/convert_to_native.h"
#include "binding/convert_to_value.h"
#include "binding/leaf_conversions.h"

namespace zun {
namespace member_rules_detail {

// Gives the name that messages use for a numeric member type, taken from the native type code that
// NativeTypeOf assigns to it.
template <typename Number>
const char* NumberTypeName() {
  return BindingNativeTypeName(NativeTypeOf<Number>());
}

// Rebuilds `member` from a Collection value, one element per input element. The vector is emptied
// first, so it stays empty after an earlier failure or a non-collection input, and after a failure
// part-way it keeps the elements read so far.
template <typename Element>
void VectorToNative(BindingResult& status, std::vector<Element>& member, const BindingProperty& input,
                    std::string_view path, const BindingTypeInfo* typeInfo, const BindingContext& context) {
  member.clear();
  if (!status.Ok()) {
    return;
  }
  if (input.Kind() != BindingKind::Collection) {
    // For a vector of bool, an Empty input reports a missing value rather than a wrong kind; every
    // other element type reports that the value is not a collection.
    if (std::is_same_v<Element, bool> && input.Kind() == BindingKind::Empty) {
      status.Fail(conversion_messages::kRequired, path);
    } else {
      status.Fail(conversion_messages::kVectorNotCollection, path);
    }
    return;
  }
  const std::span<const BindingProperty> elements = input.Elements();
  // Resizing to the input's length before reading lets each element rule fill its slot in place.
  member.resize(elements.size());
  for (size_t index = 0; index < elements.size() && status.Ok(); ++index) {
    if (elements[index].Kind() == BindingKind::Empty) {
      continue;  // keeps the default element
    }
    // std::vector<bool> hands out proxy objects instead of bool&, so its elements cannot bind to
    // the Member& that the element rule takes; the bool is read first and then stored.
    if constexpr (std::is_same_v<Element, bool>) {
      const bool flag = ToBool(status, elements[index], path);
      member[index] = flag;
    } else {
      BindingMemberRules<Element>::ToNative(status, member[index], elements[index], path, typeInfo, context);
    }
  }
}

// Rebuilds a string-keyed map from a Structure value, one entry per member. The map is emptied
// first, and Empty members are skipped, so they leave no key at all.
template <typename Element>
void MapToNative(BindingResult& status, std::unordered_map<std::string, Element>& member,
                 const BindingProperty& input, std::string_view path, const BindingTypeInfo* typeInfo,
                 const BindingContext& context) {
  member.clear();
  if (!status.Ok()) {
    return;
  }
  if (input.Kind() != BindingKind::Structure) {
    status.Fail(conversion_messages::kMapNotStructure, path);
    return;
  }
  member.reserve(input.Size());
  for (const auto [name, value] : input.Members()) {
    if (value.Kind() == BindingKind::Empty) {
      continue;
    }
    // operator[] inserts a default element under the member's name, and the element rule then
    // fills it in place; on failure that entry stays in the map, filled only as far as the rule
    // got.
    Element& element = member[std::string(name)];
    BindingMemberRules<Element>::ToNative(status, element, value, path, typeInfo, context);
    if (!status.Ok()) {
      return;
    }
  }
}

// Writes the vector as a Collection of the same length, element by element, stopping at the first
// failure.
template <typename Element>
void VectorToValue(BindingResult& status, BindingProperty& out, const std::vector<Element>& member,
                   const BindingTypeInfo* typeInfo, const BindingContext& context) {
  out.MakeCollection();
  out.Reserve(member.size());
  for (size_t index = 0; index < member.size(); ++index) {
    // bool elements go straight to SetBool; every other element type goes through
    // MemberToValueInto and its own member rule.
    if constexpr (std::is_same_v<Element, bool>) {
      out.Element(index).SetBool(member[index]);
    } else {
      MemberToValueInto(status, out.Element(index), member[index], typeInfo, context);
      if (!status.Ok()) {
        return;  // `out` went with the failed result's value
      }
    }
  }
}

// Writes the map as a Structure whose member names are the keys, added in the map's iteration
// order, which std::unordered_map leaves unspecified.
template <typename Element>
void MapToValue(BindingResult& status, BindingProperty& out,
                const std::unordered_map<std::string, Element>& member, const BindingTypeInfo* typeInfo,
                const BindingContext& context) {
  out.MakeStructure();
  for (const auto& [key, element] : member) {
    MemberToValueInto(status, out.Member(std::string_view(key)), element, typeInfo, context);
    if (!status.Ok()) {
      return;
    }
  }
}

// Matches std::vector with the default allocator, whatever its element type, so the rules below
// can pick the vector branch.
template <typename T>
struct IsStdVector : std::false_type {};
template <typename E>
struct IsStdVector<std::vector<E>> : std::true_type {};

// Matches only std::unordered_map keyed by std::string with the default hash, equality and
// allocator; maps with other keys do not match.
template <typename T>
struct IsStringMap : std::false_type {};
template <typename E>
struct IsStringMap<std::unordered_map<std::string, E>> : std::true_type {};

}  // namespace member_rules_detail

// Picks one rule at compile time from the member type. bool is tested before the integer branches
// because std::is_integral_v<bool> is true; in any other order a bool member would be read as an
// unsigned number.
template <typename Member>
void BindingMemberRules<Member>::ToNative(BindingResult& status, Member& member, const BindingProperty& input,
                                          std::string_view path, const BindingTypeInfo* typeInfo,
                                          const BindingContext& context) {
  using namespace member_rules_detail;
  using Limits = std::numeric_limits<Member>;
  constexpr BindingNativeType kCode = NativeTypeOf<Member>();
  // Skipping after an earlier failure keeps that first failure as the one reported.
  if (!status.Ok()) {
    return;
  }
  if constexpr (kCode == BindingNativeType::Bool) {
    const bool flag = ToBool(status, input, path);
    // Each scalar branch assigns only on success, so a failed conversion leaves the member's old
    // value.
    if (status.Ok()) member = flag;
  } else if constexpr (kCode == BindingNativeType::Enum) {
    const int32_t value = ToEnum(status, input, path, typeInfo);
    if (status.Ok()) WriteEnumBytes(&member, sizeof(Member), value);
  } else if constexpr (std::is_integral_v<Member> && std::is_signed_v<Member>) {
    // The range is the member type's own: for int8_t it is -128..127, so an input of 300 is
    // reported out of range instead of wrapping.
    const int64_t value =
        ToSigned(status, input, path, Limits::min(), Limits::max(), NumberTypeName<Member>());
    if (status.Ok()) member = static_cast<Member>(value);
  } else if constexpr (std::is_integral_v<Member>) {
    const uint64_t value = ToUnsigned(status, input, path, Limits::max(), NumberTypeName<Member>());
    if (status.Ok()) member = static_cast<Member>(value);
  } else if constexpr (std::is_floating_point_v<Member>) {
    // Floating members take -max..max of their own type: for float, a value of 1e39 is out of
    // range although it fits in a double.
    const double value = ToReal(status, input, path, -Limits::max(), Limits::max(), NumberTypeName<Member>());
    if (status.Ok()) member = static_cast<Member>(value);
  } else if constexpr (kCode == BindingNativeType::String) {
    std::string text = ToText(status, input, path, context);
    if (status.Ok()) member = std::move(text);
  } else if constexpr (kCode == BindingNativeType::Object) {
    // Object members take the input value by assignment, whatever its kind, and `status` is not
    // touched in this branch.
    member.Reset();
    member = input;
  } else if constexpr (kCode == BindingNativeType::ByteArray) {
    std::vector<uint8_t> bytes = ToBlob(status, input, path);
    if (status.Ok()) member = std::move(bytes);
  } else if constexpr (IsStdVector<Member>::value) {
    VectorToNative(status, member, input, path, typeInfo, context);
  } else if constexpr (IsStringMap<Member>::value) {
    MapToNative(status, member, input, path, typeInfo, context);
  } else if constexpr (kCode == BindingNativeType::Struct) {
    ToStruct(status, &member, input, path, typeInfo, context);
  } else {
    // A member type that matches no rule still compiles, and fails only when a conversion reaches
    // it at run time.
    FailMemberConversion(status, path);
  }
}

// Tests the member type in the same order as ToNative. Unlike ToNative it does not check `status`
// first, and the scalar branches have no failure path.
template <typename Member>
void BindingMemberRules<Member>::ToValueInto(BindingResult& status, BindingProperty& out,
                                             const Member& member, const BindingTypeInfo* typeInfo,
                                             const BindingContext& context) {
  using namespace member_rules_detail;
  constexpr BindingNativeType kCode = NativeTypeOf<Member>();
  if constexpr (kCode == BindingNativeType::Bool) {
    out.SetBool(member);
  } else if constexpr (kCode == BindingNativeType::Enum) {
    // Enumerations are read through ReadEnumBytes over the member's sizeof(Member) bytes and then
    // written by EnumToValue, which is given the enumeration's typeInfo.
    EnumToValue(status, out, ReadEnumBytes(&member, sizeof(Member)), typeInfo);
  } else if constexpr (std::is_integral_v<Member> && std::is_signed_v<Member>) {
    out.SetSigned(static_cast<int64_t>(member));
  } else if constexpr (std::is_integral_v<Member>) {
    out.SetUnsigned(static_cast<uint64_t>(member));
  } else if constexpr (std::is_floating_point_v<Member>) {
    out.SetFloat(static_cast<double>(member));
  } else if constexpr (kCode == BindingNativeType::String) {
    out.SetString(std::string_view(member));
  } else if constexpr (kCode == BindingNativeType::Object) {
    out = member;
  } else if constexpr (kCode == BindingNativeType::ByteArray) {
    out.SetBlob(std::span<const uint8_t>(member));
  } else if constexpr (IsStdVector<Member>::value) {
    VectorToValue(status, out, member, typeInfo, context);
  } else if constexpr (IsStringMap<Member>::value) {
    MapToValue(status, out, member, typeInfo, context);
  } else if constexpr (kCode == BindingNativeType::Struct) {
    FromStructInto(status, out, &member, typeInfo, context);
  } else {
    // This direction carries no path, so the failure is recorded with an empty one.
    FailMemberConversion(status, "");
  }
}

// When the call to the rule's ToValueInto is well-formed, it writes straight into `out`. Otherwise
// ToValue builds a separate result: its value is moved into `out` on success, and on failure only
// its message is passed to `status`.
template <typename Member>
void MemberToValueInto(BindingResult& status, BindingProperty& out, const Member& member,
                       const BindingTypeInfo* typeInfo, const BindingContext& context) {
  using Rules = BindingMemberRules<Member>;
  if constexpr (requires { Rules::ToValueInto(status, out, member, typeInfo, context); }) {
    Rules::ToValueInto(status, out, member, typeInfo, context);
  } else {
    BindingResult own;
    Rules::ToValue(own, member, typeInfo, context);
    if (!own.Ok()) {
      status.Fail(own.ErrorMessage());
      return;
    }
    out = std::move(own.Value());
  }
}

}  // namespace zun
