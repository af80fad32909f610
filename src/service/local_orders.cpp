#include "service/local_orders.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "core/document_kind.h"
#include "core/json_text.h"
#include "core/line_amount.h"
#include "core/operation_catalog.h"
#include "core/order_payload.h"
#include "core/outbox.h"
#include "core/pull_pages.h"
#include "core/text.h"
#include "service/operation_frame.h"
#include "service/payload_members.h"
#include "service/pulled_orders.h"
#include "service/refused_order_edits.h"
#include "service/refused_order_operations.h"
#include "service/service_texts.h"
#include "service/typed_text.h"
#include "storage/document_store.h"
#include "storage/menu_store.h"
#include "storage/storage_texts.h"
#include "time_util/time_util.h"

namespace zelkor {
namespace {

nlohmann::json base_version_value(const std::optional<std::string>& base) {
  return base ? nlohmann::json(*base) : nlohmann::json(nullptr);
}

// The same rules as the public checks, on the payload record.
Result<void> ensure_not_settled(const OrderPayload& payload) {
  if (order_is_settled(payload)) return fail(AppError::validation(std::string(kOrderSettledText)));
  return {};
}

Result<void> ensure_editable(const OrderPayload& payload) {
  const std::optional<OrderStatus> status = order_status_of(payload);
  if (order_is_settled(payload) || !status || !order_status_editable(*status)) {
    return fail(AppError::validation(std::string(kOrderNotEditableText)));
  }
  return {};
}

// What every order edit shares once its own checks have passed: the cashier read again, the
// base version, the new payload written with the queued edit in one transaction, the audit row.
struct OrderEdit {
  OfflineOperation operation = OfflineOperation::order_update;  // the queued operation
  std::string_view event;                                       // the audit event
  nlohmann::json audit_payload;
  // Members of the queued payload besides base_version and local_uuid.
  nlohmann::json queued_members = nlohmann::json::object();
  std::int64_t total = 0;
};

// The order and its payload, read for an edit. The payload record is absent when the stored
// payload is JSON but not an object: such a payload is written back as it was.
struct LoadedOrder {
  LocalDocument document;
  std::optional<OrderPayload> payload;
};

// Whether the queued edit carries the order's lines: an update sends them, in the server's
// update form, as the payload holds them once changed; a settlement or a status does not.
enum class QueuedItems { none, from_payload };

// `change` updates the payload record (only when there is one); the base version is added to
// it when one exists.
template <class ChangeFn>
Result<LocalDocument> write_order_edit(AppState& state, const OfflineGrant& grant,
                                       LoadedOrder loaded, OrderEdit edit, ChangeFn change,
                                       QueuedItems items) {
  LocalDocument order = std::move(loaded.document);
  const CurrentUser user = ZELKOR_TRY(require_unlocked_cashier(state));
  const std::int64_t business_id = grant.session.business_id;
  // The newest version known: the one the server gave this register's last accepted change,
  // or the server's own the copy here was brought to by a pull, whichever counts higher.
  std::optional<std::string> base =
      ZELKOR_TRY(latest_server_version(state.store(), business_id, order.client_uuid));
  if (loaded.payload && loaded.payload->base_version) {
    std::string newer = newer_version(base.value_or(""), *loaded.payload->base_version);
    if (!newer.empty()) base = std::move(newer);
  }

  std::string payload_text = order.payload;
  if (loaded.payload) {
    change(*loaded.payload);
    if (base) loaded.payload->base_version = *base;
    payload_text = ZELKOR_TRY(write_json_text(order_payload_value(*loaded.payload)));
  }

  nlohmann::json queued = std::move(edit.queued_members);
  queued["base_version"] = base_version_value(base);
  queued["local_uuid"] = order.client_uuid;
  if (items == QueuedItems::from_payload)
    queued["items"] = ZELKOR_TRY(order_update_items(payload_text));

  OutboxEntry operation;
  operation.client_uuid = new_uuid_v4(state.random());
  operation.business_id = business_id;
  operation.device_id = grant.session.device_uuid;
  operation.user_id = user.user_id;
  operation.kind = std::string(operation_name(edit.operation));
  operation.payload = std::move(queued);
  operation.client_created_at = now_rfc3339(state.clock());
  ZELKOR_TRY_VOID(update_order_with_outbox(state.store(), business_id, order.client_uuid,
                                           payload_text, edit.total, operation));

  ZELKOR_TRY_VOID(close_offline_operation(state, business_id, user.user_id, edit.event,
                                          std::move(edit.audit_payload)));

  order.payload = std::move(payload_text);
  order.total = edit.total;
  order.state = DocumentState::pending;
  return order;
}

Result<LoadedOrder> load_order_for_edit(AppState& state, const OfflineGrant& grant,
                                        std::string_view client_uuid) {
  LocalDocument order =
      ZELKOR_TRY(load_local_order(state.store(), grant.session.business_id, client_uuid));
  const nlohmann::json payload = ZELKOR_TRY(parse_document_payload(order.payload));
  std::optional<OrderPayload> record;
  if (payload.is_object()) record = read_order_payload(payload);
  return LoadedOrder{std::move(order), std::move(record)};
}

// The checks of an edit look at the record; a payload that is not an object has the defaults.
const OrderPayload& payload_for_checks(const LoadedOrder& loaded) {
  static const OrderPayload kNoMembers;
  return loaded.payload ? *loaded.payload : kNoMembers;
}

// `sold`: the lines of the order being edited, kept at the price they were sold at.
Result<ValidatedOrder> validate_lines_for(AppState& state, const OfflineGrant& grant,
                                          const std::vector<InvoiceLine>& lines,
                                          std::span<const OrderLine> sold = {}) {
  ZELKOR_TRY_VOID(check_line_count(lines.size(), grant.lease.limits.max_invoice_lines,
                                   kOrderNoLinesText, kOrderTooManyLinesPrefix,
                                   kOrderTooManyLinesSuffix));
  const std::vector<MenuItem> menu =
      ZELKOR_TRY(list_menu_items(state.store(), grant.session.business_id));
  return validate_order_lines(lines, menu, sold);
}

// Refuses an edit opened on another version of the order than the one stored now (another
// cashier's save, a change the server sent back), naming what changed: its lines, else its status
// or settlement.
Result<void> ensure_unchanged_since_opened(const LoadedOrder& loaded,
                                           const std::optional<std::string>& opened_revision) {
  if (!opened_revision) return fail(AppError::validation(std::string(kOrderEditUnopenedText)));
  const std::string stored =
      order_revision(read_json_text(loaded.document.payload).value_or(nlohmann::json::object()));
  if (stored == *opened_revision) return {};
  return fail(AppError::validation(std::string(order_lines_differ(stored, *opened_revision)
                                                   ? kOrderLinesChangedText
                                                   : kOrderStatusChangedText))
                  .with_reason(std::string(kOrderChangedReason)));
}

// Refuses a settlement whose order no longer has the total the cashier was shown.
Result<void> ensure_total_as_shown(const LocalDocument& order,
                                   std::optional<std::int64_t> shown_total) {
  if (!shown_total) return fail(AppError::validation(std::string(kOrderSettleUnshownText)));
  if (*shown_total == order.total) return {};
  return fail(AppError::validation(std::string(kOrderTotalChangedPrefix) +
                                   money_label(order.total) +
                                   std::string(kOrderTotalChangedSuffix)));
}

// The part of an order's total its lines do not explain: the lines' amounts less the total, when
// the total is the lower (a discount on the whole order, given elsewhere); else 0.
std::int64_t unexplained_discount(std::span<const OrderLine> lines, std::int64_t total) {
  std::int64_t sum = 0;
  for (const OrderLine& line : lines) {
    sum = saturating_add(sum, line_amount(line.price, line.qty, line.discount));
  }
  return sum > total ? sum - total : 0;
}

// The lines' amounts before any discount.
std::int64_t order_gross(std::span<const OrderLine> lines) {
  std::int64_t sum = 0;
  for (const OrderLine& line : lines)
    sum = saturating_add(sum, line_amount(line.price, line.qty, 0));
  return sum;
}

}  // namespace

Result<LocalDocument> create_local_order(AppState& state, std::string_view table,
                                         const std::vector<InvoiceLine>& lines,
                                         std::string_view note) {
  const OfflineGrant grant = ZELKOR_TRY(
      enter_offline_frame(state, OfflineOperation::order_create, ProfileRule::food_full_only));
  ValidatedOrder order = ZELKOR_TRY(validate_lines_for(state, grant, lines));
  // A table or note that draws nothing is kept as none, as the cashier sees it.
  std::string table_text = trimmed(table);
  ZELKOR_TRY_VOID(check_typed_text(table_text, kOrderTableRule));
  // A table of invisible characters alone would be recorded as one nobody can read or find.
  if (!table_text.empty() && !has_visible_character(table_text)) {
    return fail(AppError::validation(std::string(kOrderTableRule.label) +
                                     std::string(kTypedTextInvisibleSuffix)));
  }
  std::string note_text = trimmed(note);
  ZELKOR_TRY_VOID(check_typed_text(note_text, kOrderNoteRule));
  if (!has_visible_character(note_text)) note_text.clear();
  OrderPayload payload;
  payload.items = order.lines;
  payload.note = std::move(note_text);
  payload.settled = false;
  payload.status = std::string(order_status_text(OrderStatus::pending));
  payload.table = std::move(table_text);
  payload.total = order.total;

  NewOfflineDocument document;
  document.kind = DocumentKind::order;
  document.total = order.total;
  document.payload = order_payload_value(payload);
  document.daily_limit_text = kOrderDailyLimitText;
  document.audit_event = "offline_order";
  document.audit_members["lines"] = order.lines.size();
  document.audit_members["total"] = order.total;
  return write_new_offline_document(state, grant, std::move(document));
}

Result<LocalDocument> update_local_order(AppState& state, std::string_view client_uuid,
                                         const std::vector<InvoiceLine>& lines,
                                         const std::optional<std::string>& opened_revision) {
  const OfflineGrant grant = ZELKOR_TRY(
      enter_offline_frame(state, OfflineOperation::order_update, ProfileRule::food_full_only));
  LoadedOrder loaded = ZELKOR_TRY(load_order_for_edit(state, grant, client_uuid));
  // A settled order (a colleague's settlement, the server's) is refused for being settled, which
  // says why, online or not; one past confirmation for its status.
  ZELKOR_TRY_VOID(ensure_not_settled(payload_for_checks(loaded)));
  if (auto editable = ensure_editable(payload_for_checks(loaded)); !editable) {
    // A status past editing that a pull brought (the copy here is on a newer version than any
    // change of this register the server took) was the server's move, not one refused offline.
    const std::optional<std::string>& pulled = payload_for_checks(loaded).base_version;
    const std::optional<std::string> own =
        ZELKOR_TRY(latest_server_version(state.store(), grant.session.business_id, client_uuid));
    if (pulled && version_is_older(own.value_or("0"), *pulled)) {
      return fail(AppError::validation(std::string(kOrderMovedOnText)));
    }
    return fail(std::move(editable.error()));
  }
  ZELKOR_TRY_VOID(ensure_unchanged_since_opened(loaded, opened_revision));
  // Lines the register does not hold are never edited over: the edit would drop them.
  if (server_lines_missing(payload_for_checks(loaded).other_members)) {
    return fail(AppError::validation(std::string(kOrderLinesMissingText)));
  }
  // The lines the cashier left as they were keep the price they were sold at; only new or
  // changed lines take the menu's price.
  const std::vector<OrderLine> sold =
      payload_for_checks(loaded).items.value_or(std::vector<OrderLine>{});
  ValidatedOrder order = ZELKOR_TRY(validate_lines_for(state, grant, lines, sold));
  // What the order's lines do not explain (a discount given elsewhere, the panel's) stays off
  // the new total, and the server is told the whole discount, as its update lines carry none.
  order.total =
      std::max<std::int64_t>(0, order.total - unexplained_discount(sold, loaded.document.total));
  const std::int64_t discount = order_gross(order.lines) - order.total;

  // Only a rise of the total uses up more of the day's offline amount.
  std::int64_t increase = 0;
  if (__builtin_sub_overflow(order.total, loaded.document.total, &increase)) {
    increase = order.total > loaded.document.total ? std::numeric_limits<std::int64_t>::max() : 0;
  }
  if (increase < 0) increase = 0;
  ZELKOR_TRY_VOID(check_daily_offline_amount(
      state, grant.lease.limits.max_daily_offline_amount, grant.session.business_id, increase,
      today_local_date(state.clock()), kOrderDailyLimitText));

  OrderEdit edit;
  edit.operation = OfflineOperation::order_update;
  edit.event = "offline_order_update";
  edit.total = order.total;
  edit.audit_payload = {{"local_uuid", loaded.document.client_uuid}, {"total", order.total}};
  if (discount != 0) {
    edit.queued_members["discount"] = discount;
    edit.queued_members["total"] = order.total;
  }
  return write_order_edit(
      state, grant, std::move(loaded), std::move(edit),
      [&](OrderPayload& payload) {
        payload.items = std::move(order.lines);
        payload.total = order.total;
        payload.other_members.erase(std::string(kEditEndedMember));
      },
      QueuedItems::from_payload);
}

Result<LocalDocument> settle_local_order(AppState& state, std::string_view client_uuid,
                                         std::string_view payment_method,
                                         std::optional<std::int64_t> shown_total) {
  const OfflineGrant grant = ZELKOR_TRY(
      enter_offline_frame(state, OfflineOperation::order_settle, ProfileRule::food_full_only));
  if (!is_payment_method(payment_method)) {
    return fail(AppError::validation(std::string(kPaymentMethodInvalidText)));
  }
  LoadedOrder loaded = ZELKOR_TRY(load_order_for_edit(state, grant, client_uuid));
  ZELKOR_TRY_VOID(ensure_not_settled(payload_for_checks(loaded)));
  ZELKOR_TRY_VOID(ensure_total_as_shown(loaded.document, shown_total));

  const std::string method(payment_method);
  OrderEdit edit;
  edit.operation = OfflineOperation::order_settle;
  edit.event = "offline_order_settle";
  edit.total = loaded.document.total;
  edit.audit_payload = {{"local_uuid", loaded.document.client_uuid}, {"method", method}};
  // An order the server held unpaid at another total than was taken here is settled now at the
  // server's: what was taken before goes into the audit, and the order is taken at this total.
  const bool server_unpaid =
      loaded.payload && loaded.payload->other_members.contains(std::string(kServerUnpaidMember));
  if (server_unpaid && loaded.payload->charged_total) {
    edit.audit_payload["taken_before"] = *loaded.payload->charged_total;
  }
  edit.queued_members["payment_method"] = method;
  return write_order_edit(
      state, grant, std::move(loaded), std::move(edit),
      [&](OrderPayload& payload) {
        if (server_unpaid) {
          payload.charged_total.reset();
          payload.other_members.erase(std::string(kServerUnpaidMember));
        }
        payload.settled = true;
        payload.status = std::string(order_status_text(OrderStatus::completed));
        payload.payment_method = method;
        payload.pending_settlement = true;
      },
      QueuedItems::none);
}

Result<LocalDocument> set_local_order_status(AppState& state, std::string_view client_uuid,
                                             std::string_view status) {
  const OfflineGrant grant = ZELKOR_TRY(
      enter_offline_frame(state, OfflineOperation::order_status, ProfileRule::food_full_only));
  const std::optional<OrderStatus> wanted = order_status_from_text(status);
  if (!wanted || !order_status_settable(*wanted)) {
    return fail(AppError::validation(std::string(kOrderStatusInvalidText)));
  }
  LoadedOrder loaded = ZELKOR_TRY(load_order_for_edit(state, grant, client_uuid));
  const OrderPayload& current = payload_for_checks(loaded);
  ZELKOR_TRY_VOID(ensure_not_settled(current));
  const std::optional<OrderStatus> current_status = order_status_of(current);
  if (current_status && order_status_final(*current_status)) {
    return fail(AppError::validation(std::string(kOrderStatusFinalText)));
  }

  const std::string next(order_status_text(*wanted));
  OrderEdit edit;
  edit.operation = OfflineOperation::order_status;
  edit.event = "offline_order_status";
  edit.total = loaded.document.total;
  edit.audit_payload = {{"local_uuid", loaded.document.client_uuid}, {"status", next}};
  edit.queued_members["status"] = next;
  return write_order_edit(
      state, grant, std::move(loaded), std::move(edit),
      [&](OrderPayload& payload) { payload.status = next; }, QueuedItems::none);
}

Result<LocalDocument> load_local_order(Storage& store, std::int64_t business_id,
                                       std::string_view client_uuid) {
  std::optional<LocalDocument> document =
      ZELKOR_TRY(load_local_document(store, business_id, client_uuid));
  if (!document) return fail(AppError::validation(std::string(kLocalOrderNotFoundText)));
  if (document->kind != DocumentKind::order) {
    return fail(AppError::validation(std::string(kNotAnOrderText)));
  }
  return std::move(*document);
}

Result<nlohmann::json> parse_document_payload(std::string_view payload_text) {
  Result<nlohmann::json> payload = read_json_text(payload_text);
  if (!payload) return fail(AppError::internal(std::string(kDocumentPayloadInvalidText)));
  return std::move(*payload);
}

Result<void> ensure_order_not_settled(const nlohmann::json& payload) {
  return ensure_not_settled(read_order_payload(payload));
}

Result<void> ensure_order_editable(const nlohmann::json& payload) {
  return ensure_editable(read_order_payload(payload));
}

Result<nlohmann::json> order_update_items(std::string_view payload_text) {
  const nlohmann::json payload = ZELKOR_TRY(parse_document_payload(payload_text));
  nlohmann::json items = nlohmann::json::array();
  const nlohmann::json* lines = payload_member(payload, "items");
  if (lines == nullptr || !lines->is_array()) return items;
  for (const nlohmann::json& line : *lines) {
    nlohmann::json item = nlohmann::json::object();
    item["category"] = payload_string(line, "category");
    item["name"] = payload_string(line, "name");
    item["price"] = payload_whole_number(line, "price").value_or(0);
    item["qty"] = payload_real(line, "qty", 1.0);
    item["subcategory"] = "";
    items.push_back(std::move(item));
  }
  return items;
}

std::string_view order_status_label(OrderStatus status) {
  switch (status) {
    case OrderStatus::pending:
      return kStatusLabelPending;
    case OrderStatus::confirmed:
      return kStatusLabelConfirmed;
    case OrderStatus::preparing:
      return kStatusLabelPreparing;
    case OrderStatus::ready:
      return kStatusLabelReady;
    case OrderStatus::completed:
      return kStatusLabelCompleted;
    case OrderStatus::trashed:
      return kStatusLabelTrashed;
    case OrderStatus::awaiting_settlement:
      return kStatusLabelAwaitingSettlement;
  }
  return kStatusLabelPending;
}

std::string_view order_status_label(std::string_view status, bool settled) {
  if (settled) return kStatusLabelSettled;
  return order_status_label(order_status_from_text(status).value_or(OrderStatus::pending));
}

}  // namespace zelkor
