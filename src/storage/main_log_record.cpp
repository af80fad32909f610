#include "storage/main_log_record.h"

#include <sys/stat.h>

#include <string>

#include "storage/statement.h"

namespace zelkor {
namespace {

// How many uses of the log may begin after the row's before the next row is written: the row's
// own write begins one, the work after it the next; a row that could not be written lets a few
// more pass. An older copy of the log has a lower first salt, one of another log file a random
// one.
constexpr std::uint32_t kLaterUses = 64;

// The path as a "file:" address: every byte but the plain ones is escaped, so a "?" or "#" in a
// folder's name is never read as the address's parameters.
std::string file_address(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string address = "file:";
  for (const unsigned char c : path.native()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      address += static_cast<char>(c);
    } else {
      address += '%';
      address += kHex[c >> 4];
      address += kHex[c & 0x0f];
    }
  }
  // Immutable: the engine reads the main file alone, takes no lock and neither reads nor makes
  // the log or its index.
  address += "?immutable=1";
  return address;
}

DbResult<std::optional<MainLogRecord>> read_row(Connection& conn) {
  Statement table = ZELKOR_TRY(Statement::prepare(
      conn,
      "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name = 'store_log_state'"));
  if (ZELKOR_TRY(query_count(table)) == 0) return std::optional<MainLogRecord>();
  Statement row = ZELKOR_TRY(Statement::prepare(
      conn, "SELECT closed, salt1, salt2, frames FROM store_log_state WHERE id = 1"));
  if (!ZELKOR_TRY(row.step())) return std::optional<MainLogRecord>();
  MainLogRecord record;
  record.closed = ZELKOR_TRY(row.integer(0)) != 0;
  record.salts.first = static_cast<std::uint32_t>(ZELKOR_TRY(row.integer(1)));
  record.salts.second = static_cast<std::uint32_t>(ZELKOR_TRY(row.integer(2)));
  record.frames = static_cast<std::uint32_t>(ZELKOR_TRY(row.integer(3)));
  return std::optional<MainLogRecord>(record);
}

}  // namespace

std::optional<MainLogRecord> read_main_log_record(const std::filesystem::path& db_path,
                                                  const DatabaseKey& key) {
  // Only a regular file is opened: the engine would wait on a pipe.
  struct stat st {};
  if (::stat(db_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  auto conn = Connection::open(file_address(db_path),
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
  if (!conn) return std::nullopt;
  std::string pragma = key_pragma(key);
  auto keyed = conn->exec(pragma);
  wipe_secret(pragma.data(), pragma.size());
  if (!keyed || !conn->exec("PRAGMA cipher_log_level = NONE;")) return std::nullopt;
  auto record = read_row(*conn);
  if (!record) return std::nullopt;
  return *record;
}

DbResult<void> create_main_log_record_table(Connection& conn) {
  return conn.exec(
      "CREATE TABLE IF NOT EXISTS store_log_state (\n"
      "  id INTEGER PRIMARY KEY CHECK (id = 1),\n"
      "  closed INTEGER NOT NULL,\n"
      "  salt1 INTEGER NOT NULL,\n"
      "  salt2 INTEGER NOT NULL,\n"
      "  frames INTEGER NOT NULL\n"
      ")");
}

DbResult<void> write_main_log_record(Connection& conn, const MainLogRecord& record) {
  Statement write = ZELKOR_TRY(Statement::prepare(
      conn,
      "INSERT OR REPLACE INTO store_log_state (id, closed, salt1, salt2, frames) "
      "VALUES (1, ?1, ?2, ?3, ?4)"));
  write.bind(1, std::int64_t{record.closed ? 1 : 0});
  write.bind(2, std::int64_t{record.salts.first});
  write.bind(3, std::int64_t{record.salts.second});
  write.bind(4, std::int64_t{record.frames});
  return write.run();
}

bool log_follows_main(const MainLogRecord& record, const LogScan& scan) {
  if (!scan.salts) return false;
  if (*scan.salts == record.salts) return scan.committed >= record.frames;
  // The first salt counts the uses of one log file, wrapping past 2^32.
  const std::uint32_t later = scan.salts->first - record.salts.first;
  return later >= 1 && later <= kLaterUses;
}

}  // namespace zelkor
