// The OpenAPI document written from API description records: the type
// mapping, where each argument goes, the functions no operation expresses,
// events as webhooks, and references that all resolve.
#include "host/core/openapi_document.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "boundary/api_description.h"

namespace zun::host {
namespace {

// Links a vector of records through their `next` words; the first or null.
template <typename Record>
const Record* Linked(std::vector<Record>& records) {
  // Chains each record's next to the one after it. Call it only once the vector stops growing,
  // since a reallocation moves every record.
  for (size_t i = 0; i + 1 < records.size(); ++i) records[i].next = &records[i + 1];
  // The last link is cleared so a chain relinked after growing does not keep a stale pointer.
  if (!records.empty()) records.back().next = nullptr;
  // An empty vector gives a null head, which reads as no records.
  return records.empty() ? nullptr : records.data();
}

// Type codes follow NativeTypesMapToJsonSchema, e.g. 9 is u64, 12 text, 17 a record named by
// typeName. The optional flag is stored as 0 or 1.
ApiArgument Argument(const char* name, uint32_t type, const char* typeName = "", bool optional = false) {
  return ApiArgument{nullptr, name, "", type, 0, typeName, static_cast<uint8_t>(optional ? 1 : 0)};
}

// elementType matters for arrays (15) and maps (19); typeName names a record or enumeration.
ApiField Field(const char* name, uint32_t type, uint32_t elementType = 0, const char* typeName = "",
               bool optional = false) {
  return ApiField{nullptr, name, "", 0, type, elementType, typeName, static_cast<uint8_t>(optional ? 1 : 0)};
}

// A small description built in place; every record lives as long as it.
class Description {
 public:
  // `locations` gives one code per argument in order. In GetItem, 2, 1 and 4 put id, verbose and
  // trace in path, query and header. 0 is any place: query unless the template names the argument.
  // In PutItem, 5 makes item the body, while token (3) and the second 5 become direct arguments.
  void AddFunction(const char* name, uint32_t method, const char* path, std::vector<ApiArgument> arguments,
                   std::vector<uint32_t> locations, uint32_t returnType = 17,
                   const char* returnTypeName = "Item") {
    // Deques keep earlier inner vectors in place on emplace_back, so chains already handed to
    // functions stay valid.
    std::vector<ApiArgumentLocation>& locationRecords = locations_.emplace_back();
    for (uint32_t location : locations) locationRecords.push_back({nullptr, location});
    // The arguments are moved into the stored vector first, so the links point at that copy and
    // not at the parameter.
    std::vector<ApiArgument>& argumentRecords = arguments_.emplace_back(std::move(arguments));
    ApiFunction function{};
    function.name = name;
    function.nameSpace = "";
    function.arguments = Linked(argumentRecords);
    function.argumentCount = static_cast<uint32_t>(argumentRecords.size());
    function.returnType = returnType;
    function.returnTypeName = returnTypeName;
    function.description = "";
    function.help = "";
    function.asyncResultTypeName = "";
    function.argumentLocations = Linked(locationRecords);
    function.pathTemplate = path;
    function.method = method;
    // Method 8 carries the name PROBE; such functions are listed with "method given by name"
    // instead of getting an operation.
    function.methodName = method == 8 ? "PROBE" : "";
    // functions_ may reallocate here, so functions are chained only in Root.
    functions_.push_back(function);
  }
  void AddRecord(const char* name, std::vector<ApiField> fields) {
    std::vector<ApiField>& records = fields_.emplace_back(std::move(fields));
    ApiType type{};
    type.name = name;
    type.description = "";
    type.fields = Linked(records);
    type.memberCount = static_cast<uint32_t>(records.size());
    types_.push_back(type);
  }
  void AddEnumeration(const char* name, std::vector<const char*> names) {
    std::vector<ApiEnumValue>& records = values_.emplace_back();
    for (const char* value : names) records.push_back({nullptr, value, "", 0});
    ApiType type{};
    type.name = name;
    type.description = "";
    type.values = Linked(records);
    type.memberCount = static_cast<uint32_t>(records.size());
    types_.push_back(type);
  }
  void AddEvent(const char* name, const char* payload) {
    events_.push_back(ApiEvent{nullptr, name, "", payload, "", nullptr, 0});
  }
  // The reference is valid only until the next AddFunction, which may move the vector.
  ApiFunction& LastFunction() { return functions_.back(); }

  // Relinks all three lists on each call, because a later Add may have moved them. Call it after
  // the last Add.
  const ApiDescription& Root() {
    root_ = {Linked(functions_), static_cast<uint32_t>(functions_.size()),
             Linked(types_),     static_cast<uint32_t>(types_.size()),
             Linked(events_),    static_cast<uint32_t>(events_.size())};
    return root_;
  }

 private:
  std::deque<std::vector<ApiArgument>> arguments_;
  std::deque<std::vector<ApiArgumentLocation>> locations_;
  std::deque<std::vector<ApiField>> fields_;
  std::deque<std::vector<ApiEnumValue>> values_;
  std::vector<ApiFunction> functions_;
  std::vector<ApiType> types_;
  std::vector<ApiEvent> events_;
  // Kept as a member so the returned reference lives as long as the Description.
  ApiDescription root_{};
};

// A parse error is recorded as a non-fatal failure with the text, and the document is still
// returned.
rapidjson::Document Parse(const std::string& text) {
  rapidjson::Document document;
  document.Parse(text.c_str());
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

// Writing both sides through the same compact writer makes comparisons ignore whitespace in the
// expected literals.
std::string Compact(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return buffer.GetString();
}

// The value at `pointer` as compact JSON, or "(absent)".
std::string At(const rapidjson::Document& document, const char* pointer) {
  // JSON Pointer syntax, where "~1" stands for "/" inside a key, as in "/paths/~1items~1{id}".
  const rapidjson::Value* value = rapidjson::Pointer(pointer).Get(document);
  return value == nullptr ? "(absent)" : Compact(*value);
}

struct Row {
  const char* pointer;
  const char* json;
};

void ExpectRows(const rapidjson::Document& document, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pointer);
    const std::string absent = "(absent)";
    // "(absent)" is compared as it is; any other expectation is parsed and compacted first.
    EXPECT_EQ(At(document, row.pointer), row.json == absent ? absent : Compact(Parse(row.json)));
  }
}

TEST(OpenApiDocumentTest, NativeTypesMapToJsonSchema) {
  Description description;
  description.AddEnumeration("Kind", {"First", "Second"});
  description.AddRecord("Item", {Field("flag", 1),
                                 Field("i8", 2),
                                 Field("u8", 3),
                                 Field("i16", 4),
                                 Field("u16", 5),
                                 Field("i32", 6),
                                 Field("u32", 7),
                                 Field("i64", 8),
                                 Field("u64", 9),
                                 Field("f32", 10),
                                 Field("f64", 11),
                                 Field("text", 12),
                                 Field("any", 13),
                                 Field("bytes", 14),
                                 Field("texts", 15, 12),
                                 Field("kind", 16, 0, "Kind"),
                                 Field("child", 17, 0, "Item", true),
                                 Field("callback", 18),
                                 Field("values", 19, 13),
                                 Field("counts", 19, 7),
                                 Field("kinds", 15, 16, "Kind"),
                                 Field("unnamed", 17),
                                 Field("lost", 17, 0, "Gone")});
  // Takes the description, title, version and subscribed event names; none are subscribed here.
  const rapidjson::Document document = Parse(WriteOpenApiDocument({&description.Root(), "t", "1.0.0", {}}));
  const std::string p = "/components/schemas/Item/properties/";
  const std::vector<std::pair<std::string, const char*>> rows = {
      {"flag", R"({"type":"boolean"})"},
      {"i8", R"({"type":"integer","minimum":-128,"maximum":127})"},
      {"u8", R"({"type":"integer","minimum":0,"maximum":255})"},
      {"i16", R"({"type":"integer","minimum":-32768,"maximum":32767})"},
      {"u16", R"({"type":"integer","minimum":0,"maximum":65535})"},
      {"i32", R"({"type":"integer","format":"int32","minimum":-2147483648,"maximum":2147483647})"},
      {"u32", R"({"type":"integer","minimum":0,"maximum":4294967295})"},
      {"i64",
       R"({"type":"integer","format":"int64","minimum":-9223372036854775808,"maximum":9223372036854775807})"},
      {"u64", R"({"type":"integer","minimum":0,"maximum":18446744073709551615})"},
      {"f32", R"({"type":["number","null"],"format":"float"})"},
      {"f64", R"({"type":["number","null"],"format":"double"})"},
      {"text", R"({"type":"string"})"},
      {"any", R"({})"},
      {"bytes",
       R"({"type":"string","contentEncoding":"base64","contentMediaType":"application/octet-stream"})"},
      {"texts", R"({"type":"array","items":{"type":"string"}})"},
      {"kind", R"({"$ref":"#/components/schemas/Kind"})"},
      {"child", R"({"$ref":"#/components/schemas/Item"})"},
      {"callback", R"({"x-zun-native-type":"callback"})"},
      {"values", R"({"type":"object","additionalProperties":true})"},
      {"counts",
       R"({"type":"object","additionalProperties":{"type":"integer","minimum":0,"maximum":4294967295}})"},
      {"kinds", R"({"type":"array","items":{"$ref":"#/components/schemas/Kind"}})"},
      {"unnamed", R"({"type":"object"})"},
      {"lost", R"({"type":"object"})"},  // a record the description does not hold
  };
  for (const auto& [field, json] : rows) {
    SCOPED_TRACE(field);
    // f32 and f64 also allow null. "unnamed" and "lost", whose record is missing, fall back to a
    // plain object.
    EXPECT_EQ(At(document, (p + field).c_str()), Compact(Parse(json)));
  }
  // required lists every non-optional field in order. With child (index 16) optional, entry 16 is
  // callback.
  ExpectRows(document, {{"/components/schemas/Kind", R"({"type":"string","enum":["First","Second"]})"},
                        {"/components/schemas/Item/additionalProperties", "false"},
                        {"/components/schemas/Item/required/16", R"("callback")"}});  // child is optional
}

// One description whose functions reach every placement.
class OpenApiOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    description_.AddRecord("Item", {Field("id", 9)});
    description_.AddRecord("odd::name<1>", {Field("id", 9)});
    // GetItem places one argument per place and carries a description, help and tag for the
    // operation's fields.
    description_.AddFunction("GetItem", 2, "/items/{id}",
                             {Argument("id", 9), Argument("verbose", 1, "", true), Argument("trace", 12),
                              Argument("filter", 12, "", true)},
                             {2, 1, 4, 0});
    description_.LastFunction().description = "One item";
    description_.LastFunction().help = "Longer help";
    // Static so the tag array outlives SetUp, since the function keeps only the pointer.
    static const char* const kTags[] = {"items"};
    description_.LastFunction().tags = kTags;
    description_.LastFunction().tagCount = 1;
    // Method 7 appears under put, method 2 under get.
    description_.AddFunction(
        "PutItem", 7, "/items/{id}",
        {Argument("id", 9), Argument("item", 17, "Item"), Argument("token", 12), Argument("second", 12)},
        {0, 5, 3, 5});
    // Method 8 is named, so no path for /probe is written.
    description_.AddFunction("Probe", 8, "/probe/{+rest}", {}, {});
    // An empty path means no route; it is listed as "called by name".
    description_.AddFunction("ByName", 2, "", {}, {});
    // Method 0 means any method, shown as "*" and not written under /paths.
    description_.AddFunction("Anything", 0, "/any", {}, {});
    // The same method and route as GetItem, so this one is listed instead of replacing it.
    description_.AddFunction("GetItemAgain", 2, "/items/{id}", {Argument("id", 9)}, {2});
    // Return type 0 gives a 2XX without content. {+path} is written as {path} with
    // x-zun-spans-segments.
    description_.AddFunction("Files", 2, "/files/{+path}", {}, {}, 0, "");
    // Return 13 with an async result type is written as x-zun-async-result.
    description_.AddFunction("Wait", 2, "/wait", {}, {}, 13, "");
    description_.LastFunction().asyncResultTypeName = "Item";
    // An array of records named odd::name<1>; its schema key becomes odd__name_1_, with each ':',
    // '<' and '>' turned into '_'.
    description_.AddFunction("Odd", 2, "/odd", {}, {}, 15, "odd::name<1>");
    description_.LastFunction().returnElementType = 17;
    description_.AddEvent("OnItem", "Item");
    // The empty version is written as "0" in /info. OnCore is subscribed but not declared.
    document_ = Parse(WriteOpenApiDocument({&description_.Root(), "plug", "", {"OnItem", "OnCore"}}));
  }

  Description description_;
  rapidjson::Document document_;
};

// Also checks the shared zun.Error schema and the response that every operation's default refers
// to.
TEST_F(OpenApiOperationsTest, ArgumentsGoWhereAClientSendsThem) {
  ExpectRows(
      document_,
      {{"/paths/~1items~1{id}/get/operationId", R"("GetItem")"},
       {"/paths/~1items~1{id}/get/summary", R"("One item")"},
       {"/paths/~1items~1{id}/get/description", R"("Longer help")"},
       {"/paths/~1items~1{id}/get/tags", R"(["items"])"},
       {"/tags", R"([{"name":"items"}])"},
       {"/paths/~1items~1{id}/get/parameters/0",
        R"({"name":"id","in":"path","required":true,"schema":{"type":"integer","minimum":0,"maximum":18446744073709551615}})"},
       {"/paths/~1items~1{id}/get/parameters/1",
        R"({"name":"verbose","in":"query","required":false,"schema":{"type":"boolean"}})"},
       {"/paths/~1items~1{id}/get/parameters/2",
        R"({"name":"trace","in":"header","required":true,"schema":{"type":"string"}})"},
       {"/paths/~1items~1{id}/get/parameters/3",
        R"({"name":"filter","in":"query","required":false,"schema":{"type":"string"},"x-zun-location":"any"})"},
       // An argument of any location that the template names is the path's.
       {"/paths/~1items~1{id}/put/parameters/0/in", R"("path")"},
       {"/paths/~1items~1{id}/put/parameters/0/x-zun-location", R"("any")"},
       {"/paths/~1items~1{id}/put/requestBody/required", "true"},
       {"/paths/~1items~1{id}/put/requestBody/content/application~1json/schema",
        R"({"$ref":"#/components/schemas/Item"})"},
       {"/paths/~1items~1{id}/put/requestBody/content/application~1x-yaml/schema",
        R"({"$ref":"#/components/schemas/Item"})"},
       {"/paths/~1items~1{id}/put/requestBody/content/application~1x-msgpack/schema",
        R"({"$ref":"#/components/schemas/Item"})"},
       {"/paths/~1items~1{id}/put/x-zun-direct-arguments",
        R"([{"name":"token","required":true,"schema":{"type":"string"}},
            {"name":"second","required":true,"schema":{"type":"string"}}])"},
       {"/paths/~1items~1{id}/get/responses",
        R"({"2XX":{"description":"The function's result","content":{"application/json":{"schema":{"$ref":"#/components/schemas/Item"}}}},
            "default":{"$ref":"#/components/responses/Error"}})"},
       {"/paths/~1files~1{path}/get/parameters/0",
        R"({"name":"path","in":"path","description":"Matched by the route; no argument reads it","required":true,
            "schema":{"type":"string"},"x-zun-spans-segments":true})"},
       {"/paths/~1files~1{path}/get/responses/2XX/content", "(absent)"},
       {"/paths/~1wait/get/x-zun-async-result", R"({"$ref":"#/components/schemas/Item"})"},
       {"/paths/~1odd/get/responses/2XX/content/application~1json/schema",
        R"({"type":"array","items":{"$ref":"#/components/schemas/odd__name_1_"}})"},
       {"/components/schemas/zun.Error",
        R"({"description":"Every failed answer of the host and of the plugin's functions","type":"object",
            "properties":{"error":{"type":"string"}},"required":["error"]})"},
       {"/info",
        R"({"title":"plug","version":"0","description":"The functions of the plugin plug as zun-host serves them."})"},
       {"/openapi", R"("3.1.0")"}});
}

// Listed in the order the functions were added, each with its reason and method name.
TEST_F(OpenApiOperationsTest, FunctionsWithoutAnOperationAreListedWithTheReason) {
  const rapidjson::Value& listed = document_["x-zun-functions"];
  ASSERT_TRUE(listed.IsArray());
  std::vector<std::string> seen;
  for (const auto& entry : listed.GetArray()) {
    seen.push_back(std::string(entry["operationId"].GetString()) + ": " + entry["x-zun-reason"].GetString() +
                   " (" + entry["x-zun-method"].GetString() + ")");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Probe: method given by name (PROBE)", "ByName: no route: called by name (get)",
                      "Anything: any method (*)",
                      "GetItemAgain: an earlier function answers the same method and route (get)"}));
  EXPECT_EQ(At(document_, "/paths/~1probe~1{rest}"), "(absent)");
  EXPECT_EQ(At(document_, "/paths/~1any"), "(absent)");
}

// OnItem is declared and subscribed and takes its payload schema. OnCore is only subscribed, so
// its schema is {} and x-zun-declared false.
TEST_F(OpenApiOperationsTest, DeclaredAndSubscribedEventsAreWebhooks) {
  ExpectRows(document_, {{"/webhooks/OnItem/post/requestBody/content/application~1json/schema",
                          R"({"$ref":"#/components/schemas/Item"})"},
                         {"/webhooks/OnItem/post/x-zun-declared", "true"},
                         {"/webhooks/OnItem/post/x-zun-subscribed", "true"},
                         {"/webhooks/OnCore/post/requestBody/content/application~1json/schema", "{}"},
                         {"/webhooks/OnCore/post/x-zun-declared", "false"}});
}

// Walks every object and array depth-first, collecting the text of each "$ref" member.
void CollectReferences(const rapidjson::Value& value, std::vector<std::string>& references) {
  if (value.IsObject()) {
    for (const auto& member : value.GetObject()) {
      if (std::string(member.name.GetString()) == "$ref" && member.value.IsString())
        references.emplace_back(member.value.GetString());
      CollectReferences(member.value, references);
    }
  } else if (value.IsArray()) {
    for (const auto& element : value.GetArray()) CollectReferences(element, references);
  }
}

TEST_F(OpenApiOperationsTest, EveryReferenceResolvesAndOperationIdsAreUnique) {
  std::vector<std::string> references;
  CollectReferences(document_, references);
  EXPECT_GT(references.size(), 5u);
  for (const std::string& reference : references) {
    SCOPED_TRACE(reference);
    // Each reference must be local, starting "#/".
    ASSERT_EQ(reference.rfind("#/", 0), 0u);
    // Dropping '#' leaves a JSON Pointer that must reach a node.
    EXPECT_NE(rapidjson::Pointer(reference.substr(1).c_str()).Get(document_), nullptr);
  }
  std::vector<std::string> ids;
  for (const auto& path : document_["paths"].GetObject()) {
    for (const auto& operation : path.value.GetObject())
      ids.emplace_back(operation.value["operationId"].GetString());
  }
  std::sort(ids.begin(), ids.end());
  // After sorting, any duplicate sits next to its twin.
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(ids.size(), 5u);  // GetItem, PutItem, Files, Wait, Odd
}

// An empty description and a null one both give empty paths rather than failing.
TEST(OpenApiDocumentTest, AnEmptyDescriptionIsAValidEmptyDocument) {
  const ApiDescription empty{};
  const rapidjson::Document document = Parse(WriteOpenApiDocument({&empty, "none", "1.0.0", {}}));
  ExpectRows(document, {{"/paths", "{}"}, {"/webhooks", "{}"}, {"/x-zun-functions", "[]"}, {"/tags", "[]"}});
  const rapidjson::Document missing = Parse(WriteOpenApiDocument({nullptr, "none", "1.0.0", {}}));
  EXPECT_EQ(At(missing, "/paths"), "{}");
}

}  // namespace
}  // namespace zun::host
