// The print settings on the shared Storage (the loading rules themselves are
// print_settings_meta.h): the meta statements behind MetaStore, the loading
// and storing of the settings, the settings source of the print threads, and the save of the
// settings command, which stores the settings and their audit row in one transaction.
// Thread contract: every function takes the process-wide print settings lock first and the
// store's lock inside it; the source holds a shared reference to the Storage.
#pragma once

#include <memory>

#include "printing/print_settings_meta.h"
#include "storage/storage.h"

namespace zelkor {

inline constexpr std::string_view kPrintSettingsChangedEvent = "print_settings_changed";

class StorageMetaStore final : public MetaStore {
 public:
  explicit StorageMetaStore(Storage& storage) : storage_(storage) {}
  Result<std::optional<std::string>> get_meta(std::string_view key) override;
  Result<void> set_meta(std::string_view key, std::string_view value) override;

 private:
  Storage& storage_;
};

Result<PrintSettings> load_print_settings(Storage& storage,
                                          RandomSource& random = SystemRandom::instance());
Result<void> store_print_settings(const PrintSettings& settings, Storage& storage);

// The printer name of the settings in force (loading, and on first use storing, them).
Result<std::string> current_printer_name(Storage& storage);

class StoragePrintSettingsSource final : public PrintSettingsSource {
 public:
  explicit StoragePrintSettingsSource(std::shared_ptr<Storage> storage)
      : storage_(std::move(storage)) {}
  Result<PrintSettings> load() override { return load_print_settings(*storage_); }

 private:
  std::shared_ptr<Storage> storage_;
};

// Saves settings from the settings command: normalises them, then in one transaction writes
// both meta keys and, when a device session exists, the "print_settings_changed" audit row
// {auto_print, copies, paper, print_mode, printer_name}. Either all of it is stored or none,
// so an error never comes back for settings that are already in force. Gives the record as
// stored.
Result<PrintSettings> apply_print_settings(Storage& storage, PrintSettings settings,
                                           RandomSource& random = SystemRandom::instance());

}  // namespace zelkor
