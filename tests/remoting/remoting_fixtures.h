// What the dispatcher tests share: functions and endpoints built by hand, an
// invoker that records what it was given and answers as told, requests built
// as the core builds them, and a response that releases itself.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binding/binding_context.h"
#include "binding/binding_function.h"
#include "boundary/flat_value_conversion.h"
#include "boundary/incoming_request.h"
#include "boundary/response_record.h"
#include "formats/canonical_text.h"
#include "remoting/handle_request.h"
#include "remoting/remoting_endpoint.h"
#include "remoting/remoting_request.h"
#include "remoting/remoting_result.h"
#include "remoting/remoting_route.h"

namespace zun::remoting_test {

struct ArgumentSpec {
  std::string name;
  BindingNativeType type = BindingNativeType::String;
  ArgumentLocation location = ArgumentLocation::Any;
  bool optional = false;
};

// What a body source did, seen from the test after the source is gone.
struct BodySourceLog {
  std::vector<uintptr_t> reads;
  bool destroyed = false;
};

class RecordingBodySource : public ResponseBodySource {
 public:
  RecordingBodySource(std::shared_ptr<BodySourceLog> log, uint32_t size)
      : log_(std::move(log)), size_(size) {}
  ~RecordingBodySource() override { log_->destroyed = true; }
  uint32_t Read(uintptr_t first, uintptr_t second, uintptr_t third) override {
    log_->reads.insert(log_->reads.end(), {first, second, third});
    return static_cast<uint32_t>(first + second + third);
  }
  [[nodiscard]] uint32_t Size() const override { return size_; }

 private:
  std::shared_ptr<BodySourceLog> log_;
  uint32_t size_;
};

// Records the argument values (as canonical text) and the request record it
// was given; answers with `answer` or fails with `failure`, and applies the
// response settings it was told to.
class CapturingInvoker : public RemotingInvoker {
 public:
  struct Call {
    std::vector<std::string> arguments;
    bool hadRequest = false;
    RemotingRequest request;  // arguments span cleared: it points into the call
    uintptr_t requestContext = 0;
  };

  uintptr_t PrepareArguments(RemotingResult& result, std::span<BindingProperty> arguments,
                             uintptr_t requestContext) override {
    ++prepareCount;
    preparedContext = requestContext;
    prepared.clear();
    for (const BindingProperty& value : arguments) prepared.push_back(CanonicalText(value));
    if (prepareFailure) result.result.Fail(*prepareFailure);
    if (throwInPrepare) throwInPrepare();
    return handle;
  }
  void Invoke(RemotingResult& result, RemotingRequest* request, uintptr_t handleGiven,
              uintptr_t requestContext) override {
    Call call;
    call.requestContext = requestContext;
    invokedHandle = handleGiven;
    if (request != nullptr) {
      call.hadRequest = true;
      call.request = *request;
      call.request.arguments = {};
      for (const BindingProperty& value : request->arguments) call.arguments.push_back(CanonicalText(value));
    }
    calls.push_back(std::move(call));
    if (throwInInvoke) throwInInvoke();
    if (failure) {
      result.result.Fail(*failure);
    } else {
      result.result.Value() = answer;
    }
    result.statusCode = status;
    result.text = text;
    result.headers = headers;
    result.flags = flags;
    result.format = format;
    if (bodyLog) result.bodySource = std::make_unique<RecordingBodySource>(bodyLog, bodySize);
  }
  void ReleaseArguments(uintptr_t handleGiven) override { released.push_back(handleGiven); }
  [[nodiscard]] const StaticTypeId* RequestType() const override { return requestType; }

  // Set by the test.
  BindingProperty answer;
  std::optional<std::string> failure;
  std::optional<std::string> prepareFailure;
  std::function<void()> throwInPrepare;  // called, when set, to throw from there
  std::function<void()> throwInInvoke;
  uint32_t status = 0;
  std::string text;
  std::map<std::string, std::string> headers;
  uint8_t flags = 0;
  WireBodyFormat format = WireBodyFormat::Default;
  std::shared_ptr<BodySourceLog> bodyLog;
  uint32_t bodySize = 0;
  uintptr_t handle = 0;
  const StaticTypeId* requestType = nullptr;

  // Seen by the test.
  int prepareCount = 0;
  uintptr_t preparedContext = 0;
  uintptr_t invokedHandle = 0;
  std::vector<std::string> prepared;  // the values of the last PrepareArguments
  std::vector<Call> calls;
  std::vector<uintptr_t> released;
};

// A function with its endpoint and binding, as registration would leave them.
class TestEndpoint {
 public:
  TestEndpoint(std::string name, std::vector<ArgumentSpec> arguments, std::string pathTemplate = {},
               HttpMethod method = HttpMethod::None, std::string methodName = {}) {
    function_.name = std::move(name);
    function_.context = &context_;
    for (ArgumentSpec& spec : arguments) {
      BindingArgument argument;
      argument.name = spec.name;
      argument.optional = spec.optional;
      argument.type.nativeType = spec.type;
      function_.arguments.push_back(std::move(argument));
      endpoint_.argumentLocations.push_back(spec.location);
    }
    auto invoker = std::make_unique<CapturingInvoker>();
    invoker_ = invoker.get();
    endpoint_.function = &function_;
    endpoint_.invoker = std::move(invoker);
    endpoint_.pathTemplate = std::move(pathTemplate);
    endpoint_.method = method;
    endpoint_.methodName = std::move(methodName);
    CompileEndpointRoute(endpoint_);
    binding_.context = &context_;
    binding_.endpoint = &endpoint_;
  }

  [[nodiscard]] CapturingInvoker& Invoker() { return *invoker_; }
  [[nodiscard]] RemotingEndpoint& Endpoint() { return endpoint_; }
  [[nodiscard]] EndpointBinding& Binding() { return binding_; }
  [[nodiscard]] BindingContext& Context() { return context_; }

 private:
  BindingContext context_;
  BindingFunction function_;
  RemotingEndpoint endpoint_;
  CapturingInvoker* invoker_ = nullptr;
  EndpointBinding binding_;
};

// An IncomingRequest laid out as the core lays it out; the texts it points
// at live as long as the builder.
class RequestBuilder {
 public:
  RequestBuilder& Method(HttpMethod method, std::string name = {}) {
    request_.method = static_cast<uint32_t>(method);
    request_.methodName = Keep(std::move(name));
    return *this;
  }
  RequestBuilder& MethodCode(uint32_t code) {
    request_.method = code;
    return *this;
  }
  RequestBuilder& Path(std::string path) {
    request_.path = Keep(std::move(path));
    return *this;
  }
  RequestBuilder& Header(std::string name, std::string value) {
    headers_.push_back({Keep(std::move(name)), Keep(std::move(value))});
    return *this;
  }
  // A named (or, with nullopt, unnamed) direct argument holding a string.
  RequestBuilder& Direct(std::optional<std::string> name, const std::string& text) {
    FlatValue value = EmptyFlatValue();
    value.kind = static_cast<uint32_t>(FlatKind::BorrowedString);
    value.payload.span.data = Keep(text);
    value.payload.span.count = static_cast<uint32_t>(text.size());
    return Direct(std::move(name), value);
  }
  RequestBuilder& Direct(std::optional<std::string> name, FlatValue value) {
    direct_.push_back({name ? Keep(std::move(*name)) : nullptr, value});
    return *this;
  }
  // The body's bytes are copied into a buffer of exactly their size, so no
  // NUL follows them unless they hold one (and reading past them is caught).
  RequestBuilder& Body(std::string contentType, const std::string& bytes) {
    request_.contentType = Keep(std::move(contentType));
    body_ = std::make_unique<char[]>(bytes.size());
    std::memcpy(body_.get(), bytes.data(), bytes.size());
    request_.body = body_.get();
    request_.bodySize = static_cast<uint32_t>(bytes.size());
    return *this;
  }
  RequestBuilder& Context(uintptr_t context) {
    request_.requestContext = context;
    return *this;
  }

  [[nodiscard]] IncomingRequest& For(EndpointBinding& binding) { return ForUserData(&binding); }
  // For a function found in an API description: its userData.
  [[nodiscard]] IncomingRequest& ForUserData(void* userData) {
    request_.endpointBinding = userData;
    if (request_.path == nullptr) request_.path = Keep("");
    if (request_.contentType == nullptr) request_.contentType = Keep("");
    if (request_.methodName == nullptr) request_.methodName = Keep("");
    request_.headers = headers_.empty() ? nullptr : headers_.data();
    request_.headerCount = static_cast<uint32_t>(headers_.size());
    request_.directArguments = direct_.empty() ? nullptr : direct_.data();
    request_.directArgumentCount = static_cast<uint32_t>(direct_.size());
    return request_;
  }

 private:
  const char* Keep(std::string text) { return texts_.emplace_back(std::move(text)).c_str(); }

  IncomingRequest request_{};
  std::deque<std::string> texts_;
  std::vector<RequestHeader> headers_;
  std::vector<DirectArgument> direct_;
  std::unique_ptr<char[]> body_;
};

// A response record the test owns; released through its own operation.
struct Response {
  Response() { std::memset(static_cast<void*>(&record), 0, sizeof(record)); }
  Response(const Response&) = delete;
  Response& operator=(const Response&) = delete;
  ~Response() {
    if (record.release != nullptr) record.release(&record);
  }

  [[nodiscard]] std::string Error() const { return record.errorText != nullptr ? record.errorText : ""; }
  [[nodiscard]] bool Failed() const { return record.errorFlag != 0; }
  // Packed fields are read by value: a reference to one may be misaligned.
  [[nodiscard]] uint32_t Status() const { return record.statusCode; }
  // The result value in canonical text.
  [[nodiscard]] std::string Value() const {
    FlatStatus status{};
    BindingProperty value;
    if (!FlatToValue(status, value, record.result, "result")) {
      std::string message = status.errorText != nullptr ? status.errorText : "";
      ReleaseFlatStatus(status);
      return "conversion failed: " + message;
    }
    return CanonicalText(value);
  }

  ResponseRecord record;
};

// Dispatches `builder`'s request to `endpoint` through the core's entry.
inline void Dispatch(TestEndpoint& endpoint, RequestBuilder& builder, Response& response) {
  HandleRequest(&response.record, &builder.For(endpoint.Binding()));
}

}  // namespace zun::remoting_test
