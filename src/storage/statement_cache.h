// StatementCache: the idle prepared statements of one connection, kept by their text so a
// statement the store runs again is not compiled again. A statement is taken out while it is in
// use (two users of one text never share it) and put back reset, with its bindings cleared, so
// an idle statement holds no read snapshot, no lock and no bound value. The cache is bounded: a
// statement put back when one of its text is already idle, or when the cache is full, is
// finalised instead.
// Ownership: owns every idle statement and finalises them when it goes, which must happen before
// their connection closes (Connection does that).
// Thread contract: none of its own; used under whatever serialises its connection.
#pragma once

#include <sqlcipher/sqlite3.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace zelkor {

class StatementCache {
 public:
  // How many idle statements one connection keeps at most.
  static constexpr std::size_t kCapacity = 96;

  StatementCache() = default;
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;
  ~StatementCache();

  // The idle statement compiled from exactly this text, taken out of the cache; null when none
  // is idle.
  sqlite3_stmt* take(std::string_view sql);
  // Takes back a statement its user is done with, under the text it was compiled from.
  void put(sqlite3_stmt* stmt);
  // Finalises every idle statement.
  void clear();
  std::size_t idle_count() const { return idle_.size(); }

 private:
  std::map<std::string, sqlite3_stmt*, std::less<>> idle_;
};

}  // namespace zelkor
