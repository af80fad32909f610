// The outbox statuses, the document states and kinds as the store's statements write them: quoted
// SQL literals made from the core's stored texts, so the statements name the typed values and the
// texts keep their one home in the core. The statements that use them are built once, on first
// use, into function-local constants.
// Only for the files of the store. Pure functions; safe from any thread.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/document_kind.h"
#include "core/document_state.h"
#include "core/outbox.h"

namespace zelkor {

// 'pending', as the statement's literal.
std::string sql_literal(OutboxStatus status);
std::string sql_literal(DocumentState state);
std::string sql_literal(DocumentKind kind);
// 'pending','sending','failed': the statuses (or kinds) as the list of an IN (...).
std::string sql_literals(std::initializer_list<OutboxStatus> statuses);
std::string sql_literals(std::initializer_list<DocumentKind> kinds);

// The statuses of an operation the server has not taken and that a sync round may still send
// (pending, sending, failed); with conflict, every operation that still needs something.
inline constexpr std::initializer_list<OutboxStatus> kUnsentStatuses = {
    OutboxStatus::pending, OutboxStatus::sending, OutboxStatus::failed};

// The state of a document derived from the `status` and `seq` (the row's rowid) columns over its
// operations, as a CASE expression for a grouped query: conflict while a conflict comes after
// every accepted operation, else failed, else pending (pending or sending), else synced (synced or
// duplicate); NULL when no row of the group has a known status.
std::string document_state_case_sql();

// True (an SQL condition) for the conflicting outbox row `row` (a table alias) that a later
// operation of the same record resolved: its document's or its menu item's next change the server
// accepted. The register then holds the server's version and went on from it, so the conflict no
// longer stands: it no longer colours the document or counts among the open conflicts.
std::string conflict_resolved_sql(std::string_view row);

}  // namespace zelkor
