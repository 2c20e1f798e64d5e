// A plugin module written directly against the boundary records, without
// the framework: a hand-filled API description and request entries that fill
// response records themselves. The host's tests load it to see requests,
// responses, streamed bodies, events, outgoing requests and the memory
// statistics cross the boundary exactly as the host sends and reads them.
//
//   GET  /echo/{name}   the request as the plugin saw it (one structure)
//   POST /things        status 201 with a Location header, result {"created": true}
//   GET  /fail          an error without status; ?status=N sets N
//   GET  /text          only a text
//   GET  /stream        a streamed body of ?size=N bytes ("0123456789" repeated)
//   GET  /slow          logs "slow request started", sleeps ?ms=N, answers {"slept": N}
//   POST /relay         sends GET /echo/relayed and POST /telemetry/v1/events/relay
//                       through the core; answers both statuses and the echo's result
//   GET  /events        how many "OnTestEvent" deliveries arrived, and the last
//                       payload's kind
//   PATCH /patch-only   answers {}
// Accepts core plugin API 18.x.y with minor.patch >= 0.0 only.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "boundary/api_description.h"
#include "boundary/core_interface.h"
#include "boundary/incoming_request.h"
#include "boundary/plugin_callbacks.h"
#include "boundary/plugin_handshake.h"
#include "boundary/response_record.h"

namespace {

using zun::ApiArgument;
using zun::ApiArgumentLocation;
using zun::ApiDescription;
using zun::ApiFunction;
using zun::FlatField;
using zun::FlatKind;
using zun::FlatValue;
using zun::IncomingRequest;
using zun::ResponseRecord;

// A static empty string: Reset points each response's text at it, and ReleaseResponse compares
// against its address so that it is never freed.
const char kEmpty[] = "";
// Set by Initialize and cleared by Unload. Slow checks it for null but SendThroughCore does not,
// so Relay can only run on an initialized plugin.
const zun::CoreInterface* core = nullptr;
std::atomic<int> deliveries{0};
std::atomic<uint32_t> lastPayloadKind{0};
// Each Allocate and each non-null Free is counted here, and GetMemoryStats reports both totals so
// a test can compare them.
std::atomic<uint64_t> allocations{0};
std::atomic<uint64_t> frees{0};

// calloc zeroes the block, so the fields of a fresh StructureBuilder start all-zero.
void* Allocate(size_t size) {
  allocations.fetch_add(1);
  return std::calloc(1, size);
}

void Free(void* memory) {
  if (memory == nullptr) return;
  frees.fetch_add(1);
  std::free(memory);
}

// The copy includes the terminating NUL, so it works as a C string; the caller owns it and frees
// it with Free.
char* Copy(const std::string& text) {
  char* copy = static_cast<char*>(Allocate(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

FlatValue Unsigned(uint64_t value) {
  FlatValue flat = zun::EmptyFlatValue();
  flat.kind = static_cast<uint32_t>(FlatKind::Unsigned);
  flat.payload.unsignedValue = value;
  return flat;
}

// The span points at a NUL-terminated copy, but its count is the length without the NUL: "abc"
// gives count 3 over 4 allocated bytes.
FlatValue OwnedString(const std::string& text) {
  FlatValue flat = zun::EmptyFlatValue();
  flat.kind = static_cast<uint32_t>(FlatKind::OwnedString);
  flat.payload.span = zun::FlatSpan{Copy(text), static_cast<uint32_t>(text.size())};
  return flat;
}

// Frees whatever the value owns, depth first: each element of a collection, each field's owned
// name and value, then the array itself. Other kinds own nothing. The value is reset afterwards so
// it no longer points at freed memory.
void ReleaseFlat(FlatValue& value) {
  const zun::FlatSpan span = value.payload.span;
  switch (static_cast<FlatKind>(value.kind)) {
    case FlatKind::OwnedString:
    case FlatKind::OwnedBlob:
      Free(const_cast<void*>(span.data));
      break;
    case FlatKind::Collection:
      for (uint32_t i = 0; i < span.count; ++i)
        ReleaseFlat(static_cast<FlatValue*>(const_cast<void*>(span.data))[i]);
      Free(const_cast<void*>(span.data));
      break;
    case FlatKind::Structure:
      for (uint32_t i = 0; i < span.count; ++i) {
        FlatField& field = static_cast<FlatField*>(const_cast<void*>(span.data))[i];
        if (field.ownsName) Free(const_cast<char*>(field.name));
        ReleaseFlat(field.value);
      }
      Free(const_cast<void*>(span.data));
      break;
    default:
      break;
  }
  value = zun::EmptyFlatValue();
}

// A structure of owned fields, filled in order.
struct StructureBuilder {
  explicit StructureBuilder(uint32_t count)
      : fields(static_cast<FlatField*>(Allocate(count * sizeof(FlatField)))) {}
  // The field takes ownership of value and of a copy of the name; ownsName tells ReleaseFlat to
  // free that copy.
  void Add(const char* name, FlatValue value) {
    fields[used].name = Copy(name);
    fields[used].ownsName = 1;
    fields[used].value = value;
    ++used;
  }
  FlatValue Done() {
    FlatValue flat = zun::EmptyFlatValue();
    flat.kind = static_cast<uint32_t>(FlatKind::Structure);
    flat.payload.span = zun::FlatSpan{fields, used};
    return flat;
  }
  FlatField* fields;
  uint32_t used = 0;
};

// Frees everything an entry point put into the record, then zeroes it. Reset stores this function
// as the record's release, so whoever reads the response can free it with this plugin's own Free.
void ReleaseResponse(ResponseRecord* response) {
  ReleaseFlat(response->result);
  Free(response->errorText);
  // text is compared against kEmpty because Reset leaves it pointing at that static string unless
  // an entry such as Text replaces it.
  if (response->text != kEmpty) Free(const_cast<char*>(response->text));
  if (response->headers != nullptr) {
    for (uint32_t i = 0; i < response->headerCount; ++i) {
      Free(const_cast<char*>(response->headers[i][0]));
      Free(const_cast<char*>(response->headers[i][1]));
    }
    Free(response->headers);
  }
  std::memset(response, 0, sizeof(*response));
}

// Every entry point calls this first, giving a zeroed record with an empty text and
// ReleaseResponse as its release function.
void Reset(ResponseRecord* response) {
  std::memset(response, 0, sizeof(*response));
  response->text = kEmpty;
  response->release = ReleaseResponse;
}

// Finds "name=" after the '?' and returns the text up to the next '&'. When no '&' follows, npos
// minus the offset still reaches past the end, so the rest of the path is taken: "/stream?size=25"
// gives "25". A path with no query, or without the key, gives an empty string.
std::string QueryValue(const IncomingRequest* request, const std::string& name) {
  const std::string path = request->path != nullptr ? request->path : "";
  const size_t query = path.find('?');
  if (query == std::string::npos) return "";
  const std::string key = name + "=";
  size_t at = path.find(key, query);
  if (at == std::string::npos) return "";
  at += key.size();
  return path.substr(at, path.find('&', at) - at);
}

std::string HeaderValue(const IncomingRequest* request, const char* name) {
  for (uint32_t i = 0; i < request->headerCount; ++i) {
    if (std::strcmp(request->headers[i].name, name) == 0) return request->headers[i].value;
  }
  return "";
}

void Fail(ResponseRecord* response, const std::string& message, uint32_t status) {
  response->errorText = Copy(message);
  response->errorFlag = 1;
  response->statusCode = status;
}

void Echo(ResponseRecord* response, IncomingRequest* request) {
  Reset(response);
  std::string headerNames;
  for (uint32_t i = 0; i < request->headerCount; ++i)
    headerNames += std::string(i ? "," : "") + request->headers[i].name;
  StructureBuilder result(7);
  result.Add("method", Unsigned(request->method));
  result.Add("path", OwnedString(request->path));
  result.Add("headers", OwnedString(headerNames));
  result.Add("tag", OwnedString(HeaderValue(request, "x-tag")));
  result.Add("contentType", OwnedString(request->contentType != nullptr ? request->contentType : ""));
  result.Add("body", OwnedString(request->body != nullptr
                                     ? std::string(static_cast<const char*>(request->body), request->bodySize)
                                     : std::string("<none>")));
  result.Add("methodName", OwnedString(request->methodName != nullptr ? request->methodName : ""));
  response->result = result.Done();
}

// Answers with status 201, a result with one true field, and two header pairs. Each name and value
// is a separate owned copy, which ReleaseResponse frees one by one.
void Create(ResponseRecord* response, IncomingRequest*) {
  Reset(response);
  StructureBuilder result(1);
  FlatValue yes = zun::EmptyFlatValue();
  yes.kind = static_cast<uint32_t>(FlatKind::Bool);
  yes.payload.boolean = 1;
  result.Add("created", yes);
  response->result = result.Done();
  response->statusCode = 201;
  using Pair = const char* [2];
  auto* headers = static_cast<Pair*>(Allocate(2 * sizeof(Pair)));
  headers[0][0] = Copy("Location");
  headers[0][1] = Copy("/things/1");
  headers[1][0] = Copy("X-Things");
  headers[1][1] = Copy("1");
  response->headers = headers;
  response->headerCount = 2;
}

// atoi of a missing status gives 0, so a plain GET /fail sends an error whose status is 0.
void FailRequest(ResponseRecord* response, IncomingRequest* request) {
  Reset(response);
  Fail(response, "The thing failed", static_cast<uint32_t>(std::atoi(QueryValue(request, "status").c_str())));
}

void Text(ResponseRecord* response, IncomingRequest*) {
  Reset(response);
  response->text = Copy("plain words");
}

struct Stream {
  std::string content;
};

std::atomic<int> streamsReleased{0};

// Copies up to capacity bytes starting at offset and returns how many it copied. With 25 bytes,
// capacity 10 and offset 20 it copies 5; at offset 25 it returns 0, which ends the body.
uint32_t ReadStream(void* source, uintptr_t buffer, uintptr_t capacity, uintptr_t offset) {
  const auto* stream = static_cast<Stream*>(source);
  if (offset >= stream->content.size()) return 0;
  const size_t count = std::min<size_t>(capacity, stream->content.size() - offset);
  std::memcpy(reinterpret_cast<void*>(buffer), stream->content.data() + offset, count);
  return static_cast<uint32_t>(count);
}

void ReleaseStream(void* source) {
  delete static_cast<Stream*>(source);
  streamsReleased.fetch_add(1);
}

// The response owns the new Stream until bodyRelease deletes it and counts the release for
// /events. For example, size=12 builds "012345678901", the digits 0 to 9 repeated.
void StreamBody(ResponseRecord* response, IncomingRequest* request) {
  Reset(response);
  auto* stream = new Stream;
  const int size = std::atoi(QueryValue(request, "size").c_str());
  for (int i = 0; i < size; ++i) stream->content += static_cast<char>('0' + i % 10);
  response->bodySource = stream;
  response->bodySize = stream->content.size();
  response->bodyRead = ReadStream;
  response->bodyRelease = ReleaseStream;
}

// Logs before sleeping, so a test can see that the request started while it is still running. A
// missing ms gives atoi 0 and no sleep.
void Slow(ResponseRecord* response, IncomingRequest* request) {
  Reset(response);
  if (core != nullptr) core->functions->Log(core->functions, 0, "slow request started");
  const int ms = std::atoi(QueryValue(request, "ms").c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  StructureBuilder result(1);
  result.Add("slept", Unsigned(static_cast<uint64_t>(ms)));
  response->result = result.Done();
}

// Sends one request through the core and keeps the status and the result.
uint32_t SendThroughCore(uint32_t method, const char* path, FlatValue* result) {
  ResponseRecord answer;
  std::memset(&answer, 0, sizeof(answer));
  IncomingRequest outgoing{};
  outgoing.method = method;
  outgoing.path = path;
  outgoing.requestContext = core->coreContext;
  core->functions->SendRequest(core->functions, &answer, &outgoing);
  // Any error text turns into status 599, whatever statusCode holds.
  const uint32_t status = answer.errorText != nullptr ? 599 : answer.statusCode;
  if (result != nullptr) {
    // Only a path is kept from the echo: a copy in this plugin's memory.
    const zun::FlatSpan span = answer.result.payload.span;
    std::string path_seen;
    // Fields are read only when the result's kind is 10; any other result leaves the copied path
    // empty.
    for (uint32_t i = 0; answer.result.kind == 10 && i < span.count; ++i) {
      const FlatField& field = static_cast<const FlatField*>(span.data)[i];
      if (std::strcmp(field.name, "path") == 0)
        path_seen = static_cast<const char*>(field.value.payload.span.data);
    }
    *result = OwnedString(path_seen);
  }
  // Called only after the path has been copied out of the answer; a core that set no release
  // function is not called.
  if (answer.release != nullptr) answer.release(&answer);
  return status;
}

// Sends GET /echo/relayed and then a POST to the telemetry path through the core. The echoed path
// moves into the result structure, which from then on owns it.
void Relay(ResponseRecord* response, IncomingRequest*) {
  Reset(response);
  FlatValue echoed = zun::EmptyFlatValue();
  const uint32_t echoStatus = SendThroughCore(2, "/echo/relayed", &echoed);
  const uint32_t telemetryStatus = SendThroughCore(6, "/telemetry/v1/events/relay", nullptr);
  StructureBuilder result(3);
  result.Add("echoStatus", Unsigned(echoStatus));
  result.Add("echoedPath", echoed);
  result.Add("telemetryStatus", Unsigned(telemetryStatus));
  response->result = result.Done();
}

void Events(ResponseRecord* response, IncomingRequest*) {
  Reset(response);
  StructureBuilder result(3);
  result.Add("deliveries", Unsigned(static_cast<uint64_t>(deliveries.load())));
  result.Add("lastKind", Unsigned(lastPayloadKind.load()));
  result.Add("streamsReleased", Unsigned(static_cast<uint64_t>(streamsReleased.load())));
  response->result = result.Done();
}

void PatchOnly(ResponseRecord* response, IncomingRequest*) {
  Reset(response);
  response->result = StructureBuilder(0).Done();
}

// Keeps the kind of the latest payload and counts each delivery; Initialize subscribes this to
// OnTestEvent.
void Deliver(zun::CoreEvent* event) {
  lastPayloadKind.store(event->payload.kind);
  deliveries.fetch_add(1);
}

// The description: one argument record shared by the functions that take
// a path parameter.
const ApiArgument kNameArgument{nullptr, "name", kEmpty, 12, 0, kEmpty, 0};
const ApiArgumentLocation kPathLocation{nullptr, 2};

// Builds a function record whose text fields all point at kEmpty rather than null, marked
// threadSafe, with the given route and entry point. Arguments and next links are filled in later
// by LinkDescription.
ApiFunction Function(const char* name, uint32_t method, const char* path, zun::HandleRequestFn entry) {
  ApiFunction function{};
  function.name = name;
  function.nameSpace = kEmpty;
  function.returnTypeName = kEmpty;
  function.description = kEmpty;
  function.help = kEmpty;
  function.threadSafe = 1;
  function.asyncResultTypeName = kEmpty;
  function.handleRequest = entry;
  function.pathTemplate = path;
  function.method = method;
  function.methodName = kEmpty;
  return function;
}

// The order matters: LinkDescription chains the entries by index and gives only functions[0],
// echo, its name argument.
ApiFunction functions[] = {
    Function("echo", 2, "/echo/{name}", Echo),
    Function("create", 6, "/things", Create),
    Function("fail", 2, "/fail", FailRequest),
    Function("text", 2, "/text", Text),
    Function("stream", 2, "/stream", StreamBody),
    Function("slow", 2, "/slow", Slow),
    Function("relay", 6, "/relay", Relay),
    Function("events", 2, "/events", Events),
    Function("patchOnly", 5, "/patch-only", PatchOnly),
};
constexpr uint32_t kFunctionCount = sizeof(functions) / sizeof(functions[0]);
ApiDescription description{};

// Chains each function's next to the following one, ending with null, attaches the path argument
// to echo, and points the description at the array. Running it again on a later load writes the
// same values.
void LinkDescription() {
  for (uint32_t i = 0; i < kFunctionCount; ++i)
    functions[i].next = i + 1 < kFunctionCount ? &functions[i + 1] : nullptr;
  functions[0].arguments = &kNameArgument;
  functions[0].argumentCount = 1;
  functions[0].argumentLocations = &kPathLocation;
  description.functions = functions;
  description.functionCount = kFunctionCount;
}

// Keeps the core for Slow, SendThroughCore and Unload, subscribes Deliver to OnTestEvent, and
// always returns 1.
uint8_t Initialize(void*, zun::CoreInterface* given) {
  core = given;
  core->functions->SubscribeEvent(core->functions, "OnTestEvent", core->coreContext, Deliver, nullptr, 0);
  return 1;
}

// Unsubscribes only when Initialize left a core, then forgets the core so that Slow stops logging.
void Unload(void*) {
  if (core != nullptr) core->functions->UnsubscribeEvent(core->functions, "OnTestEvent", core->coreContext);
  core = nullptr;
}

// Zeroes the stats, then fills two pairs of words with the allocation and free counts, each split
// into low then high 32 bits. For example, 2^32 + 5 allocations give words[6] = 5 and words[7] =
// 1.
void GetMemoryStats(void*, zun::PluginMemoryStats* stats) {
  std::memset(stats, 0, sizeof(*stats));
  const uint64_t made = allocations.load();
  const uint64_t freed = frees.load();
  stats->words[6] = static_cast<uint32_t>(made);
  stats->words[7] = static_cast<uint32_t>(made >> 32);
  stats->words[10] = static_cast<uint32_t>(freed);
  stats->words[11] = static_cast<uint32_t>(freed >> 32);
}

const zun::PluginCallbacks kCallbacks{Initialize, Unload, GetMemoryStats};
int pluginObject = 0;

}  // namespace

// Only a major version of 18 fills the handshake. Each accepted load links the description again
// and hands back the static callbacks, handle, name and description.
extern "C" __attribute__((visibility("default"))) void load_zun_host_test_plugin(
    zun::PluginHandshake* handshake) {
  if (handshake->apiVersionMajor != 18) return;  // out-fields stay null: refused
  LinkDescription();
  handshake->callbacks = &kCallbacks;
  handshake->plugin = &pluginObject;
  handshake->name = "zun-host-test-plugin";
  handshake->apiDescription = &description;
}
