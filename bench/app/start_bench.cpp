// The cashier window's start against the bare engine. Under one private Xvfb display, the cashier
// program (its own start, run by the window runner, on a first start with an empty data home: key,
// database and schema are made) and zelkor-bare-window (one WebKitGTK view, a small page over a
// custom scheme, one script message answered) are started alternately, each pair in turn order,
// and for each run it takes:
//   - the time from the process start to the first command answered in the page (the page notes
//     the wall-clock time at which the answer reached it);
//   - the peak resident memory of the native process (VmHWM, read until the process has ended,
//     while the page idles after its answer).
// It prints one table row per figure: the medians, their spread (lowest to highest) and the
// median of the paired ratios (cashier over bare).
//
//   app_bench [--runs N]      (default 9; at least 7 are taken)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace zelkor::app_test {
namespace {

// The cashier's flow: answers the first command, notes the wall-clock time of the answer, then
// idles as the bare window does.
constexpr const char* kFlow = R"JS(
const status = await window.__ZELKOR__.invoke('status', {});
const answered_ms = performance.timeOrigin + performance.now();
await new Promise((r) => setTimeout(r, 1500));
return {answered_ms, state: status.state};
)JS";

struct Run {
  double start_ms = 0;  // process start to first command answered
  double peak_mib = 0;  // VmHWM of the native process
};

double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// The peak resident set of a process so far in KiB (0 when it is gone).
long peak_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// Watches the child until it ends; its last peak reading.
long watch_peak(ChildProcess& child) {
  long peak = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < limit) {
    const long now = peak_kib(child.pid());
    if (now == 0) break;
    peak = std::max(peak, now);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return peak;
}

class Bench {
 public:
  Bench(std::string display, std::filesystem::path root)
      : display_(std::move(display)), root_(std::move(root)) {}

  std::optional<Run> cashier() {
    fresh_home();
    const auto flow = root_ / "flow.js";
    const auto report_file = root_ / "report.json";
    std::ofstream(flow) << kFlow;
    auto env = environment();
    env["ZELKOR_POS_API_BASE"] = "http://127.0.0.1:9";
    const double started = now_ms();
    auto child = ChildProcess::start(
        {ZELKOR_WINDOW_RUNNER, "--flow", flow.string(), "--report", report_file.string()}, env, {},
        root_ / "stderr.txt");
    if (!child) return std::nullopt;
    const long peak = watch_peak(*child);
    if (child->wait_for_exit(std::chrono::seconds(60)) != 0) return std::nullopt;
    const auto report = nlohmann::json::parse(read_text_file(report_file), nullptr, false);
    if (!report.is_object() || !report["result"].is_object() ||
        !report["result"]["answered_ms"].is_number()) {
      return std::nullopt;
    }
    return Run{report["result"]["answered_ms"].get<double>() - started, peak / 1024.0};
  }

  std::optional<Run> bare() {
    fresh_home();
    const auto out = root_ / "bare.txt";
    const double started = now_ms();
    auto child =
        ChildProcess::start({ZELKOR_BARE_WINDOW}, environment(), out, root_ / "stderr.txt");
    if (!child) return std::nullopt;
    const long peak = watch_peak(*child);
    if (child->wait_for_exit(std::chrono::seconds(60)) != 0) return std::nullopt;
    const std::string text = read_text_file(out);
    const auto at = text.find("answered_ms ");
    if (at == std::string::npos) return std::nullopt;
    return Run{std::strtod(text.c_str() + at + 12, nullptr) - started, peak / 1024.0};
  }

 private:
  void fresh_home() {
    std::filesystem::remove_all(root_);
    for (const char* sub : {"data", "config", "cache", "runtime", "home"}) {
      std::filesystem::create_directories(root_ / sub);
    }
    std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
  }

  std::map<std::string, std::string> environment() const {
    return {{"DISPLAY", display_},
            {"HOME", (root_ / "home").string()},
            {"XDG_DATA_HOME", (root_ / "data").string()},
            {"XDG_CONFIG_HOME", (root_ / "config").string()},
            {"XDG_CACHE_HOME", (root_ / "cache").string()},
            {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
            {"NO_AT_BRIDGE", "1"},
            {"GDK_BACKEND", "x11"},
            {"PATH", "/usr/bin:/bin"}};
  }

  std::string display_;
  std::filesystem::path root_;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void print_row(const char* what, const char* unit, const std::vector<double>& cashier,
               const std::vector<double>& bare) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < cashier.size(); ++i) ratios.push_back(cashier[i] / bare[i]);
  const auto [cashier_low, cashier_high] = std::minmax_element(cashier.begin(), cashier.end());
  const auto [bare_low, bare_high] = std::minmax_element(bare.begin(), bare.end());
  const auto [ratio_low, ratio_high] = std::minmax_element(ratios.begin(), ratios.end());
  std::printf(
      "| %s | cashier %.1f %s (%.1f-%.1f) | bare window %.1f %s (%.1f-%.1f) | %.2fx (%.2f-%.2f), "
      "%zu pairs |\n",
      what, median(cashier), unit, *cashier_low, *cashier_high, median(bare), unit, *bare_low,
      *bare_high, median(ratios), *ratio_low, *ratio_high, ratios.size());
}

int run(int argc, char** argv) {
  int runs = 9;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--runs") runs = std::max(7, std::atoi(argv[i + 1]));
  }
  std::string why;
  auto display = PrivateDisplay::start(why);
  if (!display) {
    std::fprintf(stderr, "app_bench: %s\n", why.c_str());
    return 1;
  }
  const char* base = std::getenv("ZELKOR_TEST_TMP");
  const auto root = std::filesystem::path(base != nullptr ? base : "/tmp") /
                    ("app-bench-" + std::to_string(::getpid()));
  Bench bench(display->name(), root);
  // One unmeasured pair first: the system's file cache holds both programs' libraries.
  bench.cashier();
  bench.bare();

  std::vector<double> cashier_ms, bare_ms, cashier_mib, bare_mib;
  for (int i = 0; i < runs; ++i) {
    std::optional<Run> cashier, bare;
    if (i % 2 == 0) {
      cashier = bench.cashier();
      bare = bench.bare();
    } else {
      bare = bench.bare();
      cashier = bench.cashier();
    }
    if (!cashier || !bare) {
      std::fprintf(stderr, "app_bench: run %d: the %s did not answer its first command\n", i + 1,
                   !cashier ? "cashier window" : "bare window");
      std::filesystem::remove_all(root);
      return 1;
    }
    cashier_ms.push_back(cashier->start_ms);
    bare_ms.push_back(bare->start_ms);
    cashier_mib.push_back(cashier->peak_mib);
    bare_mib.push_back(bare->peak_mib);
  }
  std::filesystem::remove_all(root);
  print_row("window start to first command answered", "ms", cashier_ms, bare_ms);
  print_row("peak resident memory of the native process", "MiB", cashier_mib, bare_mib);
  return 0;
}

}  // namespace
}  // namespace zelkor::app_test

int main(int argc, char** argv) { return zelkor::app_test::run(argc, argv); }
