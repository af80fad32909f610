/*
 * Builds a PrintableReceipt from one stored order or invoice. The two overloads that take a uuid
 * find the document through the device session's business and pass it, with the session's user
 * name, to the overload that takes a held document. That overload parses the payload, turns each
 * readable item into a line, and fills the names, the time, the sync flag and the order details.
 * For an order it then reconciles the lines with the total shown on its row. The code only reads
 * the store: metadata, the PIN row, the session and the document.
 */
#include "service/printable_receipt_builder.h"

#include <string>
#include <utility>

#include "api/api_texts.h"
#include "core/document_kind.h"
#include "core/outbox.h"
#include "core/receipt_text.h"
#include "core/text.h"
#include "service/local_orders.h"
#include "service/operation_frame.h"
#include "service/payload_members.h"
#include "service/pulled_orders.h"
#include "service/refused_order_edits.h"
#include "service/service_texts.h"
#include "storage/document_store.h"
#include "storage/session_store.h"
#include "time_util/time_util.h"

namespace zelkor {
namespace {

// A null pointer, or a member that does not read as a whole number, gives 0, so a missing amount
// prints as zero instead of failing the receipt.
std::int64_t amount_or_zero(const nlohmann::json* value) {
  return value == nullptr ? 0 : whole_number_value(*value).value_or(0);
}

// An invoice always takes the invoice title, whatever its payload holds.
std::string receipt_title(const LocalDocument& document, const nlohmann::json& payload) {
  if (document.kind == DocumentKind::invoice) {
    return std::string(kInvoiceTitle);
  }
  const std::string table = payload_string(payload, "table");
  // A table text that is only white space counts as no table: "  " gives the plain order title,
  // while " 4" gives the prefix followed by " 4".
  if (trim_white_space(table).empty()) return std::string(kOrderTitle);
  // The table text is shown as it was stored, spaces included.
  return std::string(kOrderTableTitlePrefix) + table;
}

// An order whose lines do not add up to the total its row shows prints that total, with the
// difference named: the note that the server's lines have not come, else the discount given
// elsewhere (the panel's), in the charges block.
void name_total_difference(PrintableReceipt& receipt, const nlohmann::json& payload) {
  // A charges block read from the payload already accounts for the total, so it is kept as it is.
  if (receipt.charges) return;
  std::int64_t lines = 0;
  for (const PrintableLine& line : receipt.items) {
    lines = saturating_add(lines, receipt_line_amount(line));
  }
  // Example: lines of 120000 against a row total of 100000 give subtotal 120000, total 100000 and
  // discount 20000.
  if (lines == receipt.total) return;
  PrintableCharges charges;
  charges.subtotal = lines;
  charges.total = receipt.total;
  // When the server's lines have not arrived, the lines shown are stale, so only the note is set
  // and the block's discount keeps its default.
  if (server_lines_missing(payload)) {
    receipt.total_note = std::string(kOrderServerTotalOnlyText);
  } else {
    charges.discount_amount = lines - receipt.total;
  }
  receipt.charges = charges;
}

}  // namespace

std::optional<PrintableLine> printable_line_from_item(const nlohmann::json& item) {
  const nlohmann::json* name = payload_member(item, "name");
  // An item without a text name gives none, and the caller's loop skips it whole.
  if (name == nullptr || !name->is_string()) return std::nullopt;
  PrintableLine line;
  line.name = name->get<std::string>();
  line.qty = payload_real(item, "qty", 1.0);
  const nlohmann::json* unit_price = payload_member(item, "unit_price");
  // "unit_price" wins whenever the member exists, even if it does not read; such a price prints as
  // 0 instead of falling back to "price".
  line.unit_price =
      amount_or_zero(unit_price != nullptr ? unit_price : payload_member(item, "price"));
  line.discount = amount_or_zero(payload_member(item, "discount"));
  return line;
}

Result<PrintableReceipt> build_printable_receipt(AppState& state, std::string_view client_uuid) {
  return build_printable_receipt(state.store(), client_uuid);
}

Result<PrintableReceipt> build_printable_receipt(Storage& store, std::string_view client_uuid) {
  // A store error is passed on; an absent session is a validation failure.
  const std::optional<DeviceSession> session = ZELKOR_TRY(load_device_session(store));
  if (!session) return fail(AppError::validation(std::string(kNoSessionText)));
  // The lookup is limited to the session's business, so a uuid from another business reports as
  // not found.
  auto found = ZELKOR_TRY(load_local_document(store, session->business_id, client_uuid));
  if (!found.has_value()) return fail(AppError::validation(std::string(kDocumentNotFoundText)));
  return build_printable_receipt(store, *found, session->user_name);
}

Result<PrintableReceipt> build_printable_receipt(Storage& store, const LocalDocument& document,
                                                 std::string_view session_cashier_name) {
  // The kind is checked before the payload is parsed, so a document that cannot be printed fails
  // even when its payload is not JSON.
  if (document.kind != DocumentKind::order && document.kind != DocumentKind::invoice) {
    return fail(AppError::validation(std::string(kNotPrintableText)));
  }
  auto payload = ZELKOR_TRY(parse_document_payload(document.payload));

  PrintableReceipt receipt;
  receipt.local_number = document.local_number;
  // A missing or non-array "items" gives a receipt with no lines.
  if (const nlohmann::json* items = payload_member(payload, "items");
      items != nullptr && items->is_array()) {
    for (const nlohmann::json& item : *items) {
      if (auto line = printable_line_from_item(item)) receipt.items.push_back(std::move(*line));
    }
  }

  auto business_name = ZELKOR_TRY(get_meta(store, "business_name"));
  // A blank stored business name is replaced by the default name, the same as a missing one.
  receipt.business_name = business_name.has_value() && !trim_white_space(*business_name).empty()
                              ? std::move(*business_name)
                              : std::string(kDefaultBusinessName);
  // The PIN row is keyed on the document's own business and user, so the receipt names whoever
  // recorded it.
  const auto recorder = ZELKOR_TRY(load_pin(store, document.business_id, document.user_id));
  receipt.cashier_name = recorder ? recorder->user_name : std::string(session_cashier_name);
  receipt.issued_at_local = jalali_datetime_label(document.created_at);
  // Any state other than synced marks the receipt as pending.
  receipt.pending_sync = document.state != DocumentState::synced;
  receipt.server_id = document.server_id;
  if (const nlohmann::json* charges = payload_member(payload, "charges"); charges != nullptr) {
    receipt.charges = printable_charges_from_value(*charges);
  }
  receipt.title = receipt_title(document, payload);
  receipt.table_number = trimmed(payload_string(payload, "table"));
  receipt.customer_phone = payload_string(payload, "customer_phone");
  receipt.delivery_code = payload_string(payload, "delivery_code");
  receipt.pager_number = payload_string(payload, "pager_number");
  receipt.is_takeaway = payload_bool(payload, "is_takeaway", false);
  receipt.total = document.total;
  // Only orders get the charged note and the total check; an invoice keeps its payload's charges
  // as they are. This runs after the charges are read at 290, because name_total_difference
  // depends on them.
  if (document.kind == DocumentKind::order) {
    receipt.charged_note = charged_note(payload, document.total);
    name_total_difference(receipt, payload);
  }
  return receipt;
}

}  // namespace zelkor
