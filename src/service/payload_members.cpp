/*
 * Reads members of a JSON payload without ever failing. Each reader first finds the member through
 * payload_member, which gives null unless the value is an object holding that name. It then checks
 * the member's JSON type and otherwise returns an empty text, none, or the caller's fallback.
 * whole_number_value holds the one integer rule, used both for a bare value and for a member.
 */
#include "service/payload_members.h"

#include <limits>

namespace zelkor {

const nlohmann::json* payload_member(const nlohmann::json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::string payload_string(const nlohmann::json& object, std::string_view name) {
  const nlohmann::json* value = payload_member(object, name);
  return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

std::optional<std::int64_t> whole_number_value(const nlohmann::json& value) {
  // Unsigned values are tested first, since signed 64 bits cannot hold all of them:
  // 9223372036854775808 gives none, while 42 gives 42.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(u);
  }
  // A real such as 3.0 fails both this test and the unsigned one, so it gives none.
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::int64_t> payload_whole_number(const nlohmann::json& object,
                                                 std::string_view name) {
  const nlohmann::json* value = payload_member(object, name);
  return value == nullptr ? std::nullopt : whole_number_value(*value);
}

double payload_real(const nlohmann::json& object, std::string_view name, double fallback) {
  const nlohmann::json* value = payload_member(object, name);
  // is_number also accepts integers, so a member holding 5 reads as 5.0.
  return value != nullptr && value->is_number() ? value->get<double>() : fallback;
}

bool payload_bool(const nlohmann::json& object, std::string_view name, bool fallback) {
  const nlohmann::json* value = payload_member(object, name);
  return value != nullptr && value->is_boolean() ? value->get<bool>() : fallback;
}

}  // namespace zelkor
