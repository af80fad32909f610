// Offline orders of the food-service register: create an order from menu lines, replace its
// lines while it waits or is confirmed, move it through the kitchen statuses, settle it. Each
// runs the offline frame (profile "food_full", allowlist entry = the operation name), its own
// checks, then one store transaction that writes the order document together with its queued
// operation, an audit row and the sync-health recomputation. A refused operation writes nothing.
//
// The order payload (members in byte order): base_version (after an edit that found one),
// items (the accepted lines), local_number, note, payment_method (after settlement),
// pending_settlement (after settlement), settled, status, table, total.
// Queued payloads: "order.create" carries the order payload itself; the three edits carry
// base_version (text or null), local_uuid (the order's uuid) and items, payment_method or status
// (an edit of lines with a discount also discount and total).
//
// Thread contract: the command thread, one command at a time (see operation_frame.h).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "core/order_status.h"
#include "service/app_state.h"
#include "service/invoice_line.h"
#include "storage/records.h"

namespace zelkor {

// "order.create": a new order with the trimmed table and note, status "pending", not settled.
Result<LocalDocument> create_local_order(AppState& state, std::string_view table,
                                         const std::vector<InvoiceLine>& lines,
                                         std::string_view note);
// "order.update": new lines and total for an unsettled "pending" or "confirmed" order; only the
// increase of the total counts against the daily limit. A line that repeats one of the order's
// lines (validate_order_lines) keeps the price it was sold at and is sent with it; the others are
// priced from the menu, and one shown at another price than the menu's is refused.
// `opened_revision` is the order's version (order_revision) its editor opened, whoever calls: an
// edit is saved only over that version. One whose order changed since (another cashier's save, a
// change pulled from the server, the panel) is refused with a text naming what changed and the
// reason kOrderChangedReason; one without it is refused as well. The part of the order's total
// its lines do not explain (a discount given elsewhere) is kept off the new total; when the new
// total is not the lines' gross amounts, the queued edit also carries "discount" (the lines'
// gross less the total: every discount, since its lines carry none) and "total". An order whose
// total the server sent without its lines is refused (kOrderLinesMissingText) until a pull
// brings them.
Result<LocalDocument> update_local_order(AppState& state, std::string_view client_uuid,
                                         const std::vector<InvoiceLine>& lines,
                                         const std::optional<std::string>& opened_revision);
// "order.settle": method "cash", "card" or "transfer"; once only, and only at `shown_total`, the
// total the cashier was shown: an order whose total is another by now (a sync brought the
// server's, another cashier's edit), or a settlement without it, is refused with a text saying so.
Result<LocalDocument> settle_local_order(AppState& state, std::string_view client_uuid,
                                         std::string_view payment_method,
                                         std::optional<std::int64_t> shown_total);

// The reason (AppError::reason) of an order edit refused because the order changed since its
// editor opened it: the one refusal after which the editor moves on to the newer order.
inline constexpr std::string_view kOrderChangedReason = "order_changed";
// "order.status": "ready", "confirmed", "preparing" or "completed", on an unsettled order whose
// status is not "completed" or "trashed".
Result<LocalDocument> set_local_order_status(AppState& state, std::string_view client_uuid,
                                             std::string_view status);

// The business's document with that uuid (exact), which must be an order.
Result<LocalDocument> load_local_order(Storage& store, std::int64_t business_id,
                                       std::string_view client_uuid);
// A stored payload as JSON; internal kDocumentPayloadInvalidText when it is not JSON.
Result<nlohmann::json> parse_document_payload(std::string_view payload_text);
// Refuses a settled order, and one whose status (default "pending") is not "pending" or
// "confirmed".
Result<void> ensure_order_editable(const nlohmann::json& payload);
// Refuses an order whose "settled" member is the JSON value true.
Result<void> ensure_order_not_settled(const nlohmann::json& payload);
// The items an "order.update" sends: category, name, price (unit), qty, subcategory "" per
// element of the payload's items; discounts and menu ids are not sent.
Result<nlohmann::json> order_update_items(std::string_view payload_text);
// The Persian label of an order status.
std::string_view order_status_label(OrderStatus status);
// The label of a stored status text: a settled order is labelled settled whatever its status,
// and a text the register does not know is labelled pending.
std::string_view order_status_label(std::string_view status, bool settled);

}  // namespace zelkor
