// The core's table of event subscriptions: who asked for which event name,
// with which delivery function and context. Guarded by its own lock;
// deliveries run outside it, so a delivery may subscribe or unsubscribe.
// Subscriptions belong to the plugin instance that made them (its core
// interface), not to its name: a module reloaded under the same name has
// subscriptions of its own, which the old one's unload does not touch.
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
  const CoreInterface* owner = nullptr;  // the instance's core interface
  uintptr_t coreContext = 0;
  CoreEventDelivery deliver = nullptr;
  void* deliveryContext = nullptr;
  uint32_t flag = 0;
};

class SubscriptionTable {
 public:
  // A second subscription of the same name, owner and context replaces the
  // first.
  void Subscribe(Subscription subscription);
  // False when `owner` subscribed nothing under the name and context.
  bool Unsubscribe(const std::string& eventName, const CoreInterface* owner, uintptr_t coreContext);
  // Drops what `owner` left subscribed (before its module is closed); the
  // number dropped.
  unsigned RemoveOwner(const CoreInterface* owner);
  // Delivers `payload` to every subscriber of `eventName`; the count reached.
  // The payload stays the caller's.
  unsigned Deliver(const std::string& eventName, const FlatValue& payload);
  [[nodiscard]] std::vector<Subscription> Snapshot() const;

 private:
  mutable std::mutex lock_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace zun::host
