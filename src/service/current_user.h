// CurrentUser: the cashier who unlocked the register, as the application state holds it and the
// status shows it.
// Thread contract: a plain value; safe from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace zelkor {

struct CurrentUser {
  std::int64_t user_id = 0;
  std::string user_name;
  bool operator==(const CurrentUser&) const = default;
};

}  // namespace zelkor
