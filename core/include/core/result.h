// Errors as values. `Expected<T, E>` is tl::expected that the compiler will not let a caller
// drop; `Result<T>` (app_error.h) is the form every operation above the core returns.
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
