// The in-process test core and the plugin session that loads through the
// module's entry.
#include "tests/support/test_core.h"

#include <cstring>
#include <utility>

#include "binding/binding_property.h"
#include "boundary/flat_value_conversion.h"
#include "diagnostics/framework_allocator.h"
#include "plugin/backend_plugin.h"

namespace zun::testing_core {

// Counts every ReleaseResponse across all TestCore instances. It is atomic so that releases need
// no lock_.
std::atomic<int> TestCore::releasedResponses_{0};

namespace {
// Fills only the kind and the calling table. Each entry point adds its own fields.
CoreCall MakeCall(CallKind kind, const CoreFunctions* self) {
  CoreCall call;
  call.kind = kind;
  call.self = self;
  return call;
}
}  // namespace

// Copies a FlatValue into an owned RecordedFlat, recursing through collections (an array of
// span.count FlatValues) and structures (span.count FlatFields). String and blob kinds copy
// span.count bytes, so embedded NULs survive, and null data leaves the text empty. Any other kind
// records only the kind.
RecordedFlat RecordFlat(const FlatValue& value) {
  RecordedFlat recorded;
  recorded.kind = static_cast<FlatKind>(value.kind);
  const FlatSpan span = value.payload.span;
  // The span is read up front, but only the string, blob, collection and structure cases use it.
  switch (recorded.kind) {
    case FlatKind::Bool:
      recorded.boolValue = value.payload.boolean != 0;
      break;
    case FlatKind::Signed:
      recorded.signedValue = value.payload.signedValue;
      break;
    case FlatKind::Unsigned:
      recorded.unsignedValue = value.payload.unsignedValue;
      break;
    case FlatKind::Float:
      recorded.floatValue = value.payload.floatValue;
      break;
    case FlatKind::BorrowedString:
    case FlatKind::OwnedString:
    case FlatKind::BorrowedBlob:
    case FlatKind::OwnedBlob:
      if (span.data != nullptr) recorded.text.assign(static_cast<const char*>(span.data), span.count);
      break;
    case FlatKind::Collection:
      for (uint32_t i = 0; i < span.count; ++i) {
        recorded.children.push_back(RecordFlat(static_cast<const FlatValue*>(span.data)[i]));
      }
      break;
    case FlatKind::Structure:
      for (uint32_t i = 0; i < span.count; ++i) {
        const FlatField& field = static_cast<const FlatField*>(span.data)[i];
        const char* name = field.name;
        // A null field name is recorded as "" so that names stays index-aligned with ownsNames and
        // children.
        recorded.names.emplace_back(name == nullptr ? "" : name);
        recorded.ownsNames.push_back(field.ownsName);
        recorded.children.push_back(RecordFlat(field.value));
      }
      break;
    default:
      break;
  }
  return recorded;
}

// The table holds the ten entries in slot order and `this` as owner, and the interface hands the
// plugin a pointer to table_.functions. Since owner is `this`, the TestCore must stay at its
// address for as long as the plugin holds that interface.
TestCore::TestCore(uintptr_t coreContext)
    : table_{{SendRequestEntry, Slot1Entry, Slot2Entry, SubscribeEntry, UnsubscribeEntry, Slot5Entry,
              Slot6Entry, Slot7Entry, Slot8Entry, LogEntry},
             this},
      interface_{&table_.functions, coreContext} {}

// The plugin passes back the functions pointer it was given. The cast to Table works because
// functions sits at the start of Table, which puts it at the Table's address.
TestCore& TestCore::Of(const CoreFunctions* self) { return *reinterpret_cast<const Table*>(self)->owner; }

// Entries may arrive on the plugin's threads, so every access to calls_ goes through lock_. Calls
// returns a copy so the test can read it unlocked.
void TestCore::Record(CoreCall call) {
  std::lock_guard<std::mutex> guard(lock_);
  calls_.push_back(std::move(call));
}

std::vector<CoreCall> TestCore::Calls() const {
  std::lock_guard<std::mutex> guard(lock_);
  return calls_;
}

std::vector<CoreCall> TestCore::Calls(CallKind kind) const {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<CoreCall> selected;
  for (const CoreCall& call : calls_) {
    if (call.kind == kind) selected.push_back(call);
  }
  return selected;
}

std::vector<std::string> TestCore::LogTexts() const {
  std::vector<std::string> texts;
  // Log calls keep their text in the name field.
  for (const CoreCall& call : Calls(CallKind::Log)) texts.push_back(call.name);
  return texts;
}

void TestCore::ClearCalls() {
  std::lock_guard<std::mutex> guard(lock_);
  calls_.clear();
}

void TestCore::ScriptResponse(ScriptedResponse response) {
  std::lock_guard<std::mutex> guard(lock_);
  script_.push_back(std::move(response));
}

std::vector<std::string> TestCore::SubscribedNames() const {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<std::string> names;
  for (const auto& entry : subscriptions_) names.push_back(entry.first);
  return names;
}

bool TestCore::IsSubscribed(const std::string& name) const {
  std::lock_guard<std::mutex> guard(lock_);
  return subscriptions_.count(name) != 0;
}

// Returns false when nothing is subscribed under `name`. The subscription is copied under the
// lock, and the callback runs after the lock is released. A callback that subscribes or
// unsubscribes takes lock_ again, which would deadlock if it were still held. eventName points
// into `name` and is valid only during the call.
bool TestCore::Deliver(const std::string& name, const FlatValue& payload) {
  Subscription subscription{};
  {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = subscriptions_.find(name);
    if (found == subscriptions_.end()) return false;
    subscription = found->second;
  }
  CoreEvent event;
  std::memset(&event, 0, sizeof(event));
  event.eventName = name.c_str();
  event.payload = payload;
  event.unread = 0xBAD;
  event.deliveryContext = subscription.deliveryContext;
  subscription.deliver(&event);
  return true;
}

// Records the request's method, path ("" for null), context and direct arguments (nullopt for a
// null name). It also records whether the response record arrived with every byte zero. It then
// answers with the next scripted response in the order scripted, or a default ScriptedResponse
// once the script is empty, and sets the release function the plugin must call.
void ZUN_CALL TestCore::SendRequestEntry(const CoreFunctions* self, ResponseRecord* response,
                                         IncomingRequest* request) {
  TestCore& core = Of(self);
  CoreCall call = MakeCall(CallKind::SendRequest, self);
  call.method = request->method;
  call.path = request->path == nullptr ? "" : request->path;
  call.requestContext = request->requestContext;
  const auto* bytes = reinterpret_cast<const unsigned char*>(response);
  call.responseWasZeroed = true;
  for (size_t i = 0; i < sizeof(ResponseRecord); ++i) call.responseWasZeroed &= bytes[i] == 0;
  for (uint32_t i = 0; i < request->directArgumentCount; ++i) {
    const DirectArgument& argument = request->directArguments[i];
    const char* name = argument.name;
    call.argumentNames.push_back(name == nullptr ? std::nullopt : std::optional<std::string>(name));
    call.arguments.push_back(RecordFlat(argument.value));
  }
  ScriptedResponse answer;
  {
    std::lock_guard<std::mutex> guard(core.lock_);
    // ScriptResponse may push concurrently, so the pop happens under the same lock.
    if (!core.script_.empty()) {
      answer = core.script_.front();
      core.script_.pop_front();
    }
  }
  // Record takes lock_ itself, so it has to run after the guard's scope has closed. Locking the
  // mutex twice would deadlock.
  core.Record(std::move(call));
  response->statusCode = answer.status;
  response->text = "";
  if (answer.errorText.has_value()) {
    // The error text is duplicated with FrameworkAllocator so that ReleaseResponse can free it
    // with the matching Free.
    response->errorText = FrameworkAllocator::DuplicateText(answer.errorText->c_str());
    response->errorFlag = 1;
  }
  response->release = ReleaseResponse;
}

// Releases the result and error text, zeroes the whole record and counts one release.
void ZUN_CALL TestCore::ReleaseResponse(ResponseRecord* response) {
  ReleaseFlatValue(response->result);
  FrameworkAllocator::Free(response->errorText);
  std::memset(static_cast<void*>(response), 0, sizeof(ResponseRecord));
  releasedResponses_.fetch_add(1);
}

// Each slot entry records its raw words and returns kSlotAnswer plus its slot number, so a test
// can tell which slot answered.
uintptr_t ZUN_CALL TestCore::Slot1Entry(const CoreFunctions* self, uintptr_t first, uintptr_t second) {
  CoreCall call = MakeCall(CallKind::Slot1, self);
  call.words = {first, second};
  Of(self).Record(std::move(call));
  return kSlotAnswer + 1;
}

uintptr_t ZUN_CALL TestCore::Slot2Entry(const CoreFunctions* self, uintptr_t word) {
  CoreCall call = MakeCall(CallKind::Slot2, self);
  call.words = {word};
  Of(self).Record(std::move(call));
  return kSlotAnswer + 2;
}

// Stores the delivery function and its context under `name`, replacing any earlier subscription of
// that name. Deliver uses this pair later.
void ZUN_CALL TestCore::SubscribeEntry(const CoreFunctions* self, const char* name, uintptr_t coreContext,
                                       CoreEventDelivery deliver, void* deliveryContext, uint32_t flag) {
  TestCore& core = Of(self);
  CoreCall call = MakeCall(CallKind::SubscribeEvent, self);
  call.name = name;
  call.coreContext = coreContext;
  call.deliver = deliver;
  call.deliveryContext = deliveryContext;
  call.flag = flag;
  {
    std::lock_guard<std::mutex> guard(core.lock_);
    core.subscriptions_[name] = Subscription{deliver, deliveryContext};
  }
  core.Record(std::move(call));
}

// Erasing a name that was never subscribed changes nothing, but the call is still recorded.
void ZUN_CALL TestCore::UnsubscribeEntry(const CoreFunctions* self, const char* name, uintptr_t coreContext) {
  TestCore& core = Of(self);
  CoreCall call = MakeCall(CallKind::UnsubscribeEvent, self);
  call.name = name;
  call.coreContext = coreContext;
  {
    std::lock_guard<std::mutex> guard(core.lock_);
    core.subscriptions_.erase(name);
  }
  core.Record(std::move(call));
}

// The double comes fourth among the parameters and is kept in `real`, apart from the four words.
uintptr_t ZUN_CALL TestCore::Slot5Entry(const CoreFunctions* self, uintptr_t first, uintptr_t second,
                                        uintptr_t third, double real, uintptr_t fourth) {
  CoreCall call = MakeCall(CallKind::Slot5, self);
  call.words = {first, second, third, fourth};
  call.real = real;
  Of(self).Record(std::move(call));
  return kSlotAnswer + 5;
}

uintptr_t ZUN_CALL TestCore::Slot6Entry(const CoreFunctions* self) {
  Of(self).Record(MakeCall(CallKind::Slot6, self));
  return kSlotAnswer + 6;
}

uintptr_t ZUN_CALL TestCore::Slot7Entry(const CoreFunctions* self, const char* text, uintptr_t word) {
  CoreCall call = MakeCall(CallKind::Slot7, self);
  call.name = text;
  call.words = {word};
  Of(self).Record(std::move(call));
  return kSlotAnswer + 7;
}

uintptr_t ZUN_CALL TestCore::Slot8Entry(const CoreFunctions* self) {
  Of(self).Record(MakeCall(CallKind::Slot8, self));
  return kSlotAnswer + 8;
}

void ZUN_CALL TestCore::LogEntry(const CoreFunctions* self, int32_t level, const char* text) {
  CoreCall call = MakeCall(CallKind::Log, self);
  call.level = level;
  call.name = text;
  Of(self).Record(std::move(call));
}

// The module's entry fills the handshake's callbacks and plugin, and this session keeps both for
// Initialize and Unload.
PluginSession::PluginSession() {
  PluginHandshake handshake{18, 0, 0, nullptr, nullptr, nullptr, nullptr};
  load_zun_parties(&handshake);
  callbacks_ = handshake.callbacks;
  plugin_ = handshake.plugin;
}

PluginSession::~PluginSession() { Unload(); }

// The plugin gets the core's interface, and the plugin's status byte is returned unchanged.
uint8_t PluginSession::Initialize(TestCore& core) {
  return callbacks_->Initialize(plugin_, core.Interface());
}

// plugin_ is nulled after unloading, so a later call, including the one from the destructor, does
// nothing.
void PluginSession::Unload() {
  if (plugin_ == nullptr) return;
  callbacks_->Unload(plugin_);
  plugin_ = nullptr;
}

// The opaque plugin pointer is reinterpreted as BackendPlugin. After Unload it is null.
BackendPlugin& PluginSession::Plugin() const { return *static_cast<BackendPlugin*>(plugin_); }

// Starts from an empty flat value, so the destructor always has a valid value to release.
OwnedFlat::OwnedFlat() : value_(EmptyFlatValue()) {}

// The value is converted into value_ here and released by the destructor.
OwnedFlat::OwnedFlat(const BindingProperty& value) : value_(EmptyFlatValue()) {
  ValueToFlat(value_, value, nullptr);
}

OwnedFlat::~OwnedFlat() { ReleaseFlatValue(value_); }

// Builds an event value with uri, eventType and a nested data.id holding `data`.
BindingProperty ResourceEventValue(const std::string& uri, const char* eventType, int64_t data) {
  BindingProperty value;
  value.Member("uri").SetString(uri);
  value.Member("eventType").SetString(eventType);
  value.Member("data").Member("id").SetSigned(data);
  return value;
}

// The status is always "200" and the error is always empty. Only the four arguments vary.
BindingProperty ServiceProxyValue(const std::string& uuid, const std::string& serviceName,
                                  const std::string& methodName, const std::string& payload) {
  BindingProperty value;
  value.Member("uuid").SetString(uuid);
  value.Member("serviceName").SetString(serviceName);
  value.Member("methodName").SetString(methodName);
  value.Member("payload").SetString(payload);
  value.Member("status").SetString("200");
  value.Member("error").SetString("");
  return value;
}

}  // namespace zun::testing_core
