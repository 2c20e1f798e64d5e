// The core interface the host lends its plugins.
#include "host/core/host_core.h"

#include <cstring>

#include "boundary/incoming_request.h"
#include "boundary/request_method.h"
#include "boundary/response_record.h"
#include "host/core/flat_json.h"
#include "host/core/host_log.h"
#include "host/core/host_messages.h"

namespace zun::host {

namespace {

const char kEmptyText[] = "";

// The host's own answers hold nothing to free.
void ReleaseHostAnswer(ResponseRecord* response) { std::memset(response, 0, sizeof(*response)); }

std::string ArgumentsJson(const IncomingRequest& request) {
  // With no arguments the text is "{}", one argument gives its value alone, and two give "[a,b]".
  if (request.directArguments == nullptr || request.directArgumentCount == 0) return "{}";
  if (request.directArgumentCount == 1) return FlatToJson(request.directArguments[0].value);
  std::string text = "[";
  for (uint32_t i = 0; i < request.directArgumentCount; ++i) {
    if (i > 0) text += ",";
    text += FlatToJson(request.directArguments[i].value);
  }
  return text + "]";
}

}  // namespace

HostCore::HostCore(HostLog& log) : log_(log) {}

// Each plugin gets its own Link, so calls through its table can be traced back to that plugin. The
// deque's emplace_back leaves earlier Links in place, so interfaces already handed out keep their
// addresses. Each new interface takes the next value of contexts_ as its context word.
CoreInterface* HostCore::InterfaceFor(const std::string& pluginName) {
  std::lock_guard<std::mutex> guard(linksLock_);
  Link& link = links_.emplace_back();
  link.functions = CoreFunctions{SendRequestEntry, Slot1Entry, Slot2Entry, SubscribeEntry, UnsubscribeEntry,
                                 Slot5Entry,       Slot6Entry, Slot7Entry, Slot8Entry,     LogEntry};
  link.core = this;
  link.pluginName = pluginName;
  link.interface = CoreInterface{&link.functions, ++contexts_};
  return &link.interface;
}

unsigned HostCore::DeliverEvent(const std::string& eventName, const FlatValue& payload) {
  unsigned reached = 0;
  {
    // A shared lock lets deliveries run side by side, while ForgetInstance's exclusive lock waits
    // for them, so a subscriber's owner is not removed in the middle of a delivery.
    std::shared_lock<std::shared_mutex> running(deliveries_);
    reached = subscriptions_.Deliver(eventName, payload);
  }
  // The log is written after the lock is released.
  log_.Host(LogLevel::Okay, messages::kDelivered, eventName.c_str(), reached);
  return reached;
}

void HostCore::ReleaseInterface(const CoreInterface* core) {
  std::lock_guard<std::mutex> guard(linksLock_);
  links_.remove_if([core](const Link& link) { return &link.interface == core; });
}

void HostCore::ForgetInstance(const CoreInterface* core) {
  std::unique_lock<std::shared_mutex> noDelivery(deliveries_);
  subscriptions_.RemoveOwner(core);
}

HostCore::Link& HostCore::LinkOf(const CoreFunctions* self) {
  // Works because the function table is the Link's first member, so the table's address handed to
  // the plugin is the Link's address.
  return *reinterpret_cast<Link*>(const_cast<CoreFunctions*>(self));
}

void HostCore::SendRequestEntry(const CoreFunctions* self, ResponseRecord* response,
                                IncomingRequest* request) {
  if (response == nullptr || request == nullptr) return;
  Link& link = LinkOf(self);
  OutgoingRouter* router = link.core->router_;
  // Loaded plugins get the first chance to answer. Without a router, or when the router returns
  // false, the host answers with an empty success.
  if (router != nullptr && router->RouteOutgoing(link.pluginName, response, request)) return;
  link.core->AnswerItself(link, response, request);
}

void HostCore::AnswerItself(const Link& link, ResponseRecord* response, const IncomingRequest* request) {
  const std::string method(RequestMethodText(request->method, request->methodName));
  log_.Host(LogLevel::Okay, messages::kOutgoingRequest, link.pluginName.c_str(), method.c_str(),
            request->path != nullptr ? request->path : "", ArgumentsJson(*request).c_str());
  // The record is zeroed before filling so no stale fields remain. Its release then only zeroes it
  // again.
  std::memset(response, 0, sizeof(*response));
  response->statusCode = 200;
  response->text = kEmptyText;
  response->release = ReleaseHostAnswer;
}

// Slots 1, 2 and 5-8 ignore their arguments and return 0.
uintptr_t HostCore::Slot1Entry(const CoreFunctions*, uintptr_t, uintptr_t) { return 0; }
uintptr_t HostCore::Slot2Entry(const CoreFunctions*, uintptr_t) { return 0; }
uintptr_t HostCore::Slot5Entry(const CoreFunctions*, uintptr_t, uintptr_t, uintptr_t, double, uintptr_t) {
  return 0;
}
uintptr_t HostCore::Slot6Entry(const CoreFunctions*) { return 0; }
uintptr_t HostCore::Slot7Entry(const CoreFunctions*, const char*, uintptr_t) { return 0; }
uintptr_t HostCore::Slot8Entry(const CoreFunctions*) { return 0; }

void HostCore::SubscribeEntry(const CoreFunctions* self, const char* name, uintptr_t coreContext,
                              CoreEventDelivery deliver, void* deliveryContext, uint32_t flag) {
  // A subscription without a name or a delivery operation is dropped without notice.
  if (name == nullptr || deliver == nullptr) return;
  Link& link = LinkOf(self);
  // The plugin's interface address is stored as the owner, so ForgetInstance and UnsubscribeEntry
  // can match entries to the plugin that made them.
  link.core->subscriptions_.Subscribe(
      {name, link.pluginName, &link.interface, coreContext, deliver, deliveryContext, flag});
  link.core->log_.Host(LogLevel::Okay, messages::kSubscribed, link.pluginName.c_str(), name);
}

void HostCore::UnsubscribeEntry(const CoreFunctions* self, const char* name, uintptr_t coreContext) {
  if (name == nullptr) return;
  Link& link = LinkOf(self);
  // The unsubscription is logged only when a matching entry was actually removed.
  if (link.core->subscriptions_.Unsubscribe(name, &link.interface, coreContext)) {
    link.core->log_.Host(LogLevel::Okay, messages::kUnsubscribed, link.pluginName.c_str(), name);
  }
}

void HostCore::LogEntry(const CoreFunctions* self, int32_t level, const char* text) {
  Link& link = LinkOf(self);
  // A null text is logged as an empty line under the plugin's name.
  link.core->log_.Write(link.pluginName, level, text != nullptr ? text : "");
}

}  // namespace zun::host
