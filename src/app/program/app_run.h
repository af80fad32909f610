// run_app: the program's spine from the process entry to the running window. It builds the
// application configuration on a one-shot thread with an 8 MiB stack, hands the main thread to
// the desktop shell (window, setup, then the page's commands, run one at a time in arrival order
// on the one command thread) and ends the process when the window has been destroyed: status 0,
// or 101 after any start-up failure with its report on standard error.
// Thread contract: main thread; never returns.
#pragma once

#include <string_view>

namespace zelkor {

// The test hook's variable: a probe script the shell runs in the page once it has loaded.
inline constexpr std::string_view kProbeVariable = "ZELKOR_POS_TEST_PROBE";

[[noreturn]] void run_app();

}  // namespace zelkor
