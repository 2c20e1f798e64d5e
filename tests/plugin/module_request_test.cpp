// Requests reaching a built plugin module's functions the way the core sends
// them: the function found by name in the module's API description, its
// request entry called with the function's userData, the response read and
// released through the record's own operation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/plugin/api_walk.h"
#include "tests/plugin/loaded_plugin.h"
#include "tests/remoting/remoting_fixtures.h"

namespace zun {
namespace {

using api_walk::Walk;
using remoting_test::RequestBuilder;
using remoting_test::Response;

class ModuleRequestTest : public ::testing::Test {
 protected:
  // Sends `request` to the function `name` of the test plugin.
  void Send(const char* name, RequestBuilder& request, Response& response) {
    // ASSERT_NE in a void helper returns only from Send, not from the test. The caller's later
    // checks still run, against a Response the plugin never filled.
    const ApiDescription* root = plugin_.Description();
    ASSERT_NE(root, nullptr);
    // Only the first function whose name matches exactly is sent the request. Walk is bounded by
    // functionCount, so a name that is absent ends the loop.
    for (const ApiFunction* function : Walk(root->functions, root->functionCount)) {
      if (std::strcmp(function->name, name) != 0) continue;
      // The entry is taken from the description and called directly, the way the core calls it. It
      // is given the function's own userData through the request, so the description alone decides
      // which binding serves the call.
      HandleRequestFn entry = function->handleRequest;
      entry(&response.record, &request.ForUserData(function->userData));
      return;
    }
    // Reached only when no described function has this name. Like the assertion above, FAIL leaves
    // Send, and the test goes on with an empty Response.
    FAIL() << "no function " << name;
  }

  // gtest builds a new fixture for each test, so every test constructs its own LoadedPlugin. It is
  // given the module path and the name of its load entry.
  LoadedPlugin plugin_{ZUN_TEST_PLUGIN_MODULE, "load_zun_test_plugin"};
};

// The id comes only from the path segment "7". The members and lastChange values in the reply are
// what the function fills in when given no body. A status of 0 means the function chose none.
TEST_F(ModuleRequestTest, PathParameterReachesTheFunctionAndTheRecordComesBack) {
  RequestBuilder request;
  request.Method(HttpMethod::Get).Path("/test/v1/parties/7");
  Response response;
  Send("GetParty", request, response);
  EXPECT_FALSE(response.Failed()) << response.Error();
  EXPECT_EQ(response.Status(), 0u);
  EXPECT_EQ(response.Value(), R"({"id":"7","lastChange":"Create","members":[]})");
}

// The reply's keys come back as id, lastChange, members, not in the body's order. The 201 status
// and the location header are set by the function and must survive into the record.
TEST_F(ModuleRequestTest, BodyIsDecodedAndResponseSettingsTravel) {
  RequestBuilder request;
  request.Method(HttpMethod::Post)
      .Path("/test/v1/parties")
      .Body("application/json; charset=utf-8", R"({"id":"9","members":["ann","bo"],"lastChange":"Update"})");
  Response response;
  Send("CreateParty", request, response);
  ASSERT_FALSE(response.Failed()) << response.Error();
  EXPECT_EQ(response.Status(), 201u);
  // The count is copied into a plain uint32_t before the comparison, so EXPECT_EQ gets a value
  // rather than the record's field.
  ASSERT_EQ(uint32_t{response.record.headerCount}, 1u);
  // Each header is a pair: index 0 is the name and index 1 is the value.
  EXPECT_STREQ(response.record.headers[0][0], "location");
  EXPECT_STREQ(response.record.headers[0][1], "/test/v1/parties/9");
  EXPECT_EQ(response.Value(), R"({"id":"9","lastChange":"Update","members":["ann","bo"]})");
}

// Three inputs reach the function: member and limit from the query string, and userid from a
// header. The expected text is the plugin's whole rendering and is compared as one string.
TEST_F(ModuleRequestTest, QueryHeaderAndDefaultedArgumentsConvertToNatives) {
  RequestBuilder request;
  request.Method(HttpMethod::Get).Path("/test/v1/parties?member=ann&limit=3").Header("userid", "u1");
  Response response;
  Send("FindParties", request, response);
  ASSERT_FALSE(response.Failed()) << response.Error();
  EXPECT_EQ(response.Value(), R"({"parties":[{"id":"ann","lastChange":"Create","members":[]}],"total":u:3})");
}

// The method is given by the name "PROBE" rather than a known code, and Direct adds an entry to
// the request record. The call succeeds only if both arrive.
TEST_F(ModuleRequestTest, MethodGivenByNameAndRequestRecordReachTheFunction) {
  RequestBuilder request;
  request.Method(HttpMethod::Other, "PROBE").Path("/test/v1/probe/p1/Delete").Direct("token", "t");
  Response response;
  Send("ProbeParty", request, response);
  ASSERT_FALSE(response.Failed()) << response.Error();
  EXPECT_EQ(response.Value(), R"("/test/v1/probe/p1/Delete#2")");
}

// line holds __LINE__, so a failing row is reported at its own source line. When contentType is
// null the row adds no body at all.
struct FailureRow {
  int line;
  const char* function;
  HttpMethod method;
  const char* path;
  const char* contentType;  // null: no body
  const char* body;
  uint32_t status;
  const char* message;
};

// Failures reach the core as the record's error text and flag; only a route
// mismatch chooses a status.
TEST_F(ModuleRequestTest, FailuresArriveAsErrorTexts) {
  // A wrong method and a wrong path both end at the route check, with 404. The truncated body
  // {"id": is six characters long, so the parser fails at offset 6, its end. The other errors
  // leave the status at 0.
  const FailureRow rows[] = {
      {__LINE__, "GetParty", HttpMethod::Post, "/test/v1/parties/7", nullptr, nullptr, 404,
       "Invalid function"},
      {__LINE__, "GetParty", HttpMethod::Get, "/test/v1/party/7", nullptr, nullptr, 404, "Invalid function"},
      {__LINE__, "CreateParty", HttpMethod::Post, "/test/v1/parties", "application/json", "{\"id\":", 0,
       "Error: Invalid value. at offset 6."},
      {__LINE__, "CreateParty", HttpMethod::Post, "/test/v1/parties", "text/plain", "x", 0,
       "Unsupported body content type"},
      {__LINE__, "FindParties", HttpMethod::Get, "/test/v1/parties?member=a&colour=red", nullptr, nullptr, 0,
       "Unknown argument 'colour' for 'FindParties'."},
  };
  for (const FailureRow& row : rows) {
    SCOPED_TRACE(row.line);
    // Each row builds a fresh request and response, so nothing from an earlier row carries over.
    RequestBuilder request;
    request.Method(row.method).Path(row.path);
    if (row.contentType != nullptr) request.Body(row.contentType, row.body);
    Response response;
    Send(row.function, request, response);
    EXPECT_TRUE(response.Failed());
    EXPECT_EQ(response.Status(), row.status);
    EXPECT_EQ(response.Error(), row.message);
  }
}

}  // namespace
}  // namespace zun
