// CommandModule: the program's command side (the HTTP library's start, application setup, the
// command table and the print threads) behind one table of functions, built as a module of its
// own (zelkor-pos-commands.so) that the window's process loads on its command thread. The
// libraries only the commands use (the HTTP client, the print service and theirs) are then loaded
// while the window and its web process start, not before the process reaches main. SQLCipher is
// the exception: the program links it itself, ahead of the web engine's plain SQLite.
// The program finds the module through its run path: ../<libdir>/zelkor-pos from the program,
// in the build tree as once installed.
// Ownership: the module stays loaded for the life of the process; the table is constant data of
// the module.
// Thread contract: load_command_module and every function of the table on the command thread
// only, except `run` for the server's calls, which the server lane's threads make (see ServerLane).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/command_lane.h"
#include "core/result.h"

namespace zelkor {

// The reports of a failed start, each the beginning of one line of standard error.
inline constexpr std::string_view kRunFailedPrefix = "failed to run Zelkor POS: ";
inline constexpr std::string_view kSetupFailedPrefix = "Failed to setup app: ";

// The module's file name, looked for on the program's library path.
inline constexpr const char* kCommandModuleFile = "zelkor-pos-commands.so";
// The one symbol the module exports: `const CommandModule* zelkor_command_module()`.
inline constexpr const char* kCommandModuleEntry = "zelkor_command_module";

// The answer to one command call: resolved or rejected, with a JSON value as its text.
struct CommandModuleAnswer {
  bool ok = false;
  std::string json;
};

struct CommandModule {
  // The project version the module was built with; a module of another version is refused.
  std::string_view version;
  // Starts the HTTP library and runs the application setup (the store, the server client, the
  // state); the failure is the whole report of the start.
  Expected<void, std::string> (*setup)();
  // The lane a call of this name runs on (see command_lane.h).
  CommandLane (*lane)(std::string_view name);
  // Runs one call of the page to completion. Never throws. Called on the command thread for the
  // local lanes and on the server lane's threads (heartbeat, sync, relay) for the server's calls,
  // all at the same time.
  CommandModuleAnswer (*run)(const std::string& name, const std::string& args_json);
  // Starts the local print server (on `port` when given, else the stored settings' port) and the
  // cloud print worker over the set-up state; the failure is the whole report. Once only.
  Expected<void, std::string> (*start_print_threads)(std::optional<std::uint16_t> port);
  // At a clean exit, on the command thread: the store's write-ahead log is folded into its main
  // file and emptied. Nothing when the setup did not register a store.
  void (*finish)();
};

using CommandModuleEntry = const CommandModule* (*)();

// Loads the module (its libraries bound at once) and checks its version. The failure text is a
// whole report of the start.
Expected<const CommandModule*, std::string> load_command_module();

}  // namespace zelkor
