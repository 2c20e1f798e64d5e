// The host's implementation of the core interface lent to every plugin.
//
//   SendRequest       routed to a loaded plugin's function when one answers
//                     the method and path; otherwise logged and answered
//                     with success (status 200, empty result)
//   SubscribeEvent,   kept in the subscription table
//   UnsubscribeEvent
//   Log               printed with the plugin's name and the record's level
//   slots 1, 2, 5-8   answer 0 and do nothing, as a quiet core does
//
// Each plugin gets its own table and interface, so the host knows who calls;
// the coreContext word is the plugin's number.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "boundary/core_interface.h"
#include "host/core/subscription_table.h"

namespace zun::host {

class HostLog;

// Runs a plugin's outgoing request against the loaded plugins; false when no
// function answers it (the core then answers it itself).
class OutgoingRouter {
 public:
  virtual ~OutgoingRouter() = default;
  virtual bool RouteOutgoing(const std::string& caller, ResponseRecord* response,
                             IncomingRequest* request) = 0;
};

class HostCore {
 public:
  explicit HostCore(HostLog& log);
  HostCore(const HostCore&) = delete;
  HostCore& operator=(const HostCore&) = delete;

  void SetRouter(OutgoingRouter* router) { router_ = router; }
  // A new interface for the plugin named `pluginName`, valid as long as the
  // core lives.
  [[nodiscard]] CoreInterface* InterfaceFor(const std::string& pluginName);

  [[nodiscard]] SubscriptionTable& Subscriptions() { return subscriptions_; }
  // Delivers an event to its subscribers and logs the delivery.
  unsigned DeliverEvent(const std::string& eventName, const FlatValue& payload);
  [[nodiscard]] HostLog& Log() { return log_; }

 private:
  struct Link {
    CoreFunctions functions;  // first: the table's address leads back here
    HostCore* core;
    std::string pluginName;
    CoreInterface interface;
  };

  static Link& LinkOf(const CoreFunctions* self);
  static void SendRequestEntry(const CoreFunctions* self, ResponseRecord* response, IncomingRequest* request);
  static uintptr_t Slot1Entry(const CoreFunctions* self, uintptr_t first, uintptr_t second);
  static uintptr_t Slot2Entry(const CoreFunctions* self, uintptr_t word);
  static void SubscribeEntry(const CoreFunctions* self, const char* name, uintptr_t coreContext,
                             CoreEventDelivery deliver, void* deliveryContext, uint32_t flag);
  static void UnsubscribeEntry(const CoreFunctions* self, const char* name, uintptr_t coreContext);
  static uintptr_t Slot5Entry(const CoreFunctions* self, uintptr_t first, uintptr_t second, uintptr_t third,
                              double real, uintptr_t fourth);
  static uintptr_t Slot6Entry(const CoreFunctions* self);
  static uintptr_t Slot7Entry(const CoreFunctions* self, const char* text, uintptr_t word);
  static uintptr_t Slot8Entry(const CoreFunctions* self);
  static void LogEntry(const CoreFunctions* self, int32_t level, const char* text);

  void AnswerItself(const Link& link, ResponseRecord* response, const IncomingRequest* request);

  HostLog& log_;
  OutgoingRouter* router_ = nullptr;
  std::mutex linksLock_;
  std::deque<Link> links_;  // stable addresses
  SubscriptionTable subscriptions_;
};

}  // namespace zun::host
