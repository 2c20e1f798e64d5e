// The service proxy: answers kept until requested, method keys, asynchronous
// messages and one fulfilment per run, driven by events from the core.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/plugin/initialised_plugin_test.h"

namespace zun {
namespace {

using testing_core::CallKind;
using testing_core::InitialisedPluginTest;
using testing_core::OwnedFlat;
using testing_core::ServiceProxyValue;
using Response = Client::AppModule::PluginServiceProxyResponse;

// Each test drives the plugin through two helpers: Answer plays the core's side, and Keep plays
// the requester's side by recording every payload a callback receives as label:payload. One vector
// then shows both which callbacks ran and in what order.
class ServiceProxyTest : public InitialisedPluginTest {
 protected:
  // Packs uuid, service, method and payload into one flat value and delivers it as the named
  // event. A failed delivery is reported as a fatal failure at this point, so later expectations
  // are not mistaken for the plugin's doing.
  void Answer(const char* event, const std::string& uuid, const std::string& service,
              const std::string& method, const std::string& payload) {
    OwnedFlat flat(ServiceProxyValue(uuid, service, method, payload));
    ASSERT_TRUE(core_.Deliver(event, flat.Get()));
  }

  // The callback captures `into` by reference, so the vector must outlive any fulfilment. Each
  // test keeps it as a local declared before its first request.
  PluginBase::ServiceProxyCallback Keep(std::vector<std::string>& into, const std::string& label) {
    return [&into, label](const Response& response) { into.push_back(label + ":" + response.payload); };
  }
};

// An answer with no matching request is stored, and delivery alone calls nothing. Adding the
// request for u-1 fulfils it at once, logs at level 3 and removes the stored answer, so a further
// run finds nothing.
TEST_F(ServiceProxyTest, AnswerBeforeItsRequestIsKeptUntilRequested) {
  std::vector<std::string> got;
  Answer("OnServiceProxyUuidEvent", "u-1", "chat", "send", "early");
  EXPECT_TRUE(got.empty());
  Plugin().AddPendingRequest("u-1", Keep(got, "u-1"));
  EXPECT_EQ(got, (std::vector<std::string>{"u-1:early"}));
  EXPECT_EQ(core_.LogTexts(), (std::vector<std::string>{"Fulfilled service proxy request: u-1"}));
  EXPECT_EQ(core_.Calls(CallKind::Log)[0].level, 3);
  EXPECT_FALSE(Plugin().FulfilPendingRequest()) << "claimed answers are gone";
}

TEST_F(ServiceProxyTest, RequestBeforeItsAnswerIsFulfilledOnArrival) {
  std::vector<std::string> got;
  // ServiceProxyMethodKey gives the key a method event is filed under; another test shows that for
  // chat and send this key is chat.send.
  Plugin().AddPendingRequest(PluginBase::ServiceProxyMethodKey("chat", "send"), Keep(got, "method"));
  EXPECT_TRUE(got.empty());
  // The method event carries an empty uuid, so the key comes from service and method alone.
  Answer("OnServiceProxyMethodEvent", "", "chat", "send", "late");
  EXPECT_EQ(got, (std::vector<std::string>{"method:late"}));
}

// Stored answers are one per key: the second delivery overwrites the first, and once the request
// takes it, nothing is left to fulfil.
TEST_F(ServiceProxyTest, SecondAnswerForAKeyReplacesTheFirst) {
  std::vector<std::string> got;
  Answer("OnServiceProxyMethodEvent", "", "chat", "send", "first");
  Answer("OnServiceProxyMethodEvent", "", "chat", "send", "second");
  Plugin().AddPendingRequest("chat.send", Keep(got, "chat.send"));
  EXPECT_EQ(got, (std::vector<std::string>{"chat.send:second"}));
  EXPECT_FALSE(Plugin().FulfilPendingRequest());
}

// Deferred requests wait for FulfilPendingRequest. Each call fulfils one answered request, taking
// keys in ascending order, so a comes before b even though b was answered and added first. The
// call returns false once none remain.
TEST_F(ServiceProxyTest, OneRunFulfilsOnlyTheFirstInKeyOrder) {
  std::vector<std::string> got;
  Answer("OnServiceProxyUuidEvent", "b", "s", "m", "for b");
  Answer("OnServiceProxyUuidEvent", "a", "s", "m", "for a");
  Plugin().AddPendingRequest("b", Keep(got, "b"), PluginBase::FulfilMode::Deferred);
  Plugin().AddPendingRequest("a", Keep(got, "a"), PluginBase::FulfilMode::Deferred);
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(Plugin().FulfilPendingRequest());
  EXPECT_EQ(got, (std::vector<std::string>{"a:for a"}));
  EXPECT_TRUE(Plugin().FulfilPendingRequest());
  EXPECT_EQ(got, (std::vector<std::string>{"a:for a", "b:for b"}));
  EXPECT_FALSE(Plugin().FulfilPendingRequest());
}

// Async events are not stored. A handler registered under service.method gets the payload with no
// log. An event for a method without a handler is dropped with one level-2 line naming
// service.method.
TEST_F(ServiceProxyTest, AsyncMessagesGoToTheirMethodHandlerOrAreLogged) {
  std::vector<std::string> got;
  Plugin().AddAsyncHandler("chat.receive", Keep(got, "async"));
  Answer("OnServiceProxyAsyncEvent", "", "chat", "receive", "hello");
  EXPECT_EQ(got, (std::vector<std::string>{"async:hello"}));
  EXPECT_TRUE(core_.Calls(CallKind::Log).empty());

  Answer("OnServiceProxyAsyncEvent", "", "chat", "send", "nobody listens");
  EXPECT_EQ(got.size(), 1u);
  const auto logs = core_.Calls(CallKind::Log);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].level, 2);
  EXPECT_EQ(logs[0].name, "Could not find registered handler for async service proxy event chat.send");
}

// Stop discards stored answers, so a request for a uuid answered before Stop is never fulfilled.
TEST_F(ServiceProxyTest, StopEmptiesTheTables) {
  std::vector<std::string> got;
  Answer("OnServiceProxyUuidEvent", "u-2", "s", "m", "kept");
  Plugin().Stop();
  Plugin().AddPendingRequest("u-2", Keep(got, "u-2"));
  EXPECT_TRUE(got.empty());
}

}  // namespace
}  // namespace zun
