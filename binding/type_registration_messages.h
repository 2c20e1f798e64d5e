// Message texts of registering and removing records, enumerations, events
// and functions, with their placeholders.
#pragma once

namespace zun::type_registration_messages {

// %1 field, %2 record, %3 the type the field names.
inline constexpr char kUnregisteredFieldType[] =
    "Field '%1' of '%2' names the type '%3', which is not registered; register it before the record.";

// %1 the entry's name. Once the API description is built it points at the
// registry's entries, so they stay for as long as the plugin is loaded.
inline constexpr char kRemovalRefused[] =
    "'%1' was not removed: the API description handed to the core refers to it.";
inline constexpr char kRemoveAllRefused[] =
    "Nothing was removed: the API description handed to the core refers to every entry.";

}  // namespace zun::type_registration_messages
