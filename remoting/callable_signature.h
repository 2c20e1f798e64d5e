// The return type and parameter types of a C++ callable: a function, a
// function pointer, a member function pointer, or an object with one
// non-template call operator (a lambda).
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

namespace zun {

template <typename Return, typename... Params>
struct SignatureOf {
  using ReturnType = Return;
  using Parameters = std::tuple<Params...>;
  using Signature = SignatureOf;  // what every CallableSignature derives from
};

template <typename Callable>
struct CallableSignature : CallableSignature<decltype(&std::remove_cvref_t<Callable>::operator())> {};

template <typename R, typename... A>
struct CallableSignature<R(A...)> : SignatureOf<R, A...> {};
template <typename R, typename... A>
struct CallableSignature<R(A...) noexcept> : SignatureOf<R, A...> {};
template <typename R, typename... A>
struct CallableSignature<R (*)(A...)> : SignatureOf<R, A...> {};
template <typename R, typename... A>
struct CallableSignature<R (*)(A...) noexcept> : SignatureOf<R, A...> {};
template <typename R, typename C, typename... A>
struct CallableSignature<R (C::*)(A...)> : SignatureOf<R, A...> {};
template <typename R, typename C, typename... A>
struct CallableSignature<R (C::*)(A...) const> : SignatureOf<R, A...> {};
template <typename R, typename C, typename... A>
struct CallableSignature<R (C::*)(A...) noexcept> : SignatureOf<R, A...> {};
template <typename R, typename C, typename... A>
struct CallableSignature<R (C::*)(A...) const noexcept> : SignatureOf<R, A...> {};

// A member function bound to its object, callable like a free function.
template <typename Object, typename Method>
struct BoundMember {
  Object* object;
  Method method;

  template <typename... A>
  decltype(auto) operator()(A&&... arguments) const {
    return (object->*method)(std::forward<A>(arguments)...);
  }
};

}  // namespace zun
