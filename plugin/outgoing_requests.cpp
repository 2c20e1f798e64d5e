// PluginBase: requests to other services through the core, telemetry, and
// the text form of a request's outcome.
#include <cstring>

#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "boundary/flat_value_conversion.h"
#include "boundary/incoming_request.h"
#include "boundary/request_method.h"
#include "boundary/response_record.h"
#include "diagnostics/format_text.h"
#include "plugin/plugin_base.h"
#include "plugin/plugin_messages.h"

namespace zun {

namespace {

// A structure with one string member per parameter.
BindingResult ParametersToValue(const RequestParameters& parameters) {
  // Each parameter becomes a string member with the same name, so {"id": "7"} becomes a structure
  // with one member id holding "7". An empty map gives an empty structure.
  BindingProperty value;
  value.MakeStructure();
  for (const auto& [name, text] : parameters) value.Member(name).SetString(text);
  return BindingResult(std::move(value));
}

}  // namespace

// Joins message and status as "%1 (%2)", so a 404 with message "Not found" reads "Not found
// (404)".
std::string ToText(const RequestError& error) {
  return FormatText(messages::kRequestErrorText, error.message, error.status);
}

// An empty optional means the request succeeded, and it reads "Success".
std::string ToText(const std::optional<RequestError>& error) {
  return error.has_value() ? ToText(*error) : std::string(messages::kRequestSuccess);
}

std::optional<RequestError> PluginBase::SendPluginRequest(uint32_t method, const std::string& path,
                                                          const RequestParameters& parameters) {
  ResponseRecord response;
  // Zeroed so that errorText and release stay null unless the core fills them; both are tested
  // below.
  std::memset(&response, 0, sizeof(response));
  const char* methodName = RequestMethodName(method);
  BindingResult value = ParametersToValue(parameters);
  // If conversion fails, nothing is sent: the result has status 400, and its text embeds the
  // conversion error, which is itself formatted with status 0.
  if (!value.Ok()) {
    const RequestError conversion{0, std::string(value.ErrorMessage())};
    return RequestError{400, FormatText(messages::kRequestNotSent, methodName, path, conversion)};
  }
  // The parameters travel as one unnamed direct argument.
  DirectArgument argument{nullptr, EmptyFlatValue()};
  (void)ValueToFlat(argument.value, value.Value(), bindingContext_);

  IncomingRequest request;
  std::memset(&request, 0, sizeof(request));
  request.method = RequestMethodCode(method);
  request.path = path.c_str();
  request.directArguments = &argument;
  request.directArgumentCount = 1;
  request.requestContext = coreContext_;
  SendRequest(&response, &request);

  std::optional<RequestError> result;
  // A null errorText means success. Otherwise the text is copied into the formatted message here,
  // before the response's release callback can free it.
  if (const char* errorText = response.errorText; errorText != nullptr) {
    result =
        RequestError{response.statusCode, FormatText(messages::kErrorResponse, methodName, path, errorText)};
  }
  ReleaseFlatValue(argument.value);
  if (auto release = response.release; release != nullptr) release(&response);
  return result;
}

std::optional<RequestError> PluginBase::PostRequest(const std::string& path,
                                                    const RequestParameters& parameters) {
  return SendPluginRequest(WireWord(HttpMethod::Post), path, parameters);
}

std::future<std::optional<RequestError>> PluginTelemetrySink::SendTelemetryEvent(
    const std::string& eventName, const RequestParameters& parameters) {
  std::promise<std::optional<RequestError>> promise;
  // PostRequest runs synchronously, so the returned future is already ready. An event named
  // "login" posts to "/telemetry/v1/events/login".
  promise.set_value(plugin_.PostRequest(messages::kTelemetryPathPrefix + eventName, parameters));
  return promise.get_future();
}

}  // namespace zun
