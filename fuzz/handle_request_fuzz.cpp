// Fuzz target of the request entry: requests built from the input (method,
// path and query, headers, direct arguments, a body of each content type)
// against a few hand-built endpoints. Every failure must reach the response
// record as its error text and flag; every response is released.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "binding/binding_context.h"
#include "binding/binding_function.h"
#include "boundary/incoming_request.h"
#include "boundary/response_record.h"
#include "remoting/handle_request.h"
#include "remoting/remoting_endpoint.h"
#include "remoting/remoting_messages.h"
#include "remoting/remoting_request.h"
#include "remoting/remoting_result.h"
#include "remoting/remoting_route.h"

namespace {

using zun::ArgumentLocation;
using zun::BindingNativeType;

// What the function does, chosen by bits of the request context.
enum Behaviour : uintptr_t {
  // Each value is one bit tested against the request context, which the target fills from one
  // input byte, so any mix of these behaviours can occur in a single request.
  kFailCall = 1,
  kFailPreparation = 2,
  kStreamBody = 4,
  kSetHeaders = 8,
  kTakeRequest = 16,
};

// Body source whose Read returns its first argument as the count read; the target reads 7 through
// the response and requires 7 back, which holds only if that read reaches this Read with its first
// argument unchanged.
class FixedBody : public zun::ResponseBodySource {
 public:
  uint32_t Read(uintptr_t first, uintptr_t, uintptr_t) override { return static_cast<uint32_t>(first); }
  [[nodiscard]] uint32_t Size() const override { return 3; }
};

// Answers with a structure of its argument values, so every bound value is
// also written to the flat form.
class EchoInvoker : public zun::RemotingInvoker {
 public:
  // Copies each bound argument into the echo structure as a member named by its index, "0", "1"
  // and so on, so every bound value is later written out with the result.
  uintptr_t PrepareArguments(zun::RemotingResult& result, std::span<zun::BindingProperty> arguments,
                             uintptr_t context) override {
    // The failure is recorded without returning early, so the arguments are still copied into the
    // echo after the result has failed.
    if ((context & kFailPreparation) != 0) result.result.Fail("preparation failed");
    for (size_t i = 0; i < arguments.size(); ++i) echo_.Member(std::to_string(i)) = arguments[i];
    return 1;
  }
  // Either fails or moves the echo into the result value; the stream and header bits apply in both
  // cases, so a failed call can still carry a body source, headers, a text and a status.
  void Invoke(zun::RemotingResult& result, zun::RemotingRequest*, uintptr_t, uintptr_t context) override {
    if ((context & kFailCall) != 0) {
      result.result.Fail("call failed");
    } else {
      result.result.Value() = std::move(echo_);
    }
    if ((context & kStreamBody) != 0) result.bodySource = std::make_unique<FixedBody>();
    if ((context & kSetHeaders) != 0) {
      // One header name in mixed case and one with an empty value, together with a text and a
      // status of 201, feed the copying of handler-set values into the response record.
      result.headers = {{"X-One", "1"}, {"x-two", ""}};
      result.text = "settings";
      result.statusCode = 201;
    }
  }
  // The invokers live in static endpoints shared by every run, so resetting the echo here keeps
  // one request's values out of the next.
  void ReleaseArguments(uintptr_t) override { echo_.Reset(); }
  // The request type is reported only for an endpoint built to take the request, which among the
  // four is only the files endpoint.
  [[nodiscard]] const zun::StaticTypeId* RequestType() const override {
    return takesRequest ? &zun::StaticType::Get<zun::RemotingRequest>() : nullptr;
  }
  bool takesRequest = false;

 private:
  zun::BindingProperty echo_;
};

// One declared argument: its name, its native type and the place in the request it may be taken
// from.
struct ArgumentSpec {
  const char* name;
  BindingNativeType type;
  ArgumentLocation location;
};

// Held on the heap through a unique pointer, so the endpoint's pointer to the function and the
// binding's pointer to the endpoint stay valid while the vector of endpoints is built.
struct Endpoint {
  zun::BindingFunction function;
  zun::RemotingEndpoint endpoint;
  zun::EndpointBinding binding;
};

// One binding context, made on first use and shared by every endpoint.
zun::BindingContext& Context() {
  static zun::BindingContext context;
  return context;
}

// Adds each argument to the function and its location to the endpoint in the same step, so the
// i-th location belongs to the i-th argument; the route is compiled only after the template,
// method, method name and arguments are all set.
std::unique_ptr<Endpoint> MakeEndpoint(const char* name, const char* pathTemplate, zun::HttpMethod method,
                                       const char* methodName, std::vector<ArgumentSpec> arguments,
                                       bool takesRequest) {
  auto made = std::make_unique<Endpoint>();
  made->function.name = name;
  for (const ArgumentSpec& spec : arguments) {
    zun::BindingArgument argument;
    argument.name = spec.name;
    argument.type.nativeType = spec.type;
    made->function.arguments.push_back(argument);
    made->endpoint.argumentLocations.push_back(spec.location);
  }
  auto invoker = std::make_unique<EchoInvoker>();
  invoker->takesRequest = takesRequest;
  made->endpoint.invoker = std::move(invoker);
  made->endpoint.function = &made->function;
  made->endpoint.pathTemplate = pathTemplate;
  made->endpoint.method = method;
  made->endpoint.methodName = methodName;
  zun::CompileEndpointRoute(made->endpoint);
  made->binding.context = &Context();
  made->binding.endpoint = &made->endpoint;
  return made;
}

// Built once and reused by every run: a typed path capture with query, any and body arguments; a
// plus-marked path capture with a header argument and the request taken; a fixed path with a
// direct-only argument; and a hash-marked template under a custom method name.
const std::vector<std::unique_ptr<Endpoint>>& Endpoints() {
  static const std::vector<std::unique_ptr<Endpoint>> endpoints = [] {
    std::vector<std::unique_ptr<Endpoint>> made;
    made.push_back(MakeEndpoint("items", "/items/{id}", zun::HttpMethod::Get, "",
                                {{"id", BindingNativeType::Int32, ArgumentLocation::Path},
                                 {"verbose", BindingNativeType::Bool, ArgumentLocation::Any},
                                 {"tags", BindingNativeType::Vector, ArgumentLocation::Query},
                                 {"opts", BindingNativeType::Struct, ArgumentLocation::Any},
                                 {"doc", BindingNativeType::Object, ArgumentLocation::Body}},
                                false));
    made.push_back(MakeEndpoint("files", "/files/{+path}", zun::HttpMethod::None, "",
                                {{"path", BindingNativeType::String, ArgumentLocation::Path},
                                 {"userId", BindingNativeType::String, ArgumentLocation::Header},
                                 {"data", BindingNativeType::Object, ArgumentLocation::Body}},
                                true));
    made.push_back(MakeEndpoint("about", "/about", zun::HttpMethod::Post, "",
                                {{"name", BindingNativeType::String, ArgumentLocation::Any},
                                 {"n", BindingNativeType::Int64, ArgumentLocation::DirectOnly}},
                                false));
    // The request's method name is "PURGE" about half the time, so this custom-method endpoint can
    // actually be matched by name.
    made.push_back(MakeEndpoint("purge", "/p{#frag}", zun::HttpMethod::Other, "PURGE",
                                {{"frag", BindingNativeType::String, ArgumentLocation::Any},
                                 {"doc", BindingNativeType::Object, ArgumentLocation::Body}},
                                false));
    return made;
  }();
  return endpoints;
}

// Prefixes that lead toward each template, plus a bare slash and nothing at all; the six entries
// match the index range 0 to 5 drawn below, and a fuzzed tail follows each.
constexpr const char* kPathStarts[] = {"/items/", "/files/", "/about", "/p#", "/", ""};
// "userid" and "userId" differ only in case against the header argument userId; "verbose" and
// "opts" name arguments of the items endpoint that may come from anywhere.
constexpr const char* kHeaderNames[] = {"userid", "userId", "verbose", "opts", "x"};
// "nobody" names no argument of any endpoint; a sixth choice, index 5, sends a null name instead.
constexpr const char* kDirectNames[] = {"id", "name", "n", "doc", "nobody"};
// Besides plain types, a structured-suffix type, an upper-case type with a parameter and a
// non-structured type probe how the body's content type is recognised.
constexpr const char* kContentTypes[] = {"application/json",
                                         "application/x-yaml",
                                         "application/x-msgpack",
                                         "application/vnd.api+json",
                                         "APPLICATION/JSON;charset=utf-8",
                                         "text/plain"};

// Keeps every text and array a request points to alive until it is answered.
struct Storage {
  // A deque keeps its elements in place when more are added at the end, so pointers already handed
  // to the request stay valid while later texts and arrays are kept.
  std::deque<std::string> texts;
  std::deque<std::vector<zun::FlatValue>> elements;

  const char* Keep(std::string text) { return texts.emplace_back(std::move(text)).c_str(); }
};

// Draws a kind code from 0 to 11 and fills only the kinds that need no memory beyond the storage;
// collections nest at most three deep with up to three elements each, so one value tree holds at
// most 1 + 3 + 9 + 27 = 40 values.
zun::FlatValue MakeFlat(FuzzedDataProvider& input, Storage& storage, int depth) {
  zun::FlatValue value = zun::EmptyFlatValue();
  value.kind = input.ConsumeIntegralInRange<uint32_t>(0, 11);
  switch (static_cast<zun::FlatKind>(value.kind)) {
    case zun::FlatKind::Bool:
      // Any byte, not only 0 or 1, is sent as a boolean.
      value.payload.boolean = input.ConsumeIntegral<uint8_t>();
      break;
    case zun::FlatKind::Signed:
      value.payload.signedValue = input.ConsumeIntegral<int64_t>();
      break;
    case zun::FlatKind::Unsigned:
      value.payload.unsignedValue = input.ConsumeIntegral<uint64_t>();
      break;
    case zun::FlatKind::Float:
      value.payload.floatValue = input.ConsumeFloatingPoint<double>();
      break;
    case zun::FlatKind::BorrowedString: {
      const char* text = storage.Keep(input.ConsumeRandomLengthString(16));
      // The length is taken with strlen, so the span ends at the kept text's first NUL.
      value.payload.span = {text, static_cast<uint32_t>(std::strlen(text))};
      break;
    }
    case zun::FlatKind::Collection: {
      // This reference stays valid while the recursive calls below add more arrays to the same
      // deque.
      auto& elements = storage.elements.emplace_back();
      const size_t count = depth < 3 ? input.ConsumeIntegralInRange<size_t>(0, 3) : 0;
      for (size_t i = 0; i < count; ++i) elements.push_back(MakeFlat(input, storage, depth + 1));
      // The pointer is read only after every element is pushed, since push_back may move them; an
      // empty collection is sent as a null pointer with a count of zero.
      value.payload.span = {elements.empty() ? nullptr : elements.data(),
                            static_cast<uint32_t>(elements.size())};
      break;
    }
    default:
      // Owned kinds, blobs and structures need memory of their own: sent empty.
      value.kind = static_cast<uint32_t>(zun::FlatKind::Empty);
      break;
  }
  return value;
}

// Compares every byte of the record with zero, padding included.
bool AllZero(const zun::ResponseRecord& record) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  for (size_t i = 0; i < sizeof(record); ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "response broken: %s\n", what);
  std::abort();
}

void CheckResponse(const zun::ResponseRecord& record) {
  const bool hasError = record.errorText != nullptr;
  // An error flag and an error text must appear together or not at all.
  if ((record.errorFlag != 0) != hasError) Broken("error flag without text, or text without flag");
  if (hasError && record.errorText[0] == '\0') Broken("empty error text");
  // The route-failure status is allowed only with exactly the route-failure text, so no other
  // failure may borrow it.
  if (record.statusCode == zun::kInvalidFunctionStatus &&
      (!hasError || std::strcmp(record.errorText, zun::kInvalidFunction) != 0)) {
    Broken("status 404 for something else than a route failure");
  }
  // The text must be present even when there is no error, and a release operation must always be
  // set.
  if (record.text == nullptr) Broken("null text");
  if (record.release == nullptr) Broken("no release operation");
  if (record.headerCount != 0 && record.headers == nullptr) Broken("headers counted but missing");
}

}  // namespace

// Input is consumed in a fixed order: endpoint, method, name, path, context, headers, direct
// arguments, content type, body choice, then every remaining byte as the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const auto& endpoints = Endpoints();
  Endpoint& target = *endpoints[input.ConsumeIntegralInRange<size_t>(0, endpoints.size() - 1)];
  Storage storage;

  zun::IncomingRequest request{};
  request.method = input.ConsumeIntegralInRange<uint32_t>(0, 10);
  request.methodName = storage.Keep(input.ConsumeBool() ? "PURGE" : input.ConsumeRandomLengthString(8));
  request.path = storage.Keep(std::string(kPathStarts[input.ConsumeIntegralInRange<size_t>(0, 5)]) +
                              input.ConsumeRandomLengthString(64));
  // The low five bits of this byte select the Behaviour bits read by the invoker.
  request.requestContext = input.ConsumeIntegral<uint8_t>();

  std::vector<zun::RequestHeader> headers(input.ConsumeIntegralInRange<size_t>(0, 4));
  for (zun::RequestHeader& header : headers) {
    header.name = storage.Keep(input.ConsumeBool() ? kHeaderNames[input.ConsumeIntegralInRange<size_t>(0, 4)]
                                                   : input.ConsumeRandomLengthString(8));
    header.value = storage.Keep(input.ConsumeRandomLengthString(32));
  }
  request.headers = headers.empty() ? nullptr : headers.data();
  request.headerCount = static_cast<uint32_t>(headers.size());

  std::vector<zun::DirectArgument> directs(input.ConsumeIntegralInRange<size_t>(0, 3));
  for (zun::DirectArgument& direct : directs) {
    const uint8_t naming = input.ConsumeIntegralInRange<uint8_t>(0, 5);
    // Index 5 gives a direct argument with a null name.
    direct.name = naming < 5 ? kDirectNames[naming] : nullptr;
    direct.value = MakeFlat(input, storage, 0);
  }
  request.directArguments = directs.empty() ? nullptr : directs.data();
  request.directArgumentCount = static_cast<uint32_t>(directs.size());

  request.contentType = storage.Keep(kContentTypes[input.ConsumeIntegralInRange<size_t>(0, 5)]);
  // Drawn before the remaining bytes, because ConsumeRemainingBytes takes everything left.
  const bool hasBody = input.ConsumeBool();
  // The body lies in a buffer of exactly its size: reading past it is caught.
  const std::vector<uint8_t> bytes = input.ConsumeRemainingBytes<uint8_t>();
  std::unique_ptr<uint8_t[]> body(new uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), body.get());
  // With no body chosen the pointer is null while the size still counts the remaining bytes.
  request.body = hasBody ? body.get() : nullptr;
  request.bodySize = static_cast<uint32_t>(bytes.size());
  request.endpointBinding = &target.binding;

  // Value-initialised, so every field starts at zero before the entry fills it.
  zun::ResponseRecord response{};
  zun::HandleRequest(&response, &request);
  CheckResponse(response);
  if (response.bodySource != nullptr) {
    // A body source must come with working read and release operations; the source is released
    // before the record itself.
    if (response.bodyRead(response.bodySource, 7, 0, 0) != 7) Broken("body read");
    response.bodyRelease(response.bodySource);
  }
  // After release the whole record must be back to zero bytes.
  response.release(&response);
  if (!AllZero(response)) Broken("released record not zeroed");
  return 0;
}
