// Records that describe an API in structured form (functions, arguments,
// types, members, enumerators, events) and their registration. The framework
// registers them; it produces no values of them itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "binding/static_type.h"

namespace zun {

// Declared only, since this header needs it solely as the parameter of RegisterHelpTypes.
class BindingContext;

// Holds only nested types. help_types.cpp registers each of them and, on 32-bit x86, asserts their
// sizes and member offsets. Any member added, removed, reordered or retyped here must be matched
// there.
struct BindingHelpProvider {
  // Fixed at 32 bits by the int32_t base. There is no enumerator for 0, and the values 1 and 2 are
  // the ones registered as "Full" and "Epytext".
  enum HelpFormat : int32_t {
    Full = 1,
    Epytext = 2,
  };

  // A pair of strings embedded in the argument, function, field and event records. Its 48 bytes on
  // the 32-bit target set their later offsets.
  struct FullTypeIdentifier {
    std::string type;
    std::string elementType;
  };

  struct FullArgumentHelp {
    std::string name;
    std::string description;
    FullTypeIdentifier type;
    // The default is false, so a record built without setting it describes a required argument.
    bool optional = false;
  };

  struct FullFunctionHelp {
    std::string name;
    std::string nameSpace;
    std::vector<FullArgumentHelp> arguments;
    FullTypeIdentifier returns;
    std::string description;
    std::string help;
    bool threadSafe = false;
    std::string async;  // name of the asynchronous result type, if any
    std::vector<std::string> tags;
  };

  struct FullEnumValueHelp {
    std::string name;
    std::string description;
    // Held as int32_t, the same width as HelpFormat's base type.
    int32_t value = 0;
  };

  struct FullFieldHelp {
    std::string name;
    std::string description;
    // A uint32_t, 4 bytes on every target, which places type at 52 in the 32-bit layout.
    uint32_t offset = 0;
    FullTypeIdentifier type;
    bool optional = false;
  };

  struct FullTypeHelp {
    std::string name;
    std::string nameSpace;
    // A uint32_t, which places description at 52 in the 32-bit layout.
    uint32_t size = 0;
    std::string description;
    std::vector<std::string> tags;
    std::vector<FullFieldHelp> fields;
    std::vector<FullEnumValueHelp> values;
  };

  struct FullEventHelp {
    std::string name;
    std::string nameSpace;
    FullTypeIdentifier type;
    std::string description;
    std::vector<std::string> tags;
  };

  // Only vectors, so every API description is gathered in one record of three lists.
  struct FullApiHelp {
    std::vector<FullFunctionHelp> functions;
    std::vector<FullTypeHelp> types;
    std::vector<FullEventHelp> events;
  };
};

// Registers "BindingHelpFormat" and the eight help records, in that order.
void RegisterHelpTypes(BindingContext& context);

// How the help types are spelled in their identity texts.
namespace spelling {
// Fixed strings with a namespace other than zun, not derived from where the types are declared, so
// moving or renaming a type in C++ leaves its identity text unchanged.
inline constexpr char kHelpFormat[] = "enum Orvo::BindingHelpProvider::HelpFormat";
inline constexpr char kFullApiHelp[] = "struct Orvo::BindingHelpProvider::FullApiHelp";
inline constexpr char kFullArgumentHelp[] = "struct Orvo::BindingHelpProvider::FullArgumentHelp";
inline constexpr char kFullEnumValueHelp[] = "struct Orvo::BindingHelpProvider::FullEnumValueHelp";
inline constexpr char kFullEventHelp[] = "struct Orvo::BindingHelpProvider::FullEventHelp";
inline constexpr char kFullFieldHelp[] = "struct Orvo::BindingHelpProvider::FullFieldHelp";
inline constexpr char kFullFunctionHelp[] = "struct Orvo::BindingHelpProvider::FullFunctionHelp";
inline constexpr char kFullTypeHelp[] = "struct Orvo::BindingHelpProvider::FullTypeHelp";
inline constexpr char kFullTypeIdentifier[] = "struct Orvo::BindingHelpProvider::FullTypeIdentifier";
}  // namespace spelling

// One specialisation per registered help type, nine in all, each tying the type to its spelling
// through StaticTypeSpelledAs.
template <>
struct StaticTypeName<BindingHelpProvider::HelpFormat> : StaticTypeSpelledAs<spelling::kHelpFormat> {};
template <>
struct StaticTypeName<BindingHelpProvider::FullTypeIdentifier>
    : StaticTypeSpelledAs<spelling::kFullTypeIdentifier> {};
template <>
struct StaticTypeName<BindingHelpProvider::FullArgumentHelp>
    : StaticTypeSpelledAs<spelling::kFullArgumentHelp> {};
template <>
struct StaticTypeName<BindingHelpProvider::FullFunctionHelp>
    : StaticTypeSpelledAs<spelling::kFullFunctionHelp> {};
template <>
struct StaticTypeName<BindingHelpProvider::FullEnumValueHelp>
    : StaticTypeSpelledAs<spelling::kFullEnumValueHelp> {};
template <>
struct StaticTypeName<BindingHelpProvider::FullFieldHelp> : StaticTypeSpelledAs<spelling::kFullFieldHelp> {};
template <>
struct StaticTypeName<BindingHelpProvider::FullTypeHelp> : StaticTypeSpelledAs<spelling::kFullTypeHelp> {};
template <>
struct StaticTypeName<BindingHelpProvider::FullEventHelp> : StaticTypeSpelledAs<spelling::kFullEventHelp> {};
template <>
struct StaticTypeName<BindingHelpProvider::FullApiHelp> : StaticTypeSpelledAs<spelling::kFullApiHelp> {};

}  // namespace zun
