// JsonWriter: the one compact JSON writer of the program's ordered records (the view records
// the commands answer with and the printable receipt). Members go out in the order the caller
// writes them (declaration order), texts with the standard JSON escapes only (quotation mark,
// backslash, characters below U+0020) and every other character as UTF-8; a real that is not
// finite is null.
// Two choices are the record's own:
// - a text that is not valid UTF-8 is either refused (the writer remembers the first such member
//   and finish() reports it as an internal error) or written with each bad byte sequence as
//   U+FFFD, so that the record always comes out (a receipt must always print);
// - a finite real is written in plain notation with a fraction ("1000000000000000000000.0",
//   "0.0001", json_read::float_text) or in its shortest form ("1e+21", "1e-04", "2.0",
//   shortest_real_text).
// Ownership: the writer owns its buffer until finish() or take() hands it over.
// Thread contract: one writer per thread; no shared state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"

namespace zelkor {

class JsonWriter {
 public:
  enum class BadText { refuse, replace };
  enum class RealForm { plain, shortest };

  // A writer that refuses bad texts and writes plain reals (the view records).
  JsonWriter() = default;
  JsonWriter(BadText bad_text, RealForm real_form);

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
  // The whole text of a writer that replaces bad texts, which cannot fail.
  std::string take() &&;

 private:
  void before_value();

  BadText bad_text_ = BadText::refuse;
  RealForm real_form_ = RealForm::plain;
  std::string out_;
  std::vector<bool> first_;  // per open container: nothing written in it yet
  bool after_key_ = false;
  std::string current_key_;
  std::optional<std::string> fault_;
};

// A finite real in its shortest form: the shortest text that reads back the same value
// (std::to_chars), with ".0" added to a whole number; "null" when not finite.
std::string shortest_real_text(double value);

}  // namespace zelkor
