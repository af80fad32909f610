#include "service/local_orders.h"

#include <array>
#include <limits>
#include <optional>
#include <utility>

#include "core/text.h"
#include "service/offline_texts.h"
#include "service/operation_frame.h"
#include "service/payload_members.h"
#include "storage/document_store.h"
#include "storage/menu_store.h"
#include "storage/storage_texts.h"
#include "time_util/time_util.h"

namespace zelkor {
namespace {

constexpr std::array<std::string_view, 3> kPaymentMethods = {"cash", "card", "transfer"};
constexpr std::array<std::string_view, 4> kSettableStatuses = {"ready", "confirmed", "preparing",
                                                               "completed"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& allowed, std::string_view value) {
  for (std::string_view a : allowed) {
    if (a == value) return true;
  }
  return false;
}

// The payload's status when it is a text; an order without one counts as "pending".
std::string current_status(const nlohmann::json& payload) {
  const nlohmann::json* status = payload_member(payload, "status");
  return status != nullptr && status->is_string() ? status->get<std::string>()
                                                  : std::string("pending");
}

nlohmann::json base_version_value(const std::optional<std::string>& base) {
  return base ? nlohmann::json(*base) : nlohmann::json(nullptr);
}

// What every order edit shares once its own checks have passed: the cashier read again, the
// base version, the new payload written with the queued edit in one transaction, the audit row.
struct OrderEdit {
  std::string_view operation;  // the queued kind, e.g. "order.settle"
  std::string_view event;      // the audit event
  nlohmann::json audit_payload;
  // Members of the queued payload besides base_version and local_uuid.
  nlohmann::json queued_members = nlohmann::json::object();
  std::int64_t total = 0;
};

// `change` updates the payload object (only called when the stored payload is an object); the
// base version is added to it when one exists. items_from_payload asks for the update items of
// the payload as written.
template <class ChangeFn>
Result<LocalDocument> write_order_edit(AppState& state, const OfflineGrant& grant,
                                       LocalDocument order, nlohmann::json payload, OrderEdit edit,
                                       ChangeFn change, bool items_from_payload) {
  auto user = require_unlocked_cashier(state);
  if (!user) return fail(std::move(user.error()));
  const std::int64_t business_id = grant.session.business_id;
  auto base = latest_server_version(state.store(), business_id, order.client_uuid);
  if (!base) return fail(std::move(base.error()));

  std::string payload_text = order.payload;  // a payload that is not an object stays as it was
  if (payload.is_object()) {
    change(payload);
    if (*base) payload["base_version"] = **base;
    auto text = payload_json_text(payload);
    if (!text) return fail(std::move(text.error()));
    payload_text = std::move(*text);
  }

  nlohmann::json queued = std::move(edit.queued_members);
  queued["base_version"] = base_version_value(*base);
  queued["local_uuid"] = order.client_uuid;
  if (items_from_payload) {
    auto items = order_update_items(payload_text);
    if (!items) return fail(std::move(items.error()));
    queued["items"] = std::move(*items);
  }
  auto queued_text = payload_json_text(queued);
  if (!queued_text) return fail(std::move(queued_text.error()));

  OutboxRecord operation;
  operation.client_uuid = new_uuid_v4(state.random());
  operation.business_id = business_id;
  operation.device_id = grant.session.device_uuid;
  operation.user_id = user->user_id;
  operation.kind = std::string(edit.operation);
  operation.payload = std::move(*queued_text);
  operation.client_created_at = now_rfc3339(state.clock());
  auto written = update_order_with_outbox(state.store(), business_id, order.client_uuid,
                                          payload_text, edit.total, operation);
  if (!written) return fail(std::move(written.error()));

  auto closed = close_offline_operation(state, business_id, user->user_id, edit.event,
                                        std::move(edit.audit_payload));
  if (!closed) return fail(std::move(closed.error()));

  order.payload = std::move(payload_text);
  order.total = edit.total;
  order.state = "pending";
  return order;
}

// The order and its payload, read and parsed for an edit.
struct LoadedOrder {
  LocalDocument document;
  nlohmann::json payload;
};

Result<LoadedOrder> load_order_for_edit(AppState& state, const OfflineGrant& grant,
                                        std::string_view client_uuid) {
  auto order = load_local_order(state.store(), grant.session.business_id, client_uuid);
  if (!order) return fail(std::move(order.error()));
  auto payload = parse_document_payload(order->payload);
  if (!payload) return fail(std::move(payload.error()));
  return LoadedOrder{std::move(*order), std::move(*payload)};
}

Result<ValidatedOrder> validate_lines_for(AppState& state, const OfflineGrant& grant,
                                          const std::vector<InvoiceLine>& lines) {
  auto counted =
      check_line_count(lines.size(), grant.lease.limits.max_invoice_lines, kOrderNoLinesText,
                       kOrderTooManyLinesPrefix, kOrderTooManyLinesSuffix);
  if (!counted) return fail(std::move(counted.error()));
  auto menu = list_menu_items(state.store(), grant.session.business_id);
  if (!menu) return fail(std::move(menu.error()));
  return validate_order_lines(lines, *menu);
}

nlohmann::json lines_value(const std::vector<OrderLine>& lines) {
  nlohmann::json items = nlohmann::json::array();
  for (const OrderLine& line : lines) items.push_back(order_line_value(line));
  return items;
}

}  // namespace

Result<LocalDocument> create_local_order(AppState& state, std::string_view table,
                                         const std::vector<InvoiceLine>& lines,
                                         std::string_view note) {
  auto grant = enter_offline_frame(state, "order.create", ProfileRule::food_full_only);
  if (!grant) return fail(std::move(grant.error()));
  auto order = validate_lines_for(state, *grant, lines);
  if (!order) return fail(std::move(order.error()));
  NewOfflineDocument document;
  document.kind = "order";
  document.total = order->total;
  document.payload["items"] = lines_value(order->lines);
  document.payload["note"] = trimmed(note);
  document.payload["settled"] = false;
  document.payload["status"] = "pending";
  document.payload["table"] = trimmed(table);
  document.payload["total"] = order->total;
  document.daily_limit_text = kOrderDailyLimitText;
  document.audit_event = "offline_order";
  document.audit_members["lines"] = order->lines.size();
  document.audit_members["total"] = order->total;
  return write_new_offline_document(state, *grant, std::move(document));
}

Result<LocalDocument> update_local_order(AppState& state, std::string_view client_uuid,
                                         const std::vector<InvoiceLine>& lines) {
  auto grant = enter_offline_frame(state, "order.update", ProfileRule::food_full_only);
  if (!grant) return fail(std::move(grant.error()));
  auto loaded = load_order_for_edit(state, *grant, client_uuid);
  if (!loaded) return fail(std::move(loaded.error()));
  auto editable = ensure_order_editable(loaded->payload);
  if (!editable) return fail(std::move(editable.error()));
  auto order = validate_lines_for(state, *grant, lines);
  if (!order) return fail(std::move(order.error()));

  // Only a rise of the total uses up more of the day's offline amount.
  std::int64_t increase = 0;
  if (__builtin_sub_overflow(order->total, loaded->document.total, &increase)) {
    increase = order->total > loaded->document.total ? std::numeric_limits<std::int64_t>::max() : 0;
  }
  if (increase < 0) increase = 0;
  auto within_limit = check_daily_offline_amount(
      state, grant->lease.limits.max_daily_offline_amount, grant->session.business_id, increase,
      today_local_date(state.clock()), kOrderDailyLimitText);
  if (!within_limit) return fail(std::move(within_limit.error()));

  OrderEdit edit;
  edit.operation = "order.update";
  edit.event = "offline_order_update";
  edit.total = order->total;
  edit.audit_payload = {{"local_uuid", loaded->document.client_uuid}, {"total", order->total}};
  nlohmann::json items = lines_value(order->lines);
  const std::int64_t total = order->total;
  return write_order_edit(
      state, *grant, std::move(loaded->document), std::move(loaded->payload), std::move(edit),
      [&](nlohmann::json& payload) {
        payload["items"] = std::move(items);
        payload["total"] = total;
      },
      /*items_from_payload=*/true);
}

Result<LocalDocument> settle_local_order(AppState& state, std::string_view client_uuid,
                                         std::string_view payment_method) {
  auto grant = enter_offline_frame(state, "order.settle", ProfileRule::food_full_only);
  if (!grant) return fail(std::move(grant.error()));
  if (!one_of(kPaymentMethods, payment_method)) {
    return fail(AppError::validation(std::string(kPaymentMethodInvalidText)));
  }
  auto loaded = load_order_for_edit(state, *grant, client_uuid);
  if (!loaded) return fail(std::move(loaded.error()));
  auto unsettled = ensure_order_not_settled(loaded->payload);
  if (!unsettled) return fail(std::move(unsettled.error()));

  const std::string method(payment_method);
  OrderEdit edit;
  edit.operation = "order.settle";
  edit.event = "offline_order_settle";
  edit.total = loaded->document.total;
  edit.audit_payload = {{"local_uuid", loaded->document.client_uuid}, {"method", method}};
  edit.queued_members["payment_method"] = method;
  return write_order_edit(
      state, *grant, std::move(loaded->document), std::move(loaded->payload), std::move(edit),
      [&](nlohmann::json& payload) {
        payload["settled"] = true;
        payload["status"] = "completed";
        payload["payment_method"] = method;
        payload["pending_settlement"] = true;
      },
      /*items_from_payload=*/false);
}

Result<LocalDocument> set_local_order_status(AppState& state, std::string_view client_uuid,
                                             std::string_view status) {
  auto grant = enter_offline_frame(state, "order.status", ProfileRule::food_full_only);
  if (!grant) return fail(std::move(grant.error()));
  if (!one_of(kSettableStatuses, status)) {
    return fail(AppError::validation(std::string(kOrderStatusInvalidText)));
  }
  auto loaded = load_order_for_edit(state, *grant, client_uuid);
  if (!loaded) return fail(std::move(loaded.error()));
  auto unsettled = ensure_order_not_settled(loaded->payload);
  if (!unsettled) return fail(std::move(unsettled.error()));
  const std::string current = current_status(loaded->payload);
  if (current == "completed" || current == "trashed") {
    return fail(AppError::validation(std::string(kOrderStatusFinalText)));
  }

  const std::string next(status);
  OrderEdit edit;
  edit.operation = "order.status";
  edit.event = "offline_order_status";
  edit.total = loaded->document.total;
  edit.audit_payload = {{"local_uuid", loaded->document.client_uuid}, {"status", next}};
  edit.queued_members["status"] = next;
  return write_order_edit(
      state, *grant, std::move(loaded->document), std::move(loaded->payload), std::move(edit),
      [&](nlohmann::json& payload) { payload["status"] = next; },
      /*items_from_payload=*/false);
}

Result<LocalDocument> load_local_order(Storage& store, std::int64_t business_id,
                                       std::string_view client_uuid) {
  auto document = load_local_document(store, business_id, client_uuid);
  if (!document) return fail(std::move(document.error()));
  if (!document->has_value()) {
    return fail(AppError::validation(std::string(kLocalOrderNotFoundText)));
  }
  if ((*document)->kind != "order") {
    return fail(AppError::validation(std::string(kNotAnOrderText)));
  }
  return std::move(**document);
}

Result<nlohmann::json> parse_document_payload(std::string_view payload_text) {
  std::optional<nlohmann::json> payload = parse_payload_text(payload_text);
  if (!payload) return fail(AppError::internal(std::string(kDocumentPayloadInvalidText)));
  return std::move(*payload);
}

Result<void> ensure_order_not_settled(const nlohmann::json& payload) {
  const nlohmann::json* settled = payload_member(payload, "settled");
  if (settled != nullptr && settled->is_boolean() && settled->get<bool>()) {
    return fail(AppError::validation(std::string(kOrderSettledText)));
  }
  return {};
}

Result<void> ensure_order_editable(const nlohmann::json& payload) {
  const std::string status = current_status(payload);
  if (!ensure_order_not_settled(payload) || (status != "pending" && status != "confirmed")) {
    return fail(AppError::validation(std::string(kOrderNotEditableText)));
  }
  return {};
}

Result<nlohmann::json> order_update_items(std::string_view payload_text) {
  auto payload = parse_document_payload(payload_text);
  if (!payload) return fail(std::move(payload.error()));
  nlohmann::json items = nlohmann::json::array();
  const nlohmann::json* lines = payload_member(*payload, "items");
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

std::string_view order_status_label(std::string_view status, bool settled) {
  if (settled) return kStatusLabelSettled;
  if (status == "pending") return kStatusLabelPending;
  if (status == "confirmed") return kStatusLabelConfirmed;
  if (status == "preparing") return kStatusLabelPreparing;
  if (status == "ready") return kStatusLabelReady;
  if (status == "completed") return kStatusLabelCompleted;
  if (status == "trashed") return kStatusLabelTrashed;
  if (status == "awaiting_settlement") return kStatusLabelAwaitingSettlement;
  return kStatusLabelPending;
}

}  // namespace zelkor
