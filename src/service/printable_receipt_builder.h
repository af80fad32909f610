// The printable receipt of one local document (a sales invoice or an order): its number, title,
// business and cashier names, Jalali time, lines, sync flag, server id, charges block, total and
// order details, read from the device session, the document and the meta key "business_name". The
// cashier named is the one who recorded the document (the name of that cashier's PIN row on this
// device), so that with several cashiers on one register a receipt never names another; only a
// document whose cashier has no PIN row here is named under the cashier of the device session.
// An order prints the total its row shows: where its lines do not add up to it, a charges block
// names the difference as a discount, or the total's note says the server's lines have not come.
// Reads only; needs no unlocked cashier and no permit. Every payload member is optional: a
// missing or mistyped member gives its default, never an error.
// Thread contract: the command thread; each store call takes the store's lock by itself.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "core/app_error.h"
#include "core/printable.h"
#include "printing/printable_receipt.h"
#include "service/app_state.h"
#include "storage/records.h"
#include "storage/storage.h"

namespace zelkor {

// Failures: the store's errors; no device session (validation, log in first); no document
// with that uuid in the session's business (validation kDocumentNotFoundText); a document that
// is neither "invoice" nor "order" (validation); a payload that is not JSON (internal).
Result<PrintableReceipt> build_printable_receipt(AppState& state, std::string_view client_uuid);
// The same on a store alone (the state contributes nothing else).
Result<PrintableReceipt> build_printable_receipt(Storage& store, std::string_view client_uuid);
// The receipt of a document the caller holds (one it has just written): no read of the session
// or the document; `session_cashier_name` names the cashier when the document's own has no PIN
// row. Fails as above on the kind and the payload, and on the store's errors.
Result<PrintableReceipt> build_printable_receipt(Storage& store, const LocalDocument& document,
                                                 std::string_view cashier_name);

// One payload item as a receipt line: none without a text "name"; qty any number, else 1.0;
// unit price from "unit_price" when that member is present, otherwise from "price"; amounts
// must be JSON integers within the signed 64-bit range, else 0.
std::optional<PrintableLine> printable_line_from_item(const nlohmann::json& item);

}  // namespace zelkor
