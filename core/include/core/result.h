// Errors as values. `Expected<T, E>` is tl::expected that the compiler will not let a caller
// drop; `Result<T>` (app_error.h) is the form every operation above the core returns.
// ZELKOR_TRY and ZELKOR_TRY_VOID propagate a failure to the caller, so a function reads as its
// happy path.
#pragma once

#include <tl/expected.hpp>
#include <utility>

namespace zelkor {

template <class T, class E>
class [[nodiscard]] Expected : public tl::expected<T, E> {
 public:
  using Base = tl::expected<T, E>;
  using Base::Base;
  Expected(const Base& other) : Base(other) {}        // NOLINT(google-explicit-constructor)
  Expected(Base&& other) : Base(std::move(other)) {}  // NOLINT(google-explicit-constructor)
};

template <class E>
tl::unexpected<std::decay_t<E>> fail(E&& error) {
  return tl::unexpected<std::decay_t<E>>(std::forward<E>(error));
}

}  // namespace zelkor

#define ZELKOR_TRY_CONCAT_INNER(a, b) a##b
#define ZELKOR_TRY_CONCAT(a, b) ZELKOR_TRY_CONCAT_INNER(a, b)

// The value of an Expected (or tl::expected) expression, moved out; on failure the enclosing
// function returns its error (through fail), so the function's own return type must accept an
// unexpected of that error type. A GCC/Clang statement expression; __extension__ keeps
// -Wpedantic quiet about it. The name of the held result is unique per use, so uses can nest.
#define ZELKOR_TRY(...) ZELKOR_TRY_IMPL(ZELKOR_TRY_CONCAT(zelkor_try_, __COUNTER__), __VA_ARGS__)
#define ZELKOR_TRY_IMPL(held, ...)                             \
  __extension__({                                              \
    auto&& held = (__VA_ARGS__);                               \
    if (!held) return ::zelkor::fail(std::move(held.error())); \
    std::move(*held);                                          \
  })

// The same for an expression whose value is not wanted (an Expected<void, E> in particular).
#define ZELKOR_TRY_VOID(...) \
  ZELKOR_TRY_VOID_IMPL(ZELKOR_TRY_CONCAT(zelkor_try_, __COUNTER__), __VA_ARGS__)
#define ZELKOR_TRY_VOID_IMPL(held, ...)                        \
  do {                                                         \
    auto&& held = (__VA_ARGS__);                               \
    if (!held) return ::zelkor::fail(std::move(held.error())); \
  } while (false)
