// The pages of one catch-up pull: the server's change log is served a page at a time from a
// cursor, each page giving the newest state of the records changed within it. A register that
// applied only the first page after a long absence (a new sign-in starts from an old cursor or
// from the start of the log) would write the state of that page over newer data it already
// holds, so the sync run reads on until it is caught up and applies the pages as one answer.
//
// Also here: the order of two server versions. The server's versions are texts; the ones it
// gives are counters ("1", "2", ...), and only two such counters are compared. A version of any
// other form says nothing about order, so a copy carrying one is taken as the newer (the order
// of the writes decides, as it always did).
//
// Plain values and pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/pull_response.h"

namespace zelkor {

// True exactly when both texts are decimal counters (ASCII digits only, not empty) and
// `candidate` counts less than `held`. Counters of any length are compared, never converted.
bool version_is_older(std::string_view candidate, std::string_view held);

// The larger of two versions as version_is_older orders them; `b` when they cannot be ordered
// and `a` is empty, `a` otherwise.
std::string newer_version(std::string a, std::string b);

// Folds a later page into the answer gathered so far: each record of the page (a menu item by
// its "id", an order or expense by its "client_uuid") replaces the gathered record of the same
// key in place, and records not seen before are added at the end in the page's order; a record
// without a key is added as it is. The cursor, profile, allowlist, server time and limits the
// page carries replace the gathered ones.
void fold_pull_page(PullResponse& gathered, PullResponse page);

// True when a page answered from `sent_cursor` shows the log has nothing more to give: it names
// no cursor, names the one it was asked from, or carries no record at all.
bool pull_page_is_last(const std::optional<std::string>& sent_cursor, const PullResponse& page);

}  // namespace zelkor
