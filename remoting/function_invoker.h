// The invoker of a registered C++ callable. PrepareArguments converts each
// argument value into the native type of its parameter by the value-to-native
// rules; Invoke calls the callable with them (and with the request record and
// the response settings where it takes them) and converts its return value
// by the native-to-value rules.
//
// Parameters are sorted by their type:
//   RemotingRequest& / const RemotingRequest&   the request record
//   ResponseSettings&                           the call's response settings
//   anything else                               an argument, in order
// Return types: void (an Empty result), BindingResult (taken as the result,
// failure included), Reply<T> (its value as T, or its failure's message with
// its status), or any type with binding rules.
#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/binding_member_rules.h"
#include "binding/binding_result.h"
#include "binding/binding_type_ref.h"
#include "binding/conversion_messages.h"
#include "remoting/callable_signature.h"
#include "remoting/registration_messages.h"
#include "remoting/remoting_invoker.h"
#include "remoting/remoting_request.h"
#include "remoting/remoting_result.h"
#include "remoting/reply.h"
#include "remoting/response_settings.h"

namespace zun {

enum class ParameterRole { Argument, Request, Response };

template <typename Param>
constexpr ParameterRole RoleOf() {
  using T = std::remove_cvref_t<Param>;
  if constexpr (std::is_same_v<T, RemotingRequest>) {
    static_assert(std::is_reference_v<Param>, "take the request record by reference");
    return ParameterRole::Request;
  } else if constexpr (std::is_same_v<T, ResponseSettings>) {
    return ParameterRole::Response;
  } else {
    return ParameterRole::Argument;
  }
}

namespace invoker_detail {

template <typename Collected, typename... Params>
struct CollectArguments {
  using type = Collected;
};
template <typename... Collected, typename Param, typename... Rest>
struct CollectArguments<std::tuple<Collected...>, Param, Rest...> {
  using type = typename CollectArguments<
      std::conditional_t<RoleOf<Param>() == ParameterRole::Argument,
                         std::tuple<Collected..., std::remove_cvref_t<Param>>, std::tuple<Collected...>>,
      Rest...>::type;
};

}  // namespace invoker_detail

// The native arguments of a parameter list: one value per argument parameter.
template <typename... Params>
using ArgumentTuple = typename invoker_detail::CollectArguments<std::tuple<>, Params...>::type;

// For each parameter, its position among the argument parameters.
template <typename... Params>
constexpr std::array<size_t, sizeof...(Params)> ArgumentPositions() {
  constexpr std::array<bool, sizeof...(Params)> isArgument{(RoleOf<Params>() == ParameterRole::Argument)...};
  std::array<size_t, sizeof...(Params)> positions{};
  size_t next = 0;
  for (size_t index = 0; index < sizeof...(Params); ++index) {
    positions[index] = next;
    if (isArgument[index]) ++next;
  }
  return positions;
}

template <typename... Params>
constexpr bool TakesRequest() {
  return ((RoleOf<Params>() == ParameterRole::Request) || ...);
}

// What the invoker needs of each argument besides its C++ type.
struct InvokerArgument {
  std::string name;
  bool optional = false;
  BindingTypeRef type;
};

template <typename Callable, typename Signature>
class FunctionInvoker;

template <typename Callable, typename Return, typename... Params>
class FunctionInvoker<Callable, SignatureOf<Return, Params...>> final : public RemotingInvoker {
 public:
  using Arguments = ArgumentTuple<Params...>;
  static constexpr size_t kArgumentCount = std::tuple_size_v<Arguments>;

  FunctionInvoker(Callable callable, const BindingContext& context, std::string functionName,
                  std::vector<InvokerArgument> arguments, const BindingTypeInfo* returnTypeInfo)
      : callable_(std::move(callable)),
        context_(&context),
        functionName_(std::move(functionName)),
        arguments_(std::move(arguments)),
        returnTypeInfo_(returnTypeInfo) {}

  uintptr_t PrepareArguments(RemotingResult& result, std::span<BindingProperty> values,
                             uintptr_t /*requestContext*/) override {
    if (values.size() != kArgumentCount || arguments_.size() != kArgumentCount) {
      result.result.Fail(registration_messages::kValueCount, functionName_, values.size(), kArgumentCount);
      return 0;
    }
    auto natives = std::make_unique<Arguments>();
    ConvertAll(result.result, *natives, values, std::make_index_sequence<kArgumentCount>{});
    if (!result.result.Ok()) return 0;
    return reinterpret_cast<uintptr_t>(natives.release());
  }

  void Invoke(RemotingResult& result, RemotingRequest* request, uintptr_t handle,
              uintptr_t requestContext) override {
    auto* natives = reinterpret_cast<Arguments*>(handle);
    if (natives == nullptr) {
      result.result.Fail(registration_messages::kNotPrepared, functionName_);
      return;
    }
    // A function that takes the record but is called without one gets a
    // record of its own, holding what the call knows.
    std::optional<RemotingRequest> fallback;
    if (TakesRequest<Params...>() && request == nullptr) {
      fallback.emplace();
      fallback->requestContext = requestContext;
      fallback->context = context_;
      request = &*fallback;
    }
    ResponseSettings response(result);
    try {
      CallAndConvert(result, *natives, request, response);
    } catch (const std::exception& failure) {
      result.result.Fail(registration_messages::kFunctionThrew, functionName_, failure.what());
    } catch (...) {
      result.result.Fail(registration_messages::kFunctionThrewUnknown, functionName_);
    }
  }

  void ReleaseArguments(uintptr_t handle) override { delete reinterpret_cast<Arguments*>(handle); }

  [[nodiscard]] const StaticTypeId* RequestType() const override {
    if constexpr (TakesRequest<Params...>()) {
      return &StaticType::Get<RemotingRequest>();
    } else {
      return nullptr;
    }
  }

 private:
  static constexpr std::array<size_t, sizeof...(Params)> kPositions = ArgumentPositions<Params...>();

  template <size_t... Index>
  void ConvertAll([[maybe_unused]] BindingResult& status, [[maybe_unused]] Arguments& natives,
                  [[maybe_unused]] std::span<BindingProperty> values, std::index_sequence<Index...>) const {
    (ConvertOne(status, std::get<Index>(natives), values[Index], arguments_[Index]), ...);
  }

  template <typename Native>
  void ConvertOne(BindingResult& status, Native& native, const BindingProperty& value,
                  const InvokerArgument& argument) const {
    if (!status.Ok()) return;
    if (value.Kind() == BindingKind::Empty) {
      // Nothing arrived: an optional argument keeps its default, and a
      // dynamic value may itself be empty.
      if (argument.optional || std::is_same_v<Native, BindingProperty>) return;
      status.Fail(conversion_messages::kRequired, argument.name);
      return;
    }
    BindingMemberRules<Native>::ToNative(status, native, value, argument.name, argument.type.typeInfo,
                                         *context_);
  }

  template <size_t Index>
  decltype(auto) Parameter(Arguments& natives, RemotingRequest* request, ResponseSettings& response) {
    using Param = std::tuple_element_t<Index, std::tuple<Params...>>;
    constexpr ParameterRole kRole = RoleOf<Param>();
    if constexpr (kRole == ParameterRole::Request) {
      return static_cast<RemotingRequest&>(*request);
    } else if constexpr (kRole == ParameterRole::Response) {
      return static_cast<ResponseSettings&>(response);
    } else {
      using Native = std::tuple_element_t<kPositions[Index], Arguments>;
      // By-value and rvalue parameters take the native over; it is released
      // after the call anyway.
      using Passed = std::conditional_t<std::is_lvalue_reference_v<Param>, Native&, Native&&>;
      return static_cast<Passed>(std::get<kPositions[Index]>(natives));
    }
  }

  template <size_t... Index>
  decltype(auto) Call([[maybe_unused]] Arguments& natives, [[maybe_unused]] RemotingRequest* request,
                      [[maybe_unused]] ResponseSettings& response, std::index_sequence<Index...>) {
    return callable_(Parameter<Index>(natives, request, response)...);
  }

  void CallAndConvert(RemotingResult& result, Arguments& natives, RemotingRequest* request,
                      ResponseSettings& response) {
    constexpr auto kAll = std::index_sequence_for<Params...>{};
    using Value = std::remove_cvref_t<Return>;
    if constexpr (std::is_void_v<Return>) {
      Call(natives, request, response, kAll);
    } else if constexpr (std::is_same_v<Value, BindingResult>) {
      result.result = Call(natives, request, response, kAll);
    } else if constexpr (kIsReply<Value>) {
      const Value& reply = Call(natives, request, response, kAll);
      if (!reply.Ok()) {
        result.result.Fail(std::string_view(reply.Error().message));
        result.statusCode = reply.Error().status;
      } else if constexpr (!std::is_void_v<typename Value::ValueType>) {
        BindingMemberRules<typename Value::ValueType>::ToValue(result.result, reply.Value(), returnTypeInfo_,
                                                               *context_);
      }
    } else {
      const Value& value = Call(natives, request, response, kAll);
      BindingMemberRules<Value>::ToValue(result.result, value, returnTypeInfo_, *context_);
    }
  }

  Callable callable_;
  const BindingContext* context_;
  std::string functionName_;
  std::vector<InvokerArgument> arguments_;
  const BindingTypeInfo* returnTypeInfo_;
};

}  // namespace zun
