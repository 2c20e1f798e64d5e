// How the C++ built-in types, the standard string and the binding runtime's
// own value are spelled in their identity texts. The spellings of other types
// are declared by their owners beside the types (builtins/, plugin/), in the
// same namespace `spelling`. Spellings name the platform's own namespace,
// which is not the C++ namespace of this code: they are data.
#pragma once

namespace zun::spelling {

// Built-in types. `long long` is spelled by its 64-bit keyword on every
// target, so that int64_t has one identity whatever it aliases.
inline constexpr char kBool[] = "bool";
inline constexpr char kChar[] = "char";
inline constexpr char kSignedChar[] = "signed char";
inline constexpr char kUnsignedChar[] = "unsigned char";
inline constexpr char kShort[] = "short";
inline constexpr char kUnsignedShort[] = "unsigned short";
inline constexpr char kInt[] = "int";
inline constexpr char kUnsignedInt[] = "unsigned int";
inline constexpr char kLong[] = "long";
inline constexpr char kUnsignedLong[] = "unsigned long";
inline constexpr char kInt64[] = "__int64";
inline constexpr char kUnsignedInt64[] = "unsigned __int64";
inline constexpr char kFloat[] = "float";
inline constexpr char kDouble[] = "double";
inline constexpr char kVoid[] = "void";

inline constexpr char kString[] =
    "class std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> >";

// Binding runtime.
inline constexpr char kBindingProperty[] = "class Orvo::BindingProperty";

}  // namespace zun::spelling
