// The records that command arguments carry, read with the strict record rule: the sales lines
// of an order or invoice (the `items` argument). The print settings argument is read by the
// printing layer's reader (printing/print_settings.h).
// Reading checks form and JSON types only; the operations check the business rules afterwards.
// Thread contract: pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/json_read.h"

namespace zelkor {

// One sales line as the front end sends it.
struct InvoiceLine {
  std::string name;
  double qty = 0.0;             // any JSON number
  std::int64_t unit_price = 0;  // a JSON integer only
  std::int64_t discount = 0;    // a whole amount taken off the line
  bool operator==(const InvoiceLine&) const = default;
};

// One line: an object with the four members (other members ignored) or an array of exactly
// four values in the order name, qty, unit_price, discount. Messages call the record
// "struct InvoiceLine".
ReadResult<InvoiceLine> read_invoice_line(nlohmann::json value);

// The `items` argument: an array of lines, read in order; one bad line refuses them all.
ReadResult<std::vector<InvoiceLine>> read_invoice_lines(nlohmann::json items);

}  // namespace zelkor
