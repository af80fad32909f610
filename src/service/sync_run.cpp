#include "service/sync_run.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/api_texts.h"
#include "api/endpoints.h"
#include "core/operation_catalog.h"
#include "core/rfc3339.h"
#include "core/sync.h"
#include "core/sync_error.h"
#include "service/clock_tick.h"
#include "service/http_sync_transport.h"
#include "service/permit_store.h"
#include "service/pulled_orders.h"
#include "service/refused_order_edits.h"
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

// Re-anchors the trusted clock on a server time that reads as an RFC 3339 date-time; true when
// it did.
bool anchor_on_heartbeat_time(AppState& state, const std::string& server_time) {
  const auto parsed = parse_rfc3339(server_time);
  if (!parsed) return false;
  anchor_on_server_time(state, *parsed, ServerTimeAnchoring::keep_later);
  return true;
}

// The pulled menu and orders written into the business's local data.
Result<void> apply_pull_reply(Storage& store, std::int64_t business_id, const PullResponse& reply) {
  ZELKOR_TRY_VOID(upsert_menu_items(store, business_id, reply.menu));
  ZELKOR_TRY_VOID(apply_pulled_orders(store, business_id, reply.orders));
  return upsert_server_orders(store, business_id, reply.orders);
}

// True when the round refused a menu change as a conflict. The register's copy of that item is
// then the one the refused change was based on or its own unsent value, and the pull may not name
// the item again: when the server's copy came with an earlier pull, it was passed over while the
// change waited. The item must be taken from the server's catalogue anew.
bool menu_change_refused(const std::vector<OutboxOutcome>& before,
                         const std::vector<OutboxEntry>& entries) {
  for (std::size_t i = 0; i < entries.size() && i < before.size(); ++i) {
    const OutboxEntry& entry = entries[i];
    if (entry.status != OutboxStatus::conflict || before[i].status == OutboxStatus::conflict) {
      continue;
    }
    const auto operation = offline_operation_from_name(entry.kind);
    if (operation == OfflineOperation::menu_price || operation == OfflineOperation::menu_toggle) {
      return true;
    }
  }
  return false;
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
// the run began with: a logout meanwhile stays a logout.
Result<void> write_round_back(AppState& state, DeviceSession& session,
                              const std::vector<OutboxOutcome>& before,
                              const std::vector<OutboxEntry>& entries,
                              Expected<SyncReport, SyncError>& round,
                              HttpSyncTransport& transport) {
  Storage& store = state.store();
  const auto turn = state.writer_turn();
  ZELKOR_TRY_VOID(save_changed_outbox_entries(store, before, entries));
  ZELKOR_TRY_VOID(rebase_changes_queued_meanwhile(store, session.business_id, before, entries));
  ZELKOR_TRY_VOID(refresh_problem_document_states(store));
  ZELKOR_TRY_VOID(converge_refused_order_edits(store, session.business_id, before, entries));
  if (!round) return fail(core_error_to_app_error(std::move(round.error())));
  if (!ZELKOR_TRY(session_still_current(state, session))) return {};

  if (round->cursor) session.cursor = round->cursor;

  if (const auto reply = transport.take_pull_reply()) {
    ZELKOR_TRY_VOID(apply_pull_reply(store, session.business_id, *reply));
  }

  session.last_sync_at = now_rfc3339(state.clock());
  ZELKOR_TRY_VOID(save_device_session(store, session));
  return insert_audit(store, session.business_id, session.user_id, "sync",
                      sync_audit_payload(*round));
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
  if (anchor_on_heartbeat_time(state, heartbeat.server_time)) {
    session.last_server_time = heartbeat.server_time;
  }
  note_contact_answered(state);

  // A fresh permit, bound to this session's business, device and cashier.
  auto refresh = ZELKOR_TRY(api_lease_refresh(state.api(), session.token));
  ZELKOR_TRY_VOID(
      store_and_verify_lease(state, refresh.lease,
                             PermitExpectation{session.business_id, session.device_uuid,
                                               session.user_id, PermitArrival::refresh}));
  session.last_counter = permit_counter_member(refresh.lease);
  session.lease_json = std::move(refresh.lease);

  std::vector<OutboxEntry> entries =
      ZELKOR_TRY(load_unaccepted_outbox_entries(store, session.business_id));

  const std::optional<Lease> lease = read_stored_permit(session);
  if (!lease) return fail(AppError::offline_blocked());

  std::vector<OutboxOutcome> before;
  before.reserve(entries.size());
  for (const OutboxEntry& entry : entries) before.push_back(outbox_outcome(entry));

  HttpSyncTransport transport(state, session.token, session.cursor);
  auto round = run_sync_round(kPushBatchLimit, entries, *lease, transport, session.cursor);

  ZELKOR_TRY_VOID(write_round_back(state, session, before, entries, round, transport));
  if (menu_change_refused(before, entries)) {
    // The menu as the register had it still serves when the catalogue cannot be fetched; the
    // next refused change fetches it again.
    (void)refresh_catalog(state, session);
  }
  return build_status_view(state);
}

}  // namespace zelkor
