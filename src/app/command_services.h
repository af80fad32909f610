// CommandServices: what every command receives: the application state and the platform parts
// that some operations reach through small interfaces (the user's known folders and the file
// manager for backups, the raw printer for printing) and the local print server's status, which
// the print threads write when they start it. StateRegistry is the registry of managed
// state that application setup fills once and every command reads, or, when the store refused to
// open, the refusal every command answers with instead, so the window stays and shows it.
// Ownership: the registry owns the state and the platform parts for the rest of the process once
// they are registered; commands borrow them for the length of one call.
// Thread contract: manage() is called once, on the main thread, before any command is queued;
// services() may be called from any thread (the command thread) and is guarded by the mutex.
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "app/print_server_status.h"
#include "platform/folder_opener.h"
#include "platform/known_folders.h"
#include "printing/raw_printer.h"
#include "service/app_state.h"

namespace zelkor {

struct CommandServices {
  std::unique_ptr<AppState> state;
  std::shared_ptr<const KnownFolders> folders;
  std::shared_ptr<FolderOpener> folder_opener;
  std::shared_ptr<RawPrinter> printer;
  std::shared_ptr<PrintServerStatus> print_server = std::make_shared<PrintServerStatus>();
};

class StateRegistry {
 public:
  // Registers the services; a second registration is refused (false) and changes nothing.
  bool manage(CommandServices services);
  // The registered services, or null before setup has registered them.
  CommandServices* services();
  // Notes why the register cannot start (its store refused to open); the first note stays.
  void refuse_start(AppError refusal);
  std::optional<AppError> start_refusal();

 private:
  std::mutex mutex_;
  std::unique_ptr<CommandServices> services_;  // guarded by mutex_; set once, never reset
  std::optional<AppError> refusal_;            // guarded by mutex_; set once, never reset
};

}  // namespace zelkor
