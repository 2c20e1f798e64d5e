// Steps of a type registration.
#include "binding/binding_type_builder.h"

#include <algorithm>
#include <string_view>

#include "binding/binding_context.h"
#include "binding/binding_type_info.h"
#include "binding/interned_string.h"
#include "binding/type_registration_messages.h"
#include "diagnostics/format_text.h"
#include "diagnostics/log_groups.h"
#include "diagnostics/log_message.h"

namespace zun {

// typeInfo stays null both when no record or enumeration is referenced and when the context has
// not registered the referenced one; FieldAt tells the two apart by `referenced`.
BindingTypeRef BindingTypeBuilder::MakeTypeRef(BindingNativeType nativeType, BindingNativeType elementType,
                                               const StaticTypeId* referenced) const {
  BindingTypeRef ref;
  ref.nativeType = nativeType;
  ref.elementType = elementType;
  ref.typeInfo = referenced == nullptr ? nullptr : context_->FindType(*referenced);
  return ref;
}

// The message is logged and kept in errors_; the caller then returns without adding the field.
void BindingTypeBuilder::ReportUnregistered(std::string_view name, const std::string& referencedSpelling) {
  std::string error =
      FormatText(type_registration_messages::kUnregisteredFieldType, name, type_->name, referencedSpelling);
  LogMessage(LogLevel::Error, log_groups::DBG, "%s", error.c_str());
  errors_.push_back(std::move(error));
}

void BindingTypeBuilder::AppendField(BindingField field) {
  field.owner = type_;
  const std::string_view name = MemberNameOf(field);
  // The index is the field's future position in `fields`: with three fields it is 3, which holds
  // only because push_back comes after this entry is built.
  const BindingTypeInfo::FieldByName entry{OrderPrefix(name), static_cast<uint32_t>(name.size()),
                                           static_cast<uint32_t>(type_->fields.size())};
  auto& order = type_->fieldsInNameOrder;
  // upper_bound puts the new entry after any entry whose member name is equal, so equal names stay
  // in registration order.
  const auto at = std::upper_bound(order.begin(), order.end(), name,
                                   [this](std::string_view key, const BindingTypeInfo::FieldByName& other) {
                                     return key < MemberNameOf(type_->fields[other.index]);
                                   });
  order.insert(at, entry);
  type_->fields.push_back(std::move(field));
}

BindingTypeBuilder& BindingTypeBuilder::Value(std::string_view name, int32_t value,
                                              std::string_view description) {
  if (skip_) {
    return *this;
  }
  // An existing enumerator keeps its map key; only its value, description and owner are replaced.
  auto found = type_->enumValues.find(name);
  if (found == type_->enumValues.end()) {
    found = type_->enumValues.emplace(std::string(name), BindingEnumValue{}).first;
    found->second.name = name;
  }
  found->second.value = value;
  found->second.description = description;
  found->second.owner = type_;
  return *this;
}

BindingTypeBuilder& BindingTypeBuilder::Description(std::string_view text) {
  // A later call replaces the earlier description.
  if (!skip_) {
    type_->description = text;
  }
  return *this;
}

BindingTypeBuilder& BindingTypeBuilder::Tag(std::string_view text) {
  // Equal tags are not merged: each call appends another copy.
  if (!skip_ && !text.empty()) {
    type_->tags.emplace_back(text);
  }
  return *this;
}

BindingTypeBuilder& BindingTypeBuilder::Tags(std::initializer_list<std::string_view> texts) {
  // Each text goes through Tag, so skipped builders and empty texts add nothing here too.
  for (const std::string_view text : texts) {
    Tag(text);
  }
  return *this;
}

}  // namespace zun
