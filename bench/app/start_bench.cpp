// The cashier window's start against the bare engine. Under one private Xvfb display, the cashier
// program (its own start, run by the window runner, on a first start with an empty data home: key,
// database and schema are made) and zelkor-bare-window (one WebKitGTK view, a small page over a
// custom scheme, one script message answered) are started alternately, each pair in turn order.
// Both end their start the same way: once the view reports the page loaded, a script run in the
// page through the view (the cashier's flow, the bare window's first call) sends the first command
// and notes when its answer came.
// Every time is counted from the process's start (just before the bench forks it), so whatever a
// program does before its window, and at its end, is in its figures. Two kinds of run:
//   - idle runs: the program answers its first command, then idles for 1.5 s and ends; they give
//     the time from the process start to the first command answered in the page (the page notes
//     the wall-clock time at which the answer reached it) and the peak resident memory of the
//     native process (VmHWM, read until the process has ended);
//   - exit runs: the program ends as soon as its first command is answered (the cashier's flow
//     returns, the window runner destroys the window, the program settles its store and ends; the
//     bare window quits its loop); they give the time from the process start to its exit.
// It prints one table row per figure: the medians, their spread (lowest to highest) and the
// median of the paired ratios (cashier over bare).
//
//   app_bench [--runs N]      (default 9; at least 7 are taken, of each kind)
#include <sys/wait.h>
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
// idles as the bare window does (IDLE_MS: 1500 in the idle runs, 0 in the exit runs).
constexpr const char* kFlow = R"JS(
const status = await window.__ZELKOR__.invoke('status', {});
const answered_ms = performance.timeOrigin + performance.now();
const idle_ms = Number(IDLE_MS);
if (idle_ms > 0) await new Promise((r) => setTimeout(r, idle_ms));
return {answered_ms, state: status.state};
)JS";

enum class RunKind { idle, exit };
constexpr int kIdleMs = 1500;

struct Run {
  double start_ms = 0;  // process start to first command answered
  double peak_mib = 0;  // VmHWM of the native process (idle runs)
  double exit_ms = 0;   // process start to its end (exit runs)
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

// Waits for the child to end, leaving it to be reaped by wait_for_exit; the wall-clock time at
// which it was seen ended (polled every half millisecond), or none after a minute.
std::optional<double> watch_exit(const ChildProcess& child) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < limit) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      return std::nullopt;
    }
    if (info.si_pid != 0) return now_ms();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return std::nullopt;
}

class Bench {
 public:
  Bench(std::string display, std::filesystem::path root)
      : display_(std::move(display)), root_(std::move(root)) {}

  std::optional<Run> cashier(RunKind kind) {
    fresh_home();
    const auto flow = root_ / "flow.js";
    const auto report_file = root_ / "report.json";
    std::ofstream(flow) << kFlow;
    auto env = environment();
    env["ZELKOR_POS_API_BASE"] = "http://127.0.0.1:9";
    const double started = now_ms();
    auto child = ChildProcess::start({ZELKOR_WINDOW_RUNNER, "--flow", flow.string(), "--report",
                                      report_file.string(), "--param", idle_param(kind)},
                                     env, {}, root_ / "stderr.txt");
    if (!child) return std::nullopt;
    auto run = watch(*child, kind, started);
    if (!run) return std::nullopt;
    const auto report = nlohmann::json::parse(read_text_file(report_file), nullptr, false);
    if (!report.is_object() || !report["result"].is_object() ||
        !report["result"]["answered_ms"].is_number()) {
      return std::nullopt;
    }
    run->start_ms = report["result"]["answered_ms"].get<double>() - started;
    return run;
  }

  std::optional<Run> bare(RunKind kind) {
    fresh_home();
    const auto out = root_ / "bare.txt";
    const std::string idle = kind == RunKind::idle ? std::to_string(kIdleMs) : "0";
    const double started = now_ms();
    auto child = ChildProcess::start({ZELKOR_BARE_WINDOW, "--idle-ms", idle}, environment(), out,
                                     root_ / "stderr.txt");
    if (!child) return std::nullopt;
    auto run = watch(*child, kind, started);
    if (!run) return std::nullopt;
    const std::string text = read_text_file(out);
    const auto at = text.find("answered_ms ");
    if (at == std::string::npos) return std::nullopt;
    run->start_ms = std::strtod(text.c_str() + at + 12, nullptr) - started;
    return run;
  }

 private:
  static std::string idle_param(RunKind kind) {
    return "IDLE_MS=" + std::to_string(kind == RunKind::idle ? kIdleMs : 0);
  }

  // Follows the child to its end: its peak memory in an idle run, its time of exit in an exit
  // run; none when it did not end well.
  static std::optional<Run> watch(ChildProcess& child, RunKind kind, double started) {
    Run run;
    if (kind == RunKind::idle) {
      run.peak_mib = watch_peak(child) / 1024.0;
    } else {
      const std::optional<double> ended = watch_exit(child);
      if (!ended) return std::nullopt;
      run.exit_ms = *ended - started;
    }
    if (child.wait_for_exit(std::chrono::seconds(60)) != 0) return std::nullopt;
    return run;
  }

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
  bench.cashier(RunKind::idle);
  bench.bare(RunKind::idle);

  std::vector<double> cashier_ms, bare_ms, cashier_mib, bare_mib, cashier_exit, bare_exit;
  for (int i = 0; i < 2 * runs; ++i) {
    // Idle and exit runs alternate, each pair's order turning every two pairs.
    const RunKind kind = i % 2 == 0 ? RunKind::idle : RunKind::exit;
    std::optional<Run> cashier, bare;
    if ((i / 2) % 2 == 0) {
      cashier = bench.cashier(kind);
      bare = bench.bare(kind);
    } else {
      bare = bench.bare(kind);
      cashier = bench.cashier(kind);
    }
    if (!cashier || !bare) {
      std::fprintf(stderr, "app_bench: run %d: the %s did not answer its first command and end\n",
                   i + 1, !cashier ? "cashier window" : "bare window");
      std::filesystem::remove_all(root);
      return 1;
    }
    if (kind == RunKind::idle) {
      cashier_ms.push_back(cashier->start_ms);
      bare_ms.push_back(bare->start_ms);
      cashier_mib.push_back(cashier->peak_mib);
      bare_mib.push_back(bare->peak_mib);
    } else {
      cashier_exit.push_back(cashier->exit_ms);
      bare_exit.push_back(bare->exit_ms);
    }
  }
  std::filesystem::remove_all(root);
  print_row("process start to first command answered", "ms", cashier_ms, bare_ms);
  print_row("process start to exit, ending at the first answer", "ms", cashier_exit, bare_exit);
  print_row("peak resident memory of the native process", "MiB", cashier_mib, bare_mib);
  return 0;
}

}  // namespace
}  // namespace zelkor::app_test

int main(int argc, char** argv) { return zelkor::app_test::run(argc, argv); }
