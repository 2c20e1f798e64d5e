// The host's router: the shared route cases, the method check and its
// answer for wrong methods, and linear time on long paths.
#include "host/core/route_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>

#include "boundary/api_description.h"
#include "boundary/request_method.h"
#include "tests/support/shared_route_cases.h"

namespace zun::host {
namespace {

class RouteChoiceTest : public ::testing::Test {
 protected:
  const ApiFunction& Function(const char* name, HttpMethod method, const char* path,
                              const char* methodName = "") {
    ApiFunction& function = functions_.emplace_back();
    function.name = name;
    function.method = WireWord(method);
    function.pathTemplate = path;
    function.methodName = methodName;
    table_.Add(nullptr, function);
    return function;
  }
  [[nodiscard]] std::string Chosen(const char* method, const std::string& path) const {
    const RouteLookup lookup = table_.Find(method, path);
    return lookup.route != nullptr ? lookup.route->function->name : "";
  }

  std::deque<ApiFunction> functions_;
  RouteTable table_;
};

// The same table runs against the plugin's dispatch (tests/remoting/route_test.cpp).
TEST(RouteTableTest, AnswersTheSharedRouteCases) {
  for (const route_cases::RouteCase& row : route_cases::SharedRouteCases()) {
    SCOPED_TRACE(row.line);
    std::deque<ApiFunction> functions;
    RouteTable table;
    for (const route_cases::CaseRoute& route : row.routes) {
      ApiFunction& function = functions.emplace_back();
      function.name = route.name;
      function.method = WireWord(route.method);
      function.methodName = route.methodName;
      function.pathTemplate = route.pathTemplate;
      table.Add(nullptr, function);
    }
    const RouteLookup lookup = table.Find(row.method, row.path);
    EXPECT_EQ(lookup.route != nullptr ? std::string(lookup.route->function->name) : std::string(),
              row.chosen);
  }
}

TEST_F(RouteChoiceTest, WrongMethodsAreToldApartFromUnknownPaths) {
  Function("list", HttpMethod::Get, "/parties");
  Function("create", HttpMethod::Post, "/parties");
  Function("purge", HttpMethod::Other, "/parties/{id}", "PURGE");
  RouteLookup lookup = table_.Find("PUT", "/parties");
  EXPECT_EQ(lookup.outcome, RouteLookup::Outcome::WrongMethod);
  EXPECT_EQ(lookup.allowedMethods, (std::vector<std::string>{"GET", "POST"}));
  EXPECT_EQ(Chosen("PURGE", "/parties/3"), "purge");
  lookup = table_.Find("GET", "/parties/3");
  EXPECT_EQ(lookup.outcome, RouteLookup::Outcome::WrongMethod);
  EXPECT_EQ(lookup.allowedMethods, (std::vector<std::string>{"PURGE"}));
  EXPECT_EQ(table_.Find("GET", "/nothing").outcome, RouteLookup::Outcome::UnknownPath);
}

TEST_F(RouteChoiceTest, AMethodGivenByNameIsReachedByThatNameOnly) {
  Function("probe", HttpMethod::Other, "/health/{part}", "PROBE");
  Function("any", HttpMethod::None, "/any");
  EXPECT_EQ(Chosen("PROBE", "/health/db?verbose=1"), "probe");
  const RouteLookup lookup = table_.Find("GET", "/health/db");
  EXPECT_EQ(lookup.outcome, RouteLookup::Outcome::WrongMethod);
  EXPECT_EQ(lookup.allowedMethods, (std::vector<std::string>{"PROBE"}));
  EXPECT_EQ(Chosen("PROBE", "/any"), "any");
  EXPECT_EQ(Chosen("PROBE2", "/health/db"), "");
}

// Three rest placeholders over a path of 8 KiB of slashes: a backtracking
// matcher tries on the order of n^3 splits here and holds the thread for
// minutes; the shared matcher answers in time linear in the path.
TEST_F(RouteChoiceTest, ALongPathWithManyRestPlaceholdersIsAnsweredQuickly) {
  Function("rests", HttpMethod::Get, "/{+a}/{+b}/{+c}/end");
  const std::string miss(8192, '/');
  const std::string hit = miss + "end";
  // The fastest of a few tries: a backtracking matcher would take minutes
  // here, so only the best try says anything about the algorithm on a busy machine.
  auto fastest = std::chrono::steady_clock::duration::max();
  for (int attempt = 0; attempt < 5; ++attempt) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Chosen("GET", miss), "");
    EXPECT_EQ(Chosen("GET", hit), "rests");
    fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
  }
  EXPECT_LT(fastest, std::chrono::milliseconds(10));
}

TEST(MethodCodeTest, NamesOutsideTheTableTravelByName) {
  const struct {
    const char* name;
    HttpMethod code;
  } rows[] = {{"DELETE", HttpMethod::Delete},   {"GET", HttpMethod::Get},     {"HEAD", HttpMethod::Head},
              {"OPTIONS", HttpMethod::Options}, {"PATCH", HttpMethod::Patch}, {"POST", HttpMethod::Post},
              {"PUT", HttpMethod::Put},         {"PURGE", HttpMethod::Other}, {"get", HttpMethod::Other}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HttpMethodOfName(row.name), row.code);
    if (row.code != HttpMethod::Other) {
      EXPECT_STREQ(HttpMethodName(row.code), row.name);
    }
  }
}

}  // namespace
}  // namespace zun::host
