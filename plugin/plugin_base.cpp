// PluginBase: subscriptions, core event delivery, resource dispatch and Stop.
#include "plugin/plugin_base.h"

#include <utility>

#include "binding/binding_property.h"
#include "boundary/flat_value_conversion.h"
#include "plugin/debug_trace.h"
#include "plugin/event_names.h"
#include "plugin/path_pattern.h"
#include "plugin/plugin_messages.h"

namespace zun {

namespace {
// Path label handed to FlatToValue for the converted payload.
constexpr const char* kResultPath = "<result>";
}  // namespace

PluginBase::PluginBase() = default;

PluginBase::~PluginBase() {
  // Clears the service proxy first, then empties the three tables under the table lock; nothing is
  // unsubscribed from the core here.
  serviceProxy_.Clear();
  std::lock_guard<std::mutex> guard(tableLock_);
  coreEventHandlers_.clear();
  exactResourceHandlers_.clear();
  patternResourceHandlers_.clear();
}

void PluginBase::StartServiceProxy() {
  using Response = ServiceProxy::Response;
  // Wraps one ServiceProxy member in a handler typed for service-proxy responses. The three
  // registrations below differ only in event name and member, and all use flag 1 and
  // DeliverServiceProxyEvent.
  const auto handlerOf = [this](void (ServiceProxy::*member)(const Response&)) {
    return std::make_shared<TypedCoreEventHandler<Response>>(
        framework_names::kPluginServiceProxyResponse,
        [this, member](const Response& response) { (serviceProxy_.*member)(response); });
  };
  RegisterCoreEvent(framework_names::kOnServiceProxyUuidEvent, handlerOf(&ServiceProxy::OnUuid),
                    kServiceProxyEventFlag, &PluginBase::DeliverServiceProxyEvent);
  RegisterCoreEvent(framework_names::kOnServiceProxyMethodEvent, handlerOf(&ServiceProxy::OnMethod),
                    kServiceProxyEventFlag, &PluginBase::DeliverServiceProxyEvent);
  RegisterCoreEvent(framework_names::kOnServiceProxyAsyncEvent, handlerOf(&ServiceProxy::OnAsync),
                    kServiceProxyEventFlag, &PluginBase::DeliverServiceProxyEvent);
}

void PluginBase::Subscribe(const std::string& path) {
  const std::string name = EventNameForPath(path);
  std::lock_guard<std::recursive_mutex> guard(subscriptionLock_);
  // Counting is per event name, not per path. Only the step from 0 to 1 registers, so a second
  // Subscribe to the same name just raises the count to 2.
  if (++subscriptionCounts_[name] != 1) return;
  DebugTrace(messages::kTraceSubscribing, name.c_str());
  auto handler = std::make_shared<TypedCoreEventHandler<Client::PluginResourceEvent>>(
      framework_names::kPluginResourceEvent,
      [this](const Client::PluginResourceEvent& event) { DispatchResourceEvent(event); });
  RegisterCoreEvent(name, std::move(handler), kResourceEventFlag, &PluginBase::DeliverResourceEvent);
}

void PluginBase::Unsubscribe(const std::string& path) {
  const std::string name = EventNameForPath(path);
  std::lock_guard<std::recursive_mutex> guard(subscriptionLock_);
  // operator[] creates a zero entry for a name that was never subscribed, and the check below then
  // treats it as unbalanced.
  int32_t& count = subscriptionCounts_[name];
  if (count <= 0) {
    DebugTrace(messages::kTraceUnbalancedUnsubscribe, name.c_str());
    return;
  }
  // Only the step from 1 to 0 unregisters; from 2 the count drops to 1 and the core subscription
  // stays.
  if (--count != 0) return;
  UnregisterCoreEvent(name);
  DebugTrace(messages::kTraceUnsubscribing, name.c_str());
}

void PluginBase::Stop() {
  std::lock_guard<std::recursive_mutex> guard(subscriptionLock_);
  // Unsubscribes every name that has a handler, including the three service-proxy events. It
  // iterates over a copied name list, so the table lock is not held while the core is called.
  for (const std::string& name : RegisteredCoreEvents()) UnsubscribeEvent(name.c_str(), coreContext_);
  {
    std::lock_guard<std::mutex> tables(tableLock_);
    coreEventHandlers_.clear();
  }
  serviceProxy_.Clear();
  std::lock_guard<std::mutex> tables(tableLock_);
  exactResourceHandlers_.clear();
  patternResourceHandlers_.clear();
}

// The handler is stored before SubscribeEvent, so a delivery arriving right after subscription
// finds it. The table lock is dropped before the core call, while the subscription lock stays
// held.
void PluginBase::RegisterCoreEvent(const std::string& name, std::shared_ptr<const CoreEventHandler> handler,
                                   uint32_t flag, CoreEventDelivery deliver) {
  std::lock_guard<std::recursive_mutex> guard(subscriptionLock_);
  {
    std::lock_guard<std::mutex> tables(tableLock_);
    coreEventHandlers_[name] = std::move(handler);
  }
  SubscribeEvent(name.c_str(), coreContext_, deliver, this, flag);
}

void PluginBase::UnregisterCoreEvent(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(subscriptionLock_);
  // The core is unsubscribed before the handler is erased, so events delivered until the
  // unsubscription completes still find their handler.
  UnsubscribeEvent(name.c_str(), coreContext_);
  std::lock_guard<std::mutex> tables(tableLock_);
  coreEventHandlers_.erase(name);
}

void ZUN_CALL PluginBase::DeliverResourceEvent(CoreEvent* event) {
  // deliveryContext is the this pointer that RegisterCoreEvent passed as context; a null event or
  // null context is dropped.
  if (event == nullptr || event->deliveryContext == nullptr) return;
  static_cast<PluginBase*>(event->deliveryContext)
      ->DeliverCoreEvent(*event, framework_names::kPluginResourceEvent);
}

void ZUN_CALL PluginBase::DeliverServiceProxyEvent(CoreEvent* event) {
  if (event == nullptr || event->deliveryContext == nullptr) return;
  static_cast<PluginBase*>(event->deliveryContext)
      ->DeliverCoreEvent(*event, framework_names::kPluginServiceProxyResponse);
}

PluginBase::HandlerPointer PluginBase::FindCoreEventHandler(const char* name) const {
  std::lock_guard<std::mutex> tables(tableLock_);
  // The transparent std::less<> comparator lets the const char* name be looked up without building
  // a std::string.
  const auto found = coreEventHandlers_.find(name);
  return found == coreEventHandlers_.end() ? nullptr : found->second;
}

void PluginBase::DeliverCoreEvent(const CoreEvent& event, const char* payloadTypeName) {
  const char* eventName = event.eventName;
  // Events that arrive before SetBindingContext, or that have no name, are dropped silently.
  if (eventName == nullptr || bindingContext_ == nullptr) return;
  // The handler is copied out, so it survives an unsubscription on another
  // thread while it runs, and it may itself subscribe.
  const HandlerPointer handler = FindCoreEventHandler(eventName);
  if (handler == nullptr) return;
  BindingProperty payload;
  FlatStatus status{EmptyFlatValue(), nullptr, 0};
  // On conversion failure the event is traced and dropped, and the status, which holds the error
  // text, is released.
  if (!FlatToValue(status, payload, event.payload, kResultPath)) {
    DebugTrace(messages::kTraceConvertPayload, payloadTypeName, eventName, status.errorText);
    ReleaseFlatStatus(status);
    return;
  }
  std::string error;
  // A handler that rejects the payload leaves its reason in error, which is traced with the
  // handler's own payload type name.
  if (!handler->Handle(payload, *bindingContext_, eventName, error)) {
    DebugTrace(messages::kTraceConvertPayload, handler->PayloadTypeName(), eventName, error.c_str());
  }
}

void PluginBase::DispatchResourceEvent(const Client::PluginResourceEvent& event) {
  // A uri "zun-parties/api/parties/7" is matched as "/zun-parties/api/parties/7".
  const std::string path = event.uri.starts_with('/') ? event.uri : "/" + event.uri;
  ResourceHandlerPointer exact;
  std::vector<ResourceHandlerPointer> matching;
  {
    std::lock_guard<std::mutex> tables(tableLock_);
    const auto found = exactResourceHandlers_.find(path);
    if (found != exactResourceHandlers_.end()) exact = found->second;
    for (const auto& [pattern, handler] : patternResourceHandlers_) {
      if (MatchPathPattern(pattern, path)) matching.push_back(handler);
    }
  }
  // The exact handler runs first, then the pattern handlers in the map's pattern order.
  if (exact != nullptr) (*exact)(event);
  for (const ResourceHandlerPointer& handler : matching) (*handler)(event);
}

void PluginBase::SetResourceHandler(const std::string& path, ResourceHandler handler) {
  // The shared_ptr is built outside the lock. A handler already stored under the same path is
  // replaced, while a copy taken by a running dispatch stays alive until it returns.
  auto stored = std::make_shared<const ResourceHandler>(std::move(handler));
  std::lock_guard<std::mutex> tables(tableLock_);
  exactResourceHandlers_[path] = std::move(stored);
}

void PluginBase::SetResourcePatternHandler(const std::string& pattern, ResourceHandler handler) {
  auto stored = std::make_shared<const ResourceHandler>(std::move(handler));
  std::lock_guard<std::mutex> tables(tableLock_);
  patternResourceHandlers_[pattern] = std::move(stored);
}

bool PluginBase::RemoveResourceHandler(const std::string& path) {
  std::lock_guard<std::mutex> tables(tableLock_);
  // True only when a handler was stored under that exact path.
  return exactResourceHandlers_.erase(path) != 0;
}

bool PluginBase::RemoveResourcePatternHandler(const std::string& pattern) {
  std::lock_guard<std::mutex> tables(tableLock_);
  return patternResourceHandlers_.erase(pattern) != 0;
}

int32_t PluginBase::SubscriptionCount(const std::string& eventName) const {
  std::lock_guard<std::recursive_mutex> guard(subscriptionLock_);
  const auto found = subscriptionCounts_.find(eventName);
  return found == subscriptionCounts_.end() ? 0 : found->second;
}

std::vector<std::string> PluginBase::RegisteredCoreEvents() const {
  std::lock_guard<std::mutex> tables(tableLock_);
  std::vector<std::string> names;
  names.reserve(coreEventHandlers_.size());
  for (const auto& entry : coreEventHandlers_) names.push_back(entry.first);
  return names;
}

void PluginBase::StartCoreServices(uintptr_t coreContext, std::string userAgent) {
  // The context is stored before StartServiceProxy because its registrations pass coreContext_ to
  // SubscribeEvent. The telemetry sink keeps a reference to this object.
  coreContext_ = coreContext;
  userAgent_ = std::move(userAgent);
  telemetry_ = std::make_unique<PluginTelemetrySink>(*this);
  StartServiceProxy();
}

}  // namespace zun
