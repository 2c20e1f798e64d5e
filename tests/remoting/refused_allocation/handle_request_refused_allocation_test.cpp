// The request entry when the heap refuses: whichever allocation of binding,
// decoding, invoking or answering fails, the core gets a response record
// (never an exception), the prepared arguments are released, and a request
// that still succeeds carries its exact arguments and result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/remoting/refused_allocation/refusing_heap.h"
#include "tests/remoting/remoting_fixtures.h"

namespace zun::remoting_test {
namespace {

using refusing_heap::RefusedAllocation;

constexpr char kPath[] = "/parties/7?tag=green";
constexpr char kBody[] = R"({"name":"Ada","members":["ann","bo"],"size":2})";

struct Exchange {
  TestEndpoint endpoint{"fn",
                        {{"id", BindingNativeType::Int32, ArgumentLocation::Path},
                         {"tag", BindingNativeType::String, ArgumentLocation::Query},
                         {"draft", BindingNativeType::Object, ArgumentLocation::Body}},
                        "/parties/{id}"};
  RequestBuilder builder;
  Response response;

  Exchange() {
    endpoint.Invoker().answer.Member("created").SetBool(true);
    endpoint.Invoker().handle = 5;
    // The release runs in a destructor: the double records it without allocating.
    endpoint.Invoker().released.reserve(1);
    builder.Path(kPath).Body("application/json", kBody);
    (void)builder.For(endpoint.Binding());
  }
  void Send() { HandleRequest(&response.record, &builder.For(endpoint.Binding())); }
};

TEST(HandleRequestRefusedAllocationTest, EveryRefusedAllocationIsAnswered) {
  // The allocations one whole request makes, none refused; the first request
  // of the process also fills caches that later ones reuse.
  {
    Exchange warmUp;
    warmUp.Send();
  }
  size_t total = 0;
  std::vector<std::string> arguments;
  std::string value;
  {
    Exchange exchange;
    refusing_heap::ResetAllocationCount();
    exchange.Send();
    total = refusing_heap::AllocationCount();
    ASSERT_FALSE(exchange.response.Failed()) << exchange.response.Error();
    arguments = exchange.endpoint.Invoker().prepared;
    value = exchange.response.Value();
  }
  ASSERT_GT(total, 3u);
  ASSERT_EQ(arguments.size(), 3u);

  size_t failedRequests = 0;
  size_t caughtAtTheEntry = 0;
  for (size_t ordinal = 0; ordinal < total; ++ordinal) {
    SCOPED_TRACE("allocation " + std::to_string(ordinal) + " of " + std::to_string(total) + " refused");
    {
      // A refused request may leave the thread's spare value heaps fewer or
      // more than a whole one does: one whole request first gives every
      // refused one the same start, so the same allocations.
      Exchange settle;
      settle.Send();
    }
    Exchange exchange;
    bool refused = false;
    bool threw = false;
    {
      const RefusedAllocation refusal(ordinal);
      try {
        exchange.Send();
      } catch (...) {
        threw = true;
      }
      refused = refusal.Refused();
    }
    EXPECT_FALSE(threw) << "an exception crossed the request entry";
    EXPECT_TRUE(refused);
    const CapturingInvoker& invoker = exchange.endpoint.Invoker();
    if (invoker.prepareCount > 0 && invoker.invokedHandle != 0) {
      EXPECT_EQ(invoker.released, std::vector<uintptr_t>{5}) << "prepared arguments not released";
    }
    if (exchange.response.Failed()) {
      ++failedRequests;
      EXPECT_NE(exchange.response.record.errorText, nullptr);
      EXPECT_FALSE(exchange.response.Error().empty());
      if (exchange.response.Error().starts_with("The request could not be handled: ")) ++caughtAtTheEntry;
    } else {
      EXPECT_EQ(invoker.prepared, arguments);
      EXPECT_EQ(exchange.response.Value(), value);
    }
  }
  // Refusals that nothing works around end as failed requests, some of them
  // caught only at the entry.
  EXPECT_GT(failedRequests, 0u);
  EXPECT_GT(caughtAtTheEntry, 0u);
}

}  // namespace
}  // namespace zun::remoting_test
