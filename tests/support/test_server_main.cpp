// zelkor-test-server: the test server as a program, for browser tests and for running the
// cashier without a real server. Prints its base address on the first line of standard output
// and the permit public key on the second, then serves until SIGINT or SIGTERM. With --control
// it also answers the control routes under "/__control/" (test_server_control.h), so that a
// test in another process can script it. With --profile it issues permits of that offline
// profile from the start (see permit_for_profile). With --panel it serves that panel variant
// (panel_fixture.h); without it "none": no panel description, so a register shows its local tabs.
// Each --cashier adds a user beside the default one, so a register can have several cashiers.
#include <pthread.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_server.h"
#include "test_server_control.h"

namespace {

void usage() {
  std::fputs(
      "usage: zelkor-test-server [--port N] [--seed-menu] [--control] "
      "[--profile food_full|universal_min] "
      "[--panel none|all_active|settings_only|stored_copy|non_object|classic] "
      "[--cashier USERNAME:PASSWORD:ID:NAME]...\n",
      stderr);
}

// The permit the server issues under one of the two offline profiles the register accepts.
// "food_full" is the server's default. A "universal_min" permit may name no order or menu
// operation (the register refuses such a permit), so its allowlist is the default one without
// them: quick invoices and expenses.
std::optional<zelkor::test_support::PermitSettings> permit_for_profile(const std::string& name) {
  zelkor::test_support::PermitSettings permit;
  if (name == "food_full") return permit;
  if (name != "universal_min") return std::nullopt;
  permit.offline_profile = name;
  auto& list = permit.offline_allowlist;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [](const std::string& entry) {
                              return entry.starts_with("order.") || entry.starts_with("menu.");
                            }),
             list.end());
  return permit;
}

// "USERNAME:PASSWORD:ID:NAME" (the name may hold further colons); none when malformed.
std::optional<zelkor::test_support::TestUser> cashier_from_text(const std::string& text) {
  std::string parts[3];
  std::size_t start = 0;
  for (std::string& part : parts) {
    const std::size_t colon = text.find(':', start);
    if (colon == std::string::npos) return std::nullopt;
    part = text.substr(start, colon - start);
    start = colon + 1;
  }
  char* end = nullptr;
  const long long id = std::strtoll(parts[2].c_str(), &end, 10);
  if (parts[0].empty() || parts[2].empty() || *end != '\0' || id <= 0) return std::nullopt;
  return zelkor::test_support::TestUser{parts[0], parts[1], id, text.substr(start)};
}

int run(int argc, char** argv) {
  zelkor::test_support::TestServerOptions options;
  options.panel = zelkor::test_support::PanelVariant::none;
  std::optional<zelkor::test_support::PermitSettings> permit;
  std::vector<zelkor::test_support::TestUser> cashiers;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seed-menu") {
      options.seed_menu = true;
    } else if (arg == "--control") {
      options.front_routes = zelkor::test_support::answer_control;
    } else if (arg == "--profile" && i + 1 < argc) {
      permit = permit_for_profile(argv[++i]);
      if (!permit) {
        usage();
        return 2;
      }
    } else if (arg == "--panel" && i + 1 < argc) {
      const auto variant = zelkor::test_support::panel_variant_from_name(argv[++i]);
      if (!variant) {
        usage();
        return 2;
      }
      options.panel = *variant;
    } else if (arg == "--cashier" && i + 1 < argc) {
      auto cashier = cashier_from_text(argv[++i]);
      if (!cashier) {
        usage();
        return 2;
      }
      cashiers.push_back(std::move(*cashier));
    } else if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      const long port = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) {
        usage();
        return 2;
      }
      options.port = static_cast<std::uint16_t>(port);
    } else {
      usage();
      return 2;
    }
  }

  // Block the stop signals before any thread starts, so that every thread inherits the mask and
  // only sigwait below receives them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  auto server = zelkor::test_support::TestServer::start(options);
  if (!server) {
    std::fprintf(stderr, "%s\n", server.error().c_str());
    return 1;
  }
  if (permit || !cashiers.empty()) {
    auto changed = (*server)->settings();
    if (permit) changed.permit = std::move(*permit);
    for (auto& cashier : cashiers) changed.users.push_back(std::move(cashier));
    (*server)->set_settings(std::move(changed));
  }
  const auto settings = (*server)->settings();
  std::printf("%s\n", (*server)->base_url().c_str());
  std::printf("public_key %s\n", (*server)->public_key_base64().c_str());
  std::printf("login %s / %s, business service \"%s\"\n", settings.users.front().username.c_str(),
              settings.users.front().password.c_str(), settings.business.service.c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&stop_signals, &received);
  std::fprintf(stderr, "zelkor-test-server: stopping on %s\n",
               received == SIGINT ? "SIGINT" : "SIGTERM");
  server->reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zelkor-test-server: %s\n", error.what());
    return 1;
  }
}
