// The request entry and the dispatcher: route check, argument binding, the
// call through the endpoint's invoker, and the response.
#include "remoting/handle_request.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "binding/binding_context.h"
#include "binding/binding_function.h"
#include "boundary/ascii.h"
#include "boundary/flat_value_conversion.h"
#include "boundary/incoming_request.h"
#include "boundary/percent_decoding.h"
#include "boundary/request_method.h"
#include "boundary/response_record.h"
#include "formats/body_decoding.h"
#include "remoting/argument_binding.h"
#include "remoting/remoting_endpoint.h"
#include "remoting/remoting_messages.h"
#include "remoting/remoting_request.h"
#include "remoting/remoting_result.h"
#include "remoting/remoting_route.h"
#include "remoting/response_writer.h"

namespace zun {

namespace {

// 100-nanosecond units since 1970-01-01 UTC.
[[nodiscard]] int64_t CurrentRequestTime() {
  // Converts the wall clock to ticks of 100 nanoseconds; one second is 10,000,000 ticks.
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(sinceEpoch)
      .count();
}

// Null C strings from the request become empty views, so later code never dereferences a null
// name, path or value.
[[nodiscard]] std::string_view TextOrEmpty(const char* text) {
  return text == nullptr ? std::string_view() : text;
}

// With a null header array the map is empty; a name delivered twice keeps the later value, because
// insert_or_assign overwrites.
[[nodiscard]] NamedTexts DeliveredHeaders(const IncomingRequest& request) {
  NamedTexts headers;
  if (request.headers == nullptr) return headers;
  headers.reserve(request.headerCount);
  for (uint32_t index = 0; index < request.headerCount; ++index) {
    const RequestHeader& header = request.headers[index];
    headers.insert_or_assign(std::string(TextOrEmpty(header.name)), std::string(TextOrEmpty(header.value)));
  }
  return headers;
}

// Header values for the arguments that take headers, keyed by the argument's
// own name, in argument order: the argument's name is lower-cased, the
// delivered names are not.
[[nodiscard]] NamedTextList HeaderCandidates(const BindingFunction& function,
                                             const RemotingEndpoint& endpoint, const NamedTexts& delivered) {
  NamedTextList candidates;
  if (delivered.empty()) return candidates;
  for (size_t position = 0; position < function.arguments.size(); ++position) {
    // An argument with no recorded location is treated as Any, so it can still take a header.
    const ArgumentLocation location = position < endpoint.argumentLocations.size()
                                          ? endpoint.argumentLocations[position]
                                          : ArgumentLocation::Any;
    if (location != ArgumentLocation::Any && location != ArgumentLocation::Header) continue;
    const std::string& name = function.arguments[position].name;
    // Only a delivered name that is already lower case can match: an argument "userId" is looked
    // up as "userid".
    const auto found = delivered.find(AsciiLowerCase(name));
    if (found != delivered.end()) candidates.emplace_back(name, found->second);
  }
  return candidates;
}

[[nodiscard]] QueryParameters QueryOf(std::string_view path) {
  // Everything after the first '?' is parsed as the query: "/v1/parties?x=1" yields "x=1", and a
  // path without '?' yields no parameters.
  const size_t question = path.find('?');
  if (question == std::string_view::npos) return {};
  return ParseQuery(path.substr(question + 1));
}

// Linear search; on return `position` holds the match's index, or the argument count when none
// matches.
[[nodiscard]] const BindingArgument* FirstArgumentNamed(const BindingFunction& function,
                                                        std::string_view name, size_t& position) {
  for (position = 0; position < function.arguments.size(); ++position) {
    if (function.arguments[position].name == name) return &function.arguments[position];
  }
  return nullptr;
}

// Direct arguments replace what the texts bound; no location check applies.
// An unnamed one at position i fills argument i + the path parameter count.
void BindDirectArguments(const BindingFunction& function, const IncomingRequest& request,
                         size_t pathParameterCount, std::span<BindingProperty> values,
                         BindingResult& status) {
  if (request.directArguments == nullptr) return;
  for (uint32_t index = 0; index < request.directArgumentCount && status.Ok(); ++index) {
    const DirectArgument& entry = request.directArguments[index];
    // The default position serves unnamed entries: with two path parameters, entry 0 fills
    // argument 2. A named entry overwrites `position` through FirstArgumentNamed.
    size_t position = index + pathParameterCount;
    const bool found = entry.name != nullptr ? FirstArgumentNamed(function, entry.name, position) != nullptr
                                             : position < function.arguments.size();
    if (!found) {
      if (entry.name != nullptr) {
        status.Fail(kUnknownArgument, entry.name, function.name);
      } else {
        status.Fail(kUnknownArgument, position, function.name);
      }
      return;
    }
    // This name labels conversion errors: the entry's own name, or the name of the argument at
    // that position.
    const std::string_view path = entry.name != nullptr ? std::string_view(entry.name)
                                                        : std::string_view(function.arguments[position].name);
    FlatStatus conversion{};
    BindingProperty converted;
    if (!FlatToValue(conversion, converted, entry.value, path)) {
      status.Fail(std::string_view(TextOrEmpty(conversion.errorText)));
      // The error text is copied into `status` before the conversion's status is released.
      ReleaseFlatStatus(conversion);
      return;
    }
    // A converted value replaces whatever header, path or query binding put at that position.
    values[position] = std::move(converted);
  }
}

// The body fills the first Body argument; its failure replaces an earlier
// error, and it runs whether or not binding failed before.
void BindBody(const RemotingEndpoint& endpoint, const IncomingRequest& request,
              std::span<BindingProperty> values, BindingResult& status) {
  if (request.body == nullptr) return;
  size_t position = 0;
  while (position < endpoint.argumentLocations.size() &&
         endpoint.argumentLocations[position] != ArgumentLocation::Body) {
    ++position;
  }
  // With no Body argument, or one beyond the value count, the body is ignored and the existing
  // status stands.
  if (position >= endpoint.argumentLocations.size() || position >= values.size()) return;
  // The codec is chosen from the content type; an absent content type is passed as empty.
  BindingResult decoded =
      DecodeBody(ChooseBodyCodec(TextOrEmpty(request.contentType)), request.body, request.bodySize);
  if (!decoded.Ok()) {
    // ReplaceError rather than Fail: a body error overrides any message left by earlier steps.
    status.ReplaceError(decoded.ErrorMessage());
    return;
  }
  values[position] = std::move(decoded.Value());
}

// Gives a request-record parameter the call context, the receive time in 100-nanosecond ticks, the
// matched method, name and path, and all delivered headers.
void FillRequestRecord(RemotingRequest& record, const BindingContext& context, const RequestMatch& match,
                       const IncomingRequest& request, const NamedTexts& headers) {
  record.requestContext = request.requestContext;
  record.context = &context;
  record.receivedAt = CurrentRequestTime();
  record.method = match.method;
  record.methodName = match.methodName;
  record.path = match.path;
  record.headers = headers;
}

// Steps before the call: texts, then direct arguments, then the body. The
// first error stops the first two; the body runs regardless.
void BindArguments(const RequestMatch& match, const IncomingRequest& request, const NamedTexts& delivered,
                   std::span<BindingProperty> values, BindingResult& status) {
  const BindingFunction& function = *match.function;
  const RemotingEndpoint& endpoint = *match.endpoint;
  const NamedTextList headers = HeaderCandidates(function, endpoint, delivered);
  const QueryParameters query = QueryOf(match.path);
  ArgumentBinder binder(function, endpoint, values, status);
  binder.BindRequestArguments(headers, match.parameters, query);
  if (status.Ok()) {
    // Unnamed direct arguments are placed after the path parameters, so the matched path parameter
    // count is passed along.
    BindDirectArguments(function, request, match.parameters.size(), values, status);
  }
  BindBody(endpoint, request, values, status);
}

// Prepares and invokes when binding succeeded; `handle` is set as soon as
// the arguments are prepared, so that it is released even if Invoke throws.
void Invoke(BindingContext& context, const RequestMatch& match, const IncomingRequest& request,
            const NamedTexts& delivered, std::span<BindingProperty> values, RemotingResult& result,
            uintptr_t& handle) {
  RemotingInvoker* invoker = match.endpoint->invoker.get();
  // A missing invoker fails the result; that or an earlier binding failure skips the call, and the
  // result is then written as an error.
  if (invoker == nullptr) result.result.Fail(kFunctionNotCallable, match.function->name);
  if (!result.result.Ok()) return;
  // The handle goes into the caller's guard at once, so a preparation that fails but still
  // returned a handle is released too.
  handle = invoker->PrepareArguments(result, values, request.requestContext);
  if (!result.result.Ok()) return;
  // A request record is built only when the invoker's request type asks for one; it is a local,
  // valid only for this call, and receives the bound values.
  if (IsRequestRecordType(invoker->RequestType())) {
    RemotingRequest record;
    FillRequestRecord(record, context, match, request, delivered);
    record.arguments = values;
    invoker->Invoke(result, &record, handle, request.requestContext);
  } else {
    invoker->Invoke(result, nullptr, handle, request.requestContext);
  }
}

// Hands a prepared handle back to the invoker on every way out of the call.
class PreparedArguments {
 public:
  // The invoker is dereferenced only when a handle was set, which happens only after Invoke found
  // it non-null.
  explicit PreparedArguments(RemotingInvoker* invoker) : invoker_(invoker) {}
  PreparedArguments(const PreparedArguments&) = delete;
  PreparedArguments& operator=(const PreparedArguments&) = delete;
  ~PreparedArguments() {
    // Zero means no arguments were prepared, so nothing is released.
    if (handle != 0) invoker_->ReleaseArguments(handle);
  }
  uintptr_t handle = 0;

 private:
  RemotingInvoker* invoker_;
};

// The values of one call: functions of a few arguments keep them inline,
// and only as many are made as the function takes.
class ArgumentValues {
 public:
  // Up to eight values are constructed inside the object's inline buffer; more spill to a vector.
  // Three arguments use inline storage, twelve a vector of twelve. The span always covers exactly
  // `count` values.
  explicit ArgumentValues(size_t count) {
    if (count > kInlineValues) {
      spilled_.resize(count);
      values_ = spilled_;
    } else {
      auto* first = reinterpret_cast<BindingProperty*>(inline_.data());
      // The buffer holds raw bytes, so the values must be constructed here and destroyed by hand
      // in the destructor.
      std::uninitialized_default_construct_n(first, count);
      values_ = std::span<BindingProperty>(first, count);
    }
  }
  ArgumentValues(const ArgumentValues&) = delete;
  ArgumentValues& operator=(const ArgumentValues&) = delete;
  ~ArgumentValues() {
    // Only inline values are destroyed by hand; the vector destroys its own. With a count of zero
    // both are empty and nothing happens.
    if (spilled_.empty()) std::destroy(values_.begin(), values_.end());
  }

  [[nodiscard]] std::span<BindingProperty> Span() const { return values_; }

 private:
  static constexpr size_t kInlineValues = 8;

  // Aligned for BindingProperty so that constructing values in place inside it is valid.
  alignas(BindingProperty) std::array<std::byte, kInlineValues * sizeof(BindingProperty)> inline_;
  std::vector<BindingProperty> spilled_;
  std::span<BindingProperty> values_;
};

void CallFunction(BindingContext& context, const RequestMatch& match, ResponseRecord& response,
                  const IncomingRequest& request) {
  RemotingResult result;
  // Declared before `prepared`, so the prepared handle is released before the values it was made
  // from are destroyed.
  const ArgumentValues arguments(match.function->arguments.size());
  const std::span<BindingProperty> values = arguments.Span();
  const NamedTexts delivered = DeliveredHeaders(request);
  BindArguments(match, request, delivered, values, result.result);
  // The guard exists even when binding failed; its handle then stays 0 and nothing is released.
  PreparedArguments prepared(match.endpoint->invoker.get());
  Invoke(context, match, request, delivered, values, result, prepared.handle);
  // The response is written while the prepared handle is still held; release happens when
  // `prepared` leaves scope.
  WriteResponse(response, result, &context);
}

// Writes a failure carrying the invalid-function status; no binding context is passed to the
// writer.
void AnswerInvalidFunction(ResponseRecord& response) {
  RemotingResult result;
  result.result.Fail(kInvalidFunction);
  result.statusCode = kInvalidFunctionStatus;
  WriteResponse(response, result, nullptr);
}

// The answer when an exception reached the entry: the message in the result
// like any other failure. When not even that can be allocated, the record
// keeps the error flag without a text.
void AnswerUnhandled(ResponseRecord& response, std::string_view what) noexcept {
  // Anything a partial write left in the record is released first, and the release operation is
  // stored again.
  ReleaseResponse(&response);
  response.release = &ReleaseResponse;
  try {
    RemotingResult result;
    result.result.Fail(kRequestNotHandled, what);
    WriteResponse(response, result, nullptr);
  } catch (...) {
    // If building the message itself throws, the record is emptied once more and only the error
    // flag is set.
    ReleaseResponse(&response);
    response.release = &ReleaseResponse;
    response.errorFlag = 1;
  }
}

void DispatchRequest(ResponseRecord& response, IncomingRequest* request) {
  // The endpoint binding is the opaque pointer stored with the function; a null request, binding,
  // context or endpoint each ends in the invalid-function answer.
  const auto* binding =
      request != nullptr ? static_cast<const EndpointBinding*>(request->endpointBinding) : nullptr;
  if (binding == nullptr || binding->context == nullptr || binding->endpoint == nullptr) {
    // Emptied here because HandleEndpointRequest, which normally does it, is not reached.
    ReleaseResponse(&response);
    response.release = &ReleaseResponse;
    AnswerInvalidFunction(response);
    return;
  }
  HandleEndpointRequest(*binding->context, *binding->endpoint, response, *request);
}

}  // namespace

void HandleEndpointRequest(BindingContext& context, const RemotingEndpoint& endpoint,
                           ResponseRecord& response, const IncomingRequest& request) {
  // Every later path writes into an emptied record whose release operation is this library's, so
  // the core can free what it gets.
  ReleaseResponse(&response);
  response.release = &ReleaseResponse;

  // Only this endpoint's route is matched, as a one-element span; a request whose method or path
  // does not fit gets the invalid-function answer instead of a call.
  const RemotingRoute route = MakeRemotingRoute(endpoint);
  RequestMatch match;
  match.method = HttpMethodOfRequest(request.method);
  // For Other the method travels as text; for every other code the name stays empty.
  if (match.method == HttpMethod::Other) match.methodName = TextOrEmpty(request.methodName);
  match.path = TextOrEmpty(request.path);
  if (route.function == nullptr || !MatchRoutes(match, std::span<const RemotingRoute>(&route, 1))) {
    AnswerInvalidFunction(response);
    return;
  }
  CallFunction(context, match, response, request);
}

// The core's entry: no exception crosses it.
void ZUN_CALL HandleRequest(ResponseRecord* response, IncomingRequest* request) {
  // With no response record there is nowhere to report, so the request is dropped.
  if (response == nullptr) return;
  try {
    DispatchRequest(*response, request);
  } catch (const std::exception& failure) {
    AnswerUnhandled(*response, failure.what());
  } catch (...) {
    AnswerUnhandled(*response, kUnknownException);
  }
}

}  // namespace zun
