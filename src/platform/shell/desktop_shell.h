// The desktop shell: one GTK window holding one WebKit view that shows the embedded page, served
// from a custom scheme with its media types and, for the page, its content security policy. The
// page reaches the native side only through one script interface object that the shell installs
// before the page runs; its command calls go to the application's handler and are answered
// through the same call. The view is locked down: it never leaves the page's origin, opens no
// window, grants no web permission but the position (and that only when the user says yes to the
// application's own page) and answers script messages only from the script interface of its own
// page's top frame. It keeps no web data: its context is ephemeral.
// The window's keys and mouse events reach the page in the order the X server gave them: the shell
// holds a press until the page has taken the keys made before it, and a key until the page has
// taken the presses made before it (input_line.h, window_input.cpp).
// The title bar's close button asks the page, which may cancel the close and destroy the window
// later; the event loop ends when the window is destroyed.
// Ownership: run_shell owns the window, the view and the loop for the length of the call.
// Thread contract: main thread only. The page's messages are read, and the setup hook and the
// command handler run, on the command queue's thread; command replies may come from any thread
// and are handed to the main thread before GTK or WebKit is touched.
#pragma once

#include "core/result.h"
#include "platform/shell/shell_config.h"

namespace zelkor {

// Opens the display, creates the window and its view, posts the setup hook to the command queue,
// starts loading the page, shows the window and runs the event loop until the window is
// destroyed. Returns when the loop has ended: with the setup's failure when it failed.
Expected<void, ShellFailure> run_shell(ShellConfig config);

}  // namespace zelkor
