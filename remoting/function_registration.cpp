// The parts of function registration that do not depend on the C++
// signature: checking the description, building the BindingFunction and the
// endpoint, entering them.
#include "remoting/function_registration.h"

#include "diagnostics/format_text.h"
#include "diagnostics/log_groups.h"
#include "diagnostics/log_message.h"
#include "remoting/registration_messages.h"

namespace zun::registration_detail {

namespace {

BindingFunction* NewFunction(const FunctionSpec& spec, const std::vector<BindingTypeRef>& argumentTypes,
                             const BindingTypeRef& returns, std::unique_ptr<BindingFunction>& holder) {
  holder = std::make_unique<BindingFunction>();
  BindingFunction& function = *holder;
  function.name = spec.name;
  for (size_t index = 0; index < spec.arguments.size(); ++index) {
    const ArgumentSpec& described = spec.arguments[index];
    BindingArgument& argument = function.arguments.emplace_back();
    argument.name = described.name;
    argument.description = described.description;
    argument.optional = described.optional;
    argument.type = argumentTypes[index];
    if (described.publishedType.IsSet()) argument.publishedType = described.publishedType;
  }
  function.returns = returns;
  if (spec.publishedReturns.IsSet()) function.publishedReturns = spec.publishedReturns;
  for (const std::string_view tag : spec.tags) {
    if (!tag.empty()) function.tags.emplace_back(tag);
  }
  function.description = spec.description;
  function.help = spec.help;
  function.threadSafe = spec.threadSafe;
  function.async = spec.async;
  return holder.get();
}

std::unique_ptr<RemotingEndpoint> NewEndpoint(const FunctionSpec& spec, std::unique_ptr<RemotingInvoker> invoker) {
  auto endpoint = std::make_unique<RemotingEndpoint>();
  endpoint->invoker = std::move(invoker);
  endpoint->pathTemplate = spec.path;
  endpoint->method = spec.method;
  if (spec.method == HttpMethod::Other) endpoint->methodName = spec.methodName;
  endpoint->argumentLocations.reserve(spec.arguments.size());
  for (const ArgumentSpec& argument : spec.arguments) endpoint->argumentLocations.push_back(argument.location);
  return endpoint;
}

}  // namespace

std::string CheckSpec(const FunctionSpec& spec, size_t argumentCount) {
  if (spec.name.empty()) return registration_messages::kNoName;
  if (spec.arguments.size() != argumentCount) {
    return FormatText(registration_messages::kArgumentCount, spec.name, spec.arguments.size(), argumentCount);
  }
  if (spec.method == HttpMethod::Other && spec.methodName.empty()) {
    return FormatText(registration_messages::kNoMethodName, spec.name);
  }
  return {};
}

std::vector<InvokerArgument> InvokerArguments(const FunctionSpec& spec, const std::vector<BindingTypeRef>& types) {
  std::vector<InvokerArgument> arguments;
  arguments.reserve(spec.arguments.size());
  for (size_t index = 0; index < spec.arguments.size(); ++index) {
    arguments.push_back(InvokerArgument{std::string(spec.arguments[index].name), spec.arguments[index].optional,
                                        types[index]});
  }
  return arguments;
}

RegistrationOutcome Refuse(std::string error) {
  LogMessage(LogLevel::Error, log_groups::DBG, "%s", error.c_str());
  return RegistrationOutcome{nullptr, std::move(error)};
}

RegistrationOutcome Enter(RemotingServerContext& context, const FunctionSpec& spec,
                          const std::vector<BindingTypeRef>& argumentTypes, const BindingTypeRef& returns,
                          std::unique_ptr<RemotingInvoker> invoker) {
  std::unique_ptr<BindingFunction> function;
  NewFunction(spec, argumentTypes, returns, function);
  const RemotingEndpoint* endpoint = context.AddEndpoint(std::move(function), NewEndpoint(spec, std::move(invoker)));
  if (endpoint == nullptr) return Refuse(FormatText(registration_messages::kNameTaken, spec.name));
  return RegistrationOutcome{endpoint, {}};
}

}  // namespace zun::registration_detail
