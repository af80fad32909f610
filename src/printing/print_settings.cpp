#include "printing/print_settings.h"

#include <array>
#include <set>
#include <vector>

#include "core/json_text.h"
#include "printing/text_bounds.h"

namespace zelkor {
namespace {

using json = nlohmann::json;

constexpr std::array<std::string_view, 9> kMemberNames = {
    "printer_name", "paper",      "copies",           "auto_print",       "show_logo",
    "footer_text",  "print_mode", "local_print_port", "local_print_token"};

// Trimmed, cut, and trimmed again where the cut ends in white space, so that normalising a
// normalised record changes nothing.
std::string trimmed_cut(std::string_view text, std::size_t max_chars) {
  return std::string(trim_white_space(cut_to_chars(trim_white_space(text), max_chars)));
}

// Sets member `index` of the record from `value`, or gives the reason it cannot.
Expected<void, std::string> set_member(PrintSettings& s, std::size_t index, const json& value) {
  const std::string name(kMemberNames[index]);
  const auto text = [&](std::string& out) -> Expected<void, std::string> {
    if (!value.is_string()) return fail(name + " is not a string");
    out = value.get_ref<const std::string&>();
    return {};
  };
  const auto flag = [&](bool& out) -> Expected<void, std::string> {
    if (!value.is_boolean()) return fail(name + " is not a boolean");
    out = value.get<bool>();
    return {};
  };
  const auto integer = [&](std::uint64_t max) -> Expected<std::uint64_t, std::string> {
    if (value.is_number_unsigned()) {
      const auto v = value.get<std::uint64_t>();
      if (v <= max) return v;
    } else if (value.is_number_integer()) {
      const auto v = value.get<std::int64_t>();
      if (v >= 0 && static_cast<std::uint64_t>(v) <= max) return static_cast<std::uint64_t>(v);
    }
    return fail(name + " is not an integer from 0 to " + std::to_string(max));
  };
  switch (index) {
    case 0:
      return text(s.printer_name);
    case 1:
      return text(s.paper);
    case 2: {
      auto v = integer(255);
      if (!v) return fail(v.error());
      s.copies = static_cast<std::uint8_t>(*v);
      return {};
    }
    case 3:
      return flag(s.auto_print);
    case 4:
      return flag(s.show_logo);
    case 5:
      return text(s.footer_text);
    case 6:
      return text(s.print_mode);
    case 7: {
      auto v = integer(65535);
      if (!v) return fail(v.error());
      s.local_print_port = static_cast<std::uint16_t>(*v);
      return {};
    }
    default:
      return text(s.local_print_token);
  }
}

}  // namespace

PrintSettings default_print_settings() { return PrintSettings{}; }

void normalize_print_settings(PrintSettings& s, RandomSource& random) {
  s.printer_name = trimmed_cut(s.printer_name, kPrinterNameMaxChars);
  if (s.printer_name.empty()) s.printer_name = kDefaultPrinterName;
  if (s.paper != "58" && s.paper != "80") s.paper = "80";
  if (s.copies == 0) s.copies = 1;
  if (s.copies > kMaxCopies) s.copies = kMaxCopies;
  s.footer_text = trimmed_cut(s.footer_text, kFooterMaxChars);
  s.print_mode = "thermal";
  if (s.local_print_port <= 1023) s.local_print_port = kDefaultLocalPrintPort;
  s.local_print_token = trimmed_cut(s.local_print_token, kTokenMaxChars);
  if (s.local_print_token.empty()) s.local_print_token = new_uuid_v4(random);
}

nlohmann::ordered_json print_settings_to_json(const PrintSettings& s) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["printer_name"] = s.printer_name;
  out["paper"] = s.paper;
  out["copies"] = s.copies;
  out["auto_print"] = s.auto_print;
  out["show_logo"] = s.show_logo;
  out["footer_text"] = s.footer_text;
  out["print_mode"] = s.print_mode;
  out["local_print_port"] = s.local_print_port;
  out["local_print_token"] = s.local_print_token;
  return out;
}

Expected<std::string, std::string> print_settings_json_text(const PrintSettings& s) {
  // The writer refuses texts that are not valid UTF-8.
  auto text = write_json_text(print_settings_to_json(s));
  if (!text) return fail(text.error().payload());
  return std::move(*text);
}

Expected<PrintSettings, std::string> read_print_settings(const json& value) {
  PrintSettings s = default_print_settings();
  if (value.is_object()) {
    for (std::size_t i = 0; i < kMemberNames.size(); ++i) {
      const auto it = value.find(std::string(kMemberNames[i]));
      if (it == value.end()) continue;
      if (auto set = set_member(s, i, *it); !set) return fail(set.error());
    }
    return s;
  }
  if (value.is_array()) {
    if (value.size() > kMemberNames.size()) return fail(std::string("more than nine values"));
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (auto set = set_member(s, i, value[i]); !set) return fail(set.error());
    }
    return s;
  }
  return fail(std::string("print settings are neither an object nor an array"));
}

Expected<PrintSettings, std::string> parse_print_settings(std::string_view text) {
  // Member names seen so far, one set per open object.
  std::vector<std::set<std::string>> seen;
  bool repeated = false;
  const json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        seen.emplace_back();
        break;
      case json::parse_event_t::object_end:
        if (!seen.empty()) seen.pop_back();
        break;
      case json::parse_event_t::key:
        // Only the record's own members count; nested values of skipped members do not.
        if (seen.size() == 1 && parsed.is_string() &&
            !seen.back().insert(parsed.get<std::string>()).second) {
          repeated = true;
        }
        break;
      default:
        break;
    }
    return true;
  };
  const json value = json::parse(text.begin(), text.end(), watch, false);
  if (value.is_discarded()) return fail(std::string("print settings are not JSON"));
  if (repeated) return fail(std::string("a member is named twice"));
  return read_print_settings(value);
}

}  // namespace zelkor
