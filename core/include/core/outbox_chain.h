// Chains of queued changes to one record. A change queued after another change to the same
// record (an order moved along, a menu item toggled twice) before a sync carries the base version
// the register knew when it was made, which is the one the earlier change was based on too. The
// server applies the earlier change and moves the record on, so the later one, pushed with that
// same base, would be refused as a version conflict and lost. A sync round therefore pushes at
// most one change per record at a time and, once the server has accepted it, bases the record's
// next queued changes on the version the server answered.
// Only changes that carry a base version are chained this way: the changes to an order made
// before the register knew its version carry none and are pushed as before. A change based on
// another version (one the server moved on from elsewhere) stays as queued, so a true conflict
// stays a conflict. A change without a base is applied on whatever version the server has; the
// changes queued after it that do carry a base (the register learnt the order's version while it
// was still unsent, e.g. its creation was accepted meanwhile) were based on a version from before
// it, so they follow it all the same once the server has accepted it.
// Thread contract: no state; the caller owns the list.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/outbox.h"

namespace zelkor {

// The record an entry changes: "order:<local uuid>" for an order's creation (its own uuid) and
// its later changes (the payload's "local_uuid"), "menu:<item id>" for a menu change; none for an
// operation that changes no shared record (an invoice, an expense) or whose payload does not name
// its record.
std::optional<std::string> outbox_record_key(const OutboxEntry& entry);

// The version the server checks a change against: the entry's base version when it has one, else
// the payload's "base_version" text; none when neither is a text.
std::optional<std::string> outbox_base_version(const OutboxEntry& entry);

// After the server accepted `accepted` (pushed with the base `pushed_base`) at `server_version`:
// every other pending or failed entry of the same record based on `pushed_base` (on any base when
// `pushed_base` is none) is based on `server_version` instead, in the entry and in its payload
// alike; entries without a base stay without one. Nothing happens without a server version, or
// for an entry of no record. The record's pending entries are taken to be queued after
// `accepted`: a round takes a record's changes one at a time, in push order.
void rebase_record_followers(std::span<OutboxEntry> entries, const OutboxEntry& accepted,
                             const std::optional<std::string>& pushed_base,
                             const std::optional<std::string>& server_version);

}  // namespace zelkor
