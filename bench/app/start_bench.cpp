// Cold start of the real program (the cashier program's own start, run by the window runner): from
// the process start to the first command answered through the page's bridge (a first start with an
// empty data home: key, database and schema are made), and the resident memory of the native
// process (and of it with its web view's processes) while the page is idle after that command. Each
// iteration starts a fresh program in a private Xvfb display; the figures are printed as counters.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "child_process.h"

namespace zelkor::app_test {
namespace {

// The flow: answers the first command, notes the wall-clock time of the answer, then idles so the
// resident memory can be read.
constexpr const char* kFlow = R"JS(
const status = await window.__ZELKOR__.invoke('status', {});
const answered_ms = performance.timeOrigin + performance.now();
await new Promise((r) => setTimeout(r, 1500));
return {answered_ms, state: status.state};
)JS";

double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// Resident set of one process in KiB (0 when it is gone).
long resident_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// The process and every descendant, summed.
long resident_tree_kib(pid_t root) {
  std::map<pid_t, pid_t> parent;
  if (DIR* proc = ::opendir("/proc")) {
    while (dirent* entry = ::readdir(proc)) {
      const pid_t pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      const auto close = text.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      int ppid = 0;
      if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) == 2) parent[pid] = ppid;
    }
    ::closedir(proc);
  }
  long total = 0;
  for (const auto& [pid, ppid] : parent) {
    for (pid_t p = pid; p > 1; p = parent.count(p) ? parent[p] : 0) {
      if (p == root) {
        total += resident_kib(pid);
        break;
      }
    }
  }
  return total;
}

void BM_ColdStartToFirstCommand(benchmark::State& state) {
  std::string why;
  auto display = PrivateDisplay::start(why);
  if (!display) {
    state.SkipWithError(why.c_str());
    return;
  }
  const char* base_env = std::getenv("ZELKOR_TEST_TMP");
  const std::filesystem::path root =
      std::filesystem::path(base_env != nullptr ? base_env : "/tmp") / "app-bench";
  double native_mib = 0;
  double tree_mib = 0;
  int runs = 0;
  for (auto _ : state) {
    std::filesystem::remove_all(root);
    for (const char* sub : {"data", "config", "cache", "runtime", "home"}) {
      std::filesystem::create_directories(root / sub);
    }
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
    const auto flow = root / "flow.js";
    const auto report_file = root / "report.json";
    std::ofstream(flow) << kFlow;
    const std::map<std::string, std::string> env = {
        {"DISPLAY", display->name()},
        {"HOME", (root / "home").string()},
        {"XDG_DATA_HOME", (root / "data").string()},
        {"XDG_CONFIG_HOME", (root / "config").string()},
        {"XDG_CACHE_HOME", (root / "cache").string()},
        {"XDG_RUNTIME_DIR", (root / "runtime").string()},
        {"NO_AT_BRIDGE", "1"},
        {"GDK_BACKEND", "x11"},
        {"PATH", "/usr/bin:/bin"},
        {"ZELKOR_POS_API_BASE", "http://127.0.0.1:9"}};
    const double started_ms = now_ms();
    auto child = ChildProcess::start(
        {ZELKOR_WINDOW_RUNNER, "--flow", flow.string(), "--report", report_file.string()}, env, {},
        root / "stderr.txt");
    if (!child) {
      state.SkipWithError("the program did not start");
      return;
    }
    long native_peak = 0;
    long tree_peak = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < limit && resident_kib(child->pid()) > 0 &&
           !std::filesystem::exists(report_file)) {
      native_peak = std::max(native_peak, resident_kib(child->pid()));
      tree_peak = std::max(tree_peak, resident_tree_kib(child->pid()));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto status = child->wait_for_exit(std::chrono::seconds(60));
    const auto report = nlohmann::json::parse(read_text_file(report_file), nullptr, false);
    if (status != 0 || !report.is_object() || !report["result"].is_object() ||
        !report["result"].contains("answered_ms")) {
      state.SkipWithError("the program did not answer its first command");
      return;
    }
    const double answered_ms = report["result"]["answered_ms"].get<double>();
    state.SetIterationTime((answered_ms - started_ms) / 1000.0);
    native_mib += static_cast<double>(native_peak) / 1024.0;
    tree_mib += static_cast<double>(tree_peak) / 1024.0;
    ++runs;
  }
  if (runs > 0) {
    state.counters["native_rss_MiB"] = native_mib / runs;
    state.counters["with_web_processes_rss_MiB"] = tree_mib / runs;
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_ColdStartToFirstCommand)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelkor::app_test
