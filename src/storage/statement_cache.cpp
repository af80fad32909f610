#include "storage/statement_cache.h"

namespace zelkor {

StatementCache::~StatementCache() { clear(); }

sqlite3_stmt* StatementCache::take(std::string_view sql) {
  const auto found = idle_.find(sql);
  if (found == idle_.end()) return nullptr;
  sqlite3_stmt* stmt = found->second;
  idle_.erase(found);
  return stmt;
}

void StatementCache::put(sqlite3_stmt* stmt) {
  // A failed run leaves its error on the statement; reset answers it again and it is of no use
  // here, the statement is ready to run either way.
  (void)sqlite3_reset(stmt);
  (void)sqlite3_clear_bindings(stmt);
  const char* text = sqlite3_sql(stmt);
  if (text == nullptr || idle_.size() >= kCapacity) {
    sqlite3_finalize(stmt);
    return;
  }
  if (!idle_.try_emplace(std::string(text), stmt).second) sqlite3_finalize(stmt);
}

void StatementCache::clear() {
  for (auto& [text, stmt] : idle_) sqlite3_finalize(stmt);
  idle_.clear();
}

}  // namespace zelkor
