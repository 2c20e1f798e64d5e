// Provider registration, enable state and the thread-name event.
#include "diagnostics/trace_providers.h"

#include <cstring>

#include "platform/process.h"

namespace zun {

namespace {

using platform::TraceGuid;

constexpr TraceGuid kProvider1Guid = {
    0x2F9EFE86, 0x4AF7, 0x4F37, {0xA4, 0x0F, 0x94, 0xB9, 0x09, 0xA1, 0x57, 0xD6}};
constexpr TraceGuid kProvider2Guid = {
    0xEA08C559, 0x95A8, 0x4AA2, {0xAF, 0xA6, 0x18, 0x73, 0x8E, 0xEC, 0x6D, 0x37}};
constexpr TraceGuid kProvider3Guid = {
    0x10F6728C, 0xEF92, 0x4BF1, {0x83, 0x97, 0x49, 0xE6, 0x93, 0xA6, 0xEB, 0x74}};
constexpr TraceGuid kProvider4Guid = {
    0x46DD7F96, 0x60CB, 0x416B, {0x80, 0x85, 0xDA, 0x5C, 0xD8, 0xF4, 0x91, 0xDD}};

// Each entry is {level, keyword}; a provider's nth entry owns bit n of its enable word.
constexpr TraceEventInfo kProvider1Events[] = {{0, 0x1}};
constexpr TraceEventInfo kProvider2Events[] = {{0, 0x1}};  // the thread-name event
// Keyword 0 passes any keyword filter in EventPasses, so this event depends on the level alone.
constexpr TraceEventInfo kProvider3Events[] = {{0, 0x0}};
constexpr TraceEventInfo kProvider4Events[] = {{0, 0x1}, {0, 0x2}};

constexpr platform::TraceEventDescriptor kThreadNameDescriptor = {
    /*id=*/103, /*version=*/0, /*channel=*/0, /*level=*/0, /*opcode=*/14, /*task=*/2, /*keyword=*/0x1};

constexpr const char* kNoThreadName = "NULL";

// The data descriptors carry addresses as 64-bit integers, whatever the pointer width.
uint64_t AddressOf(const void* bytes) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(bytes)); }

}  // namespace

// Clamping to 32 keeps every shift in ApplyControl and IsEventEnabled within the 32-bit enable
// word.
TraceProvider::TraceProvider(const TraceGuid& guid, const TraceEventInfo* events, size_t eventCount)
    : guid_(guid),
      events_(events),
      eventCount_(eventCount < kMaxTraceEventsPerProvider ? eventCount : kMaxTraceEventsPerProvider) {}

bool TraceProvider::IsEventEnabled(size_t event) const {
  // Indexes past the provider's events read as disabled rather than shifting out of range.
  if (event >= eventCount_) return false;
  return (enableBits_.load(std::memory_order_relaxed) & (uint32_t{1} << event)) != 0;
}

bool TraceProvider::EventPasses(const TraceEventInfo& event) const {
  const uint8_t level = Level();
  // Level 0 passes every event; otherwise an event passes when its level is at most the announced
  // one.
  const bool levelPasses = level == 0 || event.level <= level;
  const uint64_t matchAll = MatchAllKeyword();
  // Keyword 0x2 with matchAny 0x3 and matchAll 0 passes; with matchAll 0x1 it fails, since 0x2 &
  // 0x1 is 0. A nonzero keyword with matchAny 0 never passes.
  const bool keywordPasses = event.keyword == 0 || ((event.keyword & MatchAnyKeyword()) != 0 &&
                                                    (event.keyword & matchAll) == matchAll);
  return levelPasses && keywordPasses;
}

void TraceProvider::ApplyControl(uint32_t controlCode, uint8_t level, uint64_t matchAny, uint64_t matchAll) {
  if (controlCode == platform::kTraceControlEnable) {
    // The filters are stored before the loop because EventPasses reads them back through the
    // accessors.
    level_.store(level, std::memory_order_relaxed);
    matchAny_.store(matchAny, std::memory_order_relaxed);
    matchAll_.store(matchAll, std::memory_order_relaxed);
    enabled_.store(true, std::memory_order_relaxed);
    uint32_t bits = 0;
    for (size_t i = 0; i < eventCount_; ++i) {
      if (EventPasses(events_[i])) bits |= uint32_t{1} << i;
    }
    enableBits_.store(bits, std::memory_order_relaxed);
  } else if (controlCode == platform::kTraceControlDisable) {
    // Disable clears every field, so IsEventEnabled answers false for all events until the next
    // enable.
    enabled_.store(false, std::memory_order_relaxed);
    level_.store(0, std::memory_order_relaxed);
    matchAny_.store(0, std::memory_order_relaxed);
    matchAll_.store(0, std::memory_order_relaxed);
    enableBits_.store(0, std::memory_order_relaxed);
  }
}

void ZUN_SYSTEM_CALL TraceEnableCallback(const TraceGuid*, uint32_t controlCode, uint8_t level,
                                         uint64_t matchAnyKeyword, uint64_t matchAllKeyword, void*,
                                         void* context) {
  // RegisterAll passes the provider as context; a null one is ignored.
  if (context == nullptr) return;
  static_cast<TraceProvider*>(context)->ApplyControl(controlCode, level, matchAnyKeyword, matchAllKeyword);
}

void WriteThreadNameEvent(const platform::EventTracingEntryPoints& service,
                          platform::TraceRegistrationHandle handle, uint32_t threadId, const char* name) {
  if (service.event_write == nullptr) return;
  const char* text = name != nullptr ? name : kNoThreadName;
  platform::TraceDataDescriptor data[2] = {};
  data[0].pointer = AddressOf(&threadId);
  data[0].size = sizeof(threadId);
  data[1].pointer = AddressOf(text);
  // The size counts the terminating NUL, so the event carries the name as a C string.
  data[1].size = static_cast<uint32_t>(std::strlen(text) + 1);
  service.event_write(handle, &kThreadNameDescriptor, 2, data);
}

// providers_ lists the members in declaration order, so index kThreadNameProvider (1) is
// provider2_.
TraceProviderSet::TraceProviderSet(const platform::EventTracingEntryPoints& service)
    : service_(service),
      provider1_(kProvider1Guid, kProvider1Events, std::size(kProvider1Events)),
      provider2_(kProvider2Guid, kProvider2Events, std::size(kProvider2Events)),
      provider3_(kProvider3Guid, kProvider3Events, std::size(kProvider3Events)),
      provider4_(kProvider4Guid, kProvider4Events, std::size(kProvider4Events)),
      providers_{&provider1_, &provider2_, &provider3_, &provider4_} {}

TraceProviderSet::~TraceProviderSet() { UnregisterAll(); }

void TraceProviderSet::RegisterAll() {
  if (service_.event_register == nullptr) return;
  // This is read before the loop, so the thread name is written only by a call that itself
  // registered the thread-name provider, never by a repeat call.
  const bool threadNameWasRegistered = Provider(kThreadNameProvider).Handle() != 0;
  for (TraceProvider* provider : providers_) {
    if (provider->Handle() != 0) continue;
    // The provider itself is the callback's context, and the service writes the new handle through
    // HandleSlot.
    service_.event_register(&provider->Guid(), TraceEnableCallback, provider, provider->HandleSlot());
  }
  // Named once, by the registration that a waiting controller answered.
  if (!threadNameWasRegistered && Provider(kThreadNameProvider).IsEventEnabled(kThreadNameEvent)) {
    WriteThreadName(platform::CurrentThreadId(), kMainThreadName);
  }
}

void TraceProviderSet::UnregisterAll() {
  for (TraceProvider* provider : providers_) {
    if (provider->Handle() == 0) continue;
    // Without an unregister entry, the handle is still zeroed below, so a later RegisterAll would
    // register the provider again.
    if (service_.event_unregister != nullptr) service_.event_unregister(provider->Handle());
    *provider->HandleSlot() = 0;
  }
}

void TraceProviderSet::WriteThreadName(uint32_t threadId, const char* name) {
  WriteThreadNameEvent(service_, Provider(kThreadNameProvider).Handle(), threadId, name);
}

TraceProviderSet& ProcessTraceProviders() {
  // The set is built on the first call, at the latest by loadTimeRegistration's constructor.
  static TraceProviderSet providers{platform::LoadEventTracing()};
  return providers;
}

void RegisterTraceProviders() { ProcessTraceProviders().RegisterAll(); }

namespace {

// Registration rides on the library's static initialisation; the providers
// leave the tracing service with its static destruction.
struct LoadTimeRegistration {
  LoadTimeRegistration() { RegisterTraceProviders(); }
  // The set finished constructing before this object did, so it is destroyed after it.
  // Unregistration here runs on a live set, and the set's own destructor then finds every handle
  // 0.
  ~LoadTimeRegistration() { ProcessTraceProviders().UnregisterAll(); }
};

LoadTimeRegistration loadTimeRegistration;

}  // namespace

}  // namespace zun
