// The schema step of every open: the tables and indexes (created when missing, left untouched
// when present), the schema version row and the one migration from version 1, which rebuilds
// menu_items with the key (business_id, id), then the running tallies (tallies.h), made and
// filled when the store has none yet. Runs on the connection the caller holds locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "storage/connection.h"

namespace zelkor {

inline constexpr std::string_view kSchemaVersion = "2";

// The stored version as a whole number: optional sign, ASCII digits, nothing else, in range.
std::optional<std::int64_t> parse_schema_version(std::string_view text);

DbResult<void> run_schema_step(Connection& conn);

// Indexes that keep the per-document and per-item outbox lookups independent of the outbox's
// length. They index JSON members of the payload, so they are made only when every stored
// payload reads as JSON; an old store with a damaged payload opens without them.
void create_lookup_indexes(Connection& conn);

}  // namespace zelkor
