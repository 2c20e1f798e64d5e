// Registering C++ functions for remoting. One call publishes a function: the
// registry gets its BindingFunction (name, arguments with the native types of
// the C++ parameters, return type, texts, flags), the server context its
// RemotingEndpoint (method, path template, argument locations) with an
// invoker that converts argument values to the parameters and the return
// value back:
//
//   Party GetParty(int32_t partyId);
//   RegisterFunction(context, {.name = "GetParty", .method = HttpMethod::Get,
//                              .path = "/v1/parties/{partyId}", .arguments = {InPath("partyId")}},
//                    GetParty);
//
// Free functions, lambdas and member functions (with their object) are all
// accepted; see remoting/function_invoker.h for the parameters and return
// types a function may have. Records and enumerations that a signature uses
// must be registered first: a function that names a type not registered is
// refused with a message naming both. So is a path template with a literal
// '?', which could never match: routes are matched on the path up to the
// query.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/binding_member_type.h"
#include "remoting/function_declaration.h"
#include "remoting/function_invoker.h"
#include "remoting/remoting_server_context.h"
#include "remoting/reply.h"

namespace zun {

// The endpoint entered, or null with the reason (also logged).
struct [[nodiscard]] RegistrationOutcome {
  const RemotingEndpoint* endpoint = nullptr;
  std::string error;

  explicit operator bool() const { return endpoint != nullptr; }
};

namespace registration_detail {

// Code, element code and registered type of a parameter or return type.
template <typename T>
BindingTypeRef TypeRefOf(const BindingContext& context) {
  using Value = std::remove_cvref_t<T>;
  BindingTypeRef ref;
  if constexpr (kIsReply<Value>) {
    return TypeRefOf<typename Value::ValueType>(context);  // described by its value
  } else if constexpr (std::is_void_v<Value>) {
    return ref;
  } else if constexpr (std::is_same_v<Value, BindingResult>) {
    ref.nativeType = BindingNativeType::Object;  // a dynamic value, or a failure
    return ref;
  } else {
    ref.nativeType = NativeTypeOf<Value>();
    ref.elementType = ElementTypeOf<Value>();
    if (const StaticTypeId* referenced = ReferencedIdentityOf<Value>(); referenced != nullptr) {
      ref.typeInfo = context.FindType(*referenced);
    }
    return ref;
  }
}

// The spelling of the registered type T refers to, or "" when it refers to none.
template <typename T>
std::string ReferencedOf() {
  using Value = std::remove_cvref_t<T>;
  if constexpr (kIsReply<Value>) {
    return ReferencedOf<typename Value::ValueType>();
  } else if constexpr (std::is_void_v<Value> || std::is_same_v<Value, BindingResult>) {
    return {};
  } else {
    using Referenced = ReferencedTypeOf<Value>;
    if constexpr (std::is_void_v<Referenced>) {
      return {};
    } else {
      return SpellStaticType<Referenced>();
    }
  }
}

template <typename Tuple>
struct ArgumentTypes;
template <typename... Natives>
struct ArgumentTypes<std::tuple<Natives...>> {
  static std::vector<BindingTypeRef> Of(const BindingContext& context) {
    return {TypeRefOf<Natives>(context)...};
  }
  static std::vector<std::string> Referenced() { return {ReferencedOf<Natives>()...}; }
};

// The reason `declaration` cannot describe a function of `argumentCount` arguments,
// or "" when it can.
std::string CheckDeclaration(const FunctionDeclaration& declaration, size_t argumentCount);

// The reason the function cannot be entered because a type it names (in
// `referenced`, beside the resolved `types`, the result last) is not
// registered, or "" when all are.
std::string CheckTypes(const FunctionDeclaration& declaration, const std::vector<BindingTypeRef>& types,
                       const std::vector<std::string>& referenced);

std::vector<InvokerArgument> InvokerArguments(const FunctionDeclaration& declaration,
                                              const std::vector<BindingTypeRef>& types);

// Builds the BindingFunction and the endpoint and enters both.
RegistrationOutcome Enter(RemotingServerContext& context, const FunctionDeclaration& declaration,
                          const std::vector<BindingTypeRef>& argumentTypes, const BindingTypeRef& returns,
                          std::unique_ptr<RemotingInvoker> invoker);

RegistrationOutcome Refuse(std::string error);

template <typename Signature, typename Callable>
RegistrationOutcome RegisterWithSignature(RemotingServerContext& context,
                                          const FunctionDeclaration& declaration, Callable callable) {
  using Invoker = FunctionInvoker<Callable, Signature>;
  using Return = typename Signature::ReturnType;
  if (std::string error = CheckDeclaration(declaration, Invoker::kArgumentCount); !error.empty()) {
    return Refuse(std::move(error));
  }
  const std::vector<BindingTypeRef> types = ArgumentTypes<typename Invoker::Arguments>::Of(context);
  const BindingTypeRef returns = TypeRefOf<Return>(context);
  std::vector<BindingTypeRef> all = types;
  all.push_back(returns);
  std::vector<std::string> referenced = ArgumentTypes<typename Invoker::Arguments>::Referenced();
  referenced.push_back(ReferencedOf<Return>());
  if (std::string error = CheckTypes(declaration, all, referenced); !error.empty()) {
    return Refuse(std::move(error));
  }
  auto invoker = std::make_unique<Invoker>(std::move(callable), context, std::string(declaration.name),
                                           InvokerArguments(declaration, types), returns.typeInfo);
  return Enter(context, declaration, types, returns, std::move(invoker));
}

}  // namespace registration_detail

// A free function, function pointer or lambda (with one call operator).
template <typename Callable>
requires(!std::is_member_function_pointer_v<std::remove_cvref_t<Callable>>) RegistrationOutcome
    RegisterFunction(RemotingServerContext& context, const FunctionDeclaration& declaration,
                     Callable&& callable) {
  using Stored = std::decay_t<Callable>;
  using Signature = typename CallableSignature<std::remove_pointer_t<Stored>>::Signature;
  return registration_detail::RegisterWithSignature<Signature, Stored>(
      context, declaration, Stored(std::forward<Callable>(callable)));
}

// A member function, called on `object`, which must outlive the context.
template <typename Object, typename Method>
requires std::is_member_function_pointer_v<Method> RegistrationOutcome RegisterFunction(
    RemotingServerContext& context, const FunctionDeclaration& declaration, Method method, Object* object) {
  using Signature = typename CallableSignature<Method>::Signature;
  return registration_detail::RegisterWithSignature<Signature>(context, declaration,
                                                               BoundMember<Object, Method>{object, method});
}

}  // namespace zun
