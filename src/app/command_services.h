// CommandServices: what every command receives: the application state and the platform parts
// that some operations reach through small interfaces (the user's known folders and the file
// manager for backups, the raw printer for printing) and the local print server's status, which
// the print threads write when they start it. StateRegistry is the registry of managed
// state that application setup fills once and every command reads, or, when the store refused to
// open, the refusal every command answers with instead, so the window stays and shows it, with
// the refused store's files (RefusedStore) that the few commands still answered then work on.
// Ownership: the registry owns the state and the platform parts for the rest of the process once
// they are registered; commands borrow them for the length of one call.
// Thread contract: manage() is called once, on the main thread, before any command is queued;
// services() may be called from any thread (the command thread) and is guarded by the mutex.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "app/print_server_status.h"
#include "core/clock.h"
#include "platform/folder_opener.h"
#include "platform/known_folders.h"
#include "printing/raw_printer.h"
#include "service/app_state.h"
#include "storage/store_check.h"

namespace zelkor {

struct CommandServices {
  std::unique_ptr<AppState> state;
  std::shared_ptr<const KnownFolders> folders;
  std::shared_ptr<FolderOpener> folder_opener;
  std::shared_ptr<RawPrinter> printer;
  std::shared_ptr<PrintServerStatus> print_server = std::make_shared<PrintServerStatus>();
};

// A store that refused to open: its files and what a copy of them needs (the user's folders for
// the default backup folder, the clock for the copy's name). The clock outlives the registry.
struct RefusedStore {
  std::filesystem::path db_path;
  std::filesystem::path key_path;
  std::shared_ptr<const KnownFolders> folders;
  const Clock* clock = nullptr;
  // Why it was refused when its write-ahead log alone is the cause (refused_log_verdict): going
  // on with the main file is offered then.
  std::optional<LogVerdict> log_refusal;
};

class StateRegistry {
 public:
  // Registers the services; a second registration is refused (false) and changes nothing.
  bool manage(CommandServices services);
  // The registered services, or null before setup has registered them.
  CommandServices* services();
  // Notes why the register cannot start (its store refused to open) and the store's files; the
  // first note stays.
  void refuse_start(AppError refusal, RefusedStore store = {});
  std::optional<AppError> start_refusal();
  // The refused store's files, noted with the refusal.
  std::optional<RefusedStore> refused_store();

 private:
  std::mutex mutex_;
  std::unique_ptr<CommandServices> services_;  // guarded by mutex_; set once, never reset
  std::optional<AppError> refusal_;            // guarded by mutex_; set once, never reset
  std::optional<RefusedStore> refused_store_;  // guarded by mutex_; set with refusal_
};

}  // namespace zelkor
