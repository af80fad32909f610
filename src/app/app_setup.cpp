#include "app/app_setup.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "api/api_client.h"
#include "app/app_texts.h"
#include "core/text.h"
#include "platform/user_key_protection.h"
#include "printing/cups_raw_printer.h"
#include "storage/backup.h"
#include "storage/private_files.h"
#include "storage/storage.h"
#include "storage/store_check.h"

namespace zelkor {
namespace {

// The file manager opener together with the launcher it borrows.
class DesktopFolderOpener final : public FolderOpener {
 public:
  Expected<void, std::string> open_folder(const std::filesystem::path& folder) override {
    return opener_.open_folder(folder);
  }

 private:
  SpawnLauncher launcher_;
  XdgFolderOpener opener_{launcher_};
};

// A failure of setup goes to the program's log only: its display text with the technical words
// after it, for whoever looks into a register that would not start.
std::string logged_text(const AppError& error) {
  std::string text = app_error_text(error);
  if (!error.detail().empty()) text += " (" + error.detail() + ")";
  return text;
}

SetupFailure hook_failure(std::string text) {
  return SetupFailure{SetupFailureKind::hook, std::move(text)};
}

}  // namespace

std::string api_base_from_environment() {
  const char* value = std::getenv(std::string(kApiBaseVariable).c_str());
  if (value == nullptr || !is_valid_utf8(value)) return std::string(kDefaultApiBase);
  return std::string(value);
}

Expected<void, SetupFailure> setup_app(StateRegistry& registry, SetupOptions options) {
  std::shared_ptr<const KnownFolders> folders =
      options.known_folders ? options.known_folders : std::make_shared<SystemKnownFolders>();

  // The data folder: the one given, else the application's folder in the user's data home.
  std::filesystem::path data_folder;
  if (options.data_folder) {
    data_folder = *options.data_folder;
  } else {
    std::filesystem::path home = folders->data_home();
    if (home.empty() || !home.is_absolute()) {
      return fail(hook_failure(std::string(kDataFolderUnavailableText) +
                               "the user's data home is not an absolute folder"));
    }
    data_folder = home / kAppIdentifier;
  }

  // Created with every missing parent; an existing folder is no failure. It is owner-only,
  // and one left wider by an older start is narrowed.
  if (std::error_code error = make_private_folder(data_folder, FolderClaim::own)) {
    return fail(hook_failure(error.message()));
  }

  // The database and its sealed key live side by side in it.
  std::filesystem::path key_path = data_folder / "db.key";
  std::filesystem::path db_path = data_folder / "pos.sqlite3";

  // The store. The key sealing is only used while the store opens.
  UserKeyProtection protection(
      options.master_key_file.value_or(UserKeyProtection::default_key_path(kAppIdentifier)));
  StorageSeams seams{protection, SystemRandom::instance(), SystemClock::instance()};
  auto store = open_storage(db_path, key_path, seams);
  if (!store) {
    // The window stays and shows why the register cannot start (its store's files are left as
    // they are); the log gets the same words. Nothing else is set up.
    const std::string report = std::string(kStoreOpenFailedText) + logged_text(store.error());
    std::fprintf(stderr, "%s\n", report.c_str());
    const std::optional<LogVerdict> log_refusal = refused_log_verdict(db_path, store.error());
    registry.refuse_start(
        std::move(store.error()),
        RefusedStore{db_path, key_path, folders, &SystemClock::instance(), log_refusal});
    return {};
  }

  // The server base address, read once.
  std::string api_base = options.api_base ? *options.api_base : api_base_from_environment();

  // The commands' server client (it trims trailing "/" from its own copy).
  auto api = new_api_client(api_base, options.http_timeouts);
  if (!api) {
    return fail(hook_failure(std::string(kClientFailedText) + logged_text(api.error())));
  }

  // The store is shared by the state and the print threads; the state and its services are
  // registered once, for every command.
  std::shared_ptr<Storage> shared_store = std::move(*store);
  // What a stop in the middle of a backup left in the backup folder goes before anything else.
  remove_partial_backups(*shared_store, *folders);
  auto state = new_app_state(shared_store, std::move(*api), AppStateSeams{},
                             app_state_options_from_environment());
  std::shared_ptr<RawPrinter> printer =
      options.printer ? options.printer : std::make_shared<CupsRawPrinter>();
  std::shared_ptr<FolderOpener> opener =
      options.folder_opener ? options.folder_opener : std::make_shared<DesktopFolderOpener>();
  if (!registry.manage(CommandServices{std::move(state), folders, opener, printer})) {
    return fail(hook_failure("the application state is already registered"));
  }

  return {};
}

Expected<std::unique_ptr<PrintThreads>, SetupFailure> start_print_threads(
    StateRegistry& registry, PrintThreadsOptions options) {
  CommandServices* services = registry.services();
  if (services == nullptr || !services->state) return std::unique_ptr<PrintThreads>();
  if (!options.status) options.status = services->print_server;
  auto started = PrintThreads::start(services->state->shared_store(), std::move(options));
  if (!started) return fail(SetupFailure{SetupFailureKind::thread_spawn, started.error()});
  return std::move(*started);
}

}  // namespace zelkor
