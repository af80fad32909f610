// Orders whose edit of lines the server refused. The register shows, settles, prints and counts
// an order at the figure the server holds, so when a round turns an "order.update" into a
// conflict, the order's lines and total go back to the order as the server last accepted it
// from this register (its newest accepted creation or edit of lines), as a refused menu change
// goes back to the server's item. Its status, settlement and other members stay as they are.
// Only an order whose newest edit of lines is the refused one is brought back: a later edit
// still waiting supersedes it. An order settled here at the refused figure keeps what was taken
// (`charged_total`), so that it is never lost which amount the cashier received. The refused
// operation stays in conflict for the sync issues.
//
// Thread contract: the thread the sync run is on (the sync line of the server lane), holding
// the writer turn; each statement takes the store's lock on its own.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "core/app_error.h"
#include "core/order_payload.h"
#include "service/app_state.h"
#include "service/sync_outbox.h"
#include "storage/report_queries.h"
#include "storage/server_order_store.h"
#include "storage/storage.h"

namespace zelkor {

// The order lines of an accepted "order.create" or "order.update" payload's `items` (the
// register's line form or the server's update form), with their total: each line its unit price
// times its quantity, rounded half away from zero, less its discount.
struct AcceptedLines {
  std::vector<OrderLine> lines;
  std::int64_t total = 0;
};
AcceptedLines accepted_lines_of(const nlohmann::json& payload);

// The sentence of an order settled here at a total the server refused (kOrderChargedPrefix, what
// was taken, kOrderChargedMiddle, what the register holds now, that is the server's total,
// kOrderChargedEnd), from its payload's `charged_total`; "" for any other order.
std::string charged_note(const nlohmann::json& payload, std::int64_t held_total);

// The report's sentence of the orders settled here at totals the server then refused: what was
// taken for them in all beside what the server holds of them (kReportChargedPrefix, taken,
// kReportChargedMiddle, held, kReportChargedEnd); "" when no such order was taken at another total.
std::string charged_report_note(std::span<const ChargedOrder> orders);

// The row's sentence of an order whose edit of lines the server answers "failed": that its
// settlement (or its other changes) waits behind it and why; "" for any other order.
std::string stuck_edit_note(const StuckOrderEdit& stuck);

// Ends the failed edit of lines of an order at the cashier's word, with every edit of lines queued
// after it (they carry its lines on): they are sent no more (conflicts the issue list names), the
// order goes back to the server's copy with what was taken here kept beside it and a note of what
// she gave up (kEditEndedMember), and what waited behind the edits (its settlement, its status)
// goes at the next sync. The edits, the order and the audit row ("keep_server_order": the lines
// given up, the totals before and after) are written in one transaction. Unauthorized when no
// cashier is unlocked; validation when there is no session or the order has no failed edit;
// storage errors.
Result<LocalDocument> keep_server_order(AppState& state, std::string_view client_uuid);

// The question asked before keep_server_order: what it gives up (the register's lines beyond the
// server's, its total beside the server's); "" when the server's copy of the order is not known.
// Storage errors.
Result<std::string> keep_server_order_question(Storage& store, std::int64_t business_id,
                                               const std::string& uuid);

// The payload member of an order whose failed edit the cashier ended, and the row's sentence of it
// (what she gave up); "" for any other order.
inline constexpr std::string_view kEditEndedMember = "edit_ended";
std::string edit_ended_note(const nlohmann::json& payload);

// Brings back one order whose newest edit of lines the server refused to the server's copy: the
// newer one a pull noted while the edit waited (its version becoming the order's base), else the
// lines the server last accepted from this register. Storage errors.
Result<void> converge_refused_order(Storage& store, std::int64_t business_id,
                                    const std::string& uuid);

// Brings back every order of the business whose "order.update" this round turned into a
// conflict (`before[i]` belongs to `entries[i]`). Storage errors.
Result<void> converge_refused_order_edits(Storage& store, std::int64_t business_id,
                                          std::span<const OutboxOutcome> before,
                                          std::span<const OutboxEntry> entries);

}  // namespace zelkor
