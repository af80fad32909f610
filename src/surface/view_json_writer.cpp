/*
 * Builds compact JSON text in one string buffer as callers open containers, name members and write
 * values in order. Each value writer first calls before_value, which reads a stack of
 * per-container "nothing written yet" flags and the after-key flag to decide whether a comma is
 * due. A text that fails the UTF-8 check is written as an empty string, and only the first failing
 * member's name is kept. finish is called last on an rvalue writer and hands over either the
 * buffer or an internal error naming that member.
 */
#include "surface/view_json_writer.h"

#include <cmath>
#include <utility>

#include "core/json_read.h"
#include "core/text.h"

namespace zelkor {

// A value that follows a key goes right after its colon, so it gets no comma. key() also passes
// through here, so the comma between members goes before the name: in {"a":1,"b":2}, "a" clears
// the flag and "b" then gets the comma. At top level the stack is empty and nothing is added.
void ViewJsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
}

void ViewJsonWriter::begin_object() {
  before_value();
  out_ += '{';
  first_.push_back(true);
}

void ViewJsonWriter::end_object() {
  out_ += '}';
  first_.pop_back();
}

void ViewJsonWriter::begin_array() {
  before_value();
  out_ += '[';
  first_.push_back(true);
}

void ViewJsonWriter::end_array() {
  out_ += ']';
  first_.pop_back();
}

void ViewJsonWriter::key(std::string_view name) {
  before_value();
  current_key_ = std::string(name);
  out_ += '"';
  out_ += name;
  out_ += "\":";
  after_key_ = true;
}

void ViewJsonWriter::text(std::string_view value) {
  before_value();
  if (!is_valid_utf8(value)) {
    // Only the first bad member is named. Writing the empty string keeps the output well formed
    // while the fault waits for finish.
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

void ViewJsonWriter::integer(std::int64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void ViewJsonWriter::unsigned_integer(std::uint64_t value) {
  before_value();
  out_ += std::to_string(value);
}

void ViewJsonWriter::real(double value) {
  before_value();
  // JSON has no form for NaN or infinity, so such values are written as null.
  out_ += std::isfinite(value) ? json_read::float_text(value) : "null";
}

void ViewJsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void ViewJsonWriter::null() {
  before_value();
  out_ += "null";
}

void ViewJsonWriter::raw(std::string_view json_text) {
  before_value();
  out_ += json_text;
}

void ViewJsonWriter::optional_text(const std::optional<std::string>& value) {
  if (value) {
    text(*value);
  } else {
    null();
  }
}

void ViewJsonWriter::optional_integer(const std::optional<std::int64_t>& value) {
  if (value) {
    integer(*value);
  } else {
    null();
  }
}

void ViewJsonWriter::text_list(const std::vector<std::string>& values) {
  begin_array();
  for (const std::string& value : values) text(value);
  end_array();
}

Result<std::string> ViewJsonWriter::finish() && {
  // The rvalue qualifier means the writer is spent after this call; the buffer is moved out rather
  // than copied.
  if (fault_) return fail(AppError::internal(std::move(*fault_)));
  return std::move(out_);
}

}  // namespace zelkor
