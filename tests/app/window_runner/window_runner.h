// WindowRunner: the test tool that plays a flow in the real cashier window. It watches the shell
// (ShellObserver): before the page loads it adds a document-start script to every frame that
// reports console errors, uncaught errors, unhandled rejections and content security policy
// violations to a message handler of its own; once the page has loaded it runs the flow's steps in
// the page one after the other, each as the body of an async function that returns JSON; then it
// takes a PNG snapshot of the view, writes one JSON report and ends the run by destroying the
// window (or, when asked, by the close request the title bar's button sends).
//
// A flow file is script text split into steps by lines that read exactly "//@step" (the next step
// runs at once) or "//@reload" (the view is reloaded and the next step runs once the reload has
// loaded). Each step sees `bridge` (window.__ZELKOR__), `sleep(ms)`, `waitFor(selector or
// function, ms)`, `desktop` (`desktop.close()`: the window manager's close button;
// `desktop.press(key)`: a real key press on the view, by GDK key name; both go through the
// runner's message handler and are delivered as GTK events; `desktop.strike(key)`: a key struck
// on the X server's keyboard, by its X name, reaching whatever holds the focus;
// `desktop.pointer(event, x, y)`: a 'move', 'press' or 'release' of the mouse's first button on
// the view at (x, y) in its pixels, made by the X server, and `desktop.drag({x1, y1, x2, y2,
// steps})`: the mouse brought to (x1, y1), pressed, moved to (x2, y2) in steps a frame apart and
// released, so the engine's own scroll bars can be dragged; `desktop.hands(events)`: keys and
// clicks put into the X server's own input queue, each delivered a set time after the one before
// (x_hands.h); `desktop.ticks()`: how many times the
// window's main loop has run the runner's 10 ms timer so far, which stops counting while the main
// thread is held; `desktop.hold()` and `desktop.release()`: a job of the runner's own on the
// command thread that keeps every call queued behind it waiting until released) and one variable
// per --param NAME=VALUE. The report holds "ok", "result" (the last step's value), "steps",
// "step_error", "console_errors", "csp_violations", "title", "width", "height",
// "refused_navigations", "background", "direction" and "snapshot". The prelude also gives the
// page-side helpers the flows share (typingHands, keysOf, slowed, recordToasts; see
// window_flows/README.md).
// Ownership: the runner lives to the end of the process; it holds the shell's runtime only by
// pointer while the window exists.
// Thread contract: main thread only, as every ShellObserver (the hold's job waits on the command
// thread).
#pragma once

#include <webkit2/webkit2.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/shell_config.h"
#include "x_hands.h"
#include "x_input.h"

namespace zelkor::window_runner {

struct FlowStep {
  std::string body;
  bool reload_before = false;  // the view is reloaded before this step runs
};

// The steps of a flow file (at least one, possibly empty).
std::vector<FlowStep> split_flow(std::string_view text);

struct RunOptions {
  std::vector<FlowStep> steps;
  std::filesystem::path report;    // empty: standard output
  std::filesystem::path snapshot;  // empty: no snapshot
  std::map<std::string, std::string> params;
  bool close_by_request = false;
  unsigned step_timeout_seconds = 240;
};

// The runner's job on the command thread waits for this to open.
struct CommandGate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;  // guarded by mutex
};

class WindowRunner final : public ShellObserver {
 public:
  explicit WindowRunner(RunOptions options) : options_(std::move(options)) {}
  WindowRunner(const WindowRunner&) = delete;
  WindowRunner& operator=(const WindowRunner&) = delete;

  void view_created(ShellRuntime& runtime) override;
  void page_loaded(ShellRuntime& runtime) override;

 private:
  static gboolean on_record(WebKitUserContentManager* manager, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer self);
  static void on_step_result(GObject* source, GAsyncResult* result, gpointer self);
  static gboolean on_step_timeout(gpointer self);
  static gboolean on_next_step(gpointer self);
  static gboolean on_tick(gpointer self);
  static void on_snapshot(GObject* source, GAsyncResult* result, gpointer self);

  void record(nlohmann::json entry);
  void act(const nlohmann::json& what);
  void press_key(const std::string& name);
  void send_pointer(const std::string& name, double x, double y);
  void play_hands(const nlohmann::json& list);
  void hold_command_thread();
  void release_command_thread();
  void run_next_step();
  void step_finished(std::optional<std::string> json, std::optional<std::string> error);
  void finish();
  void write_report(const std::optional<std::string>& snapshot);
  void end_run();

  RunOptions options_;
  ShellRuntime* runtime_ = nullptr;
  std::size_t next_step_ = 0;
  bool waiting_for_load_ = true;
  bool finished_ = false;
  GCancellable* step_cancel_ = nullptr;
  unsigned step_timer_ = 0;
  nlohmann::json steps_ = nlohmann::json::array();
  nlohmann::json console_errors_ = nlohmann::json::array();
  nlohmann::json csp_violations_ = nlohmann::json::array();
  std::optional<std::string> step_error_;
  std::optional<XInput> x_input_;      // the X server's keyboard and mouse, once first used
  unsigned long ticks_ = 0;            // runs of the main loop's tick timer
  std::shared_ptr<CommandGate> gate_;  // the hold on the command thread, until released
  XHands hands_;                       // keys and clicks through the X server
};

}  // namespace zelkor::window_runner
