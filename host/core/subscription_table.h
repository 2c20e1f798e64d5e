// The core's table of event subscriptions: who asked for which event name,
// with which delivery function and context. Guarded by its own lock;
// deliveries run outside it, so a delivery may subscribe or unsubscribe.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "boundary/core_interface.h"

namespace zun::host {

struct Subscription {
  std::string eventName;
  std::string pluginName;
  uintptr_t coreContext = 0;
  CoreEventDelivery deliver = nullptr;
  void* deliveryContext = nullptr;
  uint32_t flag = 0;
};

class SubscriptionTable {
 public:
  // A second subscription of the same name and context replaces the first.
  void Subscribe(Subscription subscription);
  // False when nothing was subscribed under the name and context.
  bool Unsubscribe(const std::string& eventName, uintptr_t coreContext);
  // Delivers `payload` to every subscriber of `eventName`; the count reached.
  // The payload stays the caller's.
  unsigned Deliver(const std::string& eventName, const FlatValue& payload);
  [[nodiscard]] std::vector<Subscription> Snapshot() const;

 private:
  mutable std::mutex lock_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace zun::host
