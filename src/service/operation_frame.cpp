/*
 * Holds the steps that offline document operations share. enter_offline_frame checks, in order,
 * the device session, the stored permit (the version check comes before it), the profile rule, the
 * permit's allowlist and an unlocked cashier; each refusal comes before any write.
 * validate_order_lines prices each line either from a line already sold or from the menu, adding
 * the total with overflow checks. write_new_offline_document then checks the daily limit, draws a
 * local number and writes the document, its outbox entry and its audit row in one store call
 * before recomputing sync health. The amount helpers either clamp at the ends of the 64-bit range
 * or refuse, depending on the caller.
 */
#include "service/operation_frame.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "api/api_texts.h"
#include "core/json_text.h"
#include "core/line_amount.h"
#include "core/outbox.h"
#include "core/random.h"
#include "core/text.h"
#include "service/permit_store.h"
#include "service/service_texts.h"
#include "service/sync_health.h"
#include "service/typed_text.h"
#include "service/version_check.h"
#include "storage/document_store.h"
#include "storage/session_store.h"
#include "time_util/time_util.h"

namespace zelkor {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// A rule value outside the three cases falls through the switch and admits no profile.
bool profile_admits(ProfileRule rule, std::string_view profile) {
  switch (rule) {
    case ProfileRule::food_full_only:
      return profile == kFoodFullProfile;
    case ProfileRule::not_food_full:
      return profile != kFoodFullProfile;
    case ProfileRule::any_profile:
      return true;
  }
  return false;
}

// The first menu item whose trimmed name equals the (already trimmed) line name.
const MenuItem* find_by_name(const std::vector<MenuItem>& menu, std::string_view name) {
  for (const MenuItem& item : menu) {
    if (trim_white_space(item.name) == name) return &item;
  }
  return nullptr;
}

std::string quoted_refusal(std::string_view prefix, std::string_view name,
                           std::string_view suffix) {
  std::string text(prefix);
  text += name;
  text += suffix;
  return text;
}

// The first sold line not yet kept that the line repeats: the same trimmed name, quantity, unit
// price and discount.
std::optional<std::size_t> sold_line_of(const InvoiceLine& line, std::string_view name,
                                        std::span<const OrderLine> sold,
                                        const std::vector<bool>& kept) {
  for (std::size_t i = 0; i < sold.size(); ++i) {
    const OrderLine& was = sold[i];
    if (kept[i] || trim_white_space(was.name) != name) continue;
    if (was.qty == line.qty && was.price == line.unit_price && was.discount == line.discount) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  // On overflow the sign of b tells which end was passed: saturating_add(kMax - 1, 5) gives kMax,
  // and saturating_add(kMin + 1, -5) gives kMin.
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMax : kMin;
  return sum;
}

// Unlike saturating_add, this refuses an out-of-range sum with kAmountOutOfRangeText instead of
// clamping it.
Result<std::int64_t> checked_total(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return fail(AppError::validation(std::string(kAmountOutOfRangeText)));
  }
  return sum;
}

bool is_payment_method(std::string_view method) {
  return method == "cash" || method == "card" || method == "transfer";
}

Result<void> check_line_quantity(double qty) {
  // isfinite rejects NaN and infinities, and !(qty > 0.0) rejects zero and negative quantities.
  if (!std::isfinite(qty) || !(qty > 0.0)) {
    return fail(AppError::validation(std::string(kLineQtyInvalidText)));
  }
  // Thousandths, read back from the real: within a millionth of a whole count of them.
  constexpr double kLargestThousandths = 9007199254740992.0;  // 2^53
  // A quantity must be a whole number of thousandths. For example, 1.5 gives 1500 and passes;
  // 0.0004 gives 0.4, which rounds to 0 and is refused; 1.2345 gives 1234.5, which is half a
  // thousandth off and is refused.
  const double thousandths = qty * 1000.0;
  const double whole = std::round(thousandths);
  if (whole < 1.0 || whole > kLargestThousandths || std::fabs(thousandths - whole) > 1e-6) {
    return fail(AppError::validation(std::string(kLineQtyDecimalsText)));
  }
  return {};
}

Result<std::int64_t> checked_line_gross(std::int64_t price, double qty) {
  // The gross is price times quantity rounded to the nearest whole: 1000 × 2.5 gives 2500.
  const double rounded = std::round(static_cast<double>(price) * qty);
  // 2^63 is exactly representable; every double inside (-2^63, 2^63) converts without overflow.
  if (!(rounded < 9223372036854775808.0 && rounded >= -9223372036854775808.0)) {
    return fail(AppError::validation(std::string(kAmountOutOfRangeText)));
  }
  return static_cast<std::int64_t>(rounded);
}

Result<std::int64_t> checked_line_amount(std::int64_t price, double qty, std::int64_t discount) {
  // The gross is computed only to refuse a product outside the signed range. Its value is dropped,
  // and line_amount computes the amount that is returned.
  ZELKOR_TRY_VOID(checked_line_gross(price, qty));
  return line_amount(price, qty, discount);
}

std::int64_t round_to_whole(double value) {
  // NaN maps to 0, and values past either end of the range clamp to kMax or kMin instead of
  // failing.
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  // 2^63 is exactly representable; every double below it converts without overflow.
  if (rounded >= 9223372036854775808.0) return kMax;
  if (rounded < -9223372036854775808.0) return kMin;
  return static_cast<std::int64_t>(rounded);
}

Result<DeviceSession> require_device_session(AppState& state) {
  std::optional<DeviceSession> session = ZELKOR_TRY(load_device_session(state.store()));
  if (!session) return fail(AppError::validation(std::string(kNoSessionText)));
  return std::move(*session);
}

Result<Lease> require_offline_permit(AppState& state, const DeviceSession& session) {
  // The version comes first: an outdated register with an expired permit is told to update.
  if (update_required_now(state)) return fail(AppError::update_required());
  // A session with no readable stored permit is blocked offline, just like one whose permit has
  // expired.
  std::optional<Lease> lease = read_stored_permit(session);
  if (!lease) return fail(AppError::offline_blocked());
  // The signature was verified when the permit was stored; only its deadline is checked here.
  if (!permit_in_force(state, *lease)) return fail(AppError::offline_blocked());
  return std::move(*lease);
}

Result<CurrentUser> require_unlocked_cashier(AppState& state) {
  std::optional<CurrentUser> user = state.unlocked_user();
  if (!user) return fail(AppError::unauthorized());
  return std::move(*user);
}

Result<OfflineGrant> enter_offline_frame(AppState& state, OfflineOperation operation,
                                         ProfileRule rule) {
  // Each check returns its own error kind: no session is a validation error, an outdated register
  // is update_required, a missing or expired permit is offline_blocked, a profile or operation the
  // permit does not admit is not_allowed, and a locked register is unauthorized.
  DeviceSession session = ZELKOR_TRY(require_device_session(state));
  Lease lease = ZELKOR_TRY(require_offline_permit(state, session));
  if (!profile_admits(rule, lease.offline_profile)) return fail(AppError::not_allowed());
  if (!offline_permit_allows(lease, operation_name(operation))) {
    return fail(AppError::not_allowed());
  }
  if (!state.unlocked_user()) return fail(AppError::unauthorized());
  return OfflineGrant{std::move(session), std::move(lease)};
}

Result<void> check_daily_offline_amount(AppState& state, std::int64_t limit,
                                        std::int64_t business_id, std::int64_t amount,
                                        std::string_view today, std::string_view refusal_text) {
  const std::int64_t used = ZELKOR_TRY(daily_offline_amount(state.store(), business_id, today));
  // A sum past the signed range is past every limit: refused here, the day's stored totals
  // always add up within the range, so the ledger and the next document read them whole.
  std::int64_t sum = 0;
  // A sum equal to the limit passes. With 900 used and a limit of 1000, an amount of 100 is
  // allowed and an amount of 200 is refused.
  if (__builtin_add_overflow(used, amount, &sum) || sum > limit) {
    return fail(AppError::validation(std::string(refusal_text)));
  }
  return {};
}

Result<void> check_line_count(std::size_t count, std::uint64_t limit,
                              std::string_view no_lines_text, std::string_view limit_prefix,
                              std::string_view limit_suffix) {
  // Zero lines are refused before the limit is checked. The limit in the refusal text is written
  // in Persian digits.
  if (count == 0) return fail(AppError::validation(std::string(no_lines_text)));
  if (static_cast<std::uint64_t>(count) > limit) {
    return fail(AppError::validation(
        quoted_refusal(limit_prefix, to_persian_digits(std::to_string(limit)), limit_suffix)));
  }
  return {};
}

// The refusal names the row (1-based) only when the trimmed name appears on more than one line. If
// two "Tea" lines exist and the second has the wrong price, the text points to row 2.
AppError price_changed_refusal(std::span<const InvoiceLine> lines, std::size_t index,
                               std::int64_t menu_price) {
  const std::string_view name = trim_white_space(lines[index].name);
  std::size_t named = 0;
  for (const InvoiceLine& line : lines) {
    if (trim_white_space(line.name) == name) ++named;
  }
  std::string text(kPriceChangedPrefix);
  text += name;
  if (named > 1) {
    text += kPriceChangedRow;
    text += to_persian_digits(std::to_string(index + 1));
    text += kPriceChangedRowMiddle;
  } else {
    text += kPriceChangedMiddle;
  }
  text += money_label(menu_price);
  text += kPriceChangedSuffix;
  return AppError::validation(std::move(text));
}

Result<ValidatedOrder> validate_order_lines(const std::vector<InvoiceLine>& lines,
                                            const std::vector<MenuItem>& menu,
                                            std::span<const OrderLine> sold) {
  ValidatedOrder order;
  order.lines.reserve(lines.size());
  // kept ensures each sold line is matched at most once: two identical new lines both keep their
  // sold prices only when two such lines were sold.
  std::vector<bool> kept(sold.size(), false);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const InvoiceLine& line = lines[index];
    const std::string_view name = trim_white_space(line.name);
    if (!has_visible_character(name)) {
      return fail(AppError::validation(std::string(kLineNameRequiredText)));
    }
    ZELKOR_TRY_VOID(check_typed_text(name, kLineNameRule));
    // Matching a sold line comes before the menu look-up, so a line left unchanged passes even if
    // its item has since been deactivated, repriced or removed from the menu.
    if (const std::optional<std::size_t> at = sold_line_of(line, name, sold, kept)) {
      kept[*at] = true;
      const OrderLine& was = sold[*at];
      // A line left as sold keeps what it was sold at, its discount included.
      order.total = ZELKOR_TRY(checked_total(
          order.total, ZELKOR_TRY(checked_line_amount(was.price, was.qty, was.discount))));
      order.lines.push_back(was);
      continue;
    }
    const MenuItem* item = find_by_name(menu, name);
    if (item == nullptr) {
      return fail(AppError::validation(quoted_refusal(kNotOnMenuPrefix, name, kNotOnMenuSuffix)));
    }
    if (!item->is_active) {
      return fail(
          AppError::validation(quoted_refusal(kInactiveItemPrefix, name, kInactiveItemSuffix)));
    }
    // A unit price of 0 means the line takes the menu price; any other value must equal it
    // exactly.
    if (line.unit_price != 0 && line.unit_price != item->price) {
      return fail(price_changed_refusal(lines, index, item->price));
    }
    ZELKOR_TRY_VOID(check_line_quantity(line.qty));
    if (line.discount < 0) {
      return fail(AppError::validation(std::string(kOrderLineDiscountInvalidText)));
    }
    const std::int64_t gross = ZELKOR_TRY(checked_line_gross(item->price, line.qty));
    // A new line's discount must lie between 0 and its gross at the menu price.
    if (line.discount > gross) {
      return fail(AppError::validation(std::string(kOrderLineDiscountInvalidText)));
    }
    order.total = ZELKOR_TRY(checked_total(
        order.total, ZELKOR_TRY(checked_line_amount(item->price, line.qty, line.discount))));
    // The stored line takes the menu item's own name, id, category and price, not the text typed
    // on the line.
    order.lines.push_back(
        OrderLine{item->category, line.discount, item->id, item->name, item->price, line.qty});
  }
  return order;
}

Result<void> close_offline_operation(AppState& state, std::int64_t business_id,
                                     std::int64_t user_id, std::string_view event,
                                     nlohmann::json audit_payload) {
  auto audited = insert_audit(state.store(), business_id, user_id, event, std::move(audit_payload));
  // If the audit insert fails, that error is returned and sync health is not recomputed.
  if (!audited) return audited;
  refresh_sync_state(state, business_id);
  return {};
}

Result<LocalDocument> write_new_offline_document(AppState& state, const OfflineGrant& grant,
                                                 NewOfflineDocument plan) {
  const std::int64_t business_id = grant.session.business_id;
  const std::string today = today_local_date(state.clock());
  // The daily limit and the cashier are checked before a local number is drawn, so a refused
  // document takes no number.
  ZELKOR_TRY_VOID(check_daily_offline_amount(state, grant.lease.limits.max_daily_offline_amount,
                                             business_id, plan.total, today,
                                             plan.daily_limit_text));
  const CurrentUser user = ZELKOR_TRY(require_unlocked_cashier(state));

  LocalDocument document;
  document.client_uuid = new_uuid_v4(state.random());
  document.local_number = ZELKOR_TRY(
      next_local_number(state.store(), business_id, grant.session.device_uuid, plan.kind));

  // The local number is placed into the payload before serialising, so the stored payload carries
  // it.
  plan.payload["local_number"] = document.local_number;
  document.business_id = business_id;
  document.device_id = grant.session.device_uuid;
  document.user_id = user.user_id;
  document.kind = plan.kind;
  document.payload = ZELKOR_TRY(write_json_text(plan.payload));
  document.total = plan.total;
  document.state = DocumentState::pending;
  document.local_date = today;
  document.created_at = now_rfc3339(state.clock());
  // The audit row goes into the document's own transaction: one commit per new document.
  plan.audit_members["client_uuid"] = document.client_uuid;
  const std::string audit_text = ZELKOR_TRY(write_json_text(plan.audit_members));
  ZELKOR_TRY_VOID(insert_document_with_outbox(state.store(), document,
                                              DocumentAudit{plan.audit_event, audit_text}));
  // Sync health is recomputed only after the document, outbox and audit row have been written.
  refresh_sync_state(state, business_id);
  return document;
}

}  // namespace zelkor
