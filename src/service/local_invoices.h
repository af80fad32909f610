// Quick sales invoices made offline: lines that carry their own prices, checked against the
// permit's line limit and daily offline amount and refused when one names an item the stored
// menu holds only as inactive or, for a line priced from the menu, at a price the menu has left,
// written as an "invoice" document with its "invoice.create" operation in one transaction,
// audited, and answered together with the printable receipt of the new document. Runs under any
// offline profile except "food_full".
//
// The invoice payload (members in byte order): items (per line: discount, name trimmed, qty as
// a real, unit_price), local_number, payment_method (as given), total.
// Thread contract: the command thread, one command at a time (see operation_frame.h).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "service/app_state.h"
#include "service/invoice_line.h"
#include "service/view_records.h"

namespace zelkor {

// `menu_priced` are the rows (from 0) of the lines whose unit price the cashier left to the menu:
// each is refused, naming the line and the menu's price now, when the stored menu's active item
// of its name sells at another price than the line shows.
Result<InvoiceResult> create_local_invoice(AppState& state, const std::vector<InvoiceLine>& items,
                                           std::string_view payment_method,
                                           std::span<const std::size_t> menu_priced = {});

struct PricedInvoice {
  nlohmann::json items = nlohmann::json::array();  // the stored line objects, in order
  std::int64_t total = 0;
};

// The per-line checks and amounts of an invoice (the count rule is checked before). A line's
// discount may reach unit_price times the larger of qty and 1 (truncated); its amount is
// unit_price times qty rounded half away from zero, less the discount, never below 0; the
// total saturates at the top of the signed 64-bit range. The first bad line refuses them all; a
// refused price or discount names the line and its row.
Result<PricedInvoice> price_invoice_lines(const std::vector<InvoiceLine>& items);

}  // namespace zelkor
