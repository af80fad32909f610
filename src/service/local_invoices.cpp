#include "service/local_invoices.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include "core/text.h"
#include "service/operation_frame.h"
#include "service/printable_receipt_builder.h"
#include "service/service_texts.h"
#include "service/typed_text.h"
#include "storage/menu_store.h"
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

// The refusal of a line's price or discount names the line, so the cashier knows which of
// several to correct: its name and its row, counted from 1.
AppError line_price_refusal(std::string_view name, std::size_t index) {
  std::string text(kInvoiceLinePriceInvalidPrefix);
  text += name;
  text += kInvoiceLinePriceInvalidMiddle;
  text += to_persian_digits(std::to_string(index + 1));
  text += kInvoiceLinePriceInvalidSuffix;
  return AppError::validation(std::move(text));
}

// A line named as an item the menu holds only as inactive is refused: that item is not sold,
// whatever price the line carries. A name the menu does not hold is a line of the cashier's own.
Result<void> check_names_offered(const std::vector<InvoiceLine>& items,
                                 const std::vector<MenuItem>& menu) {
  for (const InvoiceLine& line : items) {
    const std::string_view name = trim_white_space(line.name);
    bool named = false;
    bool offered = false;
    for (const MenuItem& item : menu) {
      if (trim_white_space(item.name) != name) continue;
      named = true;
      offered = offered || item.is_active;
    }
    if (named && !offered) {
      std::string text(kInactiveItemPrefix);
      text += name;
      text += kInactiveItemSuffix;
      return fail(AppError::validation(std::move(text)));
    }
  }
  return {};
}

// A line the cashier left to the menu's price was shown at the price the menu had then; it is
// recorded only while the menu still sells it at that price. The menu read here is the one the
// record is written against: the command holds the store's writer turn from this read to the
// record's commit, so no sync can change a price in between.
Result<void> check_menu_prices(const std::vector<InvoiceLine>& items,
                               std::span<const std::size_t> menu_priced,
                               const std::vector<MenuItem>& menu) {
  for (const std::size_t index : menu_priced) {
    if (index >= items.size()) continue;
    const std::string_view name = trim_white_space(items[index].name);
    const auto offered = std::find_if(menu.begin(), menu.end(), [&](const MenuItem& item) {
      return item.is_active && trim_white_space(item.name) == name;
    });
    if (offered != menu.end() && offered->price != items[index].unit_price) {
      return fail(price_changed_refusal(items, index, offered->price));
    }
  }
  return {};
}

}  // namespace

Result<PricedInvoice> price_invoice_lines(const std::vector<InvoiceLine>& items) {
  PricedInvoice priced;
  for (std::size_t index = 0; index < items.size(); ++index) {
    const InvoiceLine& line = items[index];
    const std::string_view name = trim_white_space(line.name);
    if (!has_visible_character(name)) {
      return fail(AppError::validation(std::string(kLineNameRequiredText)));
    }
    ZELKOR_TRY_VOID(check_typed_text(name, kLineNameRule));
    ZELKOR_TRY_VOID(check_line_quantity(line.qty));
    if (line.unit_price < 0 || line.discount < 0 ||
        line.discount > discount_bound(line.unit_price, line.qty)) {
      return fail(line_price_refusal(name, index));
    }
    const std::int64_t amount =
        ZELKOR_TRY(checked_line_amount(line.unit_price, line.qty, line.discount));
    priced.total = ZELKOR_TRY(checked_total(priced.total, amount));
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
                                           std::string_view payment_method,
                                           std::span<const std::size_t> menu_priced) {
  const OfflineGrant grant = ZELKOR_TRY(
      enter_offline_frame(state, OfflineOperation::invoice_create, ProfileRule::not_food_full));
  ZELKOR_TRY_VOID(check_line_count(items.size(), grant.lease.limits.max_invoice_lines,
                                   kInvoiceNoLinesText, kInvoiceTooManyLinesPrefix,
                                   kInvoiceTooManyLinesSuffix));
  auto priced = ZELKOR_TRY(price_invoice_lines(items));
  // The page offers cash, card and transfer, and so does the settling of an order: a blank or
  // other method is refused, not stored.
  if (!is_payment_method(payment_method)) {
    return fail(AppError::validation(std::string(kPaymentMethodInvalidText)));
  }
  const std::vector<MenuItem> menu =
      ZELKOR_TRY(list_menu_items(state.store(), grant.session.business_id));
  ZELKOR_TRY_VOID(check_names_offered(items, menu));
  ZELKOR_TRY_VOID(check_menu_prices(items, menu_priced, menu));
  NewOfflineDocument invoice;
  invoice.kind = DocumentKind::invoice;
  invoice.total = priced.total;
  invoice.payload["items"] = std::move(priced.items);
  invoice.payload["payment_method"] = std::string(payment_method);
  invoice.payload["total"] = priced.total;
  invoice.daily_limit_text = kInvoiceDailyLimitText;
  invoice.audit_event = "offline_invoice";
  invoice.audit_members["total"] = priced.total;
  LocalDocument document = ZELKOR_TRY(write_new_offline_document(state, grant, std::move(invoice)));

  // The receipt is made from the document just written.
  auto receipt =
      ZELKOR_TRY(build_printable_receipt(state.store(), document, grant.session.user_name));
  return InvoiceResult{std::move(document), std::move(receipt)};
}

}  // namespace zelkor
