/*
 * Supplies the readers that turn parsed JSON values into typed fields, and the error messages they
 * fail with. Each reader checks the value's type and returns either the field or a message built
 * from invalid_type and describe. The text, list and any-value readers move out of a mutable value
 * instead of copying. describe names a value's kind and shows scalars inline; float_text renders
 * doubles in plain decimal notation and is also used by JsonWriter. detail holds the integer range
 * checks.
 */
#include "core/json_read.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace zelkor::json_read {

namespace {

// A text quoted the way the messages show it: between double quotes, with the quote, the
// backslash and control characters escaped by a backslash.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20U) {
          char escape[16];
          std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
          out += escape;
        } else {
          out.push_back(c);
        }
    }
  }
  out += '"';
  return out;
}

// Puts the kind, a space, then the shown part in backticks, as in integer `42`.
std::string grave(std::string_view kind, std::string_view inner) {
  std::string out(kind);
  out += " `";
  out += inner;
  out += '`';
  return out;
}

}  // namespace

std::string float_text(double value) {
  // Non-finite values get fixed words, since their to_chars text has no exponent to split.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The shortest round-trip digits, then written out in plain notation: 1e21 as
  // "1000000000000000000000.0", 1.8446744073709552e19 as "18446744073709552000.0".
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  // Scientific to_chars output always has one leading digit, an optional fraction and a signed
  // exponent, so 123.45 gives 1.2345e+02 and the 'e' is always present.
  const std::size_t e = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, e);
  std::string_view exponent_text = scientific.substr(e + 1);
  if (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
  int exponent = 0;
  // std::from_chars rejects a leading plus sign, which is why it is removed above.
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

  std::string out;
  if (!mantissa.empty() && mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  const int point = exponent + 1;  // digits before the decimal point
  // Trace for 0.00125: mantissa 1.25, exponent −3, digits 125, point −2, giving "0." then two
  // zeros then 125, which is 0.00125.
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
    out += ".0";
  } else {
    // The point falls inside the digits: 123.45 has point 3 over the digits 12345.
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

// Containers are named by kind only, without contents; strings are shown through quoted().
std::string describe(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return grave("boolean", value.get<bool>() ? "true" : "false");
    case nlohmann::json::value_t::number_integer:
      return grave("integer", std::to_string(value.get<std::int64_t>()));
    case nlohmann::json::value_t::number_unsigned:
      return grave("integer", std::to_string(value.get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float:
      return grave("floating point", float_text(value.get<double>()));
    case nlohmann::json::value_t::string:
      return "string " + quoted(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    case nlohmann::json::value_t::binary:
      return "byte array";
    case nlohmann::json::value_t::discarded:
      return "unit value";
  }
  return "unit value";
}

std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
  std::string out = "invalid type: " + describe(found) + ", expected ";
  out += expected;
  return out;
}

std::string invalid_value(const nlohmann::json& found, std::string_view expected) {
  std::string out = "invalid value: " + describe(found) + ", expected ";
  out += expected;
  return out;
}

std::string missing_field(std::string_view name) { return grave("missing field", name); }

std::string invalid_length(std::size_t length, std::string_view expected) {
  std::string out = "invalid length " + std::to_string(length) + ", expected ";
  out += expected;
  return out;
}

namespace detail {

// The parser stores non-negative integers as unsigned, so both integer types are accepted. An
// unsigned value above 2^63−1 gives none.
std::optional<std::int64_t> as_signed(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (!std::in_range<std::int64_t>(u)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

// A negative signed value gives none, so −1 is refused rather than wrapped.
std::optional<std::uint64_t> as_unsigned(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    const auto s = value.get<std::int64_t>();
    if (s < 0) return std::nullopt;
    return static_cast<std::uint64_t>(s);
  }
  return std::nullopt;
}

}  // namespace detail

// Takes a mutable value and moves the string out, which leaves the source string moved-from;
// callers must not read it afterwards.
ReadResult<std::string> text(nlohmann::json& value) {
  if (!value.is_string()) return fail(invalid_type(value, "a string"));
  return std::move(value.get_ref<std::string&>());
}

ReadResult<std::int64_t> i64(const nlohmann::json& value) { return integer<std::int64_t>(value); }

ReadResult<std::uint64_t> u64(const nlohmann::json& value) { return integer<std::uint64_t>(value); }

// Also accepts integers and converts them. Integers beyond 2^53 may round, so 2^64−1 becomes
// 1.8446744073709552e19.
ReadResult<double> f64(const nlohmann::json& value) {
  if (value.is_number_float()) return value.get<double>();
  if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
  return fail(invalid_type(value, "f64"));
}

ReadResult<bool> boolean(const nlohmann::json& value) {
  if (!value.is_boolean()) return fail(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

ReadResult<std::vector<std::string>> text_list(nlohmann::json& value) {
  return list_of(text)(value);
}

// Moves the whole array out without checking its elements.
ReadResult<std::vector<nlohmann::json>> value_list(nlohmann::json& value) {
  if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
  return std::move(value.get_ref<nlohmann::json::array_t&>());
}

// Accepts any type, null included, and moves the value out.
ReadResult<nlohmann::json> any_value(nlohmann::json& value) { return std::move(value); }

}  // namespace zelkor::json_read
