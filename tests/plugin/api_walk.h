// Reading a flat API description in tests: lists walked through their `next`
// words, and records copied into plain structs that compare and print (the
// packed records cannot bind to references).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/api_description.h"

namespace zun::api_walk {

// A copy of a packed record's field, for assertions that take references.
template <typename T>
T Read(T value) {
  return value;
}

// The records of a list, following `next` from `first`; stops after `limit`
// records, so a list that does not end shows up as one record too many.
template <typename Record>
std::vector<const Record*> Walk(const Record* first, uint32_t limit) {
  std::vector<const Record*> records;
  for (const Record* record = first; record != nullptr && records.size() <= limit; record = record->next) {
    records.push_back(record);
  }
  return records;
}

inline std::vector<std::string> Texts(const char* const* texts, uint32_t count) {
  std::vector<std::string> result;
  for (uint32_t index = 0; index < count; ++index) result.emplace_back(texts[index]);
  return result;
}

// Texts are views of the description's own texts (or of literals in
// expectations): the description outlives the comparisons.
struct TypeShown {
  uint32_t type = 0;
  uint32_t elementType = 0;
  std::string_view typeName;
  bool operator==(const TypeShown&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TypeShown& shown) {
  return out << "{" << shown.type << ", " << shown.elementType << ", \"" << shown.typeName << "\"}";
}

struct Argument {
  std::string_view name;
  TypeShown shown;
  uint32_t location = 0;
  bool optional = false;
  bool operator==(const Argument&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Argument& argument) {
  return out << argument.name << " " << argument.shown << " at " << argument.location
             << (argument.optional ? " optional" : "");
}

// The arguments of `function` with the location of each, in order; an
// argument without a location entry gets 99.
inline std::vector<Argument> ArgumentsOf(const ApiFunction& function) {
  const auto arguments = Walk(function.arguments, function.argumentCount);
  const auto locations = Walk(function.argumentLocations, function.argumentCount);
  std::vector<Argument> result;
  for (size_t index = 0; index < arguments.size(); ++index) {
    const ApiArgument& argument = *arguments[index];
    result.push_back(Argument{
        argument.name, TypeShown{argument.type, argument.elementType, argument.typeName},
        index < locations.size() ? uint32_t{locations[index]->location} : 99u, argument.optional != 0});
  }
  return result;
}

struct Field {
  std::string_view name;
  uint32_t offset = 0;
  TypeShown shown;
  bool operator==(const Field&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Field& field) {
  return out << field.name << "@" << field.offset << " " << field.shown;
}

inline std::vector<Field> FieldsOf(const ApiType& type) {
  std::vector<Field> result;
  for (const ApiField* field : Walk(type.fields, type.memberCount)) {
    result.push_back(
        Field{field->name, field->offset, TypeShown{field->type, field->elementType, field->typeName}});
  }
  return result;
}

struct Enumerator {
  std::string_view name;
  int32_t value = 0;
  bool operator==(const Enumerator&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Enumerator& enumerator) {
  return out << enumerator.name << "=" << enumerator.value;
}

inline std::vector<Enumerator> EnumeratorsOf(const ApiType& type) {
  std::vector<Enumerator> result;
  for (const ApiEnumValue* value : Walk(type.values, type.memberCount)) {
    result.push_back(Enumerator{value->name, value->value});
  }
  return result;
}

template <typename Record>
const Record* FindNamed(const Record* first, uint32_t count, const std::string& name) {
  for (const Record* record : Walk(first, count)) {
    if (name == record->name) return record;
  }
  return nullptr;
}

}  // namespace zun::api_walk
