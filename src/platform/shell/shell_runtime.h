// ShellRuntime: the live parts of one run of the desktop shell, shared by its signal handlers:
// the configuration, the window and its view, the close state and the page's message key.
// Internal to the shell library and to the test tools that observe it (ShellObserver).
// Ownership: run_shell owns the runtime on its stack; GTK owns the widgets.
// Thread contract: main thread only; nothing here is locked.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/shell/shell_config.h"

namespace zelkor {

// What the command queue's jobs need of the run (script_bridge.cpp); they may outlive it.
struct BridgeContext;
// The window's line of keys and mouse events (window_input.cpp).
struct WindowInput;

struct ShellRuntime {
  ShellConfig config;
  std::string origin;  // scheme://host of the page
  // Made anew for each run and known only to the script interface of the page's top frame: a
  // message without it was not sent by that interface and is refused.
  std::string message_key;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool close_pending = false;   // the page is being asked about a close request
  bool destroyed = false;       // the window is gone; nothing more is shown
  int refused_navigations = 0;  // navigations and new windows refused so far
  std::shared_ptr<BridgeContext> bridge;
  std::shared_ptr<WindowInput> input;
  std::optional<std::string> setup_failure;  // the setup hook's report, once it has failed
};

// True when `uri` belongs to the page's origin (scheme://host/...).
bool uri_in_origin(const ShellRuntime& runtime, const char* uri);

// The custom scheme that answers the page's requests from the file source.
void install_file_scheme(ShellRuntime& runtime, WebKitWebContext* context);
// Navigation, new-window and permission refusals of the view.
void install_lockdown(ShellRuntime& runtime);
// The script interface object and its message handler.
void install_script_bridge(ShellRuntime& runtime, WebKitUserContentManager* content);
// Puts the window's keys and mouse events on one line, in the order the X server gave them, and
// reads the page's reports of what it has taken; once the view exists, before the page loads.
void install_window_input(ShellRuntime& runtime);
// The run is over: GDK's events go straight to GTK again and nothing waits.
void end_window_input(ShellRuntime& runtime);
// Posts the setup hook as the command queue's first job; a failure destroys the window.
void start_setup(ShellRuntime& runtime);
// The run is over: jobs still queued no longer reach the window.
void end_script_bridge(ShellRuntime& runtime);
// The close request: the page is asked before the window goes.
void request_close(ShellRuntime& runtime);

}  // namespace zelkor
