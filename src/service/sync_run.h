// The sync run: brings the register and the server in line. One run contacts the server in a
// fixed order: a heartbeat (its server time re-anchors the trusted clock; the answer resets the
// count of failed contacts), a permit refresh (the new permit verified with the pinned key), then
// the sync round over the device session's business: a push of at most 50 pending operations the
// permit allows, a pull from the stored cursor and, when the pull names a cursor, its
// acknowledgement. Afterwards the operations whose outcome changed are written back together with
// the states of their documents and the server versions of the menu changes it accepted, and
// the documents with an operation in conflict or failed are refreshed (all also when the round
// failed); then the pulled menu and orders are applied (each order document refreshed as it is
// written), the device session's server time, cursor and last sync time are saved (the permit and
// its counter were saved when the refresh was accepted, and only over an older one) and the run
// is audited as "sync" with its counts. An order settlement or status change the round saw refused
// because the server's copy had moved on is judged again on that copy at once
// (refused_order_operations.h); when one goes back to the queue, the run takes one more round (its
// own push, pull and acknowledgement, written back and audited the same way), so it reaches the
// server in the same run, not at the next poll.
//
// The pull reads the change log on until it is caught up (HttpSyncTransport), and a pulled menu
// item or order whose version counts below the one the register holds is passed over
// (version_is_older), so a run never takes the register's copies back to older data, not even
// the first run after a new sign-in, which reads on from the cursor the logout kept. Otherwise the
// writes are ordered: the versions of this run's accepted changes go first and the pulled
// catalogue after them, so a pulled item ends at the server's latest version; an item with a
// local change still unsent keeps its local values (the merge skips it) and takes the version of
// its changes the server accepted. When the round refuses a menu change as a conflict, its
// item is marked for a new fetch with the write-back (menu_refetch.h), since the server's copy of
// that item may have come with an earlier pull while the change waited, and the catalogue is
// fetched after the write-back of every run while a mark stands. Only documents that a change
// touched are refreshed, so the run's cost follows the backlog and the pulled data, not the length
// of the history; the states come out exactly as a refresh of every document would leave them.
//
// Only the operations of the device session's business are pushed, and only rows the server
// has not accepted are read: a sale made under another business is never sent with this
// business's token.
//
// The run waits for the server without the store's writer turn and takes it only to write what
// the round brought, as one unit; the pull and the session go only into the sign-in the run began
// with (a logout meanwhile is not undone), the outbox marks always.
//
// Thread contract: the sync thread or the heartbeat's thread of the server lane, one run at a time
// by the sync turn, which the caller holds (the heartbeat's run included). Each server call blocks
// for at most the client's time-outs; no AppState lock is held across a server or store call.
#pragma once

#include "core/app_error.h"
#include "service/app_state.h"
#include "service/view_records.h"

namespace zelkor {

// The status view after a completed run, with what the run did with the operations it pushed
// (run: sent, refused, in conflict; over both rounds, a refusal sent again not counted as a
// conflict). Failures, by the step that fails: validation with
// kNoSessionText without a device session; unauthorized without an unlocked
// cashier (before any server call); the heartbeat's or the permit refresh's own error; the
// permit store's refusal; internal when a queued payload is not JSON; offline_blocked when the
// permit does not read; network with the transport call's display text when the round fails on
// a server call (validation for an outbox error); storage for any store step. A failure leaves
// the device session row as it was, but for a refreshed permit (stored once it was accepted) and
// a cursor the server no longer knows (dropped); the outbox rows are already written back once
// the round has run.
Result<StatusView> run_sync(AppState& state);

}  // namespace zelkor
