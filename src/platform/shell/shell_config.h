// The desktop shell's configuration: the one window, the custom scheme the embedded files are
// served from, the page's script interface and the hooks the application gives the shell (the
// file source, the command handler and the setup hook). Plain values and functions; the shell
// knows nothing of the application's own types.
// Thread contract: the file source and the observer are called on the main thread only; the
// setup hook and the command handler on the thread of the command queue (the main thread when
// none is given). A CommandReply may be called from any thread, once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace zelkor {

// The window the shell opens. Its twin is the application's WindowSpec (app/app_context.h),
// the application's declaration, which the program's start copies into this record: the shell
// knows nothing of the application, and the application library does not see the shell.
struct ShellWindow {
  std::string title;
  int width = 1280;  // inner size at start, logical pixels, made smaller to fit the screen
  int height = 800;
  int min_width = 1024;
  int min_height = 700;
  bool centered = true;
  bool resizable = true;
  bool decorations = true;
  bool dark_theme = true;
  std::string icon_name;  // themed icon of the window (hicolor)
  // The application icon as square RGBA rows (icon_size pixels a side, constant data that
  // outlives the run), used when the theme has none.
  std::span<const std::uint8_t> icon_rgba;
  int icon_size = 0;
  // The page's own background colour (CSS colour text), painted by the view from its creation
  // so the window shows no other colour before the page has loaded. Empty: the view's default.
  std::string background;
  // Where the window's maximised state is kept across runs (window_placement.h). Empty: the
  // window opens unmaximised and keeps nothing.
  std::string state_file;
  // The toolkit's own parts (the popup list of a select field, drawn by the toolkit, not the page)
  // read right to left, as the page does.
  bool right_to_left = false;
};

// One answer of the custom scheme.
struct ShellFile {
  std::string body;
  std::string media_type;
  std::optional<std::string> content_security_policy;  // sent as a response header when set
};

// The answer to one command call: resolved or rejected with a JSON value given as its text.
struct ShellReply {
  bool ok = false;
  std::string json;
};

// Hands one answer back to the page. Callable from any thread; the first call counts and later
// ones are ignored. A reply dropped without a call answers the page with a rejection.
class CommandReply {
 public:
  struct Channel;
  explicit CommandReply(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
  void operator()(ShellReply reply) const;

 private:
  std::shared_ptr<Channel> channel_;
};

using ShellFileSource = std::function<std::optional<ShellFile>(std::string_view path)>;
// Runs jobs one at a time in the order they were posted, on a thread of the application's own.
// The main thread only takes a message's text from the page and posts it here: the message and
// its arguments are read on this thread, so a large call never holds up painting or input.
using ShellCommandQueue = std::function<void(std::function<void()> job)>;
// Receives a call's command name and its argument object as JSON text, on the command queue's
// thread; answers through the reply, now or later, from any thread.
using ShellCommandHandler =
    std::function<void(std::string name, std::string args_json, CommandReply reply)>;
// Runs once as the command queue's first job, while the page loads; every command waits behind
// it. Its failure ends the run (the window is destroyed) and is the whole report.
using ShellSetupHook = std::function<Expected<void, std::string>()>;

// The live parts of one run (window, view); only the shell library and its test tools see inside.
struct ShellRuntime;

// Watches one run of the shell at fixed points. Only test tools set one (to drive the page and
// record what it does); the cashier program runs without.
class ShellObserver {
 public:
  virtual ~ShellObserver() = default;
  // The view exists and nothing is loaded yet: the place to add user content.
  virtual void view_created(ShellRuntime& runtime) = 0;
  // A load of the view's main frame has finished (the first load and every reload).
  virtual void page_loaded(ShellRuntime& runtime) = 0;
};

struct ShellConfig {
  std::string program_name;      // the window class and the desktop entry's StartupWMClass
  std::string application_name;  // the human-readable name
  ShellWindow window;
  std::string scheme = "zelkor";  // registered as secure and CORS-enabled
  std::string host = "app";       // the page's origin is scheme://host
  std::string start_path = "/index.html";
  std::string version;  // answered to the page's version request
  ShellFileSource files;
  ShellCommandQueue command_queue;  // none: jobs run at once on the main thread
  ShellCommandHandler commands;
  ShellSetupHook setup;
  ShellObserver* observer = nullptr;  // not owned; outlives the run
};

enum class ShellStage {
  display,  // the window system could not be reached
  window,   // the window or its web view could not be made
  setup,    // the setup hook failed
};

struct ShellFailure {
  ShellStage stage = ShellStage::display;
  std::string text;
};

// The page's origin, e.g. "zelkor://app".
std::string shell_origin(const ShellConfig& config);

}  // namespace zelkor
