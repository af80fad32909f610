// A local order's payload: the JSON object stored as the order document's payload and queued
// with its creating operation, as a record. Reading and writing it back gives the same object
// exactly, so an edit can change the members it means to change and nothing else: a member of
// an unexpected JSON type, or one the register does not know (the server's copy may carry
// some), is kept among `other_members` as it came. The order lines themselves are
// `OrderLine`s, one accepted line each.
// Plain values; each is owned by whoever holds it. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/order_status.h"

namespace zelkor {

// One accepted order line; its JSON object has the members in byte order of their names.
struct OrderLine {
  std::string category;
  std::int64_t discount = 0;
  std::int64_t menu_item_id = 0;
  std::string name;        // the menu item's name as stored
  std::int64_t price = 0;  // the menu item's unit price
  double qty = 0.0;
  bool operator==(const OrderLine&) const = default;
};
nlohmann::json order_line_value(const OrderLine& line);

// Each member is present exactly when the object has it with the JSON type given here.
struct OrderPayload {
  std::optional<std::string> base_version;  // the server version the last edit was based on
  // (or the one the register's copy was last brought to from the server). What the register
  // noted of the server's copy (`server_copy`, `server_moved`) stays among other_members.
  // What the cashier took when the order was settled here at a total the server then refused
  // (the edit of lines behind it was refused, so the order went back to the server's lines).
  std::optional<std::int64_t> charged_total;
  // The lines, when every element of the stored array is an order line written as the register
  // writes one; other arrays (the server's own form) stay among other_members.
  std::optional<std::vector<OrderLine>> items;
  std::optional<std::string> local_number;
  std::optional<std::string> note;
  std::optional<std::string> payment_method;  // set by the settlement
  std::optional<bool> pending_settlement;     // true after a settlement made on the register
  std::optional<bool> settled;
  std::optional<std::string> status;  // the stored text; see order_status_of
  std::optional<std::string> table;
  std::optional<std::int64_t> total;  // a JSON integer within the signed 64-bit range
  nlohmann::json other_members = nlohmann::json::object();
};

// The record of a JSON object; anything but an object gives an empty record.
OrderPayload read_order_payload(const nlohmann::json& value);
// The JSON object: other_members with every present member written over them.
nlohmann::json order_payload_value(const OrderPayload& payload);

// The status: pending when the payload has no status text, none for a text the register does
// not know.
std::optional<OrderStatus> order_status_of(const OrderPayload& payload);
// True only when `settled` is the JSON true.
bool order_is_settled(const OrderPayload& payload);

// The version of an order as a stored payload holds it, as a short text: the digest of its lines
// and total, a dot, and the digest of every other member a cashier sees (status, settlement, ...;
// not base_version, server_copy nor server_moved, which only the register reads). An editor
// keeps the version it opened, so that a save over a newer order is refused and the refusal can
// say whether the lines or the rest changed. Payloads equal as JSON values give the same text.
std::string order_revision(const nlohmann::json& payload);
// True when two revisions differ in their lines part.
bool order_lines_differ(std::string_view revision, std::string_view other);

}  // namespace zelkor
