// PrintSettings: the device's print settings record, its defaults, its one normalisation and
// its JSON form (the stored text, the commands' answers and the settings argument).
// Plain values and pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/random.h"
#include "core/result.h"

namespace zelkor {

inline constexpr std::string_view kDefaultPrinterName = "POS-80";
// The local print server's port unless the settings name another.
inline constexpr std::uint16_t kDefaultLocalPrintPort = 17817;

struct PrintSettings {
  std::string printer_name = std::string(kDefaultPrinterName);
  std::string paper = "80";
  std::uint8_t copies = 1;
  bool auto_print = false;
  bool show_logo = true;
  std::string footer_text;
  std::string print_mode = "thermal";
  std::uint16_t local_print_port = kDefaultLocalPrintPort;
  std::string local_print_token;

  bool operator==(const PrintSettings&) const = default;
};

inline constexpr std::size_t kPrinterNameMaxChars = 200;
inline constexpr std::size_t kFooterMaxChars = 200;
inline constexpr std::size_t kTokenMaxChars = 120;
inline constexpr std::uint8_t kMaxCopies = 5;

PrintSettings default_print_settings();

// Brings every member within its bounds in place; a blank token becomes a new random UUID
// drawn from `random`. Applying it twice changes nothing more.
void normalize_print_settings(PrintSettings& settings,
                              RandomSource& random = SystemRandom::instance());

// The compact JSON text, members in record order. Fails with the serialiser's message when a
// text is not valid UTF-8.
Expected<std::string, std::string> print_settings_json_text(const PrintSettings& settings);
// The same record as an ordered JSON value, for answers that nest it.
nlohmann::ordered_json print_settings_to_json(const PrintSettings& settings);

// Reads a record from a JSON value: an object by member name (every member optional) or an
// array by position (at most nine). Checks JSON types and the widths of copies (0..255) and
// local_print_port (0..65535) only. Gives the reason when the value is unreadable.
Expected<PrintSettings, std::string> read_print_settings(const nlohmann::json& value);

// Reads a record from JSON text; a member named twice makes the text unreadable.
Expected<PrintSettings, std::string> parse_print_settings(std::string_view text);

}  // namespace zelkor
