/*
 * Reads one command's arguments by key: each reader pulls its member out of the owned object
 * through take, then either refuses it with refusal's text or returns the converted value. The
 * required kinds go through the required template, which refuses an absent key with the JSON
 * reader's missing-field reason and a present one with the reader's own reason. The optional kinds
 * skip the missing check and take absent and null alike as none.
 */
#include "app/command_arguments.h"

#include <utility>

#include "core/json_read.h"

namespace zelkor {

namespace jr = json_read;

CommandArguments::CommandArguments(std::string_view command, nlohmann::json args)
    : command_(command), args_(args.is_object() ? std::move(args) : nlohmann::json::object()) {}

std::string CommandArguments::refusal(std::string_view key, std::string_view reason) const {
  std::string text = "invalid args `";
  text.append(key);
  text.append("` for command `");
  text.append(command_);
  text.append("`: ");
  text.append(reason);
  return text;
}

// Moving leaves the key in the object with a moved-from value, so a second read of the same key
// does not see the original.
std::optional<nlohmann::json> CommandArguments::take(std::string_view key) {
  auto& object = args_.get_ref<nlohmann::json::object_t&>();
  auto found = object.find(std::string(key));
  if (found == object.end()) return std::nullopt;
  return std::move(found->second);
}

template <class T, class ReadFn>
ArgResult<T> CommandArguments::required(std::string_view key, ReadFn read) {
  auto value = take(key);
  if (!value) return fail(refusal(key, jr::missing_field(key)));
  auto got = read(*value);
  if (!got) return fail(refusal(key, got.error()));
  return T(std::move(*got));
}

ArgResult<std::string> CommandArguments::text(std::string_view key) {
  return required<std::string>(key, [](nlohmann::json& v) { return jr::text(v); });
}

ArgResult<std::int64_t> CommandArguments::integer(std::string_view key) {
  return required<std::int64_t>(key,
                                [](nlohmann::json& v) { return jr::integer<std::int64_t>(v); });
}

ArgResult<std::uint16_t> CommandArguments::u16(std::string_view key) {
  return required<std::uint16_t>(key,
                                 [](nlohmann::json& v) { return jr::integer<std::uint16_t>(v); });
}

ArgResult<std::uint8_t> CommandArguments::u8(std::string_view key) {
  return required<std::uint8_t>(key,
                                [](nlohmann::json& v) { return jr::integer<std::uint8_t>(v); });
}

ArgResult<bool> CommandArguments::boolean(std::string_view key) {
  return required<bool>(key, [](nlohmann::json& v) { return jr::boolean(v); });
}

ArgResult<std::optional<std::int64_t>> CommandArguments::optional_integer(std::string_view key) {
  auto value = take(key);
  // Absent and JSON null both give an empty optional; any other value must still pass the integer
  // reader, so 3.0 is refused, not truncated.
  if (!value || value->is_null()) return std::optional<std::int64_t>();
  auto got = jr::integer<std::int64_t>(*value);
  if (!got) return fail(refusal(key, got.error()));
  return std::optional<std::int64_t>(*got);
}

ArgResult<std::optional<std::string>> CommandArguments::optional_text(std::string_view key) {
  auto value = take(key);
  if (!value || value->is_null()) return std::optional<std::string>();
  auto got = jr::text(*value);
  if (!got) return fail(refusal(key, got.error()));
  return std::optional<std::string>(std::move(*got));
}

ArgResult<std::optional<nlohmann::json>> CommandArguments::optional_value(std::string_view key) {
  auto value = take(key);
  if (!value || value->is_null()) return std::optional<nlohmann::json>();
  // Any non-null JSON value is passed through unchecked, and reading it is left to the caller.
  return std::optional<nlohmann::json>(std::move(*value));
}

ArgResult<std::vector<std::uint8_t>> CommandArguments::bytes(std::string_view key) {
  return required<std::vector<std::uint8_t>>(key, [](nlohmann::json& v) {
    // Each element must pass the uint8 reader, so one element of 256 or -1 refuses the whole
    // argument.
    return jr::list_of([](nlohmann::json& e) { return jr::integer<std::uint8_t>(e); })(v);
  });
}

ArgResult<std::vector<InvoiceLine>> CommandArguments::invoice_lines(std::string_view key) {
  return required<std::vector<InvoiceLine>>(
      key, [](nlohmann::json& v) { return read_invoice_lines(std::move(v)); });
}

ArgResult<PrintSettings> CommandArguments::print_settings(std::string_view key) {
  return required<PrintSettings>(key, [](nlohmann::json& v) { return read_print_settings(v); });
}

}  // namespace zelkor
