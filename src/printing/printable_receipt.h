// PrintableReceipt: one local invoice or order laid out for printing, its JSON writers (and
// those of its lines and charges block), the reader of a charges block from a stored payload,
// and its conversion to the core's ReceiptText.
// Plain values and pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/printable.h"
#include "core/receipt_text.h"

namespace zelkor {

struct PrintableReceipt {
  std::string local_number;
  std::string title;
  std::string business_name;
  std::string cashier_name;
  std::string issued_at_local;
  std::vector<PrintableLine> items;
  bool pending_sync = false;
  std::optional<std::int64_t> server_id;
  std::optional<PrintableCharges> charges;
  std::string table_number;
  std::string customer_phone;
  std::string delivery_code;
  std::string pager_number;
  bool is_takeaway = false;
  // An order settled here at a total the server then refused: what was taken beside what the
  // server holds, as one sentence; "" otherwise.
  std::string charged_note;
  // The document's total as its row shows it. Where an order's lines do not add up to it, the
  // charges block names the difference (the discount given elsewhere), or, for an order whose
  // total came from the server without its lines, `total_note` says so as the row does.
  std::int64_t total = 0;
  std::string total_note;

  bool operator==(const PrintableReceipt&) const = default;
};

// Compact JSON texts by the core's record writer, members in declaration order. Reals take
// their shortest form and always carry a fraction or an exponent (2 is "2.0"); a real that is
// not finite is null; absent values are null; a text that is not valid UTF-8 is written with
// U+FFFD, so these never fail.
std::string printable_line_json(const PrintableLine& line);
std::string printable_charges_json(const PrintableCharges& charges);
std::string printable_receipt_json(const PrintableReceipt& receipt);
// The receipt as an ordered JSON value, for view records that nest it (same text when dumped).
nlohmann::ordered_json printable_receipt_value(const PrintableReceipt& receipt);

// A real number as the receipt's JSON writes it (the core's shortest_real_text).
std::string json_real_text(double value);

// Reads a charges block: an object by member name (missing members 0) or an array by
// position (at most seven). Integer members take only JSON integers in the signed 64-bit
// range, the two percentages any number. Anything else: none.
std::optional<PrintableCharges> printable_charges_from_value(const nlohmann::json& value);

// Moves the printed fields into a ReceiptText; the order details are dropped.
ReceiptText to_receipt_text(PrintableReceipt receipt);

}  // namespace zelkor
