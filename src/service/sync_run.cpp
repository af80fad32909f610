#include "service/sync_run.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/api_texts.h"
#include "api/endpoints.h"
#include "core/json_read.h"
#include "core/operation_catalog.h"
#include "core/rfc3339.h"
#include "core/sync.h"
#include "core/sync_error.h"
#include "service/clock_tick.h"
#include "service/http_sync_transport.h"
#include "service/kept_pull_cursor.h"
#include "service/menu_refetch.h"
#include "service/permit_store.h"
#include "service/pulled_order_reading.h"
#include "service/pulled_orders.h"
#include "service/refused_order_edits.h"
#include "service/refused_order_operations.h"
#include "service/service_texts.h"
#include "service/session_writeback.h"
#include "service/sign_in.h"
#include "service/status_builder.h"
#include "service/sync_health.h"
#include "service/sync_outbox.h"
#include "storage/document_states.h"
#include "storage/document_store.h"
#include "storage/menu_store.h"
#include "storage/session_store.h"
#include "time_util/time_util.h"

namespace zelkor {

namespace {

// Re-anchors the trusted clock on a server time that reads as an RFC 3339 date-time and lies
// within reach (anchor_on_answer_time); true when it did.
bool anchor_on_heartbeat_time(AppState& state, const std::string& server_time,
                              const DeviceSession& session) {
  const auto parsed = parse_rfc3339(server_time);
  return parsed && anchor_on_answer_time(state, *parsed, session);
}

// The pulled menu and orders written into the business's local data.
Result<void> apply_pull_reply(Storage& store, std::int64_t business_id, const PullResponse& reply) {
  ZELKOR_TRY_VOID(upsert_menu_items(store, business_id, reply.menu));
  // An order the register cannot take for what the server meant is kept out whole.
  const std::vector<nlohmann::json> orders =
      ZELKOR_TRY(take_readable_orders(store, business_id, reply.orders));
  ZELKOR_TRY_VOID(apply_pulled_orders(store, business_id, orders));
  return upsert_server_orders(store, business_id, orders);
}

// The items whose menu change the round refused as a conflict. The register's copy of such an
// item is the one the refused change was based on or its own unsent value, and the pull may not
// name the item again: when the server's copy came with an earlier pull, it was passed over while
// the change waited. The item must be taken from the server's catalogue anew (menu_refetch.h).
std::vector<std::int64_t> refused_menu_items(const std::vector<OutboxOutcome>& before,
                                             const std::vector<OutboxEntry>& entries) {
  std::vector<std::int64_t> items;
  for (std::size_t i = 0; i < entries.size() && i < before.size(); ++i) {
    const OutboxEntry& entry = entries[i];
    if (entry.status != OutboxStatus::conflict || before[i].status == OutboxStatus::conflict) {
      continue;
    }
    const auto operation = offline_operation_from_name(entry.kind);
    if (operation != OfflineOperation::menu_price && operation != OfflineOperation::menu_toggle) {
      continue;
    }
    if (!entry.payload.is_object() || !entry.payload.contains("item_id")) continue;
    const auto id = json_read::integer<std::int64_t>(entry.payload["item_id"]);
    if (id) items.push_back(*id);
  }
  return items;
}

// True when the server refused the round for a cursor it does not know (a server put back from a
// backup): the cursor must go, or every pull after it is refused the same way.
bool cursor_unknown(const Expected<SyncReport, SyncError>& round) {
  if (round) return false;
  const auto& call = round.error().call_error();
  return call && app_error_code(*call) == "invalid_cursor";
}

nlohmann::json sync_audit_payload(const SyncReport& report) {
  nlohmann::json payload = nlohmann::json::object();
  payload["conflicts"] = report.conflict;
  payload["duplicates"] = report.duplicate;
  payload["failed"] = report.failed;
  payload["synced"] = report.synced;
  return payload;
}

// Everything the round brought, written as one unit against the local commands (under the
// writer turn, taken only now that the server has answered). The round's marks are kept whether
// it succeeded or not; the documents of the written rows take their states with them. Documents
// with a problem operation are refreshed as well: an offline edit set them "pending" although the
// problem still decides their state. The pull and the session are written only into the sign-in
// the run began with: a logout meanwhile stays a logout. The order settlements and status changes
// the round saw refused for a version the server moved past are judged again on the server's
// newest copy (refused_order_operations.h), the one this round pulled when it pulled; gives how
// many of them went back to the queue.
Result<std::size_t> write_round_back(AppState& state, DeviceSession& session,
                                     const std::vector<OutboxOutcome>& before,
                                     std::vector<OutboxEntry>& entries,
                                     Expected<SyncReport, SyncError>& round,
                                     HttpSyncTransport& transport) {
  Storage& store = state.store();
  const auto turn = state.writer_turn();
  ZELKOR_TRY_VOID(save_changed_outbox_entries(store, before, entries));
  ZELKOR_TRY_VOID(
      mark_menu_items_for_refetch(store, session.business_id, refused_menu_items(before, entries)));
  ZELKOR_TRY_VOID(rebase_changes_queued_meanwhile(store, session.business_id, before, entries));
  ZELKOR_TRY_VOID(refresh_problem_document_states(store));
  ZELKOR_TRY_VOID(converge_refused_order_edits(store, session.business_id, before, entries));
  std::size_t queued_again = 0;
  if (!round) {
    queued_again =
        ZELKOR_TRY(judge_refused_order_operations(store, session.business_id, before, entries, {}));
  }
  if (cursor_unknown(round) && ZELKOR_TRY(session_still_current(state, session))) {
    // The next pull reads the log from its start; the version guard keeps the pages it reads
    // again from taking newer copies back. A sign-in after a logout starts there too.
    ZELKOR_TRY_VOID(drop_session_cursor(store, session_key(session)));
    ZELKOR_TRY_VOID(forget_pull_cursor(store, session.business_id, session.device_uuid));
  }
  if (!round) return fail(core_error_to_app_error(std::move(round.error())));
  if (!ZELKOR_TRY(session_still_current(state, session))) return queued_again;

  const std::optional<PullResponse> reply = transport.take_pull_reply();
  if (reply) ZELKOR_TRY_VOID(apply_pull_reply(store, session.business_id, *reply));
  queued_again = ZELKOR_TRY(
      judge_refused_order_operations(store, session.business_id, before, entries,
                                     reply ? reply->orders : std::vector<nlohmann::json>{}));

  // Only what the run itself brought: a permit another thread stored meanwhile stays.
  if (round->cursor) session.cursor = round->cursor;
  session.last_sync_at = now_rfc3339(state.clock());
  ZELKOR_TRY_VOID(save_session_sync_marks(
      store, session_key(session),
      SessionSyncMarks{*session.last_sync_at, round->cursor, session.last_server_time}));
  ZELKOR_TRY_VOID(insert_audit(store, session.business_id, session.user_id, "sync",
                               sync_audit_payload(*round)));
  return queued_again;
}

}  // namespace

Result<StatusView> run_sync(AppState& state) {
  Storage& store = state.store();

  auto loaded = ZELKOR_TRY(load_device_session(store));
  if (!loaded.has_value()) return fail(AppError::validation(std::string(kNoSessionText)));
  DeviceSession session = std::move(*loaded);

  if (!state.unlocked_user()) return fail(AppError::unauthorized());

  // Heartbeat: the server's time and the proof that it answers.
  auto answered = api_heartbeat(state.api(), session.token);
  if (!answered) {
    if (!refuses_session(answered.error())) return fail(std::move(answered.error()));
    note_session_refused(state);
    return fail(AppError::unauthorized(std::string(kSessionRefusedText)));
  }
  auto heartbeat = std::move(*answered);
  if (anchor_on_heartbeat_time(state, heartbeat.server_time, session)) {
    session.last_server_time = heartbeat.server_time;
  }
  note_contact_answered(state);

  // A fresh permit, bound to this session's business, device and cashier, kept at once.
  ZELKOR_TRY_VOID(refresh_session_permit(state, session));

  const std::optional<Lease> lease = read_stored_permit(session);
  if (!lease) return fail(AppError::offline_blocked());

  // A settlement or status change judged again on the server's newest copy goes at once, in one
  // more round, not at the next poll; one refused again there waits for the next run.
  SyncRunView counts;
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<OutboxEntry> entries =
        ZELKOR_TRY(load_unaccepted_outbox_entries(store, session.business_id));
    std::vector<OutboxOutcome> before;
    before.reserve(entries.size());
    for (const OutboxEntry& entry : entries) before.push_back(outbox_outcome(entry));

    HttpSyncTransport transport(state, session.token);
    auto round = run_sync_round(kPushBatchLimit, entries, *lease, transport, session.cursor);
    const std::size_t queued_again =
        ZELKOR_TRY(write_round_back(state, session, before, entries, round, transport));
    const std::uint64_t conflicts = round->conflict;
    counts.sent += round->synced + round->duplicate;
    counts.refused += round->failed;
    counts.conflicts += conflicts - std::min<std::uint64_t>(conflicts, queued_again);
    if (queued_again == 0) break;
  }
  // Items refused now or by an earlier run whose fetch failed. The menu as the register has it
  // still serves when the catalogue cannot be fetched; the marks stay for the next contact.
  if (const auto marked = menu_items_to_refetch(store, session.business_id);
      marked && !marked->empty()) {
    (void)refresh_catalog(state, session);
  }
  StatusView view = ZELKOR_TRY(build_status_view(state));
  view.run = counts;
  return view;
}

}  // namespace zelkor
