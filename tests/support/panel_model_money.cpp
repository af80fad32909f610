// The panel model's money that is not a sale: today's expenses, and the shift drawer with its
// count, its handover to a receiver and the receiver's confirmation. A closed drawer goes to the
// front of `recent` with its totals; a handover to the user themself also waits in
// `pending_incoming` until it is confirmed, and its confirmation settles the drawer as closed
// (the received amounts equal the counted ones) or disputed.
#include <utility>

#include "panel_model.h"
#include "panel_model_support.h"

namespace zelkor::test_support {

using nlohmann::json;
using namespace panel;

namespace {

constexpr const char* kChannels[] = {"cash", "card", "transfer"};

// A money object {cash, card, transfer}, each a whole number not below 0.
std::optional<json> money(const json& body, std::string_view name) {
  const json* value = member(body, name);
  if (value == nullptr || !value->is_object()) return std::nullopt;
  json out = json::object();
  for (const char* channel : kChannels) {
    const auto amount = whole(*value, channel);
    if (!amount || *amount < 0) return std::nullopt;
    out[channel] = *amount;
  }
  return out;
}

// The sum of a money object's channels; members that are not whole numbers count as 0.
std::int64_t money_total(const json& amounts) {
  std::int64_t sum = 0;
  for (const char* channel : kChannels) sum += whole(amounts, channel).value_or(0);
  return sum;
}

std::optional<PanelReply> fill_expense(json& expense, const json& body) {
  const auto amount = whole(body, "amount");
  if (!amount || *amount <= 0) return missing("amount");
  expense["amount"] = *amount;
  expense["category"] = text(body, "category").value_or("");
  expense["description"] = text(body, "description").value_or("");
  return std::nullopt;
}

const json* receiver_named(json& drawer, std::int64_t id) {
  for (const json& entry : list_member(drawer, "receivers")) {
    if (entry.value("id", json()) == id) return &entry;
  }
  return nullptr;
}

}  // namespace

PanelReply PanelModel::expenses_list(const Call&) { return list_of("expenses"); }

PanelReply PanelModel::expense_add(const Call& call) {
  json expense = {{"id", 0}, {"created_at", call.caller.now}, {"user_id", call.caller.user_id}};
  if (auto refusal = fill_expense(expense, call.body)) return *refusal;
  expense["id"] = next_id();
  list_member(state_, "expenses").push_back(expense);
  return PanelReply::ok(expense);
}

PanelReply PanelModel::expense_update(const Call& call) {
  const auto id = whole(call.body, "id");
  json* expense = id ? find_by("expenses", "id", *id) : nullptr;
  if (expense == nullptr) return not_found("expense");
  json changed = *expense;
  if (auto refusal = fill_expense(changed, call.body)) return *refusal;
  *expense = changed;
  return PanelReply::ok(changed);
}

PanelReply PanelModel::expense_delete(const Call& call) {
  const auto id = whole(call.body, "id");
  json& list = list_member(state_, "expenses");
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (id && (*it)["id"] == *id) {
      list.erase(it);
      return PanelReply::ok({{"deleted", *id}});
    }
  }
  return not_found("expense");
}

PanelReply PanelModel::drawer_current(const Call&) {
  const json& drawer = state_["drawer"];
  return PanelReply::ok({{"open", drawer.value("open", json())},
                         {"pending_incoming", drawer.value("pending_incoming", json::array())},
                         {"recent", drawer.value("recent", json::array())},
                         {"receivers", drawer.value("receivers", json::array())}});
}

PanelReply PanelModel::drawer_open(const Call& call) {
  json& drawer = state_["drawer"];
  if (!drawer.value("open", json()).is_null()) return conflict("a drawer is open already");
  const auto opening = whole(call.body, "opening_amount");
  if (!opening || *opening < 0) return missing("opening_amount");
  drawer["open"] = {{"id", next_id()},
                    {"user_id", call.caller.user_id},
                    {"status", "open"},
                    {"shift_label", ""},
                    {"opened_at", call.caller.now},
                    {"opening_amount", *opening},
                    {"expected", {{"cash", *opening}, {"card", 0}, {"transfer", 0}}},
                    {"total_expected", *opening},
                    {"total_counted", 0},
                    {"total_diff", -*opening}};
  return PanelReply::ok(drawer["open"]);
}

// The open drawer, counted, goes to `recent` waiting for its receiver's confirmation. Its
// expected total is that of its `expected` money object (a test may set either).
PanelReply PanelModel::drawer_close(const Call& call) {
  json& drawer = state_["drawer"];
  if (drawer.value("open", json()).is_null()) return conflict("no drawer is open");
  // A close that names the drawer it counted is refused, nothing changed, once another is open.
  if (const auto named_drawer = whole(call.body, "drawer_id");
      named_drawer && drawer["open"].value("id", json()) != json(*named_drawer)) {
    return conflict("drawer " + std::to_string(*named_drawer) + " is no longer the open one");
  }
  const auto counted = money(call.body, "counted");
  if (!counted) return missing("counted");
  const auto receiver = whole(call.body, "receiver_user_id");
  if (!receiver) return missing("receiver_user_id");
  const json* named = receiver_named(drawer, *receiver);
  if (named == nullptr) return not_found("receiver");
  const std::string receiver_name = named->value("name", "");
  json closed = drawer["open"];
  const std::int64_t expected = closed.contains("expected") && closed["expected"].is_object()
                                    ? money_total(closed["expected"])
                                    : whole(closed, "total_expected").value_or(0);
  const std::string note = text(call.body, "note").value_or("");
  closed["status"] = "pending";
  closed["closed_at"] = call.caller.now;
  closed["counted"] = *counted;
  closed["shift_label"] = text(call.body, "shift_label").value_or("");
  closed["note"] = note;
  closed["total_expected"] = expected;
  closed["total_counted"] = money_total(*counted);
  closed["total_diff"] = money_total(*counted) - expected;
  closed["receiver_name"] = receiver_name;
  closed["handover"] = {{"id", next_id()},
                        {"status", "pending"},
                        {"receiver_user_id", *receiver},
                        {"from_user_id", call.caller.user_id},
                        {"from_name", call.caller.user_name},
                        {"amounts", *counted},
                        {"counted", *counted},
                        {"total_counted", money_total(*counted)},
                        {"created_at", call.caller.now},
                        {"sender_note", note},
                        {"manager_note", ""}};
  list_member(drawer, "recent").insert(drawer["recent"].begin(), closed);
  if (*receiver == call.caller.user_id) {
    list_member(drawer, "pending_incoming").push_back(closed["handover"]);
  }
  drawer["open"] = nullptr;
  return PanelReply::ok(closed);
}

// The handover leaves `pending_incoming` for `confirmed`; it and its drawer in `recent` become
// "closed" when the received amounts equal the counted ones, else "disputed".
PanelReply PanelModel::drawer_confirm(const Call& call) {
  json& drawer = state_["drawer"];
  const auto handover = whole(call.body, "handover_id");
  const auto received = money(call.body, "received");
  if (!handover) return missing("handover_id");
  if (!received) return missing("received");
  json& incoming = list_member(drawer, "pending_incoming");
  for (auto it = incoming.begin(); it != incoming.end(); ++it) {
    if ((*it)["id"] != *handover) continue;
    json confirmed = *it;
    const json counted = confirmed.value("counted", confirmed.value("amounts", json()));
    const bool matches = !counted.is_object() || money(json{{"m", counted}}, "m") == *received;
    const std::string settled = matches ? "closed" : "disputed";
    confirmed["status"] = matches ? "confirmed" : "disputed";
    confirmed["received"] = *received;
    confirmed["note"] = text(call.body, "note").value_or("");
    incoming.erase(it);
    for (json& closed : list_member(drawer, "recent")) {
      if (closed.contains("handover") && closed["handover"].value("id", json()) == *handover) {
        closed["status"] = settled;
        closed["handover"]["status"] = confirmed["status"];
        closed["handover"]["received"] = *received;
      }
    }
    list_member(drawer, "confirmed").push_back(confirmed);
    return PanelReply::ok(confirmed);
  }
  return not_found("handover");
}

}  // namespace zelkor::test_support
