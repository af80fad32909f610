/*
 * Binds print settings to the local Storage. StorageMetaStore adapts the store's meta keys so the
 * generic loader and writer can run on it, and the Storage overloads wrap them.
 * apply_print_settings normalises the settings, then writes the settings text, the printer name
 * and, when a device session exists, an audit row in one transaction under the print-settings
 * lock, giving back the normalised settings.
 */
#include "printing/storage_print_settings.h"

#include <nlohmann/json.hpp>

#include "storage/session_store.h"
#include "storage/statement.h"

namespace zelkor {
namespace {

// Insert or replace on the key, so a first save and any later save take the same path; a prepare
// or run failure is handed back unchanged.
DbResult<void> upsert_meta(Connection& c, std::string_view key, std::string_view value) {
  auto stmt = Statement::prepare(c,
                                 "INSERT INTO meta (key, value) VALUES (?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  if (!stmt) return fail(std::move(stmt.error()));
  stmt->bind(1, key).bind(2, value);
  return stmt->run();
}

// Business and user of the device session, none without one.
DbResult<std::optional<std::pair<std::int64_t, std::int64_t>>> session_owner(Connection& c) {
  auto stmt = Statement::prepare(c, "SELECT business_id, user_id FROM device_session WHERE id = 1");
  if (!stmt) return fail(std::move(stmt.error()));
  auto row = stmt->step();
  if (!row) return fail(std::move(row.error()));
  // No session row is not an error: it gives an empty optional, and the caller then skips the
  // audit row.
  if (!*row) return std::optional<std::pair<std::int64_t, std::int64_t>>();
  auto business_id = stmt->integer(0);
  if (!business_id) return fail(std::move(business_id.error()));
  auto user_id = stmt->integer(1);
  if (!user_id) return fail(std::move(user_id.error()));
  return std::optional(std::pair(*business_id, *user_id));
}

}  // namespace

Result<std::optional<std::string>> StorageMetaStore::get_meta(std::string_view key) {
  return zelkor::get_meta(storage_, key);
}

Result<void> StorageMetaStore::set_meta(std::string_view key, std::string_view value) {
  return zelkor::set_meta(storage_, key, value);
}

Result<PrintSettings> load_print_settings(Storage& storage, RandomSource& random) {
  StorageMetaStore store(storage);
  return load_print_settings(store, random);
}

Result<void> store_print_settings(const PrintSettings& settings, Storage& storage) {
  StorageMetaStore store(storage);
  // The same lock apply_print_settings takes, so the two writers of the settings run one at a
  // time.
  const auto lock = lock_print_settings();
  return store_print_settings(settings, store);
}

Result<std::string> current_printer_name(Storage& storage) {
  auto settings = load_print_settings(storage);
  if (!settings) return fail(settings.error());
  return std::move(settings->printer_name);
}

Result<PrintSettings> apply_print_settings(Storage& storage, PrintSettings settings,
                                           RandomSource& random) {
  normalize_print_settings(settings, random);
  auto text = print_settings_json_text(settings);
  // Serialising first means settings that cannot be written fail before the lock or any store
  // write, with kSettingsNotStored before the error's text.
  if (!text) return fail(AppError::internal(std::string(kSettingsNotStored) + text.error()));
  const nlohmann::json payload = {{"auto_print", settings.auto_print},
                                  {"copies", settings.copies},
                                  {"paper", settings.paper},
                                  {"print_mode", settings.print_mode},
                                  {"printer_name", settings.printer_name}};
  // The settings already serialised, so their five members write as well.
  const std::string audit_text = payload.dump();
  const std::string now = storage.now_text();

  const auto lock = lock_print_settings();
  auto written = storage.with_connection([&](Connection& c) -> DbResult<void> {
    auto transaction = Transaction::begin(c);
    if (!transaction) return fail(std::move(transaction.error()));
    // Both keys are written inside the one transaction, and any failure returns before the commit
    // below.
    if (auto r = upsert_meta(c, kPrintSettingsKey, *text); !r) return r;
    if (auto r = upsert_meta(c, kPrinterNameKey, settings.printer_name); !r) return r;
    auto who = session_owner(c);
    if (!who) return fail(std::move(who.error()));
    // The audit row names the session's business and user; without a session the settings are
    // still saved.
    if (*who) {
      auto audit = Statement::prepare(c,
                                      "INSERT INTO audit (business_id, user_id, event, payload, "
                                      "created_at) VALUES (?1, ?2, ?3, ?4, ?5)");
      if (!audit) return fail(std::move(audit.error()));
      audit->bind(1, (*who)->first)
          .bind(2, (*who)->second)
          .bind(3, kPrintSettingsChangedEvent)
          .bind(4, audit_text)
          .bind(5, now);
      if (auto r = audit->run(); !r) return r;
    }
    return transaction->commit();
  });
  // Store errors become AppErrors; on success the caller gets the normalised settings, which may
  // differ from those passed in.
  if (!written) return fail(db_error_to_app_error(std::move(written.error())));
  return settings;
}

}  // namespace zelkor
