// Registering C++ functions: what the registry and the endpoint learn from a
// signature, and how the invoker turns argument values into a native call
// and the return value back into a value.
#include "remoting/function_registration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/canonical_text.h"
#include "formats/json_reader.h"
#include "remoting/reply.h"
#include "tests/remoting/remoting_fixtures.h"

namespace zun {
namespace registration_test {

// Backed by int32; the fixture registers both names, so a value can arrive by name ("Leader") and
// CanonicalText spells it as e:1.
enum class Role : int32_t { Member = 0, Leader = 1 };

// Registered as PartyInvite with both fields; role defaults to Member when a JSON body leaves it
// out.
struct Invite {
  std::string summonerId;
  Role role = Role::Member;
};

// A record that is never registered.
struct Unlisted {
  int32_t value = 0;
};

// Mixes a plain int32 field with two fields that name the unregistered Unlisted, one directly and
// one as a vector element, so registration shows which fields survive.
struct Holder {
  int32_t count = 0;
  Unlisted inner;
  std::vector<Unlisted> many;
};

}  // namespace registration_test

// These spellings are what the registry prints when it reports a type that is not registered; the
// expected error texts below must match them exactly.
template <>
struct StaticTypeName<registration_test::Role> {
  static std::string Spell() { return "enum PartyTest::Role"; }
};
template <>
struct StaticTypeName<registration_test::Invite> {
  static std::string Spell() { return "struct PartyTest::Invite"; }
};
template <>
struct StaticTypeName<registration_test::Unlisted> {
  static std::string Spell() { return "struct PartyTest::Unlisted"; }
};
template <>
struct StaticTypeName<registration_test::Holder> {
  static std::string Spell() { return "struct PartyTest::Holder"; }
};

namespace registration_test {
namespace {

// Parses text with the JSON reader; a parse failure is recorded as a non-fatal failure naming the
// text, and the test goes on with whatever the result holds.
BindingProperty Json(const char* text) {
  BindingResult parsed = DeserializeJson(text);
  EXPECT_TRUE(parsed.Ok()) << text;
  return std::move(parsed.Value());
}

// A plain string value, the kind that path, query and header arguments carry; the invoker parses
// it into the parameter's type, e.g. "42" into int32 42.
BindingProperty Text(const char* text) {
  BindingProperty value;
  value.SetString(text);
  return value;
}

// Fixture that gives each test its own server context with Role and Invite already registered,
// plus helpers that drive an endpoint's invoker the way the dispatcher does and flatten the result
// to one comparable string.
class RegistrationTest : public ::testing::Test {
 protected:
  // Role is registered before Invite because Invite's role field names Role; a field whose type is
  // not yet registered is reported and dropped, as the Holder case at the end shows.
  RegistrationTest() {
    (void)context_.RegisterType<Role>("PartyRole")
        .Value("Member", Role::Member)
        .Value("Leader", Role::Leader);
    (void)context_.RegisterType<Invite>("PartyInvite")
        .Field("summonerId", &Invite::summonerId)
        .Field("role", &Invite::role);
  }

  // PrepareArguments, Invoke when that went well, ReleaseArguments: what the
  // dispatcher does once the values are bound.
  RemotingResult Call(const RemotingEndpoint& endpoint, std::vector<BindingProperty> values,
                      RemotingRequest* request = nullptr) {
    // Starts empty; PrepareArguments writes a conversion error into result.result, and Invoke
    // writes the return value or failure, status, headers and body.
    RemotingResult result;
    // A nonzero handle stands for the converted native arguments; on a conversion failure the
    // handle is 0, as the FailedPreparation test checks.
    const uintptr_t handle = endpoint.invoker->PrepareArguments(result, values, kRequestContext);
    // The function runs only when every argument converted, so a bad value never reaches native
    // code.
    if (result.result.Ok()) endpoint.invoker->Invoke(result, request, handle, kRequestContext);
    // Released whenever one was handed out, after a failed Invoke too, so prepared arguments are
    // freed on every path.
    if (handle != 0) endpoint.invoker->ReleaseArguments(handle);
    return result;
  }

  // Success becomes canonical text such as "i:84"; failure becomes "error: " plus the message, so
  // one string column covers both in the row tables.
  static std::string Outcome(const RemotingResult& result) {
    return result.result.Ok() ? CanonicalText(result.result.Value())
                              : "error: " + std::string(result.result.ErrorMessage());
  }

  // Passed to every call; a function that takes a RemotingRequest but is called without one sees
  // this value as its requestContext (the "u:77" check).
  static constexpr uintptr_t kRequestContext = 77;
  RemotingServerContext context_;
};

int32_t Twice(int32_t count) { return count * 2; }

TEST_F(RegistrationTest, FunctionAndEndpointComeFromTheSignatureAndTheDeclaration) {
  // The declaration's four arguments line up, in order, with the lambda's four parameters; names,
  // locations and descriptions come from the declaration, types from the parameters.
  const RegistrationOutcome outcome = RegisterFunction(
      context_,
      {.name = "InviteToParty",
       .method = HttpMethod::Post,
       .path = "/v1/parties/{partyId}/invitations",
       .arguments = {InPath("partyId", "Id of the party"), InBody("invite"), InQuery("notes"),
                     InHeader("userId")},
       .description = "Invites a summoner",
       .help = "Sends an invitation.",
       .tags = {"parties", "", "invites"},
       .threadSafe = true},
      [](uint64_t, const Invite& invite, std::vector<std::string>, std::string) { return invite; });
  // The outcome converts to true on success; error holds the refusal message otherwise.
  ASSERT_TRUE(outcome) << outcome.error;

  const BindingFunction* function = context_.FindFunction("InviteToParty");
  ASSERT_NE(function, nullptr);
  const RemotingEndpoint& endpoint = *outcome.endpoint;
  EXPECT_EQ(endpoint.function, function);
  EXPECT_EQ(context_.FindEndpoint(*function), &endpoint);
  EXPECT_EQ(endpoint.method, HttpMethod::Post);
  EXPECT_EQ(endpoint.pathTemplate, "/v1/parties/{partyId}/invitations");
  // Locations follow the declaration order: path, body, query, header.
  EXPECT_EQ(endpoint.argumentLocations,
            (std::vector<ArgumentLocation>{ArgumentLocation::Path, ArgumentLocation::Body,
                                           ArgumentLocation::Query, ArgumentLocation::Header}));
  // Null because no parameter is a RemotingRequest; compare the Create test, where one is.
  EXPECT_EQ(endpoint.invoker->RequestType(), nullptr);

  ASSERT_EQ(function->arguments.size(), 4u);
  EXPECT_EQ(function->arguments[0].name, "partyId");
  EXPECT_EQ(function->arguments[0].description, "Id of the party");
  // UInt64 comes from the lambda's uint64_t parameter; the declaration carries no type.
  EXPECT_EQ(function->arguments[0].type.nativeType, BindingNativeType::UInt64);
  EXPECT_EQ(function->arguments[1].type.nativeType, BindingNativeType::Struct);
  EXPECT_EQ(function->arguments[1].type.typeInfo, context_.FindType("PartyInvite"));
  // std::vector<std::string> is recorded as Vector with String as its element code.
  EXPECT_EQ(function->arguments[2].type.nativeType, BindingNativeType::Vector);
  EXPECT_EQ(function->arguments[2].type.elementType, BindingNativeType::String);
  EXPECT_EQ(function->arguments[3].type.nativeType, BindingNativeType::String);
  // The lambda returns the Invite it got, so the return type is the registered PartyInvite record.
  EXPECT_EQ(function->returns.nativeType, BindingNativeType::Struct);
  EXPECT_EQ(function->returns.typeInfo, context_.FindType("PartyInvite"));
  EXPECT_EQ(function->description, "Invites a summoner");
  EXPECT_EQ(function->help, "Sends an invitation.");
  EXPECT_EQ(function->tags, (std::vector<std::string>{"parties", "invites"}));  // empty tags are dropped
  EXPECT_TRUE(function->threadSafe);
  // async is false unless the declaration sets it.
  EXPECT_FALSE(function->async);
  EXPECT_EQ(function->context, &context_);
}

// Each parameter type and the type reference the registry records for it.
TEST_F(RegistrationTest, ParameterTypesMapToNativeCodes) {
  // Fourteen parameters, one per row of the table below; const references and by-value parameters
  // are recorded alike.
  ASSERT_TRUE(RegisterFunction(
      context_,
      {.name = "Everything",
       .arguments = {Anywhere("b"), Anywhere("i8"), Anywhere("u16"), Anywhere("i32"), Anywhere("u64"),
                     Anywhere("f"), Anywhere("d"), Anywhere("s"), Anywhere("o"), Anywhere("blob"),
                     Anywhere("invites"), Anywhere("role"), Anywhere("counts"), Anywhere("roles")}},
      [](bool, int8_t, uint16_t, int32_t, uint64_t, float, double, const std::string&, const BindingProperty&,
         const std::vector<uint8_t>&, const std::vector<Invite>&, Role,
         const std::unordered_map<std::string, int32_t>&, const std::vector<Role>&) {}));
  const BindingTypeInfo* invite = context_.FindType("PartyInvite");
  const BindingTypeInfo* role = context_.FindType("PartyRole");
  struct Row {
    BindingNativeType code;
    BindingNativeType element;
    const BindingTypeInfo* typeInfo;
  };
  // typeInfo is set only for registered records and enums, also when they are vector elements; the
  // map row records its value type, Int32, as the element code.
  const std::vector<Row> expected = {
      {BindingNativeType::Bool, BindingNativeType::None, nullptr},
      {BindingNativeType::Int8, BindingNativeType::None, nullptr},
      {BindingNativeType::UInt16, BindingNativeType::None, nullptr},
      {BindingNativeType::Int32, BindingNativeType::None, nullptr},
      {BindingNativeType::UInt64, BindingNativeType::None, nullptr},
      {BindingNativeType::Float, BindingNativeType::None, nullptr},
      {BindingNativeType::Double, BindingNativeType::None, nullptr},
      {BindingNativeType::String, BindingNativeType::None, nullptr},
      {BindingNativeType::Object, BindingNativeType::None, nullptr},
      {BindingNativeType::ByteArray, BindingNativeType::None, nullptr},
      {BindingNativeType::Vector, BindingNativeType::Struct, invite},
      {BindingNativeType::Enum, BindingNativeType::None, role},
      {BindingNativeType::Map, BindingNativeType::Int32, nullptr},
      {BindingNativeType::Vector, BindingNativeType::Enum, role},
  };
  const BindingFunction* function = context_.FindFunction("Everything");
  ASSERT_NE(function, nullptr);
  ASSERT_EQ(function->arguments.size(), expected.size());
  // SCOPED_TRACE names the argument, so a mismatch points at the parameter rather than an index.
  for (size_t index = 0; index < expected.size(); ++index) {
    SCOPED_TRACE(function->arguments[index].name);
    EXPECT_EQ(function->arguments[index].type.nativeType, expected[index].code);
    EXPECT_EQ(function->arguments[index].type.elementType, expected[index].element);
    EXPECT_EQ(function->arguments[index].type.typeInfo, expected[index].typeInfo);
  }
  EXPECT_EQ(function->returns.nativeType, BindingNativeType::None);  // void
}

// Argument values through PrepareArguments and Invoke: the value-to-native
// rules on the way in, the native-to-value rules on the way out.
TEST_F(RegistrationTest, CallsConvertArgumentsAndResult) {
  // A plain function pointer registers the same way a lambda does.
  ASSERT_TRUE(RegisterFunction(context_, {.name = "Twice", .arguments = {InQuery("count")}}, Twice));
  ASSERT_TRUE(RegisterFunction(context_,
                               {.name = "Promote", .arguments = {InBody("invite"), InQuery("role")}},
                               [](Invite invite, Role role) {
                                 invite.role = role;
                                 invite.summonerId += "!";
                                 return invite;
                               }));
  // The lambda returns size_t, which comes back as an unsigned value ("u:").
  ASSERT_TRUE(RegisterFunction(context_, {.name = "Bytes", .arguments = {Anywhere("blob")}},
                               [](const std::vector<uint8_t>& blob) { return blob.size(); }));
  struct Row {
    const char* function;
    std::vector<BindingProperty> values;
    std::string outcome;
  };
  std::vector<Row> rows;
  // The count of values is checked at call time: zero values for a one-parameter function fail
  // before any conversion.
  rows.push_back({"Twice", {}, "error: Function 'Twice' was given 0 argument values but takes 1."});
  rows.push_back({"Twice", {Text("42")}, "i:84"});
  // Text "0x10" is accepted as hexadecimal 16, so Twice returns 32.
  rows.push_back({"Twice", {Text("0x10")}, "i:32"});
  // A JSON number converts too: 21 doubles to 42.
  rows.push_back({"Twice", {Json("21")}, "i:42"});
  // The format error names the raw value, the argument's name and the type as int32.
  rows.push_back(
      {"Twice", {Text("4x2")}, "error: Value 4x2 for 'count' of type int32 is in an incorrect format"});
  // 3000000000 is above the int32 maximum of 2147483647, so it is refused as out of range rather
  // than wrapped.
  rows.push_back(
      {"Twice", {Json("3000000000")}, "error: Value 3000000000 for 'count' of type int32 is out of range"});
  // An empty value for an argument that is not optional is refused as missing.
  rows.push_back({"Twice", {BindingProperty()}, "error: A value for 'count' is required."});
  // The body supplies both fields; the query value "Leader" replaces the role, and the lambda
  // appends "!" to the id, so the record comes back as role e:1 and "ann!".
  rows.push_back({"Promote",
                  {Json(R"({"summonerId":"ann","role":"Member"})"), Text("Leader")},
                  R"({"role":e:1,"summonerId":"ann!"})"});
  // A JSON array cannot fill a record; the message names the argument and the registered type
  // name.
  rows.push_back(
      {"Promote",
       {Json(R"([1])"), Text("Leader")},
       "error: Couldn't assign value to 'invite' of type PartyInvite because the input not a structure."});
  // The body may omit role (it keeps Member), but "Boss" is no registered name, so the role
  // argument fails.
  rows.push_back({"Promote",
                  {Json(R"({"summonerId":"ann"})"), Text("Boss")},
                  "error: Boss is not a valid PartyRole enumeration value for 'role'."});
  // The text converts into a byte array of two bytes, so Bytes returns 2.
  rows.push_back({"Bytes", {Text("aGk=")}, "u:2"});
  for (Row& row : rows) {
    SCOPED_TRACE(std::string(row.function) + " -> " + row.outcome);
    const BindingFunction* function = context_.FindFunction(row.function);
    ASSERT_NE(function, nullptr);
    // No request record is passed here; the invoker then supplies its own where a function asks
    // for one.
    EXPECT_EQ(Outcome(Call(*context_.FindEndpoint(*function), std::move(row.values))), row.outcome);
  }
}

TEST_F(RegistrationTest, FailedPreparationLeavesTheFunctionUncalled) {
  // Counts real invocations, captured by reference, so the test can prove the function was never
  // entered.
  int calls = 0;
  const RegistrationOutcome outcome =
      RegisterFunction(context_, {.name = "Count", .arguments = {Anywhere("a"), Anywhere("b")}},
                       [&calls](int32_t, int32_t) { ++calls; });
  ASSERT_TRUE(outcome);
  RemotingResult result;
  std::vector<BindingProperty> values;
  values.push_back(Text("1"));
  values.push_back(Text("x"));
  // Called directly: "1" converts for a, "x" fails for b, and the handle comes back 0.
  EXPECT_EQ(outcome.endpoint->invoker->PrepareArguments(result, values, 0), 0u);
  // The message here is the raw one; the "error: " prefix is added only by Outcome.
  EXPECT_EQ(result.result.ErrorMessage(), "Value x for 'b' of type int32 is in an incorrect format");
  EXPECT_EQ(calls, 0);
  // With both values valid the function runs once; its void return reads as null.
  EXPECT_EQ(Outcome(Call(*outcome.endpoint, {Text("1"), Text("2")})), "null");
  EXPECT_EQ(calls, 1);
}

TEST_F(RegistrationTest, OptionalArgumentsKeepTheirDefaultWhenEmpty) {
  // size is declared optional with a designated initializer instead of a location helper.
  ASSERT_TRUE(RegisterFunction(
      context_, {.name = "Page", .arguments = {{.name = "size", .optional = true}, Anywhere("filter")}},
      [](int32_t size, const BindingProperty& filter) {
        // Returns a string, so outcomes below appear as quoted JSON strings.
        return std::to_string(size) + CanonicalText(filter);
      }));
  const RemotingEndpoint& endpoint = *context_.FindEndpoint(*context_.FindFunction("Page"));
  // The empty optional size keeps int32's default 0, and the empty filter reaches the function as
  // null, though filter is not marked optional: for a BindingProperty parameter an empty value is
  // itself a value.
  EXPECT_EQ(Outcome(Call(endpoint, {BindingProperty(), BindingProperty()})), "\"0null\"");
  // The JSON reader keeps 1 as an unsigned number, hence "u:1" inside the string; the object
  // passes through unchanged.
  EXPECT_EQ(Outcome(Call(endpoint, {Text("25"), Json(R"({"a":1})")})), R"("25{\"a\":u:1}")");
  EXPECT_TRUE(context_.FindFunction("Page")->arguments[0].optional);
}

class Roster {
 public:
  // Appends the name and returns the new count, which shows whether calls share one object.
  int32_t Add(const std::string& name) {
    names_.push_back(name);
    return static_cast<int32_t>(names_.size());
  }
  // Returns a copy of the names, a vector of strings.
  [[nodiscard]] std::vector<std::string> Names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

TEST_F(RegistrationTest, MemberFunctionsAreCalledOnTheirObject) {
  Roster roster;
  // A member function registers together with the object to call it on; roster must stay alive for
  // every call made through the endpoint.
  ASSERT_TRUE(
      RegisterFunction(context_, {.name = "Add", .arguments = {Anywhere("name")}}, &Roster::Add, &roster));
  ASSERT_TRUE(RegisterFunction(context_, {.name = "Names"}, &Roster::Names, &roster));
  const RemotingEndpoint& add = *context_.FindEndpoint(*context_.FindFunction("Add"));
  const RemotingEndpoint& names = *context_.FindEndpoint(*context_.FindFunction("Names"));
  // The second Add returns 2 and Names then lists both, so every call acted on the same roster.
  EXPECT_EQ(Outcome(Call(add, {Text("ann")})), "i:1");
  EXPECT_EQ(Outcome(Call(add, {Text("bob")})), "i:2");
  EXPECT_EQ(Outcome(Call(names, {})), R"(["ann","bob"])");
  // The vector<string> return is recorded with String as its element code.
  EXPECT_EQ(context_.FindFunction("Names")->returns.elementType, BindingNativeType::String);
}

// A streamed body of `size` bytes, all zero.
class FixedBody final : public ResponseBodySource {
 public:
  // Reports `size` through Size but supplies no bytes; only the reported length matters here.
  explicit FixedBody(uint32_t size) : size_(size) {}
  uint32_t Read(uintptr_t, uintptr_t, uintptr_t) override { return 0; }
  [[nodiscard]] uint32_t Size() const override { return size_; }

 private:
  uint32_t size_;
};

TEST_F(RegistrationTest, RequestRecordAndResponseSettingsReachTheFunction) {
  // A method outside the fixed set is given as Other plus a methodName; Other without a name is
  // refused (see the Named row later).
  const RegistrationOutcome outcome = RegisterFunction(
      context_,
      {.name = "Create",
       .method = HttpMethod::Other,
       .methodName = "CREATE",
       .arguments = {InBody("invite")}},
      [](const RemotingRequest& request, const Invite& invite, ResponseSettings& response) {
        // Settings chain: status, reason text, a header and the body format, all copied into the
        // RemotingResult after the call.
        response.Status(201)
            .Text("Created")
            .Header("location", request.path + "/" + invite.summonerId)
            .Format(BodyFormat::Json);
        // The response takes ownership of the body source; its size is the id's length, 3 for
        // "ann".
        response.Body(std::make_unique<FixedBody>(static_cast<uint32_t>(invite.summonerId.size())));
        // Echoes the request's context so the test can tell a passed record (5) from the invoker's
        // own (77).
        return static_cast<uint32_t>(request.requestContext);
      });
  ASSERT_TRUE(outcome) << outcome.error;
  EXPECT_EQ(outcome.endpoint->method, HttpMethod::Other);
  EXPECT_EQ(outcome.endpoint->methodName, "CREATE");
  ASSERT_EQ(outcome.endpoint->argumentLocations.size(), 1u);  // the request and response take none
  // The function takes a RemotingRequest, so the invoker reports that type; the hash check ties it
  // to StaticType's entry for RemotingRequest.
  ASSERT_NE(outcome.endpoint->invoker->RequestType(), nullptr);
  EXPECT_EQ(outcome.endpoint->invoker->RequestType()->hash, StaticType::Get<RemotingRequest>().hash);

  RemotingRequest request;
  request.requestContext = 5;
  request.path = "/v1/invites";
  // The request record is handed to Invoke, so the function sees requestContext 5 and path
  // "/v1/invites".
  const RemotingResult result = Call(*outcome.endpoint, {Json(R"({"summonerId":"ann"})")}, &request);
  EXPECT_EQ(Outcome(result), "u:5");
  EXPECT_EQ(result.statusCode, 201u);
  EXPECT_EQ(result.text, "Created");
  // BodyFormat::Json set on the settings shows up as WireBodyFormat::Json in the result.
  EXPECT_EQ(result.format, WireBodyFormat::Json);
  EXPECT_EQ(result.headers, (std::map<std::string, std::string>{{"location", "/v1/invites/ann"}}));
  ASSERT_NE(result.bodySource, nullptr);
  EXPECT_EQ(result.bodySource->Size(), 3u);

  // Called without a record, the function still gets one: the invoker's own.
  EXPECT_EQ(Outcome(Call(*outcome.endpoint, {Json(R"({"summonerId":"bob"})")})), "u:77");
}

TEST_F(RegistrationTest, FailuresOfTheFunctionBecomeMessages) {
  ASSERT_TRUE(RegisterFunction(context_, {.name = "Refuse", .arguments = {Anywhere("why")}},
                               [](const std::string& why) {
                                 // A failed BindingResult is passed on as the call's failure with
                                 // its message unchanged; the return type is then recorded as
                                 // Object.
                                 BindingResult result;
                                 result.Fail(why);
                                 return result;
                               }));
  ASSERT_TRUE(
      RegisterFunction(context_, {.name = "Throw"}, []() -> int32_t { throw std::runtime_error("boom"); }));
  // Throwing a non-standard type (an int) still becomes a failure, with a generic message.
  ASSERT_TRUE(RegisterFunction(context_, {.name = "ThrowOther"}, []() { throw 7; }));
  // Captures this to reach context_ and looks each function up by name.
  const auto call = [this](const char* name, std::vector<BindingProperty> values) {
    return Outcome(Call(*context_.FindEndpoint(*context_.FindFunction(name)), std::move(values)));
  };
  EXPECT_EQ(call("Refuse", {Text("no room")}), "error: no room");
  EXPECT_EQ(call("Throw", {}), "error: Function 'Throw' failed: boom");
  EXPECT_EQ(call("ThrowOther", {}), "error: Function 'ThrowOther' failed with an unknown exception.");
  EXPECT_EQ(context_.FindFunction("Refuse")->returns.nativeType, BindingNativeType::Object);
}

// Expected failures travel as a Reply through the whole dispatch: the value
// as the function's result, or the failure's message with its status (which
// replaces a status set before), and the function is described by the value.
TEST_F(RegistrationTest, RepliesCarryTheValueOrTheFailureWithItsStatus) {
  // The Reply's value type, Invite, is what the registry records as the return type, not the Reply
  // itself.
  ASSERT_TRUE(RegisterFunction(context_,
                               {.name = "invite", .path = "/invites/{id}", .arguments = {InPath("id")}},
                               [](int32_t id, ResponseSettings& response) -> Reply<Invite> {
                                 // Set before every outcome; a failure's own status replaces it,
                                 // while a successful value keeps 201.
                                 response.Status(201);
                                 if (id == 1) return Invite{"ann", Role::Leader};
                                 if (id == 2) return NotFound("No invite has the id 2");
                                 if (id == 3) return BadRequest("Ids below 4 are reserved");
                                 return Conflict("Invite " + std::to_string(id) + " is taken");
                               }));
  ASSERT_TRUE(RegisterFunction(context_, {.name = "drop", .arguments = {Anywhere("id")}},
                               [](int32_t id) -> Reply<void> {
                                 // An empty Reply<void> is success with nothing to return.
                                 if (id == 0) return {};
                                 return Fail(410, "Gone already");
                               }));
  EXPECT_EQ(context_.FindFunction("invite")->returns.nativeType, BindingNativeType::Struct);
  EXPECT_EQ(context_.FindFunction("invite")->returns.typeInfo, context_.FindType("PartyInvite"));
  // Reply<void> is recorded like a void function.
  EXPECT_EQ(context_.FindFunction("drop")->returns.nativeType, BindingNativeType::None);

  struct Row {
    // Filled with __LINE__ so SCOPED_TRACE points at the failing row.
    int line;
    const char* function;
    const char* path;
    std::string error;  // empty: success with `value`
    // 0 means no status was set; drop's success path sets none.
    uint32_t status;
    const char* value;
  };
  // Each row goes through HandleRequest; drop's path carries its id in the query because drop
  // declares no path template and its argument is Anywhere.
  const Row rows[] = {
      {__LINE__, "invite", "/invites/1", "", 201, R"({"role":"Leader","summonerId":"ann"})"},
      {__LINE__, "invite", "/invites/2", "No invite has the id 2", 404, ""},
      {__LINE__, "invite", "/invites/3", "Ids below 4 are reserved", 400, ""},
      {__LINE__, "invite", "/invites/9", "Invite 9 is taken", 409, ""},
      {__LINE__, "drop", "drop?id=0", "", 0, "null"},
      {__LINE__, "drop", "drop?id=5", "Gone already", 410, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    // Pairs the context with the endpoint so the request builder can produce a bound request for
    // it.
    EndpointBinding binding{&context_, context_.FindEndpoint(*context_.FindFunction(row.function))};
    remoting_test::RequestBuilder builder;
    builder.Path(row.path);
    remoting_test::Response response;
    // HandleRequest runs the whole dispatch: routing values into arguments, the call, and writing
    // the reply into the response record.
    HandleRequest(&response.record, &builder.For(binding));
    EXPECT_EQ(response.Error(), row.error);
    EXPECT_EQ(response.Failed(), !row.error.empty());
    EXPECT_EQ(response.Status(), row.status);
    if (row.error.empty()) {
      // The value is compared only on success; through the full dispatch the role appears by name
      // ("Leader"), unlike the e:1 of CanonicalText.
      EXPECT_EQ(response.Value(), row.value);
    }
  }
}

TEST_F(RegistrationTest, InconsistentDescriptionsAreRefused) {
  // Registered first so the duplicate-name row has something to collide with.
  ASSERT_TRUE(RegisterFunction(context_, {.name = "Twice", .arguments = {Anywhere("count")}}, Twice));
  struct Row {
    FunctionDeclaration declaration;
    std::string error;
  };
  // Each declaration below is checked against a lambda taking one int32, so two described
  // arguments or none mismatch; a '?' in a path template is refused because routes match only up
  // to the query.
  const std::vector<Row> rows = {
      {{.name = "", .arguments = {Anywhere("count")}}, "A function cannot be registered without a name."},
      {{.name = "Short"}, "Function 'Short' describes 0 arguments but takes 1."},
      {{.name = "Long", .arguments = {Anywhere("a"), Anywhere("b")}},
       "Function 'Long' describes 2 arguments but takes 1."},
      {{.name = "Named", .method = HttpMethod::Other, .arguments = {Anywhere("count")}},
       "Function 'Named' has a method given by name but no name."},
      {{.name = "Twice", .arguments = {Anywhere("count")}}, "Function 'Twice' is registered already."},
      {{.name = "Query", .path = "/x?count={count}", .arguments = {Anywhere("count")}},
       "Function 'Query' has the path template '/x?count={count}' with a '?', which never matches: routes "
       "are "
       "matched on the path up to the query."},
      {{.name = "Exact", .path = "/x?", .arguments = {Anywhere("count")}},
       "Function 'Exact' has the path template '/x?' with a '?', which never matches: routes are matched on "
       "the path up to the query."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.error);
    // Every row uses the same one-parameter lambda, so only the declaration differs.
    const RegistrationOutcome outcome = RegisterFunction(context_, row.declaration, [](int32_t) {});
    EXPECT_FALSE(outcome);
    EXPECT_EQ(outcome.error, row.error);
  }
  // Refused registrations add nothing: only Twice is left as a function and an endpoint.
  EXPECT_EQ(context_.SnapshotEndpoints().size(), 1u);
  EXPECT_EQ(context_.SnapshotFunctions().size(), 1u);
}

TEST_F(RegistrationTest, TypesThatAreNotRegisteredAreRefusedByName) {
  constexpr const char* kArgument =
      "Function 'TakesUnlisted' names the type 'struct PartyTest::Unlisted', which is not registered; "
      "register "
      "it before the function.";
  // An argument of an unregistered record type is refused with the type's spelled name.
  const RegistrationOutcome takes = RegisterFunction(
      context_, {.name = "TakesUnlisted", .arguments = {InBody("value")}}, [](const Unlisted&) {});
  EXPECT_FALSE(takes);
  EXPECT_EQ(takes.error, kArgument);
  // An unregistered type is caught as a vector element of the return too.
  const RegistrationOutcome returns =
      RegisterFunction(context_, {.name = "ReturnsUnlisted"}, [] { return std::vector<Unlisted>{}; });
  EXPECT_FALSE(returns);
  EXPECT_NE(returns.error.find("'ReturnsUnlisted' names the type 'struct PartyTest::Unlisted'"),
            std::string::npos)
      << returns.error;
  // Neither refused function was recorded.
  EXPECT_EQ(context_.FindFunction("TakesUnlisted"), nullptr);
  EXPECT_EQ(context_.FindFunction("ReturnsUnlisted"), nullptr);
  // A placeholder whose name holds a '?' is no literal query.
  EXPECT_TRUE(RegisterFunction(
      context_, {.name = "OddName", .path = "/x/{what?}", .arguments = {InPath("what?")}}, [](int32_t) {}));

  // A field that names an unregistered record is reported and left out: no
  // field is without its type.
  auto builder = context_.RegisterType<Holder>("PartyHolder");
  // Field errors are collected on the builder rather than stopping the chain, so all three calls
  // run.
  builder.Field("count", &Holder::count).Field("inner", &Holder::inner).Field("many", &Holder::many);
  EXPECT_EQ(builder.Errors(),
            (std::vector<std::string>{
                "Field 'inner' of 'PartyHolder' names the type 'struct PartyTest::Unlisted', which is not "
                "registered; register it before the record.",
                "Field 'many' of 'PartyHolder' names the type 'struct PartyTest::Unlisted', which is not "
                "registered; register it before the record."}));
  // Only count survives; inner and many were dropped with their errors.
  ASSERT_EQ(builder.Type().fields.size(), 1u);
  EXPECT_EQ(builder.Type().fields[0].name, "count");
}

TEST_F(RegistrationTest, AsynchronousFunctionsAndPublishedTypesAreRecorded) {
  // async and the published types are stored as given, next to the types taken from the lambda.
  ASSERT_TRUE(RegisterFunction(context_,
                               {.name = "Later",
                                .arguments = {{.name = "when", .publishedType = {BindingNativeType::String}}},
                                .async = true,
                                .publishedReturns = {BindingNativeType::Object}},
                               [](int64_t) { return Invite{}; }));
  const BindingFunction& function = *context_.FindFunction("Later");
  EXPECT_TRUE(function.async);
  // The native return type still comes from the lambda (Invite), while publishedReturns holds
  // Object.
  EXPECT_EQ(function.returns.typeInfo, context_.FindType("PartyInvite"));
  EXPECT_EQ(function.publishedReturns.nativeType, BindingNativeType::Object);
  // The int64_t parameter gives Int64 natively; the published type String is kept separately.
  EXPECT_EQ(function.arguments[0].type.nativeType, BindingNativeType::Int64);
  EXPECT_EQ(function.arguments[0].publishedType.nativeType, BindingNativeType::String);
}

}  // namespace
}  // namespace registration_test
}  // namespace zun
