// zelkor-browser-host: serves the front end on 127.0.0.1 with the page's policy and answers its
// command calls through dispatch_command over a real application state, so that browser tests
// can drive the page in Chromium. A test tool, not part of the cashier program.
//
// Usage: zelkor-browser-host --data-folder DIR [--master-key FILE] [--api-base URL] [--port N]
//                            [--assets DIR] [--http-timeout-ms N] [--print-port N]
// Without --assets the page comes from the table embedded in this program; with it, from a built
// front-end folder (the ui/dist layout) read once at start, the policy's script digests computed
// from those files, so a front-end build is tested without relinking. --http-timeout-ms shortens
// the server client's time-outs (total and connect), so a test meets a hung server quickly.
// --print-port starts the print services as the program does, the local print server on that
// port, so that a test can find the port taken and read what the printer settings say of it.
// Prints "ZELKOR_BROWSER_HOST_URL=http://127.0.0.1:<port>/" once it listens, then serves until
// SIGTERM or SIGINT. Besides the commands it answers two calls of its own: the version
// (browser_test::kVersionCall) and the command table's names ("__command_names").
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_context.h"
#include "app/app_setup.h"
#include "app/command_table.h"
#include "app/dispatch_command.h"
#include "app/server_lane.h"
#include "browser_host.h"
#include "disk_assets.h"

namespace {

// A test-only call: the names of the native command table, so that a browser test can check
// the page's command layer against it.
constexpr std::string_view kCommandNamesCall = "__command_names";

std::string command_names_json() {
  nlohmann::json names = nlohmann::json::array();
  for (const zelkor::CommandEntry& entry : zelkor::command_table()) {
    names.push_back(std::string(entry.name));
  }
  return names.dump();
}

struct Arguments {
  std::filesystem::path data_folder;
  std::optional<std::filesystem::path> master_key;
  std::optional<std::string> api_base;
  std::optional<std::filesystem::path> assets;
  std::optional<std::chrono::milliseconds> http_timeout;
  std::optional<std::chrono::milliseconds> heartbeat_timeout;
  std::optional<std::uint16_t> print_port;
  std::uint16_t port = 0;
};

std::optional<Arguments> parse_arguments(int argc, char** argv) {
  Arguments out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--data-folder") {
      out.data_folder = value;
    } else if (flag == "--master-key") {
      out.master_key = value;
    } else if (flag == "--api-base") {
      out.api_base = value;
    } else if (flag == "--assets") {
      out.assets = value;
    } else if (flag == "--http-timeout-ms") {
      const long milliseconds = std::strtol(value.c_str(), nullptr, 10);
      if (milliseconds <= 0) return std::nullopt;
      out.http_timeout = std::chrono::milliseconds(milliseconds);
    } else if (flag == "--heartbeat-timeout-ms") {
      const long milliseconds = std::strtol(value.c_str(), nullptr, 10);
      if (milliseconds <= 0) return std::nullopt;
      out.heartbeat_timeout = std::chrono::milliseconds(milliseconds);
    } else if (flag == "--print-port") {
      const long port = std::strtol(value.c_str(), nullptr, 10);
      if (port <= 0 || port > 65535) return std::nullopt;
      out.print_port = static_cast<std::uint16_t>(port);
    } else if (flag == "--port") {
      const long port = std::strtol(value.c_str(), nullptr, 10);
      if (port < 0 || port > 65535) return std::nullopt;
      out.port = static_cast<std::uint16_t>(port);
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || out.data_folder.empty()) return std::nullopt;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zelkor;
  const auto arguments = parse_arguments(argc, argv);
  if (!arguments) {
    std::fprintf(stderr,
                 "usage: zelkor-browser-host --data-folder DIR [--master-key FILE] "
                 "[--api-base URL] [--port N] [--assets DIR] [--http-timeout-ms N] "
                 "[--heartbeat-timeout-ms N] [--print-port N]\n");
    return 2;
  }
  // The signals are taken by sigwait below, never by a handler.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  try {
    const AssetTable embedded = AssetTable::embedded();
    std::unique_ptr<browser_test::DiskAssets> disk;
    if (arguments->assets) {
      auto loaded = browser_test::DiskAssets::load(*arguments->assets, embedded);
      if (!loaded) {
        std::fprintf(stderr, "zelkor-browser-host: %s\n", loaded.error().c_str());
        return 1;
      }
      disk = std::move(*loaded);
    }
    // From disk, the policy is built by the application's own code over a table that carries
    // only the digests of the files read; the files themselves are answered by DiskAssets.
    const AppContext context = build_generated_context(
        disk ? AssetTable(AssetTableData{{}, 0, disk->script_digests()}) : embedded);
    browser_test::AssetServer assets =
        disk ? browser_test::AssetServer(
                   [&disk](std::string_view path) { return disk->serve(path); })
             : browser_test::AssetServer(
                   [embedded](std::string_view path) { return embedded.serve(path); });
    StateRegistry registry;
    SetupOptions options;
    options.data_folder = arguments->data_folder;
    options.master_key_file = arguments->master_key;
    options.api_base = arguments->api_base;
    if (arguments->http_timeout) {
      options.http_timeouts.total = *arguments->http_timeout;
      options.http_timeouts.connect = *arguments->http_timeout;
      options.http_timeouts.heartbeat = *arguments->http_timeout;
    }
    // The heartbeat's own time-out, shorter or longer than the other requests'.
    if (arguments->heartbeat_timeout) {
      options.http_timeouts.heartbeat = *arguments->heartbeat_timeout;
    }
    if (auto setup = setup_app(registry, options); !setup) {
      std::fprintf(stderr, "zelkor-browser-host: setup failed: %s\n", setup.error().text.c_str());
      return 1;
    }
    std::unique_ptr<PrintThreads> print_threads;
    if (arguments->print_port) {
      PrintThreadsOptions print_options;
      print_options.api_base = arguments->api_base.value_or("http://127.0.0.1:9");
      print_options.port = arguments->print_port;
      auto started = start_print_threads(registry, std::move(print_options));
      if (!started) {
        std::fprintf(stderr, "zelkor-browser-host: %s\n", started.error().text.c_str());
        return 1;
      }
      print_threads = std::move(*started);
    }

    const std::string version(context.identity.version);
    std::mutex command_thread;  // the command thread's order: one local call at a time
    ServerLane server_lane;
    auto handler = [&registry, &command_thread, &server_lane, version](
                       std::string_view name,
                       nlohmann::json args) -> std::optional<browser_test::HostAnswer> {
      // The page's version request travels as a call of its own name.
      if (name == browser_test::kVersionCall) {
        return browser_test::HostAnswer{true, json_string_text(version)};
      }
      if (name == kCommandNamesCall) return browser_test::HostAnswer{true, command_names_json()};
      auto run = [&registry, name = std::string(name), args = std::move(args)]() mutable {
        auto answer = dispatch_command(registry, name, std::move(args));
        if (!answer) answer = CommandAnswer::reject_text(unknown_command_text(name));
        return ServerLane::Answer{answer->resolved, std::move(answer->json)};
      };
      // The program's lanes: the server's calls on a thread of their own, every other call one
      // at a time as on the command thread.
      const CommandLane lane = command_lane(name);
      ServerLane::Answer answer;
      if (runs_on_server_lane(lane)) {
        auto promised = std::make_shared<std::promise<ServerLane::Answer>>();
        std::future<ServerLane::Answer> answered = promised->get_future();
        server_lane.submit(std::string(name), lane, std::move(run),
                           [promised](const ServerLane::Answer& a) { promised->set_value(a); });
        answer = answered.get();
      } else {
        std::lock_guard turn(command_thread);
        answer = run();
      }
      return browser_test::HostAnswer{answer.ok, std::move(answer.json)};
    };
    auto host = browser_test::BrowserHost::start(
        arguments->port, std::move(assets),
        [&context](std::string_view origin) {
          return served_content_security_policy(context, origin);
        },
        handler);
    if (!host) {
      std::fprintf(stderr, "zelkor-browser-host: %s\n", host.error().c_str());
      return 1;
    }
    std::printf("ZELKOR_BROWSER_HOST_URL=%s/\n", (*host)->origin().c_str());
    std::fflush(stdout);

    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    (*host)->stop();
    if (print_threads) print_threads->stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zelkor-browser-host: %s\n", e.what());
    return 1;
  }
  return 0;
}
