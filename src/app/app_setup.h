// Application setup: run once, on the command thread as its first job (while the page loads),
// before any command is dispatched. It resolves and creates the per-user data folder, opens the
// encrypted store, takes the server base address, builds the server client and the application
// state, registers them (with the platform parts the commands use) in the StateRegistry, and,
// when asked, starts the local print server and the cloud print worker, each on a thread of its
// own that runs until the process ends.
// Ownership: the registry owns the state afterwards; the store is shared by reference count
// between the state and the two print threads.
// Thread contract: once, on the thread that then runs the commands. The print threads are started
// only after the state is registered; their handles are dropped at once.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/api_client.h"
#include "app/app_context.h"
#include "app/command_services.h"
#include "app/print_threads.h"
#include "core/result.h"

namespace zelkor {

// The only outside setting of the system.
inline constexpr std::string_view kApiBaseVariable = "ZELKOR_POS_API_BASE";
// The server's HTTPS origin used when the variable gives no value.
inline constexpr std::string_view kDefaultApiBase = "https://api.zelkor.app";

struct SetupOptions {
  // The data folder; by default the XDG data home joined with the application identifier.
  std::optional<std::filesystem::path> data_folder;
  // The file of the per-user master key that seals the database key; by default the key file
  // under the XDG config home.
  std::optional<std::filesystem::path> master_key_file;
  // The server base address; by default the environment variable, else kDefaultApiBase.
  std::optional<std::string> api_base;
  // The commands' server client's time-outs; tests shorten them to meet a hung server quickly.
  HttpTimeouts http_timeouts;
  // The raw printer of the commands; by default the system's print service.
  std::shared_ptr<RawPrinter> printer;
  // The user's folders (data home, Documents for the default backup folder); by default the
  // system's.
  std::shared_ptr<const KnownFolders> known_folders;
  // How the backup folder is shown; by default the desktop's file manager (xdg-open).
  std::shared_ptr<FolderOpener> folder_opener;
};

enum class SetupFailureKind {
  hook,          // a step failed: the text is the step's failure text
  thread_spawn,  // the system refused to create a print thread: the system's description
};

struct SetupFailure {
  SetupFailureKind kind = SetupFailureKind::hook;
  std::string text;
};

// The server base address: the variable's value unchanged (not trimmed, an empty value counts)
// when it is set and valid UTF-8, else kDefaultApiBase. Read once per call.
std::string api_base_from_environment();

// Runs the steps in order; the first failure ends it. A failure leaves nothing running. A store
// that refuses to open is not a failure of the setup: the refusal is noted on the registry (and
// written to standard error) and every command answers with it, so the window shows it.
Expected<void, SetupFailure> setup_app(StateRegistry& registry, SetupOptions options = {});

// Starts the local print server and the cloud print worker over the registered state's store
// (PrintThreads); the program does it once its page's first command has been answered, the
// browser test host and the tests not at all. Nothing registered: nothing starts (null).
Expected<std::unique_ptr<PrintThreads>, SetupFailure> start_print_threads(
    StateRegistry& registry, PrintThreadsOptions options);

}  // namespace zelkor
