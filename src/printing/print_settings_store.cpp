/*
 * Loads and stores the print settings through a MetaStore under one process-wide mutex. A load
 * reads the stored JSON text, falls back to defaults and to the mirrored printer name, normalises,
 * and writes the record back when nothing was stored or normalising changed it. Storing writes the
 * settings text, then the name.
 */
#include "printing/print_settings_store.h"

#include <mutex>

#include "printing/printing_texts.h"
#include "printing/text_bounds.h"

namespace zelkor {
std::unique_lock<std::mutex> lock_print_settings() {
  // One load or save at a time in the whole process: read, normalise and store are one step.
  static std::mutex mutex;
  // The static mutex is built once; the returned lock releases it when the caller's lock leaves
  // scope.
  return std::unique_lock<std::mutex>(mutex);
}

Result<void> store_print_settings(const PrintSettings& settings, MetaStore& store) {
  auto text = print_settings_json_text(settings);
  if (!text) return fail(AppError::internal(std::string(kSettingsNotStored) + text.error()));
  // A failed settings write stops before the name is written; a failed name write leaves the
  // settings text in place.
  if (auto written = store.set_meta(kPrintSettingsKey, *text); !written) {
    return fail(written.error());
  }
  return store.set_meta(kPrinterNameKey, settings.printer_name);
}

Result<PrintSettings> load_print_settings(MetaStore& store, RandomSource& random) {
  const auto lock = lock_print_settings();
  return load_print_settings_locked(store, random);
}

Result<PrintSettings> load_print_settings_locked(MetaStore& store, RandomSource& random) {
  auto stored = store.get_meta(kPrintSettingsKey);
  if (!stored) return fail(stored.error());

  PrintSettings settings = default_print_settings();
  if (stored->has_value()) {
    // Unreadable text is dropped, not reported: the defaults stand.
    if (auto read = parse_print_settings(**stored)) settings = std::move(*read);
  }
  // Example: stored {"printer_name":"  "} is blank, so the "printer_name" key, if present,
  // supplies the name before trimming.
  if (is_blank(settings.printer_name)) {
    auto old_name = store.get_meta(kPrinterNameKey);
    if (!old_name) return fail(old_name.error());
    if (old_name->has_value()) settings.printer_name = std::move(**old_name);
  }
  const PrintSettings before = settings;
  normalize_print_settings(settings, random);
  // A first load always stores, so the token it draws is kept.
  if (!stored->has_value() || settings != before) {
    if (auto written = store_print_settings(settings, store); !written) {
      return fail(written.error());
    }
  }
  return settings;
}

}  // namespace zelkor
