// CommandArguments: the argument object of one command call and the strict reading of its
// members by key and kind. No kind converts between JSON types: a number is never a text, a
// fraction never an integer, and an integer is never clamped or wrapped into range. A key that is
// absent is refused for every kind but the optional ones, which take absent and null alike as
// none.
// A refusal is the shell's own invalid-argument text naming the key, the command and the JSON
// reader's reason, e.g.
//   invalid args `itemId` for command `toggle_menu_item`: invalid type: floating point `3.0`,
//   expected i64
// Ownership: the reader owns the argument object; each read moves its member out.
// Thread contract: one call, one thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/command_args.h"
#include "core/result.h"
#include "printing/print_settings.h"

namespace zelkor {

template <class T>
using ArgResult = Expected<T, std::string>;

class CommandArguments {
 public:
  // `args` is the call's argument object; anything that is not an object counts as an empty one.
  CommandArguments(std::string_view command, nlohmann::json args);

  ArgResult<std::string> text(std::string_view key);
  ArgResult<std::int64_t> integer(std::string_view key);
  ArgResult<std::uint16_t> u16(std::string_view key);
  ArgResult<std::uint8_t> u8(std::string_view key);
  ArgResult<bool> boolean(std::string_view key);
  ArgResult<std::optional<std::int64_t>> optional_integer(std::string_view key);
  ArgResult<std::optional<std::string>> optional_text(std::string_view key);
  ArgResult<std::optional<nlohmann::json>> optional_value(std::string_view key);
  ArgResult<std::vector<std::uint8_t>> bytes(std::string_view key);
  ArgResult<std::vector<InvoiceLine>> invoice_lines(std::string_view key);
  ArgResult<PrintSettings> print_settings(std::string_view key);

  // The refusal text for `key` with the reader's `reason`.
  std::string refusal(std::string_view key, std::string_view reason) const;

 private:
  // The member's value moved out, or none when the key is absent.
  std::optional<nlohmann::json> take(std::string_view key);
  template <class T, class ReadFn>
  ArgResult<T> required(std::string_view key, ReadFn read);

  std::string command_;
  nlohmann::json args_;
};

}  // namespace zelkor
