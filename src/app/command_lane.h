// CommandLane: where a command of the page runs. Local work (sales, orders, expenses, menu
// changes, the register's status, printing) must never wait for the network, so the calls that
// talk to the server run on threads of their own (ServerLane) and every other call on the one
// command thread. The server's calls are split again so that none waits behind another kind: the
// heartbeat has a thread of its own (a hung panel request never hides an outage), the sync has
// one (it never holds up the heartbeat or the panel), and the other calls share a few threads.
// Plain values; any thread.
//
// Threads and the writer turn, per service:
// - command thread, turn held for the whole call (`local`): the cashier operations (orders,
//   invoices, expenses, menu changes), status and tick, unlock, lock, logout, reports, receipts,
//   bootstrap, sync issues and retry, the panel's stored copy, the print settings.
// - command thread without the turn (`device`): printers, backup copies and their folder.
// - heartbeat thread (`server_heartbeat`): send_heartbeat with its clock tick, clock anchor, permit
//   and minimum version; each store write inside the turn; its follow-up sync only when no other
//   sync runs, and within its budget.
// - sync thread (`server_sync`): run_sync for sync_now; each store write inside the turn.
// - relay threads (`server`): login (sign_in, ensure_device_uuid), the panel relay and its stored
//   copy's write, backup status, the server snapshot; each store write inside the turn.
// - print threads (print_threads.h): their own store reads and one-statement writes.
#pragma once

#include <cstdint>

namespace zelkor {

enum class CommandLane : std::uint8_t {
  // The command thread, holding the store's writer turn for the whole call (AppState::writer_turn):
  // the call reads and writes the store as one unit against the server threads' writes.
  local,
  // The command thread without the writer turn: printers, files and backup copies, whose calls
  // wait on devices and only read the store (or write one statement).
  device,
  // A relay thread of the server lane, in arrival order over a few threads, behind a bounded queue;
  // the call takes the writer turn itself around its store writes, never while it waits for the
  // server.
  server,
  // The heartbeat's own thread: a heartbeat arriving while one is queued or running shares that
  // call's answer instead of queueing another.
  server_heartbeat,
  // The sync's own thread: a sync arriving while one is queued (not yet started) shares that
  // call's answer; one arriving while a sync runs queues one follow-up run, so what was recorded
  // meanwhile is sent by a run that started after it.
  server_sync,
};

inline bool runs_on_server_lane(CommandLane lane) {
  return lane == CommandLane::server || lane == CommandLane::server_heartbeat ||
         lane == CommandLane::server_sync;
}

}  // namespace zelkor
