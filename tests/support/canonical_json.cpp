/*
 * Turns a nlohmann::json value into compact JSON text whose bytes depend only on the value, not on
 * the spacing or member order of any text it was parsed from. canonical_json starts one empty
 * string, and write_value walks the tree recursively, appending to that same string. Strings and
 * floating numbers go through write_string and write_double. Non-finite doubles, null, discarded
 * and binary values all come out as null.
 */
#include "canonical_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace zelkor::test_support {
namespace {

// Escapes only the quote, the backslash and bytes below 0x20; bytes from 0x7F up are copied as
// they are, so UTF-8 passes through unchanged.
void write_string(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : text) {
    // The range test uses this unsigned copy because a signed char would make UTF-8 bytes
    // negative, and they would be taken for controls.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0x0f]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

// With no format argument, to_chars writes the shortest text that reads back to the same double,
// so 1e3 gives "1000". Sixty-four bytes are more than any such text needs.
void write_double(double number, std::string& out) {
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  char buffer[64];
  // The shortest form that reads back to the same number.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, result.ptr);
}

void write_value(const nlohmann::json& value, std::string& out) {
  switch (value.type()) {
    case nlohmann::json::value_t::object: {
      // Holds views of the names and pointers to the members, not copies; they stay valid while
      // value lives.
      std::vector<std::pair<std::string_view, const nlohmann::json*>> members;
      members.reserve(value.size());
      for (auto it = value.begin(); it != value.end(); ++it) {
        members.emplace_back(it.key(), &it.value());
      }
      // string_view compares with char_traits<char>, which orders as unsigned bytes.
      std::sort(members.begin(), members.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      out.push_back('{');
      bool first = true;
      for (const auto& [name, member] : members) {
        if (!first) out.push_back(',');
        first = false;
        write_string(name, out);
        out.push_back(':');
        write_value(*member, out);
      }
      out.push_back('}');
      break;
    }
    case nlohmann::json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : value) {
        if (!first) out.push_back(',');
        first = false;
        write_value(element, out);
      }
      out.push_back(']');
      break;
    }
    case nlohmann::json::value_t::string:
      write_string(value.get_ref<const std::string&>(), out);
      break;
    case nlohmann::json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    case nlohmann::json::value_t::number_integer:
      // Signed and unsigned values take separate paths so that both int64 minimum and uint64
      // maximum print exactly.
      out += std::to_string(value.get<std::int64_t>());
      break;
    case nlohmann::json::value_t::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      break;
    case nlohmann::json::value_t::number_float:
      write_double(value.get<double>(), out);
      break;
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
    case nlohmann::json::value_t::binary:
      out += "null";
      break;
  }
}

}  // namespace

std::string canonical_json(const nlohmann::json& value) {
  std::string out;
  write_value(value, out);
  return out;
}

}  // namespace zelkor::test_support
