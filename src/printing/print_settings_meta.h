// Loading and storing the print settings in the store's meta table, through the MetaStore seam
// (its binding to the shared Storage is print_settings_storage.h): "print_settings" holds
// the record's JSON text and "printer_name" mirrors its printer name. MetaStore is the small
// seam of the two meta statements these need, so the loading rules can run against the real
// store or, in tests, against a map.
// Thread contract: load_print_settings runs its read, normalise and store under one
// process-wide lock (taken before the store's own lock, never inside it), so two first loads
// on different threads cannot make two tokens. store_print_settings takes no lock of its own.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_error.h"
#include "core/random.h"
#include "printing/print_settings.h"

namespace zelkor {

inline constexpr std::string_view kPrintSettingsKey = "print_settings";
inline constexpr std::string_view kPrinterNameKey = "printer_name";

class MetaStore {
 public:
  virtual ~MetaStore() = default;
  virtual Result<std::optional<std::string>> get_meta(std::string_view key) = 0;
  virtual Result<void> set_meta(std::string_view key, std::string_view value) = 0;
};

// Writes the record unchanged (callers normalise first): its JSON text under
// "print_settings", then its printer name under "printer_name". A record that cannot be
// serialised is an internal error and nothing is written.
Result<void> store_print_settings(const PrintSettings& settings, MetaStore& store);

// The normalised settings in force. Missing or unreadable stored settings give the defaults;
// a blank stored printer name falls back to the "printer_name" key. Stores the result when
// nothing was stored or normalising changed anything (so the first load keeps a new token).
Result<PrintSettings> load_print_settings(MetaStore& store,
                                          RandomSource& random = SystemRandom::instance());

// The process-wide lock of the print settings: held by every load and by every save, always
// taken before the store's own lock.
std::unique_lock<std::mutex> lock_print_settings();

// The same load for a caller that already holds lock_print_settings().
Result<PrintSettings> load_print_settings_locked(MetaStore& store, RandomSource& random);

// Where the local print server and the cloud print worker get their settings from: a fresh
// load for every request.
class PrintSettingsSource {
 public:
  virtual ~PrintSettingsSource() = default;
  virtual Result<PrintSettings> load() = 0;
};

// A PrintSettingsSource that loads through a MetaStore it does not own.
class MetaPrintSettingsSource final : public PrintSettingsSource {
 public:
  explicit MetaPrintSettingsSource(MetaStore& store) : store_(store) {}
  Result<PrintSettings> load() override { return load_print_settings(store_); }

 private:
  MetaStore& store_;
};

}  // namespace zelkor
