/*
 * Gives RawPrinter its non-virtual print_raw forms and its default deadline form, plus the
 * printer-list helpers. Each print_raw wraps its one buffer as a one-element span of parts, so
 * every print goes through print_parts or print_parts_until. sorted_printer_names cleans a name
 * list; printer_list_json writes a list with its default.
 */
#include "printing/raw_printer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/json_text.h"
#include "printing/text_bounds.h"

namespace zelkor {

Result<void> RawPrinter::print_raw(std::string_view printer, ByteView data) {
  const ByteView parts[] = {data};
  return print_parts(printer, parts);
}

Result<void> RawPrinter::print_raw(std::string_view printer, ByteView data,
                                   Clock::time_point deadline) {
  const ByteView parts[] = {data};
  return print_parts_until(printer, parts, deadline);
}

// A printer without a time limit of its own inherits this form: the deadline is left unnamed and
// ignored.
Result<void> RawPrinter::print_parts_until(std::string_view printer,
                                           std::span<const ByteView> parts, Clock::time_point) {
  return print_parts(printer, parts);
}

std::vector<std::string> sorted_printer_names(std::vector<std::string> names) {
  std::erase_if(names, [](const std::string& name) { return is_blank(name); });
  // std::string compares as unsigned bytes (char_traits<char>::compare uses memcmp order).
  std::sort(names.begin(), names.end());
  // unique drops only adjacent repeats, so it has to follow the sort.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::string printer_list_json(const PrinterList& list) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["printers"] = list.printers;
  out["default"] = list.default_printer ? nlohmann::ordered_json(*list.default_printer)
                                        : nlohmann::ordered_json(nullptr);
  return write_json_text_replacing(out);
}

}  // namespace zelkor
