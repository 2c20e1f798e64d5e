// The parts of function registration that do not depend on the C++
// signature: checking the description, building the BindingFunction and the
// endpoint, entering them.
#include "remoting/function_registration.h"

#include <algorithm>

#include "boundary/route_template.h"
#include "diagnostics/format_text.h"
#include "diagnostics/log_groups.h"
#include "diagnostics/log_message.h"
#include "remoting/registration_messages.h"

namespace zun::registration_detail {

namespace {

// Builds the registry record for one function into `holder` and returns a raw pointer to it, while
// `holder` keeps ownership. It indexes argumentTypes by each declared argument's position, so it
// relies on CheckDeclaration having matched the declared argument count to the signature.
BindingFunction* NewFunction(const FunctionDeclaration& declaration,
                             const std::vector<BindingTypeRef>& argumentTypes, const BindingTypeRef& returns,
                             std::unique_ptr<BindingFunction>& holder) {
  holder = std::make_unique<BindingFunction>();
  BindingFunction& function = *holder;
  function.name = declaration.name;
  for (size_t index = 0; index < declaration.arguments.size(); ++index) {
    const ArgumentDeclaration& described = declaration.arguments[index];
    BindingArgument& argument = function.arguments.emplace_back();
    argument.name = described.name;
    argument.description = described.description;
    argument.optional = described.optional;
    argument.type = argumentTypes[index];
    // A published type overrides the derived one only when set; an unset one leaves the argument's
    // default.
    if (described.publishedType.IsSet()) argument.publishedType = described.publishedType;
  }
  function.returns = returns;
  if (declaration.publishedReturns.IsSet()) function.publishedReturns = declaration.publishedReturns;
  // Empty tags are dropped, so {"", "parties"} yields only "parties".
  for (const std::string_view tag : declaration.tags) {
    if (!tag.empty()) function.tags.emplace_back(tag);
  }
  function.description = declaration.description;
  function.help = declaration.help;
  function.threadSafe = declaration.threadSafe;
  function.async = declaration.async;
  return holder.get();
}

// The invoker moves into the endpoint, and argumentLocations keeps one entry per declared argument
// in declaration order, which the dispatcher reads by argument position.
std::unique_ptr<RemotingEndpoint> NewEndpoint(const FunctionDeclaration& declaration,
                                              std::unique_ptr<RemotingInvoker> invoker) {
  auto endpoint = std::make_unique<RemotingEndpoint>();
  endpoint->invoker = std::move(invoker);
  endpoint->pathTemplate = declaration.path;
  endpoint->method = declaration.method;
  // The method name is kept only for HttpMethod::Other; for every other code it stays empty.
  if (declaration.method == HttpMethod::Other) endpoint->methodName = declaration.methodName;
  endpoint->argumentLocations.reserve(declaration.arguments.size());
  for (const ArgumentDeclaration& argument : declaration.arguments)
    endpoint->argumentLocations.push_back(argument.location);
  return endpoint;
}

// A '?' in the literal text of a template: the route could never match, as
// the query is cut off the path before routes are matched.
bool HasLiteralQuery(std::string_view pathTemplate) {
  // An exact route (no parameters) is searched as one path; otherwise only literal pieces are
  // searched, so a '?' is found only in fixed text.
  const CompiledRoute route = CompileRoute(pathTemplate);
  if (route.exact) return route.exactPath.find('?') != std::string::npos;
  return std::any_of(route.pieces.begin(), route.pieces.end(), [](const RoutePiece& piece) {
    return piece.kind == RoutePiece::Kind::Literal && piece.literal.find('?') != std::string::npos;
  });
}

}  // namespace

// The first failing check wins, in this order: missing name, argument count differing from the C++
// parameter count, Other without a method name, literal '?'. An empty string means the declaration
// passed.
std::string CheckDeclaration(const FunctionDeclaration& declaration, size_t argumentCount) {
  if (declaration.name.empty()) return registration_messages::kNoName;
  if (declaration.arguments.size() != argumentCount) {
    return FormatText(registration_messages::kArgumentCount, declaration.name, declaration.arguments.size(),
                      argumentCount);
  }
  if (declaration.method == HttpMethod::Other && declaration.methodName.empty()) {
    return FormatText(registration_messages::kNoMethodName, declaration.name);
  }
  if (HasLiteralQuery(declaration.path)) {
    return FormatText(registration_messages::kQueryInTemplate, declaration.name, declaration.path);
  }
  return {};
}

std::string CheckTypes(const FunctionDeclaration& declaration, const std::vector<BindingTypeRef>& types,
                       const std::vector<std::string>& referenced) {
  // Walks the shorter list. An entry is refused when its C++ type names a registered type
  // (non-empty spelling) that the context did not resolve (null typeInfo): a Party parameter whose
  // record was never registered yields a message naming the function and "Party".
  for (size_t index = 0; index < types.size() && index < referenced.size(); ++index) {
    if (!referenced[index].empty() && types[index].typeInfo == nullptr) {
      return FormatText(registration_messages::kUnregisteredType, declaration.name, referenced[index]);
    }
  }
  return {};
}

// Pairs each declared argument's name and optional flag with its resolved type by position;
// `types` must hold at least as many entries as there are declared arguments.
std::vector<InvokerArgument> InvokerArguments(const FunctionDeclaration& declaration,
                                              const std::vector<BindingTypeRef>& types) {
  std::vector<InvokerArgument> arguments;
  arguments.reserve(declaration.arguments.size());
  for (size_t index = 0; index < declaration.arguments.size(); ++index) {
    arguments.push_back(InvokerArgument{std::string(declaration.arguments[index].name),
                                        declaration.arguments[index].optional, types[index]});
  }
  return arguments;
}

// The reason is logged at error level and returned with a null endpoint, so the outcome tests
// false.
RegistrationOutcome Refuse(std::string error) {
  LogMessage(LogLevel::Error, log_groups::DBG, "%s", error.c_str());
  return RegistrationOutcome{nullptr, std::move(error)};
}

RegistrationOutcome Enter(RemotingServerContext& context, const FunctionDeclaration& declaration,
                          const std::vector<BindingTypeRef>& argumentTypes, const BindingTypeRef& returns,
                          std::unique_ptr<RemotingInvoker> invoker) {
  std::unique_ptr<BindingFunction> function;
  // The returned pointer is not needed here: `function` owns the record and is moved into the
  // context next.
  NewFunction(declaration, argumentTypes, returns, function);
  const RemotingEndpoint* endpoint =
      context.AddEndpoint(std::move(function), NewEndpoint(declaration, std::move(invoker)));
  // A null endpoint from AddEndpoint is reported with the kNameTaken message naming the function.
  if (endpoint == nullptr) return Refuse(FormatText(registration_messages::kNameTaken, declaration.name));
  return RegistrationOutcome{endpoint, {}};
}

}  // namespace zun::registration_detail
