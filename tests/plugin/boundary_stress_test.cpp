// The boundary under concurrent deliveries, subscriptions and service-proxy
// answers, and the allocation balance of whole plugin lifetimes.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "diagnostics/framework_allocator.h"
#include "plugin/backend_plugin.h"
#include "tests/support/test_core.h"

namespace zun {
namespace {

using testing_core::OwnedFlat;
using testing_core::PluginSession;
using testing_core::ResourceEventValue;
using testing_core::ServiceProxyValue;
using testing_core::TestCore;

// Iteration counts of the three threads; the final checks are written against them, so changing
// one changes the expected totals with it.
constexpr int kEvents = 400;
constexpr int kAnswers = 400;
constexpr int kToggles = 400;

// Three threads race against one plugin: one delivers party and member events, one pairs
// service-proxy answers with their requests in both orders, and one toggles subscriptions whose
// paths share the delivered event names.
TEST(BoundaryStressTest, DeliveriesAnswersAndSubscriptionsOnThreeThreads) {
  TestCore core;
  PluginSession session;
  ASSERT_EQ(session.Initialize(core), 1);
  BackendPlugin& plugin = session.Plugin();

  std::atomic<int> resourceCalls{0};
  std::atomic<int> toggledCalls{0};
  plugin.SetResourceHandler("/zun-parties/api/parties/1",
                            [&](const Client::PluginResourceEvent&) { resourceCalls.fetch_add(1); });
  plugin.SetResourcePatternHandler("/zun-parties/api/members/*",
                                   [&](const Client::PluginResourceEvent&) { toggledCalls.fetch_add(1); });
  // This subscription is held for the whole test, so every party delivery must reach the exact
  // handler, even while the third thread adds and drops parties/2 under the same event name.
  plugin.Subscribe("/zun-parties/api/parties/1");

  std::mutex fulfilledLock;
  // Counts fulfilments per uuid, so a uuid fulfilled twice or never shows up at the end.
  std::map<std::string, int> fulfilled;

  std::thread events([&] {
    OwnedFlat party(ResourceEventValue("/zun-parties/api/parties/1", "Update", 1));
    OwnedFlat member(ResourceEventValue("/zun-parties/api/members/1", "Update", 1));
    for (int i = 0; i < kEvents; ++i) {
      EXPECT_TRUE(core.Deliver("OnJsonApiEvent_zun-parties_api_parties", party.Get()));
      core.Deliver("OnJsonApiEvent_zun-parties_api_members", member.Get());  // may be unsubscribed
    }
  });
  std::thread answers([&] {
    for (int i = 0; i < kAnswers; ++i) {
      // Uuids u0 to u399 are distinct, so the map ends with kAnswers keys only if every answer met
      // its request.
      const std::string uuid = "u" + std::to_string(i);
      // Every other answer arrives before its request.
      if (i % 2 == 0) {
        OwnedFlat answer(ServiceProxyValue(uuid, "s", "m", "p"));
        EXPECT_TRUE(core.Deliver("OnServiceProxyUuidEvent", answer.Get()));
      }
      // The lambda copies uuid, so its check compares against this iteration's uuid whether the
      // answer came before or after the request.
      plugin.AddPendingRequest(uuid,
                               [&, uuid](const Client::AppModule::PluginServiceProxyResponse& response) {
                                 EXPECT_EQ(response.uuid, uuid);
                                 std::lock_guard<std::mutex> guard(fulfilledLock);
                                 ++fulfilled[uuid];
                               });
      if (i % 2 == 1) {
        OwnedFlat answer(ServiceProxyValue(uuid, "s", "m", "p"));
        EXPECT_TRUE(core.Deliver("OnServiceProxyUuidEvent", answer.Get()));
      }
    }
  });
  // Each round undoes its own subscriptions, so after the join members is back at zero and parties
  // at the one held since the start.
  std::thread subscriptions([&] {
    for (int i = 0; i < kToggles; ++i) {
      plugin.Subscribe("/zun-parties/api/members/1");
      plugin.Subscribe("/zun-parties/api/parties/2");  // shares the delivered name
      plugin.Unsubscribe("/zun-parties/api/parties/2");
      plugin.Unsubscribe("/zun-parties/api/members/1");
    }
  });
  events.join();
  answers.join();
  subscriptions.join();

  EXPECT_EQ(resourceCalls.load(), kEvents) << "no delivery to a subscribed name was lost or repeated";
  // Member events reach the pattern handler only while members/1 happens to be subscribed, so only
  // an upper bound holds.
  EXPECT_LE(toggledCalls.load(), kEvents);
  // An assert, so the per-uuid loop below never runs over a partial map.
  ASSERT_EQ(fulfilled.size(), static_cast<size_t>(kAnswers));
  for (const auto& [uuid, count] : fulfilled) EXPECT_EQ(count, 1) << uuid;
  EXPECT_EQ(plugin.SubscriptionCount("OnJsonApiEvent_zun-parties_api_parties"), 1);
  EXPECT_EQ(plugin.SubscriptionCount("OnJsonApiEvent_zun-parties_api_members"), 0);
  EXPECT_FALSE(core.IsSubscribed("OnJsonApiEvent_zun-parties_api_members"));
}

// One complete plugin lifetime: initialise, subscribe with a catch-all pattern handler, deliver an
// event, leave a service-proxy answer unclaimed, post a request that gets a 500, then unload.
void OneLifetime() {
  TestCore core;
  PluginSession session;
  ASSERT_EQ(session.Initialize(core), 1);
  session.Plugin().SetResourcePatternHandler("/*", [](const Client::PluginResourceEvent&) {});
  session.Plugin().Subscribe("/zun-parties");
  OwnedFlat event(ResourceEventValue("/zun-parties", "Create", 3));
  ASSERT_TRUE(core.Deliver("OnJsonApiEvent_zun-parties", event.Get()));
  OwnedFlat answer(ServiceProxyValue("u", "s", "m", "p"));
  ASSERT_TRUE(core.Deliver("OnServiceProxyUuidEvent", answer.Get()));  // stays unclaimed until unload
  // Scripts a 500 reply for the request below; PostRequest still returns a value, so the failure
  // path's allocations fall inside the counted lifetime.
  core.ScriptResponse({500, std::string("down")});
  EXPECT_TRUE(session.Plugin().PostRequest("/x", {{"a", "b"}}).has_value());
  session.Unload();
}

TEST(BoundaryMemoryTest, WholeLifetimesLeaveTheLiveAllocationCountUnchanged) {
  OneLifetime();  // first-use state (type identities, the page pool) settles here
  // Counters are read only after the warm-up lifetime, so one-time allocations that stay live are
  // left out of the comparison.
  const AllocationCounters before = ReadAllocationCounters();
  for (int i = 0; i < 20; ++i) OneLifetime();
  const AllocationCounters after = ReadAllocationCounters();
  // Proves that the twenty lifetimes went through the counted allocator at all; without this
  // check, equal balances would also pass with nothing counted.
  EXPECT_GT(after.allocations, before.allocations);
  EXPECT_EQ(after.allocations - after.frees, before.allocations - before.frees);
  EXPECT_EQ(after.bytesAllocated - after.bytesFreed, before.bytesAllocated - before.bytesFreed);
}

}  // namespace
}  // namespace zun
