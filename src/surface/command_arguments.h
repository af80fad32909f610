// CommandArguments: the argument object of one command call and the strict reading of its
// members by key and kind. No kind converts between JSON types: a number is never a text, a
// fraction never an integer, and an integer is never clamped or wrapped into range. A key that is
// absent is refused for every kind but the optional ones, which take absent and null alike as
// none.
// The argument object arrives as the page sent it, a JSON text (from_text), and is read with the
// same strictness as every record: a member name given twice in one object, at any depth, is
// refused rather than settled by the last one, and object members keep the order of the text so
// an argument that is sent on member by member (the panel form's text parts) goes out in the
// order the page gave. A member that breaks these rules is refused when its key is read; members
// a command does not read are ignored, as always.
// A refusal is the shell's own invalid-argument text naming the key, the command and the JSON
// reader's reason, e.g.
//   invalid args `itemId` for command `toggle_menu_item`: invalid type: floating point `3.0`,
//   expected i64
//   invalid args `settings` for command `save_print_settings`: duplicate field `paper`
// Ownership: the reader owns the argument object; each read moves its member out.
// Thread contract: one call, one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "printing/print_settings.h"
#include "surface/argument_records.h"

namespace zelkor {

template <class T>
using ArgResult = Expected<T, std::string>;

class CommandArguments {
 public:
  // An argument object already parsed (the browser test host, tests). A parsed
  // nlohmann::json has settled repeated names and sorted its members by name; only the text
  // form keeps what the page sent. Anything that is not an object counts as an empty one.
  CommandArguments(std::string_view command, nlohmann::json args);

  // The argument object's JSON text, read strictly. A text that is not an object counts as an
  // empty one; a text that is not JSON at all refuses every key with the parser's reason.
  static CommandArguments from_text(std::string_view command, std::string_view args_json);

  ArgResult<std::string> text(std::string_view key);
  ArgResult<std::int64_t> integer(std::string_view key);
  ArgResult<std::uint16_t> u16(std::string_view key);
  ArgResult<std::uint8_t> u8(std::string_view key);
  ArgResult<bool> boolean(std::string_view key);
  ArgResult<std::optional<std::int64_t>> optional_integer(std::string_view key);
  ArgResult<std::optional<std::string>> optional_text(std::string_view key);
  ArgResult<std::optional<nlohmann::json>> optional_value(std::string_view key);
  // As optional_value, with object members in the order the page gave them.
  ArgResult<std::optional<nlohmann::ordered_json>> optional_ordered_value(std::string_view key);
  ArgResult<std::vector<std::uint8_t>> bytes(std::string_view key);
  ArgResult<std::vector<InvoiceLine>> invoice_lines(std::string_view key);
  // A list of row numbers (u32 each); absent or null gives an empty list.
  ArgResult<std::vector<std::size_t>> optional_rows(std::string_view key);
  ArgResult<PrintSettings> print_settings(std::string_view key);

  // The refusal text for `key` with the reader's `reason`.
  std::string refusal(std::string_view key, std::string_view reason) const;

 private:
  CommandArguments(std::string_view command, nlohmann::ordered_json args,
                   std::map<std::string, std::string, std::less<>> faults,
                   std::optional<std::string> text_fault);

  // The member's value moved out, or none when the key is absent; the refusal when the member
  // (or the whole text) broke the JSON rules.
  ArgResult<std::optional<nlohmann::ordered_json>> take(std::string_view key);
  // The same, as the record readers take it.
  ArgResult<std::optional<nlohmann::json>> take_value(std::string_view key);
  template <class T, class ReadFn>
  ArgResult<T> required(std::string_view key, ReadFn read);

  std::string command_;
  nlohmann::ordered_json args_;
  // The first rule a member broke, by its key in the argument object.
  std::map<std::string, std::string, std::less<>> faults_;
  // Why the text as a whole could not be read; every key is refused with it.
  std::optional<std::string> text_fault_;
};

}  // namespace zelkor
