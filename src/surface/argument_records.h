// The records that command arguments carry (the argument object itself and its plain members
// are CommandArguments, command_arguments.h), read with the strict record rule: the sales lines
// of an order or invoice (the `items` argument). The print settings argument is read by the
// printing layer's reader (printing/print_settings.h).
// Reading checks form and JSON types only; the operations check the business rules afterwards.
// Thread contract: pure functions; safe from any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "core/json_read.h"
#include "service/invoice_line.h"

namespace zelkor {

// One line: an object with the four members (other members ignored) or an array of exactly
// four values in the order name, qty, unit_price, discount. Messages call the record
// "struct InvoiceLine".
ReadResult<InvoiceLine> read_invoice_line(nlohmann::json value);

// The `items` argument: an array of lines, read in order; one bad line refuses them all.
ReadResult<std::vector<InvoiceLine>> read_invoice_lines(nlohmann::json items);

}  // namespace zelkor
