// Lenient readers of the members of a stored document or audit payload, for building what the
// cashier sees (receipts, reports, audit details). Reading only to show never fails: a missing
// member or one of another JSON type gives the caller's fixed default.
// Pure functions of the caller's value; safe from any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zelkor {

// The member's value when `object` is a JSON object that has it; null otherwise.
const nlohmann::json* payload_member(const nlohmann::json& object, std::string_view name);

// The member's text when it is a JSON string, else the empty text.
std::string payload_string(const nlohmann::json& object, std::string_view name);

// A JSON integer that fits a signed 64-bit integer; none for reals (3.0 included), unsigned
// values above 2^63 - 1 and every other type.
std::optional<std::int64_t> whole_number_value(const nlohmann::json& value);
// The same rule applied to a member; none when the member is absent.
std::optional<std::int64_t> payload_whole_number(const nlohmann::json& object,
                                                 std::string_view name);

// The member as a real number when it is any JSON number, else `fallback`.
double payload_real(const nlohmann::json& object, std::string_view name, double fallback);

// The member when it is a JSON boolean, else `fallback`.
bool payload_bool(const nlohmann::json& object, std::string_view name, bool fallback);

}  // namespace zelkor
