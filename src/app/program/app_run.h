// run_app: the program's spine from the process entry to the running window. It builds the
// application configuration on a one-shot thread with an 8 MiB stack, has the command thread load
// the command module (command_module.h) while the main thread goes on, hands the main thread to
// the desktop shell (the window and the page's load; setup, then the page's commands, each read
// on the one command thread and run there, or on a thread of the server lane for the calls that
// talk to the server: the heartbeat's, the sync's and the relay threads, each line in arrival
// order; see command_lane.h and server_lane.h) and ends the process when the
// window has been destroyed: status 0, or 101 after any start-up failure with its report on
// standard error.
// Thread contract: main thread; never returns.
#pragma once

#include <cstdint>
#include <optional>

#include "app/app_context.h"
#include "platform/shell/shell_config.h"

namespace zelkor {

// The places where a test tool may step into a run: an observer of the shell (to drive the page
// and record what it does), the builder of the configuration (to make it fail) and the print
// server's port. The
// cashier program runs with neither changed.
struct AppRunSeams {
  ShellObserver* shell_observer = nullptr;  // not owned; lives to the end of the process
  AppContext (*build_context)(AssetTable assets) = build_generated_context;
  // The local print server's port instead of the stored settings' one (0: any free port), so a
  // test's program never contends for the register's port with whatever else runs.
  std::optional<std::uint16_t> print_port;
};

[[noreturn]] void run_app();
[[noreturn]] void run_app(const AppRunSeams& seams);

}  // namespace zelkor
