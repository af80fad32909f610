/*
 * Binds the print settings rules to the shared Storage. StorageMetaStore forwards the two meta
 * calls, the load and store wrappers build one on the stack for each call, and
 * apply_print_settings normalises and serialises before taking the settings lock, then writes both
 * keys and the audit row in one storage call.
 */
#include "printing/print_settings_storage.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "core/json_text.h"
#include "printing/printing_texts.h"
#include "storage/cashier_session_store.h"
#include "storage/session_store.h"

namespace zelkor {
Result<std::optional<std::string>> StorageMetaStore::get_meta(std::string_view key) {
  return zelkor::get_meta(storage_, key);
}

Result<void> StorageMetaStore::set_meta(std::string_view key, std::string_view value) {
  return zelkor::set_meta(storage_, key, value);
}

Result<PrintSettings> load_print_settings(Storage& storage, RandomSource& random) {
  // The adapter only borrows the storage and lives for this call alone; the load itself takes the
  // settings lock.
  StorageMetaStore store(storage);
  return load_print_settings(store, random);
}

Result<void> store_print_settings(const PrintSettings& settings, Storage& storage) {
  StorageMetaStore store(storage);
  // The meta-layer store takes no lock, so it is taken here, before the store's own lock is
  // reached.
  const auto lock = lock_print_settings();
  return store_print_settings(settings, store);
}

Result<std::string> current_printer_name(Storage& storage) {
  // A failed load returns its error early; on success only the name is kept.
  return ZELKOR_TRY(load_print_settings(storage)).printer_name;
}

Result<PrintSettings> apply_print_settings(Storage& storage, PrintSettings settings,
                                           RandomSource& random) {
  normalize_print_settings(settings, random);
  auto text = print_settings_json_text(settings);
  if (!text) return fail(AppError::internal(std::string(kSettingsNotStored) + text.error()));
  // A plain json object keeps its keys sorted, so the audit text lists them alphabetically; the
  // footer, logo flag, port and token are left out.
  const nlohmann::json payload = {{"auto_print", settings.auto_print},
                                  {"copies", settings.copies},
                                  {"paper", settings.paper},
                                  {"print_mode", settings.print_mode},
                                  {"printer_name", settings.printer_name}};
  // The settings already serialised, so their five members write as well.
  const std::string audit_text = ZELKOR_TRY(write_json_text(payload));
  const std::string now = storage.now_text();

  const std::pair<std::string_view, std::string_view> values[] = {
      {kPrintSettingsKey, *text}, {kPrinterNameKey, settings.printer_name}};
  // Only the write is under the lock; normalising, serialising and reading the clock happen before
  // it.
  const auto lock = lock_print_settings();
  ZELKOR_TRY_VOID(set_meta_values_with_session_audit(storage, values, kPrintSettingsChangedEvent,
                                                     audit_text, now));
  return settings;
}

}  // namespace zelkor
