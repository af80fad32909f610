#include "program/app_run.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "api/http_library.h"
#include "app/app_context.h"
#include "app/app_setup.h"
#include "app/command_worker.h"
#include "app/dispatch_command.h"
#include "platform/shell/desktop_shell.h"

namespace zelkor {

// The window's icon, rendered at build time (window_icon.cpp).
extern const int kWindowIconSize;
extern const std::uint8_t kWindowIconRgba[];

namespace {

constexpr int kStartFailureStatus = 101;
constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;
constexpr std::string_view kRunFailedPrefix = "failed to run Zelkor POS: ";
constexpr std::string_view kSetupFailedPrefix = "Failed to setup app: ";
constexpr std::string_view kSetupHookPrefix = "error encountered during setup hook: ";
constexpr std::string_view kContextFailed =
    "the generated application context failed during creation";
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

// Runs one call on the command thread and hands its answer back.
void run_command(StateRegistry& registry, const std::string& name, const std::string& args_json,
                 const CommandReply& reply) {
  try {
    std::optional<CommandAnswer> answer = dispatch_command_text(registry, name, args_json);
    if (!answer) {
      reply(ShellReply{false, json_string_text(unknown_command_text(name))});
      return;
    }
    reply(ShellReply{answer->resolved, std::move(answer->json)});
  } catch (const std::exception& error) {
    reply(ShellReply{false, json_string_text(std::string("command failed: ") + error.what())});
  }
}

std::string setup_report(const SetupFailure& failure) {
  if (failure.kind == SetupFailureKind::thread_spawn) {
    return "failed to spawn thread: " + failure.text;
  }
  return std::string(kSetupFailedPrefix) + std::string(kSetupHookPrefix) + failure.text;
}

}  // namespace

void run_app() { run_app(AppRunSeams{}); }

void run_app(const AppRunSeams& seams) {
  if (auto http = init_http_library(); !http) {
    fail_start(std::string(kRunFailedPrefix) + app_error_text(http.error()));
  }
  // Lives until the process ends; never destroyed.
  static AppContext* const context =
      new AppContext(build_context_on_thread(seams.build_context, AssetTable::embedded()));
  static StateRegistry* const registry = new StateRegistry();
  static CommandWorker* const worker = new CommandWorker();

  ShellConfig config;
  config.program_name = std::string(context->identity.package_name);
  config.application_name = std::string(context->identity.product_name);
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
  config.window.icon_name = std::string(context->identity.identifier);
  config.window.icon_rgba = std::span<const std::uint8_t>(
      kWindowIconRgba, static_cast<std::size_t>(kWindowIconSize) * kWindowIconSize * 4);
  config.window.icon_size = kWindowIconSize;
  config.version = std::string(context->identity.version);

  std::string policy = served_content_security_policy(*context, shell_origin(config));
  config.files = [policy = std::move(policy)](std::string_view path) {
    return serve_file(*context, policy, path);
  };
  config.command_queue = [](std::function<void()> job) { worker->post(std::move(job)); };
  // Read once; the setup and the print threads use the same address.
  static const std::string* const api_base = new std::string(api_base_from_environment());
  config.commands = [](std::string name, std::string args_json, CommandReply reply) {
    run_command(*registry, name, args_json, reply);
    // The print threads start once the page's first command has been answered, so they take
    // nothing from the page's load (command thread only: no lock needed).
    static bool print_threads_started = false;
    if (print_threads_started) return;
    print_threads_started = true;
    if (auto started = start_print_threads(*registry, *api_base); !started) {
      fail_start(setup_report(started.error()));
    }
  };
  config.setup = []() -> Expected<void, std::string> {
    SetupOptions options;
    options.api_base = *api_base;
    options.start_print_threads = false;
    auto done = setup_app(*registry, std::move(options));
    if (!done) return fail(setup_report(done.error()));
    return {};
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
  end_process(0);
}

}  // namespace zelkor
