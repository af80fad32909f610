// The guard and the closing steps shared by the eight offline operations (order create, edit,
// settle and status; invoice; expense; menu availability and price). Before anything is
// written an operation runs, in this order: device session present; application version not
// below the server's minimum; the stored permit readable and in force on the trusted clock; the
// operation's offline-profile rule; its allowlist entry; an unlocked cashier. After its own
// checks and its one write transaction it closes with an audit row and the recomputation of the
// cached sync health. The first failing step answers with its error kind and text. The steps a
// new order, invoice or expense shares after its own checks are write_new_offline_document.
// Also here: the daily offline amount limit, the line-count rule and the order-line checks
// against the local menu, and the saturating arithmetic they share.
// Thread contract: the command thread, holding the store's writer turn (AppState::writer_turn).
// Each AppState part is locked for one read only and never across a store call; the store takes
// its own lock per statement.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "core/document_kind.h"
#include "core/lease.h"
#include "core/operation_catalog.h"
#include "core/order_payload.h"
#include "service/app_state.h"
#include "service/invoice_line.h"
#include "storage/records.h"

namespace zelkor {

// What an operation demands of the permit's offline profile (compared byte for byte).
enum class ProfileRule : std::uint8_t {
  food_full_only,  // orders and menu changes
  not_food_full,   // sales invoices
  any_profile,     // expenses
};

inline constexpr std::string_view kFoodFullProfile = "food_full";

// What the guard hands to the operation once it has passed.
struct OfflineGrant {
  DeviceSession session;
  Lease lease;
};

// The device session; "log in online first" (validation) when there is none.
Result<DeviceSession> require_device_session(AppState& state);
// The version and the permit: update_required when this version is below the held minimum;
// offline_blocked when the stored permit does not read as a Lease or is not in force on the trusted
// clock.
Result<Lease> require_offline_permit(AppState& state, const DeviceSession& session);
// The unlocked cashier, or unauthorized.
Result<CurrentUser> require_unlocked_cashier(AppState& state);
// The whole guard for `operation` (its name is also the allowlist entry looked for) under
// `rule`: device session, version, permit, profile rule, allowlist entry, unlocked cashier.
Result<OfflineGrant> enter_offline_frame(AppState& state, OfflineOperation operation,
                                         ProfileRule rule);

// The daily limit: the amount already used on `today` (every document of the business on that
// local date, by absolute total, whatever its state) plus `amount` must not exceed `limit`
// (equal passes; the sum saturates instead of wrapping). Refused with validation
// `refusal_text`. The caller takes `today` once and also dates its new document with it, so a
// document written across midnight is counted on the day it was checked against.
Result<void> check_daily_offline_amount(AppState& state, std::int64_t limit,
                                        std::int64_t business_id, std::int64_t amount,
                                        std::string_view today, std::string_view refusal_text);

// The line-count rule: at least one line, at most `limit` (unsigned; equal passes). The limit
// text is prefix + the limit in Persian digits + suffix.
Result<void> check_line_count(std::size_t count, std::uint64_t limit,
                              std::string_view no_lines_text, std::string_view limit_prefix,
                              std::string_view limit_suffix);

struct ValidatedOrder {
  std::vector<OrderLine> lines;
  std::int64_t total = 0;
};

// Prices the lines from the menu (the first item, in the menu's order, whose trimmed name
// equals the trimmed line name byte for byte); the first bad line refuses them all. A line
// that carries a unit price (not 0) other than the menu's is refused with a text naming the line
// and the menu's price: the cashier was shown another figure than the one that would be recorded.
// `sold` are the lines of the order as it was sold, for an edit: a line equal to one of them
// (trimmed name, quantity, unit price and discount; each sold line matched once) is kept as it
// was sold, whatever the menu says of it now. Only the other lines are priced from the menu.
// The refusal of the line at `index` of `lines`, shown at a unit price the menu no longer has:
// its name and the menu's price, and its row (from 1) when another line bears the same trimmed
// name, so the cashier knows which of them to take again.
AppError price_changed_refusal(std::span<const InvoiceLine> lines, std::size_t index,
                               std::int64_t menu_price);
Result<ValidatedOrder> validate_order_lines(const std::vector<InvoiceLine>& lines,
                                            const std::vector<MenuItem>& menu,
                                            std::span<const OrderLine> sold = {});

// The closing of every offline operation: the audit row, then the cached sync health
// recomputed (only when the audit row was written).
Result<void> close_offline_operation(AppState& state, std::int64_t business_id,
                                     std::int64_t user_id, std::string_view event,
                                     nlohmann::json audit_payload);

// A new document an offline operation writes once its own checks have passed.
struct NewOfflineDocument {
  DocumentKind kind = DocumentKind::order;  // also decides the local number's prefix
  std::int64_t total = 0;                   // the document's total, counted against the daily limit
  nlohmann::json payload = nlohmann::json::object();  // its members besides local_number
  std::string_view daily_limit_text;  // the refusal when the daily limit would be passed
  std::string_view audit_event;
  nlohmann::json audit_members = nlohmann::json::object();  // besides client_uuid
};

// The steps every new offline document shares, in this order: the daily limit checked on
// today's local date (which also dates the document), the unlocked cashier read again, a new
// client uuid and the next local number, the payload with its local_number, the document, its
// creating operation and the audit row (with the client_uuid) in one transaction (a refused
// audit row leaves the document written and answers its error), then the sync health. The
// first failing step answers; nothing is written before the transaction.
Result<LocalDocument> write_new_offline_document(AppState& state, const OfflineGrant& grant,
                                                 NewOfflineDocument plan);

// a + b, stopping at the ends of the signed 64-bit range.
std::int64_t saturating_add(std::int64_t a, std::int64_t b);
// a + b, or AppError validation kAmountOutOfRangeText when the sum would pass the signed 64-bit
// range: a document's total is never stored short of what its lines add up to.
Result<std::int64_t> checked_total(std::int64_t a, std::int64_t b);
// A line's gross amount: price times quantity, rounded to whole as round_to_whole does; a product
// past the signed 64-bit range is refused as checked_total refuses.
Result<std::int64_t> checked_line_gross(std::int64_t price, double qty);
// A line's amount by the one rule of line_amount.h (its gross less its discount, never below 0),
// a gross past the signed 64-bit range refused as checked_line_gross refuses it.
Result<std::int64_t> checked_line_amount(std::int64_t price, double qty, std::int64_t discount);

// A line quantity as the page reads one: finite, above 0, with at most three decimals (a gram of
// a kilogram), no larger than a real holds to the thousandth. So 1e-300, whose line comes to
// nothing, is no quantity. Validation kLineQtyInvalidText or kLineQtyDecimalsText otherwise.
Result<void> check_line_quantity(double qty);

// The payment methods a sale is settled with: "cash", "card" or "transfer", compared exactly.
bool is_payment_method(std::string_view method);
// Rounded to the nearest whole number, halves away from zero; saturating at both ends of the
// signed 64-bit range, NaN gives 0.
std::int64_t round_to_whole(double value);

}  // namespace zelkor
