// The core's event subscriptions and their delivery.
#include "host/core/subscription_table.h"

#include <algorithm>

namespace zun::host {

// The key is the event name together with coreContext. A replacement takes the old entry's place
// in the order instead of moving to the end.
void SubscriptionTable::Subscribe(Subscription subscription) {
  std::lock_guard<std::mutex> guard(lock_);
  for (Subscription& existing : subscriptions_) {
    if (existing.eventName == subscription.eventName && existing.coreContext == subscription.coreContext) {
      existing = std::move(subscription);
      return;
    }
  }
  subscriptions_.push_back(std::move(subscription));
}

bool SubscriptionTable::Unsubscribe(const std::string& eventName, uintptr_t coreContext) {
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = std::find_if(subscriptions_.begin(), subscriptions_.end(), [&](const Subscription& s) {
    return s.eventName == eventName && s.coreContext == coreContext;
  });
  if (found == subscriptions_.end()) return false;
  subscriptions_.erase(found);
  return true;
}

unsigned SubscriptionTable::Deliver(const std::string& eventName, const FlatValue& payload) {
  // Matching entries are copied under the lock and delivered outside it. A delivery may therefore
  // change the table without deadlocking on this non-recursive mutex, and an entry removed
  // meanwhile still receives this event.
  std::vector<Subscription> targets;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (const Subscription& s : subscriptions_) {
      if (s.eventName == eventName) targets.push_back(s);
    }
  }
  for (const Subscription& target : targets) {
    // Each delivery gets its own record: the plugin may not keep it.
    CoreEvent event{target.eventName.c_str(), payload, 0, target.deliveryContext};
    target.deliver(&event);
  }
  // Counts the copies taken, whatever each delivery function did with the event.
  return static_cast<unsigned>(targets.size());
}

std::vector<Subscription> SubscriptionTable::Snapshot() const {
  std::lock_guard<std::mutex> guard(lock_);
  // A copy, so callers can walk it without holding the lock.
  return subscriptions_;
}

}  // namespace zun::host
