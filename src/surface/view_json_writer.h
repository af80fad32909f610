// ViewJsonWriter: the compact JSON writer of the view records. Members go out in the order the
// caller writes them (declaration order), texts with the standard JSON escapes only (quotation
// mark, backslash, characters below U+0020) and every other character as UTF-8, reals in their
// shortest form or null when not finite. A text that is not valid UTF-8 is never written: the
// writer remembers the first such member and finish() reports it as an internal error.
// Ownership: the writer owns its buffer until finish() hands it over.
// Thread contract: one writer per thread; no shared state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"

namespace zelkor {

class ViewJsonWriter {
 public:
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The name of the next member; names are the writers' own ASCII constants.
  void key(std::string_view name);

  void text(std::string_view value);
  void integer(std::int64_t value);
  void unsigned_integer(std::uint64_t value);
  void real(double value);  // null when not finite
  void boolean(bool value);
  void null();
  // A value some other writer already made as JSON text, inserted as it is.
  void raw(std::string_view json_text);

  void optional_text(const std::optional<std::string>& value);
  void optional_integer(const std::optional<std::int64_t>& value);
  void text_list(const std::vector<std::string>& values);

  // Member name and value in one call.
  template <class F>
  void member(std::string_view name, F&& write_value) {
    key(name);
    write_value();
  }

  // The whole text, or AppError internal naming the first text that was not valid UTF-8.
  Result<std::string> finish() &&;

 private:
  void before_value();

  std::string out_;
  std::vector<bool> first_;  // per open container: nothing written in it yet
  bool after_key_ = false;
  std::string current_key_;
  std::optional<std::string> fault_;
};

}  // namespace zelkor
