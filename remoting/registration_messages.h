// Message texts of function registration and of the calls of registered
// functions, with their placeholders.
#pragma once

namespace zun::registration_messages {

inline constexpr char kNoName[] = "A function cannot be registered without a name.";
// %1 function, %2 arguments described, %3 parameters taken.
inline constexpr char kArgumentCount[] = "Function '%1' describes %2 arguments but takes %3.";
// %1 function.
inline constexpr char kNoMethodName[] = "Function '%1' has a method given by name but no name.";
// %1 function, %2 the type's spelling.
inline constexpr char kUnregisteredType[] =
    "Function '%1' names the type '%2', which is not registered; register it before the function.";
// %1 function, %2 path template.
inline constexpr char kQueryInTemplate[] =
    "Function '%1' has the path template '%2' with a '?', which never matches: routes are matched on the "
    "path up to the query.";
// %1 function.
inline constexpr char kNameTaken[] = "Function '%1' is registered already.";
// %1 function, %2 values given, %3 arguments taken.
inline constexpr char kValueCount[] = "Function '%1' was given %2 argument values but takes %3.";
// %1 function.
inline constexpr char kNotPrepared[] = "Function '%1' was called without prepared arguments.";
// %1 function, %2 the exception's text.
inline constexpr char kFunctionThrew[] = "Function '%1' failed: %2";
// %1 function.
inline constexpr char kFunctionThrewUnknown[] = "Function '%1' failed with an unknown exception.";

}  // namespace zun::registration_messages
