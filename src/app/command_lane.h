// CommandLane: where a command of the page runs. Local work (sales, orders, expenses, menu
// changes, the register's status, printing) must never wait for the network, so the calls that
// talk to the server run on a thread of their own (ServerLane) and every other call on the one
// command thread.
// Plain values; any thread.
#pragma once

#include <cstdint>

namespace zelkor {

enum class CommandLane : std::uint8_t {
  // The command thread, holding the store's writer turn for the whole call (AppState::writer_turn):
  // the call reads and writes the store as one unit against the server thread's writes.
  local,
  // The command thread without the writer turn: printers, files and backup copies, whose calls
  // wait on devices and only read the store (or write one statement).
  device,
  // The server thread, one call at a time in arrival order; the call takes the writer turn itself
  // around its store writes, never while it waits for the server.
  server,
  // The server thread as above, but a call arriving while one of the same command is queued or
  // running shares that call's answer instead of queueing another (the heartbeat and the sync).
  server_shared,
};

inline bool runs_on_server_lane(CommandLane lane) {
  return lane == CommandLane::server || lane == CommandLane::server_shared;
}

}  // namespace zelkor
