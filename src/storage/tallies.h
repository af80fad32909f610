// The running tallies of the store: how many documents each business has of each kind and
// state with the sum of their absolute totals (document_tallies), and how many operations each
// business has queued of each kind and status (outbox_tallies). Triggers on local_documents and
// outbox keep them in the same transaction as every insert, update and delete of a row, so the
// local number, the offline report and the menu-change counts read a few summary rows instead
// of walking the history. A store made before the tallies existed gets them at its next open,
// filled from the rows it holds, in one transaction with their triggers.
// A group whose sum of absolute totals would pass the top of the signed 64-bit range has the
// amount -1 until it has no documents left (a real number there would lose its last digits);
// the offline report's reader then sums that group's rows, exactly, in two halves. A store whose
// tallies came before that mark gets it at its next open, its document tallies filled again.
// Thread contract: every function runs on a connection the caller holds locked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/connection.h"

namespace zelkor {

// Makes both tallies, their triggers and their first rows when the store has none yet, or the
// document tallies' triggers and rows when they came before the mark; leaves a store that has
// them untouched. One transaction: all of it or nothing.
DbResult<void> ensure_tallies(Connection& conn);

// SQL of the absolute value of `column`, the most negative total counting as the top of the
// range.
std::string magnitude_sql(std::string_view column);

// SQL of the sum of the absolute values of `column` over the rows of `from_where` ("FROM ...
// WHERE ..."), 0 for none, that never fails: a sum past the top of the signed 64-bit range
// reads as the top.
std::string saturated_magnitude_sum_sql(std::string_view column, std::string_view from_where);

// The business's documents of one stored kind text, every state.
DbResult<std::int64_t> tallied_document_count(Connection& conn, std::int64_t business_id,
                                              std::string_view kind);

}  // namespace zelkor
