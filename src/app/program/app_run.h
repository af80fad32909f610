// run_app: the program's spine from the process entry to the running window. It builds the
// application configuration on a one-shot thread with an 8 MiB stack, has the command thread load
// the command module (command_module.h) while the main thread goes on, hands the main thread to
// the desktop shell (the window and the page's load; setup, then the page's commands, each read
// and run one at a time in arrival order on the one command thread) and ends the process when the
// window has been destroyed: status 0, or 101 after any start-up failure with its report on
// standard error.
// Thread contract: main thread; never returns.
#pragma once

#include "app/app_context.h"
#include "platform/shell/shell_config.h"

namespace zelkor {

// The two places where a test tool may step into a run: an observer of the shell (to drive the
// page and record what it does) and the builder of the configuration (to make it fail). The
// cashier program runs with neither changed.
struct AppRunSeams {
  ShellObserver* shell_observer = nullptr;  // not owned; lives to the end of the process
  AppContext (*build_context)(AssetTable assets) = build_generated_context;
};

[[noreturn]] void run_app();
[[noreturn]] void run_app(const AppRunSeams& seams);

}  // namespace zelkor
