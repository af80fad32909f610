/*
 * Produces a canonical JSON encoding: one fixed byte string for a given value, whatever order its
 * object members were inserted in. canonical_json_bytes drives the recursive write_value.
 * write_value sorts each object's members by name_before, writes strings through write_string with
 * a minimal escape set and numbers through std::to_chars, and emits no white space.
 * canonicalize_json instead returns a rebuilt JSON value rather than bytes. Lease signatures are
 * verified over these bytes, so their exact form matters.
 */
#include "core/canonical_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zelkor {

namespace {

// Byte order of names: unsigned byte comparison, a prefix before its extensions.
bool name_before(const std::string& a, const std::string& b) {
  // Compares only the shared prefix first: "Z" (0x5A) sorts before "a" (0x61), and a byte 0xC3
  // sorts after "z" because bytes are read unsigned.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y;
  }
  // When the names are equal over the shared length, the shorter one comes first, so "ab" precedes
  // "abc".
  return a.size() < b.size();
}

// Escapes only the quote, the backslash and bytes below 0x20. Every other byte, including UTF-8
// sequences and 0x7F, is copied as it is, so no validity check happens here.
void write_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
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
        if (byte < 0x20U) {
          out += "\\u00";
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0x0FU]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

void write_float(std::string& out, double value) {
  // NaN and the infinities have no JSON form, so they are written as null.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[64];
  // Gives the shortest text that reads back to the same double, choosing fixed or scientific form,
  // so 2.0 is written as 2 and 1e21 as 1e+21. The 64-byte buffer exceeds any such output.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

template <class Int>
void write_integer(std::string& out, Int value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// Writes the value with no white space. Objects and arrays recurse, so nesting depth is bounded
// only by the stack.
void write_value(std::string& out, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::object: {
      // Sorted here by byte order whatever order the container keeps.
      std::vector<const nlohmann::json::object_t::value_type*> members;
      members.reserve(value.size());
      for (const auto& member : value.get_ref<const nlohmann::json::object_t&>()) {
        members.push_back(&member);
      }
      // Sorting pointers leaves the value untouched. Names within one object are distinct, so the
      // order is total and the output deterministic.
      std::sort(members.begin(), members.end(),
                [](const auto* a, const auto* b) { return name_before(a->first, b->first); });
      out.push_back('{');
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0) out.push_back(',');
        write_string(out, members[i]->first);
        out.push_back(':');
        write_value(out, members[i]->second);
      }
      out.push_back('}');
      return;
    }
    case nlohmann::json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : value) {
        if (!first) out.push_back(',');
        first = false;
        write_value(out, element);
      }
      out.push_back(']');
      return;
    }
    case nlohmann::json::value_t::string:
      write_string(out, value.get_ref<const std::string&>());
      return;
    case nlohmann::json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    // Signed and unsigned integers keep their own type, so values above the signed range, up to
    // 2^64−1, print exactly.
    case nlohmann::json::value_t::number_integer:
      write_integer(out, value.get<std::int64_t>());
      return;
    case nlohmann::json::value_t::number_unsigned:
      write_integer(out, value.get<std::uint64_t>());
      return;
    case nlohmann::json::value_t::number_float:
      write_float(out, value.get<double>());
      return;
    // Binary and discarded values have no JSON text and collapse to null, like null itself.
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
      out += "null";
      return;
  }
}

}  // namespace

// Returns a deep copy in which every nested object is rebuilt. Arrays keep their element order and
// scalars are copied unchanged.
nlohmann::json canonicalize_json(const nlohmann::json& value) {
  if (value.is_object()) {
    // The value type keeps an object's members in byte order of their names already; the
    // copy is rebuilt member by member so nested values are canonical too.
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, member] : value.items()) out[name] = canonicalize_json(member);
    return out;
  }
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& element : value) out.push_back(canonicalize_json(element));
    return out;
  }
  return value;
}

// Starts from an empty string; the same value always yields the same bytes.
std::string canonical_json_bytes(const nlohmann::json& value) {
  std::string out;
  write_value(out, value);
  return out;
}

}  // namespace zelkor
