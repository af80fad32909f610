// The command side of the cashier program, built into zelkor-pos-commands.so: everything here
// runs on the program's command thread, but the calls that talk to the server on the threads of
// the server lane (server_lane.h, command_module.h).
#include "program/command_module.h"

#include <exception>
#include <string>

#include "api/http_library.h"
#include "app/app_setup.h"
#include "app/dispatch_command.h"
#include "printing/print_settings_storage.h"
#include "project/version.h"

namespace zelkor {
namespace {

constexpr std::string_view kSetupHookPrefix = "error encountered during setup hook: ";

// Lives until the process ends; never destroyed (the print threads share its state).
StateRegistry& registry() {
  static StateRegistry* const registry = new StateRegistry();
  return *registry;
}

// Read once, by the setup; the print threads use the same address.
const std::string& api_base() {
  static const std::string* const base = new std::string(api_base_from_environment());
  return *base;
}

std::string setup_report(const SetupFailure& failure) {
  if (failure.kind == SetupFailureKind::thread_spawn) {
    return "failed to spawn thread: " + failure.text;
  }
  return std::string(kSetupFailedPrefix) + std::string(kSetupHookPrefix) + failure.text;
}

Expected<void, std::string> setup() {
  // Before any client exists and before the print threads start.
  if (auto http = init_http_library(); !http) {
    return fail(std::string(kRunFailedPrefix) + app_error_text(http.error()));
  }
  SetupOptions options;
  options.api_base = api_base();
  auto done = setup_app(registry(), std::move(options));
  if (!done) return fail(setup_report(done.error()));
  // The print settings a first start makes (a new access token among them) are written now,
  // while the page loads, and not by the print server while the page's first commands wait on
  // the store. A failure here is the print server's to meet again at its start.
  if (const CommandServices* services = registry().services(); services && services->state) {
    (void)load_print_settings(*services->state->shared_store());
  }
  return {};
}

CommandModuleAnswer run(const std::string& name, const std::string& args_json) {
  try {
    std::optional<CommandAnswer> answer = dispatch_command_text(registry(), name, args_json);
    if (!answer) return {false, json_string_text(unknown_command_text(name))};
    return {answer->resolved, std::move(answer->json)};
  } catch (const std::exception& error) {
    return {false, json_string_text(std::string("command failed: ") + error.what())};
  }
}

Expected<void, std::string> start_printing(std::optional<std::uint16_t> port) {
  // Kept to the end of the process, which ends without running destructors (see PrintThreads).
  static std::unique_ptr<PrintThreads>* const threads = new std::unique_ptr<PrintThreads>();
  if (*threads) return {};
  PrintThreadsOptions options;
  options.api_base = api_base();
  options.port = port;
  auto started = start_print_threads(registry(), std::move(options));
  if (!started) return fail(setup_report(started.error()));
  *threads = std::move(*started);
  return {};
}

CommandLane lane(std::string_view name) { return command_lane(name); }

void finish() {
  const CommandServices* services = registry().services();
  if (services == nullptr || !services->state) return;
  // A failure leaves the log as it is; the next start reads it as the engine always does.
  (void)services->state->store().settle_at_exit();
}

constexpr CommandModule kModule{kProjectVersion, setup, lane, run, start_printing, finish};

}  // namespace
}  // namespace zelkor

extern "C" const zelkor::CommandModule* zelkor_command_module() { return &zelkor::kModule; }
