// zelkor-pos-window-runner: the cashier program's own start (run_app) with a WindowRunner watching
// the shell, for tests and for looking at the real window by hand:
//
//   zelkor-pos-window-runner --flow FLOW.js [--report FILE] [--snapshot FILE.png]
//                            [--param NAME=VALUE]... [--close-by-request]
//                            [--step-timeout SECONDS] [--fail-configuration]
//                            [--print-port N|stored]
//
// It runs under the same environment as the cashier program (DISPLAY, XDG folders,
// ZELKOR_POS_API_BASE) and ends as the program does: status 0 once the window is gone, 101
// after a start-up failure. --fail-configuration makes the configuration thread fail, to test
// that failure's report; a usage error ends with status 2. The local print server listens on a
// free port of its own unless --print-port names one (or "stored": the print settings' port, as
// the cashier program does), so a runner never contends for the register's port with a cashier
// running on the same machine.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "program/app_run.h"
#include "window_runner.h"

namespace {

using zelkor::window_runner::RunOptions;

[[noreturn]] void usage(const std::string& why) {
  std::fprintf(stderr,
               "zelkor-pos-window-runner: %s\n"
               "usage: zelkor-pos-window-runner --flow FLOW.js [--report FILE] [--snapshot "
               "FILE.png] [--param NAME=VALUE]... [--close-by-request] [--step-timeout SECONDS] "
               "[--fail-configuration] [--print-port N|stored]\n",
               why.c_str());
  std::exit(2);
}

zelkor::AppContext failing_configuration(zelkor::AssetTable) {
  throw std::runtime_error("the configuration was made to fail by the window runner");
}

}  // namespace

int main(int argc, char** argv) {
  RunOptions options;
  bool fail_configuration = false;
  bool has_flow = false;
  std::optional<std::uint16_t> print_port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "--flow") {
      const std::string file = value();
      std::ifstream in(file, std::ios::binary);
      if (!in) usage("cannot read the flow " + file);
      std::stringstream text;
      text << in.rdbuf();
      options.steps = zelkor::window_runner::split_flow(text.str());
      has_flow = true;
    } else if (arg == "--report") {
      options.report = value();
    } else if (arg == "--snapshot") {
      options.snapshot = value();
    } else if (arg == "--param") {
      const std::string pair = value();
      const auto equals = pair.find('=');
      if (equals == std::string::npos || equals == 0) usage("--param takes NAME=VALUE");
      options.params[pair.substr(0, equals)] = pair.substr(equals + 1);
    } else if (arg == "--close-by-request") {
      options.close_by_request = true;
    } else if (arg == "--step-timeout") {
      options.step_timeout_seconds =
          static_cast<unsigned>(std::strtoul(value().c_str(), nullptr, 10));
      if (options.step_timeout_seconds == 0) usage("--step-timeout takes a positive number");
    } else if (arg == "--print-port") {
      const std::string port = value();
      if (port == "stored") {
        print_port.reset();
      } else {
        const unsigned long number = std::strtoul(port.c_str(), nullptr, 10);
        if (number > 65535 || (number == 0 && port != "0")) usage("--print-port takes a port");
        print_port = static_cast<std::uint16_t>(number);
      }
    } else if (arg == "--fail-configuration") {
      fail_configuration = true;
    } else {
      usage("unknown argument " + std::string(arg));
    }
  }
  if (!has_flow && !fail_configuration) usage("no --flow given");

  // Lives to the end of the process: run_app never returns.
  static zelkor::window_runner::WindowRunner runner(std::move(options));
  zelkor::AppRunSeams seams;
  seams.shell_observer = &runner;
  seams.print_port = print_port;
  if (fail_configuration) seams.build_context = failing_configuration;
  try {
    zelkor::run_app(seams);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "failed to run Zelkor POS: %s\n", error.what());
    std::fflush(stderr);
    return 101;
  }
}
