// Argument binding through the core's entry: headers, path parameters,
// queries, direct arguments and bodies, and every message binding reports.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/json_reader.h"
#include "formats/msgpack_reader.h"
#include "formats/nesting_limit.h"
#include "formats/yaml_reader.h"
#include "remoting/remoting_messages.h"
#include "remoting_fixtures.h"

namespace zun {
namespace {

using remoting_test::ArgumentSpec;
using remoting_test::Dispatch;
using remoting_test::RequestBuilder;
using remoting_test::Response;
using remoting_test::TestEndpoint;

using Type = BindingNativeType;
using Location = ArgumentLocation;

// One case of a table: the endpoint's declared arguments, how to build the request, and either the
// exact error text or the values handed to PrepareArguments. line is set from __LINE__ so a
// failure names its row.
struct BindingRow {
  BindingRow(int rowLine, std::vector<ArgumentSpec> rowArguments,
             std::function<void(RequestBuilder&)> rowBuild, std::string rowError,
             std::vector<std::string> rowValues, std::string rowTemplate = {})
      : line(rowLine),
        arguments(std::move(rowArguments)),
        build(std::move(rowBuild)),
        error(std::move(rowError)),
        values(std::move(rowValues)),
        pathTemplate(std::move(rowTemplate)) {}

  int line;
  std::vector<ArgumentSpec> arguments;
  std::function<void(RequestBuilder&)> build;
  std::string error;                // empty: binding succeeds and the call is made
  std::vector<std::string> values;  // what PrepareArguments receives
  std::string pathTemplate;         // empty: the exact route "/fn"
};

// Route of every row without its own pathTemplate; rows needing placeholders pass one such as
// /fn/{id}.
constexpr const char* kExactTemplate = "/fn";

// Sets only the path. Rows that need headers, direct arguments or bodies build the request with
// their own lambda.
std::function<void(RequestBuilder&)> Get(std::string path) {
  return [path](RequestBuilder& request) { request.Path(path); };
}

// count copies of piece joined together; for example, Repeated("null,", 2) is null,null, which
// builds deep member paths and long expected vectors.
std::string Repeated(const std::string& piece, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

// Runs each row through HandleRequest: a failed row reports its message with
// status 0 and calls nothing; a successful one hands PrepareArguments the
// expected values.
void RunRows(const std::vector<BindingRow>& rows) {
  for (const BindingRow& row : rows) {
    // Attaches the row's source line to every failing expectation inside the loop.
    SCOPED_TRACE(row.line);
    // A fresh endpoint per row, so the invoker's prepared values, prepareCount and calls reflect
    // this row alone.
    TestEndpoint endpoint("fn", row.arguments, row.pathTemplate.empty() ? kExactTemplate : row.pathTemplate);
    RequestBuilder builder;
    row.build(builder);
    Response response;
    Dispatch(endpoint, builder, response);
    const std::vector<std::string>& prepared = endpoint.Invoker().prepared;
    // A binding error must leave status 0 and prepareCount 0, proving it is reported before
    // PrepareArguments and before any call.
    if (!row.error.empty()) {
      EXPECT_EQ(response.Error(), row.error);
      EXPECT_TRUE(response.Failed());
      EXPECT_EQ(response.Status(), 0u);
      EXPECT_EQ(endpoint.Invoker().prepareCount, 0);
      EXPECT_TRUE(endpoint.Invoker().calls.empty());
    } else {
      EXPECT_EQ(response.Error(), "");
      EXPECT_FALSE(response.Failed());
      EXPECT_EQ(prepared, row.values);
      EXPECT_EQ(endpoint.Invoker().calls.size(), 1u);
    }
  }
}

// Query values reach even a Bool as text: verbose=0 binds the string "0", a bare verbose binds
// true, and an absent one binds false, or null when optional. A leading or trailing & yields an
// argument with an empty name. Among several unknown names, the first in the query is reported.
// Repeating a known name keeps the last value, so a=2&a=3 gives "3".
TEST(ArgumentBindingTest, QueryTextsAndMemberPaths) {
  const std::vector<ArgumentSpec> flag = {{"verbose", Type::Bool}};
  const std::vector<ArgumentSpec> named = {{"a", Type::String}};
  const std::vector<ArgumentSpec> items = {{"items", Type::Vector}};
  const std::vector<ArgumentSpec> opts = {{"opts", Type::Struct}};
  // Vector indexes take C-style bases: 0x2 is 2 and 010 is octal 8, with earlier slots filled with
  // null, so items.010=5 gives eight nulls then "5", while 08 is refused. Index 65535 is the
  // largest accepted. Nested indexes share one budget of 65536 added elements: items.40000 adds
  // 40001, so the inner 30000, needing 30001 more, is refused.
  RunRows({
      {__LINE__, flag, Get("/fn?verbose"), "", {"true"}},
      {__LINE__, flag, Get("/fn"), "", {"false"}},
      {__LINE__, {{"verbose", Type::Bool, Location::Any, true}}, Get("/fn"), "", {"null"}},
      {__LINE__, flag, Get("/fn?verbose=0"), "", {"\"0\""}},
      {__LINE__, named, Get("/fn?a=1&"), "Unknown argument '' for 'fn'.", {}},
      // Query parameters bind in the request's order: the first unknown one
      // is the one reported, whatever the platform's hashing.
      {__LINE__, flag, Get("/fn?a=1&"), "Unknown argument 'a' for 'fn'.", {}},
      {__LINE__, flag, Get("/fn?&a=1"), "Unknown argument '' for 'fn'.", {}},
      {__LINE__, flag, Get("/fn?zeta=1&alpha=2&mid=3"), "Unknown argument 'zeta' for 'fn'.", {}},
      {__LINE__, flag, Get("/fn?mid=3&alpha=2&zeta=1"), "Unknown argument 'mid' for 'fn'.", {}},
      {__LINE__, named, Get("/fn?x=1&a=2&a=3"), "Unknown argument 'x' for 'fn'.", {}},
      {__LINE__, named, Get("/fn?a=2&a=3"), "", {"\"3\""}},
      {__LINE__, items, Get("/fn?items.2=x"), "", {"[null,null,\"x\"]"}},
      {__LINE__, items, Get("/fn?items.0x2=5"), "", {"[null,null,\"5\"]"}},
      {__LINE__, items, Get("/fn?items.010=5"), "", {"[null,null,null,null,null,null,null,null,\"5\"]"}},
      {__LINE__, items, Get("/fn?items.1.a=5"), "", {"[null,{\"a\":\"5\"}]"}},
      {__LINE__, opts, Get("/fn?opts.depth=3"), "", {"{\"depth\":\"3\"}"}},
      {__LINE__, opts, Get("/fn?opts.a=1&opts.b=2"), "", {"{\"a\":\"1\",\"b\":\"2\"}"}},
      {__LINE__, opts, Get("/fn?opts.a=%5B1%5D"), "", {"{\"a\":\"[1]\"}"}},  // leaves are never
                                                                             // sniffed
      {__LINE__, items, Get("/fn?items.1x=5"), "Index 1x is in an incorrect format", {}},
      {__LINE__, items, Get("/fn?items.08=5"), "Index 08 is in an incorrect format", {}},
      {__LINE__, items, Get("/fn?items.0x=5"), "Index 0x is in an incorrect format", {}},
      {__LINE__, items, Get("/fn?items.4294967296=5"), "Index 4294967296 is out of range", {}},
      {__LINE__, items, Get("/fn?items.3000000000=5"), "Index 3000000000 is out of range", {}},
      {__LINE__, items, Get("/fn?items.2147483647=5"), "Index 2147483647 is out of range", {}},
      // Indexes grow the collection up to them: 65536 and beyond are refused.
      {__LINE__, items, Get("/fn?items.65536=5"), "Index 65536 is out of range", {}},
      {__LINE__, items, Get("/fn?items.0x10000=5"), "Index 0x10000 is out of range", {}},
      {__LINE__, items, Get("/fn?items.3=a&items.1=b"), "", {"[null,\"b\",null,\"a\"]"}},
      {__LINE__, items, Get("/fn?items.65535=x"), "", {"[" + Repeated("null,", 65535) + "\"x\"]"}},
      // Nested indexes share one budget of added elements per request.
      {__LINE__, items, Get("/fn?items.65535.0=5"), "Index 0 is out of range", {}},
      {__LINE__, items, Get("/fn?items.40000.30000=5"), "Index 30000 is out of range", {}},
      {__LINE__, items, Get("/fn?other.1=5"), "Unknown argument 'other' for 'fn'.", {}},
      // Of two arguments of one name, the later one takes the text.
      {__LINE__,
       {{"a", Type::String, Location::Any, true},
        {"b", Type::String, Location::Any, true},
        {"a", Type::String, Location::Any, true}},
       Get("/fn?a=1&b=2"),
       "",
       {"null", "\"2\"", "\"1\""}},
  });
}

// kMaxNestingDepth levels of .b are accepted and one more is refused. The 100000-level row shows a
// far longer path gets the same message, which states the limit as 512.
TEST(ArgumentBindingTest, MemberPathsDeeperThanTheNestingLimitAreRefused) {
  const std::vector<ArgumentSpec> opts = {{"opts", Type::Struct}};
  const std::string tooDeepMessage = FormatText(kMemberPathTooDeep, "opts", "fn", kMaxNestingDepth);
  EXPECT_EQ(tooDeepMessage,
            "Member path of argument 'opts' for 'fn' is deeper than the limit of 512 levels.");
  // One object per .b: at depth 2 this would read {"b":{"b":"x"}}.
  const std::string deepestValue =
      Repeated("{\"b\":", kMaxNestingDepth) + "\"x\"" + Repeated("}", kMaxNestingDepth);
  RunRows({
      {__LINE__, opts, Get("/fn?opts" + Repeated(".b", kMaxNestingDepth) + "=x"), "", {deepestValue}},
      {__LINE__, opts, Get("/fn?opts" + Repeated(".b", kMaxNestingDepth + 1) + "=x"), tooDeepMessage, {}},
      {__LINE__, opts, Get("/fn?opts" + Repeated(".b", 100000) + "=x"), tooDeepMessage, {}},
  });
}

// Error texts are taken from the readers themselves, so rows compare the exact prefixed message
// whatever each reader's wording.
TEST(ArgumentBindingTest, EmptyTextsAndSniffedStructuredTexts) {
  const std::string badJson = DeserializeJson("{bad").ErrorMessage().data();
  const std::string badYaml(DeserializeYaml("--- [").ErrorMessage());
  const std::string badMessagePack(
      DeserializeMessagePack(reinterpret_cast<const uint8_t*>("\x81\xc1"), 2).result.ErrorMessage());
  // An empty or bare value fails for String and Int32, becomes {} or [] for structured types, and
  // becomes true for Bool. Object, Struct and Vector texts are sniffed: after leading spaces, {
  // reads as JSON, --- as YAML, binary as MessagePack, and anything else stays a string. A String
  // argument is never sniffed, so [1,2] stays text.
  RunRows({
      {__LINE__, {{"name", Type::String}}, Get("/fn?name="), "Expected value for argument 'name'.", {}},
      {__LINE__, {{"count", Type::Int32}}, Get("/fn?count"), "Expected value for argument 'count'.", {}},
      {__LINE__, {{"o", Type::Object}}, Get("/fn?o="), "", {"{}"}},
      {__LINE__, {{"s", Type::Struct}}, Get("/fn?s="), "", {"{}"}},
      {__LINE__, {{"v", Type::Vector}}, Get("/fn?v"), "", {"[]"}},
      {__LINE__, {{"b", Type::Bool}}, Get("/fn?b="), "", {"true"}},
      {__LINE__, {{"v", Type::Vector}}, Get("/fn?v=[1,2]"), "", {"[u:1,u:2]"}},
      {__LINE__, {{"v", Type::String}}, Get("/fn?v=[1,2]"), "", {"\"[1,2]\""}},
      {__LINE__, {{"o", Type::Object}}, Get("/fn?o=%20%20{\"a\":true}"), "", {"{\"a\":true}"}},
      {__LINE__, {{"o", Type::Object}}, Get("/fn?o=---%0Aa:+1"), "", {"{\"a\":u:1}"}},
      {__LINE__, {{"o", Type::Object}}, Get("/fn?o=%81%A1a%01"), "", {"{\"a\":i:1}"}},
      // MessagePack texts are not checked for leftovers.
      {__LINE__, {{"o", Type::Object}}, Get("/fn?o=%91%01%02"), "", {"[i:1]"}},
      {__LINE__, {{"o", Type::Object}}, Get("/fn?o=plain"), "", {"\"plain\""}},
      {__LINE__,
       {{"opts", Type::Struct}},
       Get("/fn?opts={bad"),
       "Couldn't deserialize JSON value for parameter 'opts' of 'fn': " + badJson,
       {}},
      {__LINE__,
       {{"opts", Type::Struct}},
       Get("/fn?opts=---+["),
       "Couldn't deserialize YAML value for parameter 'opts' of 'fn': " + badYaml,
       {}},
      {__LINE__,
       {{"opts", Type::Vector}},
       Get("/fn?opts=%81%C1"),
       "Couldn't deserialize MessagePack value for parameter 'opts' of 'fn': " + badMessagePack,
       {}},
  });
}

// Locations restrict where an argument may come from. Header arguments are refused from the query,
// and Path ones from the query but not as direct arguments. Query ones are refused from a path
// placeholder, and DirectOnly ones from the query.
TEST(ArgumentBindingTest, HeadersPathParametersAndLocations) {
  const std::vector<ArgumentSpec> user = {{"userId", Type::String, Location::Header, true}};
  const std::vector<ArgumentSpec> pathOnly = {{"id", Type::String, Location::Path}};
  const std::vector<ArgumentSpec> anywhere = {{"id", Type::String, Location::Any}};
  // A header userid binds userId, while one spelled userId leaves it null; a repeated header keeps
  // its last value. A placeholder with no declared argument is reported by its placeholder name.
  // Binding runs path, then query, then direct, each replacing the last, and %2F decodes to a
  // slash inside the captured segment.
  RunRows({
      {__LINE__, user, [](RequestBuilder& r) { r.Path("/fn").Header("userid", "u1"); }, "", {"\"u1\""}},
      {__LINE__, user, [](RequestBuilder& r) { r.Path("/fn").Header("userId", "u1"); }, "", {"null"}},
      {__LINE__,
       user,
       [](RequestBuilder& r) { r.Path("/fn").Header("userid", "first").Header("userid", "second"); },
       "",
       {"\"second\""}},
      // Headers never name an argument that takes none; unmatched headers are ignored.
      {__LINE__,
       {{"q", Type::String, Location::Query, true}},
       [](RequestBuilder& r) { r.Path("/fn").Header("q", "x").Header("other", "y"); },
       "",
       {"null"}},
      {__LINE__,
       {{"h", Type::String, Location::Header}},
       Get("/fn?h=1"),
       "Argument 'h' for 'fn' was specified in an invalid location.",
       {}},
      {__LINE__,
       pathOnly,
       Get("/fn?id=7"),
       "Argument 'id' for 'fn' was specified in an invalid location.",
       {}},
      {__LINE__, pathOnly, [](RequestBuilder& r) { r.Path("/fn").Direct("id", "7"); }, "", {"\"7\""}},
      {__LINE__, pathOnly, Get("/fn/7"), "", {"\"7\""}, "/fn/{id}"},
      {__LINE__,
       {{"id", Type::String, Location::Query}},
       Get("/fn/7"),
       "Argument 'id' for 'fn' was specified in an invalid location.",
       {},
       "/fn/{id}"},
      {__LINE__,
       {{"id", Type::String, Location::DirectOnly}},
       Get("/fn?id=7"),
       "Argument 'id' for 'fn' was specified in an invalid location.",
       {}},
      {__LINE__, {{"k", Type::String}}, Get("/fn/x"), "Unknown argument 'id' for 'fn'.", {}, "/fn/{id}"},
      // Bound later, the query replaces the path parameter; a direct argument replaces both.
      {__LINE__, anywhere, Get("/fn/7?id=8"), "", {"\"8\""}, "/fn/{id}"},
      {__LINE__,
       anywhere,
       [](RequestBuilder& r) { r.Path("/fn/7?id=8").Direct("id", "9"); },
       "",
       {"\"9\""},
       "/fn/{id}"},
      {__LINE__, anywhere, Get("/fn/a%2Fb"), "", {"\"a/b\""}, "/fn/{id}"},
  });
}

// A flat value of unknown kind fails conversion. The expected message is taken from FlatToValue
// itself, and its status is released before the rows run.
TEST(ArgumentBindingTest, DirectArguments) {
  const std::vector<ArgumentSpec> two = {{"id", Type::String, Location::Path}, {"name", Type::String}};
  FlatValue badKind = EmptyFlatValue();
  badKind.kind = 99;
  FlatStatus conversion{};
  BindingProperty ignored;
  ASSERT_FALSE(FlatToValue(conversion, ignored, badKind, "name"));
  const std::string badKindMessage = conversion.errorText;
  ReleaseFlatStatus(conversion);
  FlatValue number = EmptyFlatValue();
  number.kind = static_cast<uint32_t>(FlatKind::Signed);
  number.payload.signedValue = -4;
  // Unnamed direct arguments fill declared arguments in order, after those already captured from
  // the path. With /fn/{id} holding id, the first unnamed one is name, and a second has no slot
  // and is reported as '2'. Named direct arguments may carry flat values, so -4 binds as i:-4. An
  // unknown query name fails first, so nobody is never reported.
  RunRows({
      // One path parameter captured: the first unnamed direct argument is the second argument.
      {__LINE__,
       two,
       [](RequestBuilder& r) { r.Path("/fn/7").Direct(std::nullopt, "bob"); },
       "",
       {"\"7\"", "\"bob\""},
       "/fn/{id}"},
      {__LINE__,
       two,
       [](RequestBuilder& r) { r.Path("/fn").Direct(std::nullopt, "7").Direct(std::nullopt, "bob"); },
       "",
       {"\"7\"", "\"bob\""},
       "/fn"},
      {__LINE__,
       two,
       [](RequestBuilder& r) { r.Path("/fn/7").Direct(std::nullopt, "bob").Direct(std::nullopt, "x"); },
       "Unknown argument '2' for 'fn'.",
       {},
       "/fn/{id}"},
      {__LINE__,
       two,
       [](RequestBuilder& r) { r.Path("/fn").Direct("nobody", "x"); },
       "Unknown argument 'nobody' for 'fn'.",
       {}},
      {__LINE__,
       two,
       [number](RequestBuilder& r) { r.Path("/fn").Direct("name", number); },
       "",
       {"null", "i:-4"}},
      {__LINE__,
       two,
       [badKind](RequestBuilder& r) { r.Path("/fn").Direct("name", badKind); },
       badKindMessage,
       {}},
      // An error of the texts stops binding before the direct arguments.
      {__LINE__,
       two,
       [](RequestBuilder& r) { r.Path("/fn?zz=1").Direct("nobody", "x"); },
       "Unknown argument 'zz' for 'fn'.",
       {}},
  });
}

// Content types are compared without case and parameters: application/json with a charset,
// application/jsonx and application/vnd.api+json read as JSON, and x-msgpack-ext as MessagePack.
// text/json and an empty type are refused.
TEST(ArgumentBindingTest, BodiesByContentType) {
  const std::vector<ArgumentSpec> body = {{"q", Type::String, Location::Query, true},
                                          {"doc", Type::Object, Location::Body}};
  // Body errors carry the reader's message with no argument or function prefix, unlike sniffed
  // query texts.
  const std::string badJson(DeserializeJson("{\"a\":").ErrorMessage());
  // The returned lambda captures copies, so contentType, bytes and path outlive the call to post.
  auto post = [](std::string contentType, std::string bytes, std::string path = "/fn") {
    return [=](RequestBuilder& r) { r.Path(path).Body(contentType, bytes); };
  };
  // A body failure replaces an earlier binding error, as the unsupported type does after the
  // unknown zz. A body success leaves that earlier error in place. The body binds after direct
  // arguments, so doc takes [2].
  RunRows({
      {__LINE__, body, post("application/json", "{\"a\":[1,-2]}"), "", {"null", "{\"a\":[u:1,i:-2]}"}},
      {__LINE__, body, post("APPLICATION/JSON; charset=utf-8", "[true]"), "", {"null", "[true]"}},
      {__LINE__, body, post("application/jsonx", "[1]"), "", {"null", "[u:1]"}},
      {__LINE__, body, post("application/vnd.api+json", "{}"), "", {"null", "{}"}},
      {__LINE__, body, post("application/x-yaml", "a: [1]"), "", {"null", "{\"a\":[u:1]}"}},
      {__LINE__, body, post("application/x-msgpack", "\x92\x01\xa1x"), "", {"null", "[i:1,\"x\"]"}},
      {__LINE__, body, post("application/x-msgpack-ext", "\x90"), "", {"null", "[]"}},
      // Text bodies end at their first NUL or at their size, whichever comes first.
      {__LINE__, body, post("application/json", std::string("[1]\0garbage", 11)), "", {"null", "[u:1]"}},
      {__LINE__, body, post("application/x-yaml", std::string("a: 1\0: :", 8)), "", {"null", "{\"a\":u:1}"}},
      {__LINE__, body, post("application/json", "[12]"), "", {"null", "[u:12]"}},
      {__LINE__, body, post("application/json", "{\"a\":"), badJson, {}},
      {__LINE__,
       body,
       post("application/x-msgpack", "\x92\x01\x02\x03\x04"),
       "Extra MessgePack data found in body",
       {}},
      {__LINE__, body, post("text/json", "[1]"), "Unsupported body content type", {}},
      {__LINE__, body, post("", "[1]"), "Unsupported body content type", {}},
      // The body's failure replaces an earlier one; its success leaves it.
      {__LINE__, body, post("application/unknown", "[1]", "/fn?zz=1"), "Unsupported body content type", {}},
      {__LINE__, body, post("application/json", "[1]", "/fn?zz=1"), "Unknown argument 'zz' for 'fn'.", {}},
      // A body replaces a direct argument for the same argument.
      {__LINE__,
       body,
       [](RequestBuilder& r) { r.Path("/fn").Direct("doc", "d").Body("application/json", "[2]"); },
       "",
       {"null", "[u:2]"}},
      // Without a Body argument the body is ignored, whatever it holds.
      {__LINE__,
       {{"q", Type::String, Location::Query, true}},
       post("application/json", "{broken"),
       "",
       {"null"}},
  });
}

}  // namespace
}  // namespace zun
