// The statements that bring document states in line with the outbox: the full pass over every
// document, the scoped one over the documents a change touched, and the pass over documents with
// an operation in conflict or failed.
// Free functions on the shared Storage; each takes the store's lock for its one transaction, and
// the one taking a Connection runs on a connection the caller already holds locked. A failure
// rolls the transaction back.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/app_error.h"
#include "storage/statement.h"
#include "storage/storage.h"

namespace zelkor {

// Sets every document's state from its operations (conflict, else failed, else pending, else
// synced) and takes the creating operation's server id when it has one; one pass over the
// outbox in one transaction.
Result<void> refresh_document_states(Storage& storage);
// The same rule, applied only to the documents a change touched: each given uuid names a
// document, an outbox row, or both (a creating row carries its document's uuid), and the
// document an outbox row of that uuid names in "$.local_uuid" is refreshed with it. Each
// document is found through the outbox key and the local_uuid index, so the cost follows the
// number of uuids, not the length of the outbox. Gives exactly what the full pass gives for
// those documents; every other document is left as it is.
DbResult<void> refresh_document_states_on(Connection& conn, std::span<const std::string> uuids);
// refresh_document_states_on in its own transaction.
Result<void> refresh_document_states_for(Storage& storage, std::span<const std::string> uuids);
// The scoped refresh of every document an operation in "conflict" or "failed" belongs to, of
// every business, in one transaction. An offline edit sets its order "pending" whatever such
// operations say, and a new document could be named by one; the rule gives them precedence.
Result<void> refresh_problem_document_states(Storage& storage);
// The texts of the scoped refresh's per-document UPDATE (?1: the document's uuid) and of the
// problem operation list, for plan checks.
std::string_view scoped_document_refresh_sql();
std::string_view problem_operations_sql();

}  // namespace zelkor
