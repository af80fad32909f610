// Sync issues: the queued operations of the device session's business that need the cashier's
// attention ("conflict": the server reported a conflict; "failed": the server refused the
// operation or did not answer for it), listed with Persian labels newest first, and the return
// of one failed operation to the queue. A conflict cannot be retried from the register.
// Neither needs a permit or an unlocked cashier, and neither contacts the server.
//
// Thread contract: the command thread (front-end commands); each holds the store's lock for its one
// statement or transaction.
#pragma once

#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "core/outbox.h"
#include "service/app_state.h"
#include "service/view_records.h"

namespace zelkor {

// The Persian label of an operation name (compared exactly); an unknown name is its own label.
std::string_view operation_kind_label(std::string_view kind);
// The Persian label of an outbox status: pending and sending are labelled as waiting.
std::string_view outbox_status_label(OutboxStatus status);
// The same for a stored status text, read by exact bytes (outbox_status_from_text), so anything
// but "failed", "synced", "duplicate" and "conflict" is labelled as waiting.
std::string_view outbox_status_label(std::string_view status);

// The business's operations in "conflict" or "failed", newest client_created_at first (as
// text; equal times newest row first), each with the document or menu item it is about and what
// the register holds now (issue_subjects.h); then the catalogue items the server sent that the
// register did not take as sent (menu_store.h), kind "menu.item" and status "refused", which
// cannot be retried and go when a later pull brings the item readable; then the orders a pull
// kept out (pulled_order_reading.h), kind "order.pulled" and status "refused", likewise. Without a device session:
// an empty list. Storage errors.
Result<std::vector<SyncIssue>> list_sync_issues(AppState& state);

// Puts the business's operation with exactly this client_uuid back to "pending" with attempts 0
// and no last error, only when it is "failed"; true when one row changed. It keeps its place in
// the push order. The document the row belongs to takes its new state in the same transaction.
// Without a device session: validation with the no-session text. Storage errors.
Result<bool> retry_failed_entry(AppState& state, std::string_view client_uuid);

}  // namespace zelkor
