#include "service/local_invoices.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "core/text.h"
#include "service/offline_texts.h"
#include "service/operation_frame.h"
#include "service/printable_receipt_builder.h"
#include "storage/document_store.h"
#include "time_util/time_util.h"

namespace zelkor {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The discount bound of a line: unit_price (not negative) times the larger of qty and 1,
// truncated toward zero, on 64-bit integers saturating at the top of the range.
std::int64_t discount_bound(std::int64_t unit_price, double qty) {
  const double n = std::trunc(std::max(qty, 1.0));
  const std::int64_t whole = n >= 9223372036854775808.0 ? kMax : static_cast<std::int64_t>(n);
  std::int64_t product = 0;
  if (__builtin_mul_overflow(unit_price, whole, &product)) return kMax;
  return product;
}

}  // namespace

Result<PricedInvoice> price_invoice_lines(const std::vector<InvoiceLine>& items) {
  PricedInvoice priced;
  for (const InvoiceLine& line : items) {
    const std::string_view name = trim_white_space(line.name);
    if (name.empty()) return fail(AppError::validation(std::string(kLineNameRequiredText)));
    if (!std::isfinite(line.qty) || !(line.qty > 0.0)) {
      return fail(AppError::validation(std::string(kLineQtyInvalidText)));
    }
    if (line.unit_price < 0 || line.discount < 0 ||
        line.discount > discount_bound(line.unit_price, line.qty)) {
      return fail(AppError::validation(std::string(kInvoiceLinePriceInvalidText)));
    }
    const std::int64_t gross = round_to_whole(static_cast<double>(line.unit_price) * line.qty);
    // Both are non-negative here, so the difference cannot overflow.
    const std::int64_t amount = gross > line.discount ? gross - line.discount : 0;
    priced.total = saturating_add(priced.total, amount);
    nlohmann::json stored = nlohmann::json::object();
    stored["discount"] = line.discount;
    stored["name"] = std::string(name);
    stored["qty"] = line.qty;  // a JSON real: a whole quantity is written as 2.0
    stored["unit_price"] = line.unit_price;
    priced.items.push_back(std::move(stored));
  }
  return priced;
}

Result<InvoiceResult> create_local_invoice(AppState& state, const std::vector<InvoiceLine>& items,
                                           std::string_view payment_method) {
  auto grant = enter_offline_frame(state, "invoice.create", ProfileRule::not_food_full);
  if (!grant) return fail(std::move(grant.error()));
  auto counted =
      check_line_count(items.size(), grant->lease.limits.max_invoice_lines, kInvoiceNoLinesText,
                       kInvoiceTooManyLinesPrefix, kInvoiceTooManyLinesSuffix);
  if (!counted) return fail(std::move(counted.error()));
  auto priced = price_invoice_lines(items);
  if (!priced) return fail(std::move(priced.error()));
  const std::int64_t business_id = grant->session.business_id;
  const std::string today = today_local_date(state.clock());
  auto within_limit =
      check_daily_offline_amount(state, grant->lease.limits.max_daily_offline_amount, business_id,
                                 priced->total, today, kInvoiceDailyLimitText);
  if (!within_limit) return fail(std::move(within_limit.error()));
  auto user = require_unlocked_cashier(state);
  if (!user) return fail(std::move(user.error()));

  LocalDocument document;
  document.client_uuid = new_uuid_v4(state.random());
  auto number =
      next_local_number(state.store(), business_id, grant->session.device_uuid, "invoice");
  if (!number) return fail(std::move(number.error()));
  document.local_number = std::move(*number);

  nlohmann::json payload = nlohmann::json::object();
  payload["items"] = std::move(priced->items);
  payload["local_number"] = document.local_number;
  payload["payment_method"] = std::string(payment_method);
  payload["total"] = priced->total;
  auto payload_text = payload_json_text(payload);
  if (!payload_text) return fail(std::move(payload_text.error()));

  document.business_id = business_id;
  document.device_id = grant->session.device_uuid;
  document.user_id = user->user_id;
  document.kind = "invoice";
  document.payload = std::move(*payload_text);
  document.total = priced->total;
  document.state = "pending";
  document.local_date = today;
  document.created_at = now_rfc3339(state.clock());
  auto written = insert_document_with_outbox(state.store(), document);
  if (!written) return fail(std::move(written.error()));

  auto closed =
      close_offline_operation(state, business_id, user->user_id, "offline_invoice",
                              {{"client_uuid", document.client_uuid}, {"total", priced->total}});
  if (!closed) return fail(std::move(closed.error()));

  auto receipt = build_printable_receipt(state, document.client_uuid);
  if (!receipt) return fail(std::move(receipt.error()));
  return InvoiceResult{std::move(document), std::move(*receipt)};
}

}  // namespace zelkor
