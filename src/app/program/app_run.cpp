#include "program/app_run.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/app_context.h"
#include "app/command_worker.h"
#include "app/server_lane.h"
#include "platform/known_folders.h"
#include "platform/shell/desktop_shell.h"
#include "program/command_module.h"

namespace zelkor {

// The window's icon, rendered at build time (window_icon.cpp).
extern const int kWindowIconSize;
extern const std::uint8_t kWindowIconRgba[];

namespace {

constexpr int kStartFailureStatus = 101;
constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;
constexpr std::string_view kContextFailed =
    "the generated application context failed during creation";
// How long a clean exit waits for the command thread to settle the store: a command still running
// (a print, a backup) ends first.
constexpr std::chrono::seconds kExitSettleWait{10};
// The page's own background (its stylesheet's --bg), shown by the view until the page paints.
constexpr std::string_view kPageBackground = "#f4f5f2";

// Ends the process without running static destructors: the print threads keep running until
// the very end and share the store with them.
[[noreturn]] void end_process(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(status);
}

void write_report(std::string_view report) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(report.size()), report.data());
  std::fflush(stderr);
}

[[noreturn]] void fail_start(std::string_view report) {
  write_report(report);
  end_process(kStartFailureStatus);
}

struct ContextJob {
  AppContext (*build)(AssetTable assets);
  std::optional<AssetTable> assets;
  std::optional<AppContext> context;
};

// The thread's entry: a failure is reported here, since an exception leaving the entry would end
// the process with no report at all; the waiting main thread then sees no context.
void* run_context_builder_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context.emplace(job->build(std::move(*job->assets)));
  } catch (const std::exception& error) {
    write_report(std::string(kRunFailedPrefix) + error.what());
  } catch (...) {
    write_report(std::string(kRunFailedPrefix) + "unknown failure");
  }
  return nullptr;
}

// Builds the configuration on its own thread with an 8 MiB stack and waits for it.
AppContext build_context_on_thread(AppContext (*build)(AssetTable), AssetTable assets) {
  ContextJob job{build, std::move(assets), std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStackBytes);
  pthread_t thread;
  int created = pthread_create(&thread, &attributes, run_context_builder_thread, &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    fail_start(std::string("unable to create thread with 8MiB stack: ") + std::strerror(created));
  }
  pthread_setname_np(thread, "app-context");
  pthread_join(thread, nullptr);
  if (!job.context) fail_start(kContextFailed);
  return std::move(*job.context);
}

std::optional<ShellFile> serve_file(const AppContext& context, const std::string& policy,
                                    std::string_view path) {
  auto served = context.assets.serve(path);
  if (!served) return std::nullopt;
  ShellFile file{std::move(served->body), std::string(served->media_type), std::nullopt};
  if (served->is_page) file.content_security_policy = policy;
  return file;
}

// The command side, loaded by the setup (the command thread's first job) and then used by that
// thread alone (no lock needed): the module, or the report of why it could not be loaded.
struct CommandSide {
  const CommandModule* module = nullptr;
  std::string failure;
  bool print_threads_started = false;
};

CommandSide& command_side() {
  static CommandSide* const side = new CommandSide();
  return *side;
}

void load_command_side() {
  auto loaded = load_command_module();
  if (loaded) {
    command_side().module = *loaded;
  } else {
    command_side().failure = std::move(loaded.error());
  }
}

// At a clean exit: the command thread, once the commands before it have run, folds the store's
// write-ahead log into its main file (CommandModule::finish). The wait is bounded: a command that
// never ends does not keep the process from ending.
void settle_store_at_exit(CommandWorker& worker) {
  auto settled = std::make_shared<std::promise<void>>();
  std::future<void> done = settled->get_future();
  worker.post([settled] {
    if (const CommandModule* module = command_side().module) module->finish();
    settled->set_value();
  });
  (void)done.wait_for(kExitSettleWait);
}

}  // namespace

void run_app() { run_app(AppRunSeams{}); }

void run_app(const AppRunSeams& seams) {
  // Lives until the process ends; never destroyed.
  static AppContext* const context =
      new AppContext(build_context_on_thread(seams.build_context, AssetTable::embedded()));
  static CommandWorker* const worker = new CommandWorker();
  // The server's calls run here, so that local work never waits for the network.
  static ServerLane* const server_lane = new ServerLane();

  ShellConfig config;
  config.program_name = std::string(context->identity.package_name);
  config.application_name = std::string(context->identity.product_name);
  // The application's declared window (WindowSpec) becomes the shell's input (ShellWindow).
  config.window.title = std::string(context->window.title);
  config.window.width = context->window.width;
  config.window.height = context->window.height;
  config.window.min_width = context->window.min_width;
  config.window.min_height = context->window.min_height;
  config.window.centered = context->window.centered;
  config.window.resizable = context->window.resizable;
  config.window.decorations = context->window.decorations;
  config.window.dark_theme = context->window.dark_theme;
  config.window.background = std::string(kPageBackground);
  // The page is Persian: a select field's popup list, which the toolkit draws, reads so too.
  config.window.right_to_left = true;
  config.window.icon_name = std::string(context->identity.identifier);
  config.window.icon_rgba = std::span<const std::uint8_t>(
      kWindowIconRgba, static_cast<std::size_t>(kWindowIconSize) * kWindowIconSize * 4);
  config.window.icon_size = kWindowIconSize;
  // The maximised state is kept beside the master key, in the user's configuration folder.
  config.window.state_file =
      (SystemKnownFolders().config_home() / context->identity.identifier / "window-state").string();
  config.version = std::string(context->identity.version);

  std::string policy = served_content_security_policy(*context, shell_origin(config));
  config.files = [policy = std::move(policy)](std::string_view path) {
    return serve_file(*context, policy, path);
  };
  config.command_queue = [](std::function<void()> job) { worker->post(std::move(job)); };
  static const std::optional<std::uint16_t> print_port = seams.print_port;
  config.commands = [](std::string name, std::string args_json, CommandReply reply) {
    CommandSide& side = command_side();
    // Without the module the setup has failed and the window is going: the reply is dropped,
    // which rejects the call.
    if (side.module == nullptr) return;
    const CommandModule* module = side.module;
    const CommandLane lane = module->lane(name);
    if (runs_on_server_lane(lane)) {
      server_lane->submit(
          name, lane,
          [module, name, args_json = std::move(args_json)] {
            CommandModuleAnswer answer = module->run(name, args_json);
            return ServerLane::Answer{answer.ok, std::move(answer.json)};
          },
          [reply](const ServerLane::Answer& answer) {
            reply(ShellReply{answer.ok, answer.json});
          });
    } else {
      CommandModuleAnswer answer = module->run(name, args_json);
      reply(ShellReply{answer.ok, std::move(answer.json)});
    }
    // The print threads start once the page's first command has been answered (or handed to the
    // server thread), so they take nothing from the page's load.
    if (side.print_threads_started) return;
    side.print_threads_started = true;
    if (auto started = side.module->start_print_threads(print_port); !started) {
      fail_start(started.error());
    }
  };
  // The shell posts the setup once the page's load has begun and the window is shown, so the
  // command side's libraries load while the web process starts, not while the main thread
  // initialises the toolkit or the engine's drawing: both load libraries, and the dynamic loader
  // lets only one thread load at a time.
  config.setup = []() -> Expected<void, std::string> {
    load_command_side();
    const CommandSide& side = command_side();
    if (side.module == nullptr) return fail(side.failure);
    return side.module->setup();
  };
  config.observer = seams.shell_observer;

  auto ran = run_shell(std::move(config));
  if (!ran) {
    const ShellFailure& failure = ran.error();
    switch (failure.stage) {
      case ShellStage::display:
        fail_start(std::string(kRunFailedPrefix) + failure.text);
      case ShellStage::window:
        fail_start(std::string(kSetupFailedPrefix) + failure.text);
      case ShellStage::setup:
        fail_start(failure.text);
    }
  }
  settle_store_at_exit(*worker);
  end_process(0);
}

}  // namespace zelkor
