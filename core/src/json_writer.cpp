/*
 * Builds JSON text incrementally from begin/end, key and value calls, placing commas itself rather
 * than building a tree. Each open container pushes a flag onto first_ that marks whether it has
 * received a value yet. after_key_ lets the value that follows a key skip the comma step. Invalid
 * UTF-8 is either replaced or recorded as the first fault, which finish reports and take ignores.
 * Callers must balance begin and end calls and follow each key with exactly one value.
 */
#include "core/json_writer.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/json_read.h"
#include "core/json_text.h"
#include "core/text.h"

namespace zelkor {

JsonWriter::JsonWriter(BadText bad_text, RealForm real_form)
    : bad_text_(bad_text), real_form_(real_form) {}

// At top level first_ is empty, so no comma is ever written there. Inside a container, every value
// after the first gets a comma.
void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
}

void JsonWriter::begin_object() {
  before_value();
  out_ += '{';
  first_.push_back(true);
}

// No before_value here: closing adds no comma, and the flag stack must hold a matching begin.
void JsonWriter::end_object() {
  out_ += '}';
  first_.pop_back();
}

void JsonWriter::begin_array() {
  before_value();
  out_ += '[';
  first_.push_back(true);
}

void JsonWriter::end_array() {
  out_ += ']';
  first_.pop_back();
}

// The name is copied without escaping, so it must hold no quote, backslash or control byte. The
// key takes the comma step for its member, and the value that follows does not.
void JsonWriter::key(std::string_view name) {
  before_value();
  current_key_ = std::string(name);
  out_ += '"';
  out_ += name;
  out_ += "\":";
  after_key_ = true;
}

void JsonWriter::text(std::string_view value) {
  before_value();
  if (!is_valid_utf8(value)) {
    if (bad_text_ == BadText::replace) {
      // The JSON library's replacement, so a receipt keeps the bytes it always had.
      out_ += write_json_text_replacing(nlohmann::json(value));
      return;
    }
    // Only the first fault is kept, naming the last key written. The text becomes an empty string
    // so the output stays well formed.
    if (!fault_) fault_ = "the text of member `" + current_key_ + "` is not valid UTF-8";
    out_ += "\"\"";
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out_ += '"';
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\b':
        out_ += "\\b";
        break;
      case '\f':
        out_ += "\\f";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out_ += "\\u00";
          out_ += kHex[byte >> 4];
          out_ += kHex[byte & 0xF];
        } else {
          out_ += c;
        }
    }
  }
  out_ += '"';
}

void JsonWriter::integer(std::int64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void JsonWriter::unsigned_integer(std::uint64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void JsonWriter::real(double value) {
  before_value();
  if (real_form_ == RealForm::shortest) {
    out_ += shortest_real_text(value);
  } else {
    // The plain form writes NaN and the infinities as null, since float_text would give words that
    // are not JSON.
    out_ += std::isfinite(value) ? json_read::float_text(value) : "null";
  }
}

void JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void JsonWriter::null() {
  before_value();
  out_ += "null";
}

void JsonWriter::raw(std::string_view json_text) {
  before_value();
  out_ += json_text;
}

void JsonWriter::optional_text(const std::optional<std::string>& value) {
  if (value) {
    text(*value);
  } else {
    null();
  }
}

void JsonWriter::optional_integer(const std::optional<std::int64_t>& value) {
  if (value) {
    integer(*value);
  } else {
    null();
  }
}

void JsonWriter::text_list(const std::vector<std::string>& values) {
  begin_array();
  for (const std::string& value : values) text(value);
  end_array();
}

// Rvalue-qualified, so it consumes the writer; a recorded fault wins over the text.
Result<std::string> JsonWriter::finish() && {
  if (fault_) return fail(AppError::internal(std::move(*fault_)));
  return std::move(out_);
}

std::string JsonWriter::take() && { return std::move(out_); }

std::string shortest_real_text(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // Adds ".0" only when the text has no point, no exponent and no letter n. So 3.0 (written "3")
  // becomes 3.0, while 1e+21 is left as it is.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

}  // namespace zelkor
