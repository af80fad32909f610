// ArgumentReader: reads a command's arguments one after another and keeps the first refusal,
// so that a routine reads every argument as a plain value and checks once:
//
//   ArgumentReader read(args);
//   const std::string table = read.text("table");
//   const std::vector<InvoiceLine> items = read.invoice_lines("items");
//   if (read.refused()) return refused(read);
//
// Once an argument is refused the later ones are not read at all and give their kind's empty
// value, so the refusal is always that of the first argument in the routine's order, exactly as
// if the routine had stopped there. The kinds and their rules are CommandArguments' own.
// Ownership: borrows the CommandArguments it reads, which must outlive it.
// Thread contract: one call, one thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "surface/command_arguments.h"

namespace zelkor {

class ArgumentReader {
 public:
  explicit ArgumentReader(CommandArguments& args) : args_(args) {}

  std::string text(std::string_view key) { return read(&CommandArguments::text, key); }
  std::int64_t integer(std::string_view key) { return read(&CommandArguments::integer, key); }
  std::uint16_t u16(std::string_view key) { return read(&CommandArguments::u16, key); }
  std::uint8_t u8(std::string_view key) { return read(&CommandArguments::u8, key); }
  bool boolean(std::string_view key) { return read(&CommandArguments::boolean, key); }
  std::optional<std::int64_t> optional_integer(std::string_view key) {
    return read(&CommandArguments::optional_integer, key);
  }
  std::optional<std::string> optional_text(std::string_view key) {
    return read(&CommandArguments::optional_text, key);
  }
  std::optional<nlohmann::json> optional_value(std::string_view key) {
    return read(&CommandArguments::optional_value, key);
  }
  std::optional<nlohmann::ordered_json> optional_ordered_value(std::string_view key) {
    return read(&CommandArguments::optional_ordered_value, key);
  }
  std::vector<std::uint8_t> bytes(std::string_view key) {
    return read(&CommandArguments::bytes, key);
  }
  std::vector<InvoiceLine> invoice_lines(std::string_view key) {
    return read(&CommandArguments::invoice_lines, key);
  }
  std::vector<std::size_t> optional_rows(std::string_view key) {
    return read(&CommandArguments::optional_rows, key);
  }
  PrintSettings print_settings(std::string_view key) {
    return read(&CommandArguments::print_settings, key);
  }

  // Whether an argument was refused; the values read since then are empty.
  bool refused() const { return refusal_.has_value(); }
  // The invalid-argument text of the first refused argument; empty when none was.
  const std::string& refusal() const { return refusal_ ? *refusal_ : kNone; }

 private:
  template <class T>
  T read(ArgResult<T> (CommandArguments::*reader)(std::string_view), std::string_view key) {
    if (refusal_) return T();
    ArgResult<T> value = (args_.*reader)(key);
    if (!value) {
      refusal_ = std::move(value.error());
      return T();
    }
    return std::move(*value);
  }

  static inline const std::string kNone;

  CommandArguments& args_;
  std::optional<std::string> refusal_;
};

}  // namespace zelkor
