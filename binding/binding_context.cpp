// Entering, finding, snapshotting and removing registry entries.
#include "binding/binding_context.h"

#include <utility>
#include <vector>

#include "binding/type_registration_messages.h"
#include "diagnostics/format_text.h"
#include "diagnostics/log_groups.h"
#include "diagnostics/log_message.h"

namespace zun {

namespace {

// Looks up by string_view through the transparent hash, without building a std::string; returns
// the owned entry's raw pointer, or null.
template <typename Map>
[[nodiscard]] auto FindEntry(const Map& map, std::string_view name) -> decltype(map.begin()->second.get()) {
  const auto found = map.find(name);
  return found == map.end() ? nullptr : found->second.get();
}

// Copies names and raw pointers only; the map keeps ownership, so each pointer stays valid until
// its entry is removed.
template <typename Entry, typename Map>
[[nodiscard]] BindingContext::Snapshot<Entry> CopyNames(const Map& map) {
  BindingContext::Snapshot<Entry> snapshot;
  snapshot.reserve(map.size());
  for (const auto& [name, entry] : map) {
    snapshot.emplace(name, entry.get());
  }
  return snapshot;
}

// Names only, so the removals iterate a copy while each removal erases from the live map under its
// own lock.
template <typename Entry>
[[nodiscard]] std::vector<std::string> NamesOf(const BindingContext::Snapshot<Entry>& snapshot) {
  std::vector<std::string> names;
  names.reserve(snapshot.size());
  for (const auto& [name, entry] : snapshot) {
    names.push_back(name);
  }
  return names;
}

}  // namespace

// Thaw first: RemoveAll does nothing while frozen, and teardown must release every entry.
BindingContext::~BindingContext() {
  Thaw();
  RemoveAll();
}

BindingTypeBuilder BindingContext::EnterType(std::string_view name, const StaticTypeId& identity,
                                             uint32_t size, bool isEnum) {
  // The entry is built before the lock is taken, keeping allocation out of the critical section;
  // when the name is taken it is discarded as this returns.
  auto type = std::make_unique<BindingTypeInfo>();
  type->size = size;
  type->isEnum = isEnum;
  type->name = name;
  type->identity = &identity;
  type->hash = identity.hash;
  type->context = this;

  platform::CriticalSectionGuard guard(lock_);
  // The key is copied from type->name; a duplicate name leaves the first type in place.
  const auto [slot, created] = typesByName_.try_emplace(type->name);
  if (!created) {
    // The builder refers to the existing type with skip set, so the caller's registration steps
    // change nothing.
    return BindingTypeBuilder(*this, *slot->second, /*skip=*/true);
  }
  slot->second = std::move(type);
  BindingTypeInfo& entered = *slot->second;
  if (!StaticType::IsVoid(identity)) {
    // The latest registration of a native type is the one found by identity.
    typesByHash_[entered.hash] = &entered;
  }
  return BindingTypeBuilder(*this, entered, /*skip=*/false);
}

BindingEventBuilder BindingContext::EnterEvent(std::string_view name, const StaticTypeId& payloadIdentity) {
  auto event = std::make_unique<BindingEvent>();
  event->name = name;
  // Looked up before this function takes the lock, since FindType takes the lock itself; a payload
  // not yet registered leaves payloadType null.
  event->payloadType = FindType(payloadIdentity);

  platform::CriticalSectionGuard guard(lock_);
  const auto [slot, created] = events_.try_emplace(event->name);
  if (created) {
    slot->second = std::move(event);
  }
  // On a duplicate name the new event is dropped and the builder skips over the existing one.
  return BindingEventBuilder(*slot->second, /*skip=*/!created);
}

const BindingFunction* BindingContext::RegisterFunction(std::unique_ptr<BindingFunction> function) {
  // A null function registers nothing and yields null, like a taken name.
  if (function == nullptr) {
    return nullptr;
  }
  function->context = this;
  platform::CriticalSectionGuard guard(lock_);
  const auto [slot, created] = functions_.try_emplace(function->name);
  // On a taken name, function is destroyed when this call returns, after the guard has released
  // the lock.
  if (!created) {
    return nullptr;
  }
  slot->second = std::move(function);
  return slot->second.get();
}

const BindingTypeInfo* BindingContext::FindType(const StaticTypeId& identity) const {
  // Identity is matched through its hash only, so two identities with equal hashes find the same
  // entry.
  return FindTypeByHash(identity.hash);
}

const BindingTypeInfo* BindingContext::FindTypeByHash(uint32_t hash) const {
  platform::CriticalSectionGuard guard(lock_);
  const auto found = typesByHash_.find(hash);
  return found == typesByHash_.end() ? nullptr : found->second;
}

const BindingTypeInfo* BindingContext::FindType(std::string_view name) const {
  platform::CriticalSectionGuard guard(lock_);
  return FindEntry(typesByName_, name);
}

const BindingEvent* BindingContext::FindEvent(std::string_view name) const {
  platform::CriticalSectionGuard guard(lock_);
  return FindEntry(events_, name);
}

const BindingFunction* BindingContext::FindFunction(std::string_view name) const {
  platform::CriticalSectionGuard guard(lock_);
  return FindEntry(functions_, name);
}

BindingContext::Snapshot<BindingTypeInfo> BindingContext::SnapshotTypes() const {
  platform::CriticalSectionGuard guard(lock_);
  return CopyNames<BindingTypeInfo>(typesByName_);
}

BindingContext::Snapshot<BindingEvent> BindingContext::SnapshotEvents() const {
  platform::CriticalSectionGuard guard(lock_);
  return CopyNames<BindingEvent>(events_);
}

BindingContext::Snapshot<BindingFunction> BindingContext::SnapshotFunctions() const {
  platform::CriticalSectionGuard guard(lock_);
  return CopyNames<BindingFunction>(functions_);
}

bool BindingContext::RemoveType(std::string_view name) {
  if (RemovalRefused(name)) return false;
  // Declared outside the locked block so the entry, with everything it owns, is destroyed after
  // the lock is released.
  std::unique_ptr<BindingTypeInfo> removed;
  {
    platform::CriticalSectionGuard guard(lock_);
    const auto found = typesByName_.find(name);
    if (found == typesByName_.end()) {
      return false;
    }
    removed = std::move(found->second);
    typesByName_.erase(found);
    // The identity slot may belong to a later registration of the same
    // native type under another name; that one stays findable.
    const auto slot = typesByHash_.find(removed->hash);
    if (slot != typesByHash_.end() && slot->second == removed.get()) {
      typesByHash_.erase(slot);
    }
  }
  return true;  // the type, its fields and their converters die here, unlocked
}

bool BindingContext::RemoveEvent(std::string_view name) {
  if (RemovalRefused(name)) return false;
  // Declared before the guard, so it is destroyed after the guard releases the lock.
  std::unique_ptr<BindingEvent> removed;
  platform::CriticalSectionGuard guard(lock_);
  const auto found = events_.find(name);
  if (found == events_.end()) {
    return false;
  }
  removed = std::move(found->second);
  events_.erase(found);
  return true;
}

bool BindingContext::RemoveFunction(std::string_view name) {
  if (RemovalRefused(name)) return false;
  std::unique_ptr<BindingFunction> removed;
  {
    platform::CriticalSectionGuard guard(lock_);
    const auto found = functions_.find(name);
    if (found == functions_.end()) {
      return false;
    }
    removed = std::move(found->second);
    functions_.erase(found);
  }
  return true;  // the callable is destroyed outside the lock
}

// Only a frozen context refuses; the logged message names the entry.
bool BindingContext::RemovalRefused(std::string_view name) const {
  if (!IsFrozen()) return false;
  LogMessage(LogLevel::Error, log_groups::DBG, "%s",
             FormatText(type_registration_messages::kRemovalRefused, name).c_str());
  return true;
}

void BindingContext::RemoveAll() {
  if (IsFrozen()) {
    LogMessage(LogLevel::Error, log_groups::DBG, "%s", type_registration_messages::kRemoveAllRefused);
    return;
  }
  // Events go first, since each holds a pointer to its payload type, so no event is left pointing
  // at a removed type. Each pass walks a snapshot's names, because removing while iterating the
  // live map would invalidate the iterator.
  for (const std::string& name : NamesOf(SnapshotEvents())) {
    RemoveEvent(name);
  }
  for (const std::string& name : NamesOf(SnapshotTypes())) {
    RemoveType(name);
  }
  for (const std::string& name : NamesOf(SnapshotFunctions())) {
    RemoveFunction(name);
  }
}

}  // namespace zun
