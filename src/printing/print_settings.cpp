#include "printing/print_settings.h"

#include <limits>
#include <set>
#include <vector>

#include "core/json_read.h"
#include "core/json_text.h"
#include "printing/text_bounds.h"

namespace zelkor {
namespace {

using json = nlohmann::json;

// Trimmed, cut, and trimmed again where the cut ends in white space, so that normalising a
// normalised record changes nothing.
std::string trimmed_cut(std::string_view text, std::size_t max_chars) {
  return std::string(trim_white_space(cut_to_chars(trim_white_space(text), max_chars)));
}

// A member's reader whose refusal names the member: "<name> is not <what>". The settings keep
// these texts rather than the record reader's own, as the page shows them for settings it sent.
template <class ReadFn>
auto member(std::string_view name, std::string_view what, ReadFn read) {
  return [name, what, read](json& value) {
    auto got = read(value);
    if (!got) got = fail(std::string(name) + " is not " + std::string(what));
    return got;
  };
}

// "an integer from 0 to <largest>" for the member's width.
template <class Int>
std::string whole_number_range() {
  return "an integer from 0 to " + std::to_string(std::numeric_limits<Int>::max());
}

// Every member optional, in record order: the array form gives them by this position.
const RecordReader<PrintSettings>& print_settings_reader() {
  static const std::string copies_range = whole_number_range<std::uint8_t>();
  static const std::string port_range = whole_number_range<std::uint16_t>();
  static const auto reader =
      RecordReader<PrintSettings>("PrintSettings")
          .with_default("printer_name", &PrintSettings::printer_name,
                        member("printer_name", "a string", json_read::text))
          .with_default("paper", &PrintSettings::paper,
                        member("paper", "a string", json_read::text))
          .with_default("copies", &PrintSettings::copies,
                        member("copies", copies_range, json_read::integer<std::uint8_t>))
          .with_default("auto_print", &PrintSettings::auto_print,
                        member("auto_print", "a boolean", json_read::boolean))
          .with_default("show_logo", &PrintSettings::show_logo,
                        member("show_logo", "a boolean", json_read::boolean))
          .with_default("footer_text", &PrintSettings::footer_text,
                        member("footer_text", "a string", json_read::text))
          .with_default("print_mode", &PrintSettings::print_mode,
                        member("print_mode", "a string", json_read::text))
          .with_default("local_print_port", &PrintSettings::local_print_port,
                        member("local_print_port", port_range, json_read::integer<std::uint16_t>))
          .with_default("local_print_token", &PrintSettings::local_print_token,
                        member("local_print_token", "a string", json_read::text));
  return reader;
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
  if (!value.is_object() && !value.is_array()) {
    return fail(std::string("print settings are neither an object nor an array"));
  }
  const RecordReader<PrintSettings>& reader = print_settings_reader();
  if (value.is_array() && value.size() > reader.member_count()) {
    return fail(std::string("more than nine values"));
  }
  return reader.read(value);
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
