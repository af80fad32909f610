// A receipt as the text printer takes it, and its ESC/POS bytes: a 32-character layout with
// Persian labels in UTF-8, amounts in toman, alignment and emphasis by printer commands, ending
// with a full cut and a cash-drawer pulse.
// Ownership: ReceiptText is a plain value; the bytes are a new buffer owned by the caller.
// Thread contract: pure functions, safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/printable.h"

namespace zelkor {

struct ReceiptText {
  std::string local_number;
  std::string title;
  std::string business_name;
  std::string cashier_name;
  std::string issued_at_local;  // printed as given
  std::vector<PrintableLine> items;
  bool pending_sync = false;
  std::optional<std::int64_t> server_id;
  std::optional<PrintableCharges> charges;  // without it a plain total is printed
  // What was taken for an order whose later edit the server refused, beside what the server
  // holds, as one sentence; "" prints nothing.
  std::string charged_note;
  // Why the total is not the lines' (an order whose total came without its lines), printed under
  // the total like the charged note; "" prints nothing.
  std::string total_note;

  bool operator==(const ReceiptText&) const = default;
};

// The line's amount by the register's one rule (line_amount.h): unit_price x qty rounded half
// away from zero (clamped to the signed 64-bit range), minus the discount; never below 0.
std::int64_t receipt_line_amount(const PrintableLine& line);

// The receipt's bytes. Texts taken from the record (names, title, number, cashier, date, note)
// lose their C0 control characters and DEL first, so no printer command can ride in on them. An
// item is its name, "  x", the quantity, two spaces and the line amount; a name wider than the
// columns the numbers leave on the 32-character line wraps within them (joiners and marks take
// no column), a word wider than that column is cut, and the rest of the name follows on lines
// of its own. The total's note, then the charged note, follow the total in bold, wrapped the same
// way on whole lines; a note that holds nothing but white space and control bytes prints nothing.
std::vector<std::uint8_t> render_escpos_receipt(const ReceiptText& receipt);

}  // namespace zelkor
