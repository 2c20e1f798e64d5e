// Path templates, the route matcher, the choice among routes, percent
// decoding and query strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "boundary/percent_decoding.h"
#include "boundary/request_method.h"
#include "boundary/route_matcher.h"
#include "remoting/remoting_route.h"
#include "remoting_fixtures.h"
#include "tests/support/shared_route_cases.h"

namespace zun {
namespace {

using remoting_test::TestEndpoint;

// Joins each placeholder as its kind's number, a colon and its name, comma-separated in template
// order. Per the table below, "/a/{x}/{+y}" gives "1:x,2:y". A template with no placeholders gives
// "".
std::string PlaceholderList(const CompiledRoute& route) {
  std::string list;
  for (const RoutePlaceholder& placeholder : route.placeholders) {
    if (!list.empty()) list += ',';
    list += std::to_string(static_cast<uint32_t>(placeholder.kind)) + ":" + placeholder.name;
  }
  return list;
}

// Sorts the "name=value" pairs before joining them with ';', so the expected string does not
// depend on the iteration order of PathParameters. Empty parameters give "".
std::string ParameterList(const PathParameters& parameters) {
  std::vector<std::string> pairs;
  for (const auto& [name, value] : parameters) pairs.push_back(name + "=" + value);
  std::sort(pairs.begin(), pairs.end());
  std::string list;
  for (const std::string& pair : pairs) list += (list.empty() ? "" : ";") + pair;
  return list;
}

// Each row compiles a template and checks the regex text and the placeholder list. Per the rows,
// {x} becomes ([^/]*), {+x} becomes (.*) and {#x} becomes #(.*). Every regex metacharacter in
// literal text, backslash included, gets a backslash before it.
TEST(RouteTemplateTest, TranslatesPlaceholdersAndEscapesLiterals) {
  struct Row {
    int line;
    const char* pathTemplate;
    const char* pattern;
    const char* placeholders;
  };
  const Row rows[] = {
      {__LINE__, "/items/{id}", "/items/([^/]*)", "1:id"},
      {__LINE__, "/files/{+path}", "/files/(.*)", "2:path"},
      {__LINE__, "/page{#section}", "/page#(.*)", "3:section"},
      {__LINE__, "/a.b/{x}", "/a\\.b/([^/]*)", "1:x"},
      {__LINE__, "/^$*+?()[]|\\-{x}", "/\\^\\$\\*\\+\\?\\(\\)\\[\\]\\|\\\\-([^/]*)", "1:x"},
      // A stray '}' names a Segment without a capture.
      {__LINE__, "/x}/{y}", "/x/([^/]*)", "1:,1:y"},
      // A placeholder never closed is dropped.
      {__LINE__, "/a/{b", "/a/", ""},
      // '{' inside a placeholder starts the kind over and keeps the name.
      {__LINE__, "/{{+x}", "/(.*)", "2:x"},
      {__LINE__, "/{a{#b}", "/([^/]*)", "1:a#b"},
      // '+' and '#' choose the kind only before the name begins.
      {__LINE__, "/{a+b}/{+#c}", "/([^/]*)/(.*)", "1:a+b,2:#c"},
  };
  for (const Row& row : rows) {
    // All rows share the same EXPECTs, so the row's __LINE__ is what points a failure back to its
    // row.
    SCOPED_TRACE(row.line);
    const CompiledRoute route = CompileRoute(row.pathTemplate);
    // Every template in this table contains a '{', so none is exact. This holds even for "/a/{b",
    // whose only placeholder is dropped and which still compiles to the pattern "/a/".
    EXPECT_FALSE(route.exact);
    EXPECT_EQ(route.patternText, row.pattern);
    EXPECT_EQ(PlaceholderList(route), row.placeholders);
  }
}

// With no '{' at all, the template is kept verbatim as an exact path, and its stray '}' stays in
// it. This differs from "/x}/{y}" above, where the '}' vanishes from the pattern.
TEST(RouteTemplateTest, TemplateWithoutOpeningBraceIsAnExactPath) {
  const CompiledRoute route = CompileRoute("/about}.x");
  EXPECT_TRUE(route.exact);
  EXPECT_EQ(route.exactPath, "/about}.x");
  EXPECT_TRUE(route.pieces.empty());
}

// Each row matches one route named "fn" against a path and checks three things: the verdict, the
// sorted decoded parameters and which endpoint was chosen. Matching runs on the raw path before
// the '?'. Captures are decoded only afterwards, so "x%2Fy" fits a segment capture and comes out
// as "x/y", and '+' becomes a space.
TEST(MatchRoutesTest, MatchesPathsAndDecodesParameters) {
  struct Row {
    int line;
    const char* pathTemplate;
    const char* path;
    bool matches;
    const char* parameters;
  };
  const Row rows[] = {
      {__LINE__, "/items/{id}", "/items/42", true, "id=42"},
      {__LINE__, "/items/{id}", "/items/", true, "id="},
      {__LINE__, "/items/{id}", "/items/4/2", false, ""},
      {__LINE__, "/files/{+path}", "/files/a/b/c", true, "path=a/b/c"},
      {__LINE__, "/page{#section}", "/page#top", true, "section=top"},
      {__LINE__, "/page{#section}", "/pagetop", false, ""},
      {__LINE__, "/about", "/about", true, ""},
      // The query is bound apart: routes see the path before it.
      {__LINE__, "/about", "/about?y=1", true, ""},
      {__LINE__, "/about", "/about/?y=1", false, ""},
      {__LINE__, "/about", "/About", false, ""},
      {__LINE__, "/a/{id}", "/a/7?x=1", true, "id=7"},
      {__LINE__, "/a/{+rest}", "/a/b/c?x=/d", true, "rest=b/c"},
      {__LINE__, "/a/{id}", "/a/%3Fx", true, "id=?x"},
      {__LINE__, "/a.b/{x}", "/aXb/1", false, ""},
      {__LINE__, "/a.b/{x}", "/a.b/1", true, "x=1"},
      {__LINE__, "/u/{name}", "/u/a%20b+c", true, "name=a b c"},
      // Greedy captures: the earlier one takes all the later one can spare.
      {__LINE__, "/{+a}{+b}", "/xyz", true, "a=xyz;b="},
      {__LINE__, "/{+a}/{b}", "/x/y/z", true, "a=x/y;b=z"},
      {__LINE__, "/{a}-{b}", "/x-y-z", true, "a=x-y;b=z"},
      // A Rest capture stops at line terminators; a Segment does not.
      {__LINE__, "/{+a}", "/x\ny", false, ""},
      {__LINE__, "/{a}", "/x\ny", true, "a=x\ny"},
      // Captures that end at the next '/': one match or none.
      {__LINE__, "/items/{id}/parts/{part}", "/items/4/parts/x%2Fy", true, "id=4;part=x/y"},
      {__LINE__, "/items/{id}/parts", "/items/4/2/parts", false, ""},
      {__LINE__, "/items/{id}", "/items/", true, "id="},
      {__LINE__, "/items/{id}", "/items/4/", false, ""},
      {__LINE__, "/{a}/{b}", "/x//", false, ""},
      {__LINE__, "/{b}/{a}", "/1/2", true, "a=2;b=1"},
      {__LINE__, "/items/{id}/files/{+path}", "/items/4/files/a/b%20c", true, "id=4;path=a/b c"},
      {__LINE__, "/items/{id}/{+rest}", "/items/4/", true, "id=4;rest="},
      {__LINE__, "/items/{id}/{+rest}", "/items/4/a\rb", false, ""},
      {__LINE__, "/items/{id}/{+rest}", "/items/4", false, ""},
      // Equal names: the later capture wins.
      {__LINE__, "/{x}/{x}", "/1/2", true, "x=2"},
      // Names shifted by a stray '}': the first capture goes to the nameless entry.
      {__LINE__, "/}{y}", "/7", true, "=7"},
      // The function's name is the template when the endpoint has none.
      {__LINE__, "", "fn", true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    // The endpoint takes no argument specs, and its template is the row's. An empty template makes
    // the route use the name "fn".
    TestEndpoint endpoint("fn", {}, row.pathTemplate);
    const RemotingRoute route = MakeRemotingRoute(endpoint.Endpoint());
    RequestMatch match;
    match.path = row.path;
    // A span of one route, so only this route's verdict is tested.
    EXPECT_EQ(MatchRoutes(match, std::span<const RemotingRoute>(&route, 1)), row.matches);
    EXPECT_EQ(ParameterList(match.parameters), row.parameters);
    // On a miss the endpoint stays null and, as the parameter check above requires, no partial
    // captures are left behind.
    EXPECT_EQ(match.endpoint, row.matches ? &endpoint.Endpoint() : nullptr);
  }
}

// Per the rows, an endpoint with HttpMethod::None accepts any request method. A Get endpoint
// rejects a request whose method is None. Other methods are compared by methodName,
// case-sensitively.
TEST(MatchRoutesTest, ChecksTheMethodUnlessAskedNotTo) {
  struct Row {
    int line;
    HttpMethod endpointMethod;
    const char* endpointName;
    HttpMethod requestMethod;
    const char* requestName;
    bool matches;
  };
  const Row rows[] = {
      {__LINE__, HttpMethod::None, "", HttpMethod::Put, "", true},
      {__LINE__, HttpMethod::None, "", HttpMethod::Other, "PURGE", true},
      {__LINE__, HttpMethod::Get, "", HttpMethod::Get, "", true},
      {__LINE__, HttpMethod::Get, "", HttpMethod::Post, "", false},
      {__LINE__, HttpMethod::Get, "", HttpMethod::None, "", false},
      {__LINE__, HttpMethod::Other, "PURGE", HttpMethod::Other, "PURGE", true},
      {__LINE__, HttpMethod::Other, "PURGE", HttpMethod::Other, "purge", false},
      {__LINE__, HttpMethod::Other, "PURGE", HttpMethod::Post, "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    TestEndpoint endpoint("fn", {}, "/x", row.endpointMethod, row.endpointName);
    const RemotingRoute route = MakeRemotingRoute(endpoint.Endpoint());
    RequestMatch match;
    match.path = "/x";
    match.method = row.requestMethod;
    match.methodName = row.requestName;
    EXPECT_EQ(MatchRoutes(match, std::span<const RemotingRoute>(&route, 1)), row.matches);
    // The second match leaves methodName empty even in the Other rows. It still matches in every
    // row because checkMethod=false ignores the method and the path is always "/x".
    RequestMatch unchecked;
    unchecked.path = "/x";
    unchecked.method = row.requestMethod;
    EXPECT_TRUE(MatchRoutes(unchecked, std::span<const RemotingRoute>(&route, 1), /*checkMethod=*/false));
  }
}

// Routes are added in the order wide, narrow, tie, wrongMethod, exact, later, so that both the
// order and the parameter lengths decide the winner.
TEST(MatchRoutesTest, ChoosesTheRouteWithTheShortestParameters) {
  TestEndpoint wide("wide", {}, "/{+rest}");
  TestEndpoint narrow("narrow", {}, "/a/{tail}");
  TestEndpoint tie("tie", {}, "/{head}/b");
  TestEndpoint exact("exact", {}, "/a/b");
  TestEndpoint later("later", {}, "/a/b");
  TestEndpoint wrongMethod("wrong", {}, "/a/b", HttpMethod::Post);
  std::vector<RemotingRoute> routes;
  for (TestEndpoint* endpoint : {&wide, &narrow, &tie, &wrongMethod, &exact, &later}) {
    routes.push_back(MakeRemotingRoute(endpoint->Endpoint()));
  }
  RequestMatch match;
  match.path = "/a/b";
  match.method = HttpMethod::Get;
  // wrongMethod is skipped because it is Post. exact comes before later and has no parameters, so
  // the search ends there and later is never chosen.
  ASSERT_TRUE(MatchRoutes(match, routes));
  EXPECT_EQ(match.endpoint, &exact.Endpoint());  // no parameters: nothing beats it
  EXPECT_TRUE(match.parameters.empty());

  // Without the exact routes, "a" (1 byte) beats "a/b" (3); "b" ties with "a" and loses.
  routes.resize(3);
  RequestMatch shorter;
  shorter.path = "/a/b";
  ASSERT_TRUE(MatchRoutes(shorter, routes));
  EXPECT_EQ(shorter.endpoint, &narrow.Endpoint());
  EXPECT_EQ(ParameterList(shorter.parameters), "tail=b");
}

// The same table runs against the host's router (tests/host/route_table_test.cpp).
TEST(MatchRoutesTest, AnswersTheSharedRouteCases) {
  for (const route_cases::RouteCase& row : route_cases::SharedRouteCases()) {
    SCOPED_TRACE(row.line);
    // The endpoints are held by unique_ptr because each route and any chosen match point into an
    // endpoint. A vector of plain TestEndpoint objects could move them when it grows.
    std::vector<std::unique_ptr<TestEndpoint>> endpoints;
    std::vector<RemotingRoute> routes;
    for (const route_cases::CaseRoute& route : row.routes) {
      endpoints.push_back(std::make_unique<TestEndpoint>(route.name,
                                                         std::vector<remoting_test::ArgumentSpec>{},
                                                         route.pathTemplate, route.method, route.methodName));
      routes.push_back(MakeRemotingRoute(endpoints.back()->Endpoint()));
    }
    RequestMatch match;
    match.path = row.path;
    // Only a method of kind Other keeps its text in methodName, so "probe" and "PROBE" are told
    // apart by name, while GET or POST are compared by code.
    match.method = HttpMethodOfName(row.method);
    match.methodName = match.method == HttpMethod::Other ? row.method : "";
    const bool chosen = MatchRoutes(match, routes);
    // A miss compares as "", the table's value for "no function reached".
    EXPECT_EQ(chosen ? match.function->name : std::string(), row.chosen);
  }
}

// MakeRemotingRoute borrows the endpoint's compiled route when it exists, so compiled points at it
// and ownCompiled stays null. After that route is reset, it compiles its own, owns it through
// ownCompiled, and matching behaves the same.
TEST(MatchRoutesTest, UsesTheEndpointsCompiledRouteOrCompilesOne) {
  TestEndpoint endpoint("fn", {}, "/items/{id}");
  const RemotingRoute compiledOnce = MakeRemotingRoute(endpoint.Endpoint());
  EXPECT_EQ(compiledOnce.compiled, endpoint.Endpoint().compiledRoute.get());
  EXPECT_EQ(compiledOnce.ownCompiled, nullptr);

  endpoint.Endpoint().compiledRoute.reset();
  const RemotingRoute compiledNow = MakeRemotingRoute(endpoint.Endpoint());
  ASSERT_NE(compiledNow.ownCompiled, nullptr);
  RequestMatch match;
  match.path = "/items/9";
  ASSERT_TRUE(MatchRoutes(match, std::span<const RemotingRoute>(&compiledNow, 1)));
  EXPECT_EQ(ParameterList(match.parameters), "id=9");
}

// The matcher against the standard ECMAScript engine on every template of a
// small alphabet and many short paths: same verdict, same captures.
TEST(RouteMatcherTest, AgreesWithEcmaScriptFullMatch) {
  // Braces, '+', '#' and '.' in the template alphabet produce stray braces, unclosed placeholders,
  // kind markers and escaped dots. The '\n' in the path alphabet tests where captures stop at line
  // terminators. A fixed seed makes every run draw the same cases.
  const std::string templateAlphabet = "a/.#{}+x";
  const std::string pathAlphabet = "a/#x\n.";
  std::mt19937 random(20261212);
  // Draws `length` characters from `alphabet`, each picked by taking the generator's output modulo
  // the alphabet size.
  auto pick = [&random](const std::string& alphabet, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    return text;
  };
  int compared = 0;
  for (int templateIndex = 0; templateIndex < 400; ++templateIndex) {
    // Templates are 1 to 10 characters long, and paths below are 0 to 8, so empty paths are
    // included.
    const std::string pathTemplate = pick(templateAlphabet, 1 + random() % 10);
    const CompiledRoute route = CompileRoute(pathTemplate);
    // Exact templates have no pattern or pieces to compare, so they are skipped.
    if (route.exact) continue;
    // regex_match succeeds only on a match of the whole string, which is the verdict
    // MatchRoutePieces gives. ECMAScript's '.' does not match '\n', which is the Rest behaviour
    // being compared.
    const std::regex pattern(route.patternText, std::regex::ECMAScript);
    for (int pathIndex = 0; pathIndex < 60; ++pathIndex) {
      const std::string path = pick(pathAlphabet, random() % 9);
      std::smatch expected;
      const bool expectedMatch = std::regex_match(path, expected, pattern);
      std::vector<std::string_view> captures;
      // captures receives views into `path`, one per placeholder, in group order.
      const bool actualMatch = MatchRoutePieces(route.pieces, path, captures);
      SCOPED_TRACE("template " + pathTemplate + " path " + path);
      ASSERT_EQ(actualMatch, expectedMatch);
      ++compared;
      if (!expectedMatch) continue;
      // smatch also counts group 0, the whole match, so its size is one more than the number of
      // placeholders.
      ASSERT_EQ(captures.size() + 1, expected.size());
      for (size_t group = 0; group < captures.size(); ++group) {
        EXPECT_EQ(captures[group], expected[group + 1].str()) << "group " << group + 1;
      }
    }
  }
  // At most 400 × 60 = 24000 comparisons run. Requiring more than 10000 fails the test if too many
  // drawn templates turn out exact.
  EXPECT_GT(compared, 10000);  // the alphabet leaves most templates with a placeholder
}

// A path of a megabyte would overflow the stack of a recursive matcher.
TEST(RouteMatcherTest, MatchesAMegabytePathWithoutRecursion) {
  // The body is 1 << 20 = 1048576 bytes of 'x'. In "/{+a}{+b}{+c}y", the first capture takes the
  // whole body and the later ones take none. "/{+a}z{+b}" has no 'z' to find, so the matcher must
  // try every split of the megabyte and then fail.
  const std::string body(1 << 20, 'x');
  struct Row {
    int line;
    const char* pathTemplate;
    std::string path;
    bool matches;
    size_t firstCaptureSize;
  };
  const Row rows[] = {
      {__LINE__, "/files/{+path}", "/files/" + body, true, body.size()},
      {__LINE__, "/items/{id}", "/items/" + body, true, body.size()},
      {__LINE__, "/items/{id}", "/items/" + body + "/", false, 0},
      {__LINE__, "/{a}/{b}/{+c}", "/" + body + "/" + body + "/x", true, body.size()},
      {__LINE__, "/{+a}{+b}{+c}y", "/" + body + "y", true, body.size()},
      {__LINE__, "/{+a}z{+b}", "/" + body, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    std::vector<std::string_view> captures;
    const CompiledRoute route = CompileRoute(row.pathTemplate);
    ASSERT_EQ(MatchRoutePieces(route.pieces, row.path, captures), row.matches);
    if (row.matches) {
      // Only the first capture's size is checked. Every matching row expects it to be exactly the
      // body's size.
      EXPECT_EQ(captures.front().size(), row.firstCaptureSize);
    }
  }
}

// Per the rows, '+' becomes a space. A '%' with no byte after it is dropped. "%4" with one
// character left keeps that character. Hex digits of either case decode. The rows of 70 characters
// check that the same rules hold further into a longer input.
TEST(PercentDecodeTest, DecodesEscapesAndPluses) {
  struct Row {
    int line;
    std::string text;
    std::string decoded;
  };
  const Row rows[] = {
      {__LINE__, "a%20b+c", "a b c"},
      {__LINE__, "%4", "4"},
      {__LINE__, "%", ""},
      {__LINE__, "x%", "x"},
      {__LINE__, "%zz", std::string(1, '\x10')},
      {__LINE__, "%4z", std::string(1, '\x50')},  // 0x40 | 16
      {__LINE__, "%3d%3D", "=="},
      {__LINE__, "%41%42c", "ABc"},
      {__LINE__, "%00x", std::string("\0x", 2)},
      {__LINE__, "%ff", "\xff"},
      {__LINE__, "", ""},
      {__LINE__, "plain", "plain"},
      {__LINE__, "a+", "a "},
      {__LINE__, "ab%41", "abA"},
      {__LINE__, "%41+%", "A "},
      {__LINE__, std::string(70, 'x') + "+%41", std::string(70, 'x') + " A"},
      {__LINE__, std::string(70, 'x') + "%4", std::string(70, 'x') + "4"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(PercentDecode(row.text), row.decoded);
  }
}

// Per the rows, pairs split at '&', and a name splits from its value at the first '='. A piece
// without '=' gets an empty value. Empty pieces and an empty query each give an entry with an
// empty name. Names and values are decoded. A repeated name keeps its first place but takes its
// last value, and the last two rows check this across ten distinct names.
TEST(ParseQueryTest, SplitsNamesAndValuesInRequestOrder) {
  struct Row {
    int line;
    const char* query;
    const char* parameters;  // in the order ParseQuery gives them
  };
  const Row rows[] = {
      {__LINE__, "a=1&b&c=x%3Dy", "a=1;b=;c=x=y"},
      {__LINE__, "a=1&a=2", "a=2"},
      {__LINE__, "a=1&&b=2", "a=1;=;b=2"},
      {__LINE__, "a=1&", "a=1;="},
      {__LINE__, "&a=1", "=;a=1"},
      {__LINE__, "", "="},
      {__LINE__, "a=b=c", "a=b=c"},
      {__LINE__, "n%61me=v+w", "name=v w"},
      {__LINE__, "z=1&y=2&x=3", "z=1;y=2;x=3"},
      {__LINE__, "b=1&a=2&b=3", "b=3;a=2"},  // a repeated name keeps its first place
      // past a few names the earlier ones are looked up another way
      {__LINE__, "a=1&b=2&c=3&d=4&e=5&f=6&g=7&h=8&i=9&a=10&i=11&j=12&b=13&j=14",
       "a=10;b=13;c=3;d=4;e=5;f=6;g=7;h=8;i=11;j=14"},
      {__LINE__, "a=1&b=2&c=3&d=4&e=5&f=6&g=7&h=8&h=0&i=9", "a=1;b=2;c=3;d=4;e=5;f=6;g=7;h=0;i=9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    std::string list;
    // Pairs are joined in the order ParseQuery yields them, not sorted as ParameterList does, so
    // that order is part of the result.
    for (const auto& [name, value] : ParseQuery(row.query))
      list += (list.empty() ? "" : ";") + name + "=" + value;
    EXPECT_EQ(list, row.parameters);
  }
}

}  // namespace
}  // namespace zun
