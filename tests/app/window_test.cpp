// The real window in a private Xvfb display with a temporary data home and the test server,
// driven by the window runner (the cashier program's own start with a test observer): the window
// opens with its title, size and background, a command runs through the real WebKit bridge, an
// inline script, a request to another origin and a navigation away are refused, frames reach no
// command, the close request reaches the page, no web data is written, and the process ends with
// the right status. Start-up failures end with status 101 and their report. The cashier program
// itself carries none of the runner. Last, the front end's flows in window_flows/ are played and
// must render without a console error or a policy violation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app_fixture.h"
#include "child_process.h"
#include "core/random.h"
#include "platform/user_key_protection.h"
#include "storage/backup.h"
#include "storage/storage.h"

#ifndef ZELKOR_WINDOW_RUNNER
#define ZELKOR_WINDOW_RUNNER ""
#define ZELKOR_POS_PROGRAM ""
#define ZELKOR_WINDOW_FLOWS ""
#define ZELKOR_BRIDGE_SCRIPT ""
#define ZELKOR_UI_ARTIFACTS ""
#endif

namespace zelkor::app_test {
namespace {

constexpr std::chrono::seconds kRunLimit{120};

// Drives the page: a command through the bridge, the shell's refusal of an unknown name, the
// version, then the refusals of the lockdown and the policy.
constexpr const char* kLockdownFlow = R"JS(
const out = {};
out.frozen = Object.isFrozen(bridge);
out.login = await bridge.invoke('login', {username: 'cashier', password: 'secret', pin: '1234'});
try { await bridge.invoke('no_such_command', {}); } catch (e) { out.unknown = e; }
try { await bridge.invoke('unlock', {}); } catch (e) { out.bad_args = e; }
try { await bridge.invoke('set_backup_directory', {directory: 'relative'}); }
catch (e) { out.error_object = e; }
out.version = await bridge.version();
window.__inline = false;
const s = document.createElement('script');
s.textContent = 'window.__inline = true;';
document.head.appendChild(s);
out.inline_ran = window.__inline;
try { await fetch(SERVER + '/api/v1/pos/catalog/snapshot'); out.fetch = 'sent'; }
catch (e) { out.fetch = 'refused'; }
out.href_before = location.href;
location.href = 'https://example.invalid/';
await sleep(300);
out.href_after = location.href;
out.document_title = document.title;
out.icons = typeof window.VeskIcons;
return out;
)JS";

// The page's exit flow: the close request is cancelled, a command runs, then the page destroys
// the window.
constexpr const char* kCancellingCloseFlow = R"JS(
await bridge.onCloseRequested((event) => {
  event.preventDefault();
  bridge.invoke('set_backup_exit_preference', {preference: 'never'})
      .then(() => bridge.destroyWindow());
});
return true;
)JS";

// A genuine call stores "always"; then every way a frame (or a script posting past the
// interface) could ask for "never" is tried. Each answer is kept; the store must still say
// "always" afterwards.
constexpr const char* kFrameFlow = R"JS(
const out = {};
await bridge.invoke('set_backup_exit_preference', {preference: 'always'});
const never = '{"kind":"invoke","name":"set_backup_exit_preference","args":{"preference":"never"}}';
const frame = document.createElement('iframe');
frame.srcdoc = '<script>window.ran = true; parent.__ZELKOR__.invoke(' +
    '"set_backup_exit_preference", {preference: "never"}); window.webkit.messageHandlers.zelkor' +
    '.postMessage(' + JSON.stringify(never) + ');</script>';
document.body.appendChild(frame);
await sleep(500);
const inner = frame.contentWindow;
out.frame_script_ran = inner.ran === true;
out.frame_has_object = inner.__ZELKOR__ !== undefined;
const answer = async (post) => {
  try { return JSON.parse(await post()); } catch (e) { return {thrown: String(e)}; }
};
const handler = inner.webkit.messageHandlers.zelkor;
out.from_frame = await answer(() => handler.postMessage(never));
out.from_frame_with_guess = await answer(
    () => handler.postMessage('{"key":"00000000000000000000000000000000",' + never.slice(1)));
out.from_top_past_the_object = await answer(
    () => window.webkit.messageHandlers.zelkor.postMessage(never));
await sleep(300);
return out;
)JS";

// The shape of the page's script object: member names and types, and how it sits on window.
// Evaluated in the real window and, on the browser bridge, in node.
constexpr const char* kShapeOf = R"JS(((win) => {
  const object = win.__ZELKOR__;
  const slot = Object.getOwnPropertyDescriptor(win, '__ZELKOR__');
  return {
    members: Object.getOwnPropertyNames(object).sort().map((name) => [name, typeof object[name]]),
    frozen: Object.isFrozen(object),
    writable: slot.writable, configurable: slot.configurable, enumerable: slot.enumerable,
  };
}))JS";

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::vector<std::string> folder_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(ZELKOR_WINDOW_RUNNER).empty()) GTEST_SKIP() << "the runner is not built";
    std::string why;
    auto display = PrivateDisplay::start(why);
    if (!display) GTEST_SKIP() << why;
    display_.emplace(std::move(*display));
    dir_ = make_temp_folder("window");
    for (const char* sub : {"data", "config", "cache", "runtime", "home"}) {
      std::filesystem::create_directories(dir_ / sub);
    }
    std::filesystem::permissions(dir_ / "runtime", std::filesystem::perms::owner_all);
    ts::TestServerOptions options;
    options.seed_menu = true;
    auto started = ts::TestServer::start(options);
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
  }

  void TearDown() override {
    server_.reset();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  std::map<std::string, std::string> environment() const {
    return {{"DISPLAY", display_->name()},
            {"HOME", (dir_ / "home").string()},
            {"XDG_DATA_HOME", (dir_ / "data").string()},
            {"XDG_CONFIG_HOME", (dir_ / "config").string()},
            {"XDG_CACHE_HOME", (dir_ / "cache").string()},
            {"XDG_RUNTIME_DIR", (dir_ / "runtime").string()},
            {"NO_AT_BRIDGE", "1"},
            {"GDK_BACKEND", "x11"},
            {"PATH", "/usr/bin:/bin"},
            {"ZELKOR_POS_API_BASE", server_->base_url()}};
  }

  // Runs a program to its end; its exit status (none when it had to be killed).
  std::optional<int> run(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env) {
    auto child = ChildProcess::start(argv, env, dir_ / "stdout.txt", dir_ / "stderr.txt");
    if (!child) return std::nullopt;
    return child->wait_for_exit(kRunLimit);
  }

  // Plays `flow` in the window runner and answers its report (null when there is none). The
  // snapshot goes to the UI artifacts as window-<name>.png.
  json play(const std::string& name, const std::string& flow,
            std::vector<std::string> extra_args = {}) {
    const auto flow_file = dir_ / (name + ".js");
    const auto report_file = dir_ / (name + ".report.json");
    std::ofstream(flow_file) << flow;
    std::vector<std::string> argv = {
        ZELKOR_WINDOW_RUNNER,           "--flow",     flow_file.string(),           "--report",
        report_file.string(),           "--snapshot", snapshot_path(name).string(), "--param",
        "SERVER=" + server_->base_url()};
    argv.insert(argv.end(), extra_args.begin(), extra_args.end());
    const auto status = run(argv, environment());
    EXPECT_EQ(status, 0) << read_text_file(dir_ / "stderr.txt");
    json report = json::parse(read_text_file(report_file), nullptr, false);
    if (!report.is_object()) {
      ADD_FAILURE() << "no report; stderr:\n" << read_text_file(dir_ / "stderr.txt");
      return json();
    }
    EXPECT_EQ(report["step_error"], nullptr) << report.dump(2);
    return report;
  }

  static std::filesystem::path snapshot_path(const std::string& name) {
    return std::filesystem::path(ZELKOR_UI_ARTIFACTS) / ("window-" + name + ".png");
  }

  Result<std::string> stored_exit_preference() {
    UserKeyProtection protection(dir_ / "config" / "app.zelkor.pos" / "master.key");
    StorageSeams seams{protection, SystemRandom::instance(), SystemClock::instance()};
    const auto folder = dir_ / "data" / "app.zelkor.pos";
    auto store = open_storage(folder / "pos.sqlite3", folder / "db.key", seams);
    if (!store) return fail(store.error());
    return load_backup_exit_preference(**store);
  }

  std::optional<PrivateDisplay> display_;
  std::filesystem::path dir_;
  std::unique_ptr<ts::TestServer> server_;
};

TEST_F(WindowTest, TheWindowServesThePageRunsCommandsAndRefusesWhatTheLockdownForbids) {
  const json report = play("lockdown", kLockdownFlow);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["title"], WindowSpec{}.title);
  EXPECT_EQ(report["width"], 1280);
  EXPECT_EQ(report["height"], 800);
  EXPECT_EQ(report["background"], "#f4f5f2");  // the page's own colour before it paints
  EXPECT_GE(report["refused_navigations"], 1);

  const json& out = report["result"];
  EXPECT_EQ(out["frozen"], true);
  EXPECT_EQ(out["login"]["unlocked"], true) << out;
  EXPECT_EQ(out["login"]["business_id"], 42);
  EXPECT_EQ(out["unknown"], "command no_such_command not found");
  EXPECT_EQ(out["bad_args"], "invalid args `pin` for command `unlock`: missing field `pin`");
  EXPECT_EQ(out["error_object"]["code"], "validation");
  EXPECT_EQ(out["version"], "1.0.10");
  EXPECT_EQ(out["inline_ran"], false);
  EXPECT_EQ(out["fetch"], "refused");
  EXPECT_EQ(out["href_before"], "zelkor://app/index.html");
  EXPECT_EQ(out["href_after"], "zelkor://app/index.html");
  EXPECT_EQ(out["document_title"], WindowSpec{}.title);
  EXPECT_EQ(out["icons"], "object");  // the digested icon script ran

  // Both refusals of the policy were seen as violations by the page.
  auto violated = [&](std::string_view directive) {
    for (const json& violation : report["csp_violations"]) {
      if (violation.value("directive", "").rfind(directive, 0) == 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(violated("script-src")) << report["csp_violations"];
  EXPECT_TRUE(violated("connect-src")) << report["csp_violations"];

  const std::string png = read_text_file(snapshot_path("lockdown"));
  ASSERT_GT(png.size(), 1000u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Only the login reached the server: the page's own fetch never left the view.
  EXPECT_EQ(server_->requests_to(ts::Endpoint::catalog_snapshot).size(), 1u);

  // The view kept no web data: the application's own folder is all there is.
  EXPECT_EQ(folder_names(dir_ / "data"), std::vector<std::string>{"app.zelkor.pos"});
  const auto cache = folder_names(dir_ / "cache");
  EXPECT_EQ(std::count(cache.begin(), cache.end(), "zelkor-pos"), 0) << cache.size();
}

TEST_F(WindowTest, FramesAndScriptsPostingPastTheObjectRunNoCommand) {
  const json report = play("frames", kFrameFlow);
  ASSERT_TRUE(report.is_object());
  const json& out = report["result"];
  EXPECT_EQ(out["frame_has_object"], false) << out;
  EXPECT_EQ(out["frame_script_ran"], false) << out;
  for (const char* attempt : {"from_frame", "from_frame_with_guess", "from_top_past_the_object"}) {
    EXPECT_EQ(out[attempt]["ok"], false) << attempt << ": " << out;
  }
  auto preference = stored_exit_preference();
  ASSERT_TRUE(preference) << app_error_text(preference.error());
  EXPECT_EQ(*preference, "always");
}

TEST_F(WindowTest, TheScriptObjectHasTheMembersOfTheBrowserTestBridge) {
  if (::access("/usr/bin/node", X_OK) != 0) GTEST_SKIP() << "node is not installed";
  const json report = play("script-object", std::string("return ") + kShapeOf + "(window);");
  ASSERT_TRUE(report.is_object());

  const std::string node_script =
      std::string(
          "const vm = require('vm'); const fs = require('fs'); const window = {};"
          "vm.runInNewContext(fs.readFileSync(process.argv[1], 'utf8'), {window});"
          "console.log(JSON.stringify(") +
      kShapeOf + "(window)));";
  ASSERT_EQ(run({"/usr/bin/node", "-e", node_script, ZELKOR_BRIDGE_SCRIPT}, {}), 0)
      << read_text_file(dir_ / "stderr.txt");
  const json browser = json::parse(read_text_file(dir_ / "stdout.txt"), nullptr, false);
  ASSERT_TRUE(browser.is_object()) << read_text_file(dir_ / "stdout.txt");
  EXPECT_EQ(report["result"], browser);
  EXPECT_GE(browser["members"].size(), 5u);
}

TEST_F(WindowTest, APageThatCancelsTheCloseEndsTheProcessWhenItDestroysTheWindow) {
  const json report = play("close", kCancellingCloseFlow, {"--close-by-request"});
  ASSERT_TRUE(report.is_object());
  // The page's command ran before the window went: the store holds the preference.
  auto preference = stored_exit_preference();
  ASSERT_TRUE(preference) << app_error_text(preference.error());
  EXPECT_EQ(*preference, "never");
}

TEST_F(WindowTest, AStartFailureEndsWithStatus101AndItsReport) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    bool data_folder_taken;  // the data folder's name is taken by a file
    bool no_display;
    std::vector<std::string> report_lines;  // each must start a line of standard error
  };
  const std::vector<Case> cases = {
      {"setup fails after the window was made",
       {ZELKOR_POS_PROGRAM},
       true,
       false,
       {"Failed to setup app: error encountered during setup hook: "}},
      {"no display", {ZELKOR_POS_PROGRAM}, false, true, {"failed to run Zelkor POS: "}},
      {"the configuration thread fails",
       {ZELKOR_WINDOW_RUNNER, "--fail-configuration"},
       false,
       false,
       {"failed to run Zelkor POS: the configuration was made to fail",
        "the generated application context failed during creation"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    std::filesystem::remove_all(dir_ / "data" / "app.zelkor.pos", ignored);
    if (c.data_folder_taken) std::ofstream(dir_ / "data" / "app.zelkor.pos") << "not a folder";
    auto env = environment();
    if (c.no_display) env["DISPLAY"] = ":999999";
    EXPECT_EQ(run(c.argv, env), 101);
    const std::string errors = read_text_file(dir_ / "stderr.txt");
    for (const std::string& line : c.report_lines) {
      EXPECT_TRUE(errors.rfind(line, 0) == 0 || errors.find("\n" + line) != std::string::npos)
          << "missing \"" << line << "\" in:\n"
          << errors;
    }
  }
}

bool holds(const std::string& binary, std::string_view mark) {
  return std::search(binary.begin(), binary.end(),
                     std::boyer_moore_horspool_searcher(mark.begin(), mark.end())) != binary.end();
}

TEST(CashierProgram, HoldsNoneOfTheWindowRunner) {
  if (std::string(ZELKOR_POS_PROGRAM).empty()) GTEST_SKIP() << "the program is not built";
  const std::string cashier = read_text_file(ZELKOR_POS_PROGRAM);
  const std::string runner = read_text_file(ZELKOR_WINDOW_RUNNER);
  ASSERT_FALSE(cashier.empty());
  // The runner's marks, present in the runner (so the scan can see them) and absent from the
  // cashier program: no probe variable, no page-driving handler, no script runner, no snapshot.
  for (const char* mark : {"zelkorWindowRunner", "webkit_web_view_call_async_javascript_function",
                           "webkit_web_view_get_snapshot", "cairo_surface_write_to_png"}) {
    EXPECT_TRUE(holds(runner, mark)) << mark;
    EXPECT_FALSE(holds(cashier, mark)) << mark;
  }
  EXPECT_FALSE(holds(cashier, "ZELKOR_POS_TEST_PROBE"));
}

// The front end's frame flows (window_flows/<name>.js): each must end with no console error, no
// uncaught error or rejection and no policy violation, and its last step's result must hold the
// expected members.
class WindowFlowTest : public WindowTest {};

TEST_F(WindowFlowTest, TheFrameFlowsRenderCleanly) {
  struct Flow {
    const char* name;
    json expected;  // members the last step's result must have, with these values
  };
  const std::vector<Flow> flows = {
      {"locked_frame", {{"topbar", true}, {"form", true}, {"open_status", false}, {"lock", false}}},
      {"unlocked_frame", {{"topbar", true}, {"open_status", true}, {"lock", true}}},
  };
  for (const Flow& flow : flows) {
    SCOPED_TRACE(flow.name);
    std::error_code ignored;
    std::filesystem::remove_all(dir_ / "data", ignored);
    std::filesystem::remove_all(dir_ / "config", ignored);
    std::filesystem::create_directories(dir_ / "data");
    std::filesystem::create_directories(dir_ / "config");
    const std::string text = read_text_file(std::filesystem::path(ZELKOR_WINDOW_FLOWS) /
                                            (std::string(flow.name) + ".js"));
    ASSERT_FALSE(text.empty());
    const json report = play(replace_all(flow.name, "_", "-"), text);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["ok"], true) << report.dump(2);
    EXPECT_EQ(report["console_errors"], json::array()) << report["console_errors"].dump(2);
    EXPECT_EQ(report["csp_violations"], json::array()) << report["csp_violations"].dump(2);
    for (const auto& [member, value] : flow.expected.items()) {
      EXPECT_EQ(report["result"][member], value) << member << " in " << report["result"];
    }
  }
}

}  // namespace
}  // namespace zelkor::app_test
