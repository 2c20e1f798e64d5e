// Message texts of registering records and enumerations, with their placeholders.
#pragma once

namespace zun::type_registration_messages {

// %1 field, %2 record, %3 the type the field names.
inline constexpr char kUnregisteredFieldType[] =
    "Field '%1' of '%2' names the type '%3', which is not registered; register it before the record.";

}  // namespace zun::type_registration_messages
