/*
 * Loads and stores the print settings through any MetaStore. A load runs under one process-wide
 * mutex: it reads the stored JSON text, falls back to the defaults and then to the mirrored
 * printer name, normalises, and writes back only when something changed.
 */
#include "printing/print_settings_meta.h"

#include <mutex>

#include "printing/printing_texts.h"
#include "printing/text_bounds.h"

namespace zelkor {
std::unique_lock<std::mutex> lock_print_settings() {
  // One load or save at a time in the whole process: read, normalise and store are one step.
  static std::mutex mutex;
  return std::unique_lock<std::mutex>(mutex);
}

Result<void> store_print_settings(const PrintSettings& settings, MetaStore& store) {
  auto text = print_settings_json_text(settings);
  if (!text) return fail(AppError::internal(std::string(kSettingsNotStored) + text.error()));
  // The two keys are written one after the other with no transaction here, so if the name write
  // fails the settings text written just before stays.
  ZELKOR_TRY_VOID(store.set_meta(kPrintSettingsKey, *text));
  return store.set_meta(kPrinterNameKey, settings.printer_name);
}

Result<PrintSettings> load_print_settings(MetaStore& store, RandomSource& random) {
  const auto lock = lock_print_settings();
  return load_print_settings_locked(store, random);
}

Result<PrintSettings> load_print_settings_locked(MetaStore& store, RandomSource& random) {
  const std::optional<std::string> stored = ZELKOR_TRY(store.get_meta(kPrintSettingsKey));

  PrintSettings settings = default_print_settings();
  if (stored) {
    if (auto read = parse_print_settings(*stored)) settings = std::move(*read);
  }
  if (is_blank(settings.printer_name)) {
    std::optional<std::string> old_name = ZELKOR_TRY(store.get_meta(kPrinterNameKey));
    if (old_name) settings.printer_name = std::move(*old_name);
  }
  const PrintSettings before = settings;
  normalize_print_settings(settings, random);
  // A second load of an already normalised record compares equal and writes nothing.
  if (!stored || settings != before) ZELKOR_TRY_VOID(store_print_settings(settings, store));
  return settings;
}

}  // namespace zelkor
