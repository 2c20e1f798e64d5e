// The request entry end to end: the route check, the call through the
// invoker with or without the request record, and the response record it
// fills and releases.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "binding/static_type.h"
#include "remoting/remoting_messages.h"
#include "remoting/response_settings.h"
#include "remoting/response_writer.h"
#include "remoting_fixtures.h"

// Packed record fields are compared through a unary `+`, which copies them:
// the assertions would otherwise bind references to misaligned fields.

namespace zun {
namespace {

using remoting_test::BodySourceLog;
using remoting_test::CapturingInvoker;
using remoting_test::Dispatch;
using remoting_test::RequestBuilder;
using remoting_test::Response;
using remoting_test::TestEndpoint;

// Reads every byte of the object rather than its named fields, so it holds only if release wrote
// zeros across the whole record.
bool AllZero(const ResponseRecord& record) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  for (size_t i = 0; i < sizeof(record); ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Each row misses the endpoint's route in one way: an extra path segment, a different method code,
// an unknown code, a trailing slash before the query, or a name given as a path.
TEST(HandleRequestTest, RouteMismatchAnswersInvalidFunctionWith404) {
  struct Row {
    int line;
    const char* pathTemplate;
    HttpMethod endpointMethod;
    uint32_t requestMethod;
    const char* path;
  };
  // Each row carries __LINE__ so that SCOPED_TRACE names the failing row.
  const Row rows[] = {
      {__LINE__, "/items/{id}", HttpMethod::Get, 2, "/items/4/2"},
      {__LINE__, "/items/{id}", HttpMethod::Get, 6, "/items/4"},
      {__LINE__, "/items/{id}", HttpMethod::Get, 99, "/items/4"},  // unknown codes are no method
      {__LINE__, "/about", HttpMethod::None, 2, "/about/?y=1"},
      {__LINE__, "", HttpMethod::None, 2, "/fn"},  // the function's name is "fn", not "/fn"
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    TestEndpoint endpoint("fn", {{"id", BindingNativeType::String, ArgumentLocation::Path, true}},
                          row.pathTemplate, row.endpointMethod);
    RequestBuilder builder;
    // The body is malformed JSON. A 404 rather than a parse error shows that the route is checked
    // before the body is read.
    builder.MethodCode(row.requestMethod).Path(row.path).Body("application/json", "{broken");
    Response response;
    Dispatch(endpoint, builder, response);
    EXPECT_EQ(response.Error(), kInvalidFunction);
    EXPECT_TRUE(response.Failed());
    EXPECT_EQ(response.Status(), 404u);
    // The release operation is set on this failure as well, so the core can release every record
    // it is given.
    EXPECT_EQ(+response.record.release, &ReleaseResponse);
    // A zero prepare count and no calls mean neither PrepareArguments nor Invoke ran.
    EXPECT_EQ(endpoint.Invoker().prepareCount, 0);
    EXPECT_TRUE(endpoint.Invoker().calls.empty());
  }
}

TEST(HandleRequestTest, RequestWithoutEndpointAnswersInvalidFunction) {
  RequestBuilder builder;
  builder.Path("/x");
  // A default-built binding has no endpoint, and it is answered like a route mismatch, with 404.
  EndpointBinding empty;
  Response response;
  // HandleRequest is called directly here because Dispatch needs a TestEndpoint.
  HandleRequest(&response.record, &builder.For(empty));
  EXPECT_EQ(response.Error(), kInvalidFunction);
  EXPECT_EQ(response.Status(), 404u);
}

TEST(HandleRequestTest, MethodByNameMustMatchByteForByte) {
  TestEndpoint endpoint("fn", {}, "/x", HttpMethod::Other, "PURGE");
  // The method name must match exactly. A change of case and a trailing space both fail.
  for (const char* name : {"PURGE", "purge", "PURGE "}) {
    SCOPED_TRACE(name);
    RequestBuilder builder;
    builder.Method(HttpMethod::Other, name).Path("/x");
    Response response;
    Dispatch(endpoint, builder, response);
    EXPECT_EQ(response.Failed(), std::strcmp(name, "PURGE") != 0);
  }
}

TEST(HandleRequestTest, PassesTheRequestRecordOnlyToFunctionsThatTakeIt) {
  // This id is built from the transport request's spelling and is a separate object from any
  // StaticType::Get id. Its row shows that the request type is not recognised by pointer identity
  // alone.
  static const StaticTypeId transportRequest{StaticTypeHashOfSpelling(spelling::kHttpBaseTransportRequest),
                                             "#"};
  struct Row {
    int line;
    const StaticTypeId* requestType;
    bool expectsRecord;
  };
  // Only the RemotingRequest type and the transport spelling receive the record. No type and an
  // unrelated type both get a null request.
  const Row rows[] = {
      {__LINE__, nullptr, false},
      {__LINE__, &StaticType::Get<int>(), false},
      {__LINE__, &StaticType::Get<RemotingRequest>(), true},
      {__LINE__, &transportRequest, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    TestEndpoint endpoint("fn", {{"id", BindingNativeType::String, ArgumentLocation::Path}}, "/u/{id}",
                          HttpMethod::Other, "FETCH");
    endpoint.Invoker().requestType = row.requestType;
    // A distinct handle lets the test follow one value from PrepareArguments through Invoke to
    // ReleaseArguments.
    endpoint.Invoker().handle = 77;
    RequestBuilder builder;
    // Two header names differ only in case, to show how the record carries both.
    builder.Method(HttpMethod::Other, "FETCH")
        .Path("/u/5")
        .Header("Accept", "x/y")
        .Header("accept", "z")
        .Context(0xC0DE);
    Response response;
    Dispatch(endpoint, builder, response);
    ASSERT_EQ(endpoint.Invoker().calls.size(), 1u);
    const auto& call = endpoint.Invoker().calls[0];
    EXPECT_EQ(call.hadRequest, row.expectsRecord);
    // The request context reaches both PrepareArguments and Invoke, whether or not the record is
    // passed.
    EXPECT_EQ(call.requestContext, 0xC0DEu);
    EXPECT_EQ(endpoint.Invoker().preparedContext, 0xC0DEu);
    EXPECT_EQ(endpoint.Invoker().invokedHandle, 77u);
    EXPECT_EQ(endpoint.Invoker().released, std::vector<uintptr_t>{77});
    // The invoker captures arguments only through the record, so the rows without one have nothing
    // more to check.
    if (!row.expectsRecord) continue;
    // The path segment is bound to a String argument and is shown as quoted canonical text.
    EXPECT_EQ(call.arguments, std::vector<std::string>{"\"5\""});
    EXPECT_EQ(call.request.requestContext, 0xC0DEu);
    EXPECT_EQ(call.request.context, &endpoint.Context());
    EXPECT_EQ(call.request.method, HttpMethod::Other);
    EXPECT_EQ(call.request.methodName, "FETCH");
    EXPECT_EQ(call.request.path, "/u/5");
    // Names as delivered: both spellings are there.
    EXPECT_EQ(call.request.headers.size(), 2u);
    // Each spelling keeps its own value.
    EXPECT_EQ(call.request.headers.at("Accept"), "x/y");
    // 2020-01-01 in 100-nanosecond units since 1970: a sanity floor for the clock.
    EXPECT_GT(call.request.receivedAt, int64_t{15778368000000000});
  }
}

TEST(HandleRequestTest, FailedPreparationCallsNothingButReleasesItsHandle) {
  TestEndpoint endpoint("fn", {}, "/x");
  endpoint.Invoker().prepareFailure = "cannot convert";
  endpoint.Invoker().handle = 5;
  // Only Invoke copies the status into the result. A status of 0 at the end therefore confirms
  // that Invoke never ran after the preparation failed.
  endpoint.Invoker().status = 201;
  RequestBuilder builder;
  builder.Path("/x");
  Response response;
  Dispatch(endpoint, builder, response);
  EXPECT_EQ(response.Error(), "cannot convert");
  EXPECT_EQ(response.Status(), 0u);
  EXPECT_TRUE(endpoint.Invoker().calls.empty());
  EXPECT_EQ(endpoint.Invoker().released, std::vector<uintptr_t>{5});
}

// No exception crosses the entry: whatever the invoker throws (an allocation
// failure included) becomes the error text, and a prepared handle is still
// released.
TEST(HandleRequestTest, ExceptionsBecomeTheErrorText) {
  // The expected text is built from the library's own bad_alloc message rather than spelled out.
  const std::string outOfMemory = std::bad_alloc().what();
  struct Row {
    int line;
    bool inPrepare;
    std::function<void()> thrower;
    std::string error;
  };
  // The first row throws from PrepareArguments and the rest from Invoke. A thrown non-exception
  // such as 42 becomes "unknown exception".
  const Row rows[] = {
      {__LINE__, true, [] { throw std::bad_alloc(); }, "The request could not be handled: " + outOfMemory},
      {__LINE__, false, [] { throw std::bad_alloc(); }, "The request could not be handled: " + outOfMemory},
      {__LINE__, false, [] { throw std::runtime_error("disk gone"); },
       "The request could not be handled: disk gone"},
      {__LINE__, false, [] { throw 42; }, "The request could not be handled: unknown exception"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    TestEndpoint endpoint("fn", {}, "/x");
    endpoint.Invoker().handle = 9;
    (row.inPrepare ? endpoint.Invoker().throwInPrepare : endpoint.Invoker().throwInInvoke) = row.thrower;
    RequestBuilder builder;
    builder.Path("/x");
    Response response;
    // The entry must catch everything itself. A throw reaching the test fails here, before any
    // field is read.
    ASSERT_NO_THROW(Dispatch(endpoint, builder, response));
    EXPECT_EQ(response.Error(), row.error);
    EXPECT_TRUE(response.Failed());
    EXPECT_EQ(response.Status(), 0u);
    EXPECT_EQ(+response.record.release, &ReleaseResponse);
    // A handle is known only once PrepareArguments returned.
    EXPECT_EQ(endpoint.Invoker().released,
              row.inPrepare ? std::vector<uintptr_t>{} : std::vector<uintptr_t>{9});
  }
}

TEST(HandleRequestTest, EndpointWithoutInvokerReportsItAfterBinding) {
  TestEndpoint endpoint("fn", {{"a", BindingNativeType::String, ArgumentLocation::Query}}, "/x");
  // TestEndpoint keeps a raw pointer to this invoker, so Invoker() must not be used after the
  // reset.
  endpoint.Endpoint().invoker.reset();
  RequestBuilder builder;
  // The query argument is supplied as a named direct argument.
  builder.Path("/x").Direct("a", "1");
  Response response;
  Dispatch(endpoint, builder, response);
  EXPECT_EQ(response.Error(), "Function 'fn' has no invoker.");
  EXPECT_EQ(response.Status(), 0u);
  // A binding error is reported first.
  RequestBuilder unknown;
  // "b" names no argument of fn.
  unknown.Path("/x").Direct("b", "1");
  // The same response record is filled again without a release in between.
  Dispatch(endpoint, unknown, response);
  EXPECT_EQ(response.Error(), "Unknown argument 'b' for 'fn'.");
}

TEST(HandleRequestTest, WritesTheFunctionsResultAndSettings) {
  TestEndpoint endpoint("fn", {}, "/x");
  CapturingInvoker& invoker = endpoint.Invoker();
  invoker.answer.Member("n").SetSigned(-3);
  invoker.answer.Member("s").SetString("text");
  invoker.status = 201;
  invoker.text = "Created";
  // The headers are inserted as X-B then X-A.
  invoker.headers = {{"X-B", "2"}, {"X-A", "1"}};
  invoker.flags = 0x5A;
  invoker.format = WireBodyFormat::MessagePack;
  RequestBuilder builder;
  builder.Path("/x");
  Response response;
  Dispatch(endpoint, builder, response);
  EXPECT_FALSE(response.Failed());
  EXPECT_EQ(+response.record.errorText, nullptr);
  // Canonical text marks signed integers with "i:".
  EXPECT_EQ(response.Value(), "{\"n\":i:-3,\"s\":\"text\"}");
  EXPECT_EQ(response.Status(), 201u);
  EXPECT_STREQ(response.record.text, "Created");
  EXPECT_EQ(response.record.flags, 0x5A);
  // The packed field is copied into a local before the comparison.
  const uint32_t format = response.record.formatCode;
  EXPECT_EQ(format, WireWord(WireBodyFormat::MessagePack));
  ASSERT_EQ(+response.record.headerCount, 2u);
  EXPECT_STREQ(response.record.headers[0][0], "X-A");  // the map's order
  EXPECT_STREQ(response.record.headers[0][1], "1");
  EXPECT_STREQ(response.record.headers[1][0], "X-B");
  EXPECT_STREQ(response.record.headers[1][1], "2");
  // No body log was set, so the invoker produced no streamed body and both body fields stay null.
  EXPECT_EQ(+response.record.bodySource, nullptr);
  EXPECT_EQ(+response.record.bodyRead, nullptr);
}

TEST(HandleRequestTest, BodyFormatsGoOutAsTheirWireCodes) {
  const struct {
    BodyFormat chosen;
    uint32_t written;
  } rows[] = {{BodyFormat::Unsupported, 0},
              {BodyFormat::Json, 1},
              {BodyFormat::Yaml, 2},
              {BodyFormat::MessagePack, 3}};
  // Each BodyFormat goes through WireFormatOf, and the record gets its numeric wire code.
  // Unsupported is written as 0.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.written);
    TestEndpoint endpoint("fn", {}, "/x");
    endpoint.Invoker().format = WireFormatOf(row.chosen);
    RequestBuilder builder;
    builder.Path("/x");
    Response response;
    Dispatch(endpoint, builder, response);
    const uint32_t written = response.record.formatCode;
    EXPECT_EQ(written, row.written);
  }
}

TEST(HandleRequestTest, FailedCallReportsItsStatusOrZero) {
  // The status is kept whether it is zero or set.
  for (const uint32_t status : {0u, 409u}) {
    SCOPED_TRACE(status);
    TestEndpoint endpoint("fn", {}, "/x");
    endpoint.Invoker().failure = "it broke";
    endpoint.Invoker().status = status;
    RequestBuilder builder;
    builder.Path("/x");
    Response response;
    Dispatch(endpoint, builder, response);
    EXPECT_TRUE(response.Failed());
    EXPECT_EQ(response.Error(), "it broke");
    EXPECT_EQ(response.Status(), status);
    // A failed call leaves no result value in the record, even though the invoker's answer is a
    // default value.
    EXPECT_EQ(+response.record.result.kind, static_cast<uint32_t>(FlatKind::Empty));
  }
}

TEST(HandleRequestTest, EmptyTextPointsAtTheSharedText) {
  TestEndpoint endpoint("fn", {}, "/x");
  RequestBuilder builder;
  builder.Path("/x");
  Response response;
  Dispatch(endpoint, builder, response);
  // An empty text points at one shared string rather than at null or a fresh allocation.
  EXPECT_EQ(+response.record.text, SharedEmptyText());
  EXPECT_EQ(+response.record.headers, nullptr);
  EXPECT_EQ(+response.record.headerCount, 0u);
  // Release zeroes the record but must leave the shared text alone. It still reads "" afterwards.
  response.record.release(&response.record);
  EXPECT_TRUE(AllZero(response.record));
  EXPECT_STREQ(SharedEmptyText(), "");
}

TEST(HandleRequestTest, StreamedBodyIsHandedOverAndReleasedByTheCore) {
  TestEndpoint endpoint("fn", {}, "/x");
  auto log = std::make_shared<BodySourceLog>();
  endpoint.Invoker().bodyLog = log;
  endpoint.Invoker().bodySize = 12345;
  RequestBuilder builder;
  builder.Path("/x");
  Response response;
  Dispatch(endpoint, builder, response);
  ResponseRecord& record = response.record;
  ASSERT_NE(+record.bodySource, nullptr);
  const uint64_t size = record.bodySize;
  EXPECT_EQ(size, 12345u);
  // RecordingBodySource logs its three arguments and returns their sum: 1 + 2 + 3 = 6.
  EXPECT_EQ(+record.bodyRead(record.bodySource, 1, 2, 3), 6u);
  EXPECT_EQ(log->reads, (std::vector<uintptr_t>{1, 2, 3}));

  // Releasing the record leaves the source to the core.
  void* source = record.bodySource;
  // The release operation is copied first because releasing the record zeroes its fields.
  auto bodyRelease = record.bodyRelease;
  record.release(&record);
  EXPECT_FALSE(log->destroyed);
  // The source is destroyed only through bodyRelease, after the record itself is gone.
  bodyRelease(source);
  EXPECT_TRUE(log->destroyed);
  bodyRelease(nullptr);  // a null source is accepted
}

// The entry releases what a record held before filling it again, so a core
// may reuse one record; the leak checker sees anything left behind.
TEST(HandleRequestTest, ReusedRecordIsReleasedBeforeItIsFilled) {
  TestEndpoint endpoint("fn", {}, "/x");
  endpoint.Invoker().answer.SetString("first answer");
  endpoint.Invoker().text = "text";
  endpoint.Invoker().headers = {{"a", "b"}};
  RequestBuilder builder;
  builder.Path("/x");
  Response response;
  Dispatch(endpoint, builder, response);
  EXPECT_EQ(response.Value(), "\"first answer\"");
  // The answer is reset so that the second, failed call has no value left over from the first.
  endpoint.Invoker().answer.Reset();
  endpoint.Invoker().failure = "second failed";
  endpoint.Invoker().text.clear();
  endpoint.Invoker().headers.clear();
  // The text and headers of the first answer must be freed by the entry before it fills the record
  // again.
  Dispatch(endpoint, builder, response);
  EXPECT_EQ(response.Error(), "second failed");
  // A failed result reads as null.
  EXPECT_EQ(response.Value(), "null");
  EXPECT_EQ(+response.record.text, SharedEmptyText());
  EXPECT_EQ(+response.record.headers, nullptr);
}

}  // namespace
}  // namespace zun
