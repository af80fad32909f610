// The real window in a private Xvfb display with a temporary data home and the test server,
// driven by the window runner (the cashier program's own start with a test observer): the window
// opens with its title, size and background, a command runs through the real WebKit bridge, an
// inline script, a request to another origin and a navigation away are refused, frames reach no
// command, the close request reaches the page, no web data is written, and the process ends with
// the right status. Calls answered long after the page asked reach it and leave the window up,
// also when the page was reloaded meanwhile or the window goes while one still waits. Start-up
// failures end with status 101 and their report. The cashier program itself carries none of the
// runner. Last, the front end's flows in window_flows/ are played and must render without a
// console error or a policy violation: the cashier's sign-in, lock and unlock, a local order moved
// on and settled, the management panel's frame with the bell and the attendance bar, a quick
// invoice whose receipt reaches a real CUPS queue (the test printer), and the exit that waits for
// the server's snapshot. Where a window manager matters (a maximised window, the focus a key goes
// to), openbox runs on the display and the flow uses the X server's own keyboard and mouse.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/app_context.h"
#include "app_fixture.h"
#include "child_process.h"
#include "core/random.h"
#include "platform/user_key_protection.h"
#include "printing/printing_texts.h"
#include "printing/raw_printer.h"
#include "storage/backup.h"
#include "storage/document_store.h"
#include "storage/storage.h"

#ifndef ZELKOR_WINDOW_RUNNER
#define ZELKOR_WINDOW_RUNNER ""
#define ZELKOR_POS_PROGRAM ""
#define ZELKOR_WINDOW_FLOWS ""
#define ZELKOR_BRIDGE_SCRIPT ""
#define ZELKOR_UI_ARTIFACTS ""
#endif
#ifndef ZELKOR_TEST_PRINTER
#define ZELKOR_TEST_PRINTER ""
#endif

namespace zelkor::app_test {
namespace {

constexpr std::chrono::seconds kRunLimit{300};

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
// The page's own start registers its close listener too; on a busy machine it can come after
// the page's load, so this listener goes in once the page has drawn its first screen.
await waitFor('#login-form');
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
// The shell answers with the reply's text, as the message of the error the post is rejected with.
const answer = async (post) => {
  try { await post(); return {resolved: true}; } catch (e) {
    try { return JSON.parse(e.message); } catch (_) { return {thrown: String(e)}; }
  }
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

// The runner holds the command thread; behind it the page sends a raster of a million bytes
// (about 2 MB of JSON text) and a message without the run's key. While both wait, the window's
// main loop goes on: its timer ticks and a key pressed on the window reaches the page. Neither
// message is read before the command thread is released: even the keyless one is refused only
// then.
constexpr const char* kLargeCallFlow = R"JS(
const order = [];
const keys = [];
window.addEventListener('keydown', (event) => keys.push(event.key), true);
await desktop.hold();
const large = bridge.invoke('print_raster',
                            {widthBytes: 72, height: 13889, data: new Array(72 * 13889).fill(0),
                             copies: 1})
    .then(() => 'printed', (error) => error)
    .then((answer) => { order.push('raster'); return answer; });
const stray = window.webkit.messageHandlers.zelkor.postMessage('{"kind":"version"}')
    .then(() => ({resolved: true}), (carrier) => JSON.parse(carrier.message))
    .then((reply) => { order.push('keyless'); return reply; });
const first = await desktop.ticks();
order.push('ticks');
await desktop.press('Shift_L');
await waitFor(() => keys.length > 0);
// The timer's next run, however soon after the first look the key arrived.
const second = await waitFor(async () => {
  const now = await desktop.ticks();
  return now > first ? now : null;
});
order.push('ticks');
await desktop.release();
order.push('released');
return {order, keys, ticked: second > first, raster: await large, keyless: await stray};
)JS";

// Commands answered long after the page asked, as when the server stops answering a sync and
// the page's later calls queue behind it. The view reads and answers the page's messages in an
// engine context that it lets go of ten seconds after the last message and makes anew for the
// next; here the runner holds the command thread and the page sends one call every GAP_MS (more
// than those ten seconds), so each arrives in a context of its own that the view has let go of
// long before the answers come (seven calls, about ninety seconds). The answers differ from call to
// call (a refusal in Persian, the device's state, the version). Meanwhile the page does work of its
// own: a field typed, the runner asked for its ticks. Then the thread is released: every answer
// must reach the page, the window must stay up and answer again at once.
constexpr const char* kLateAnswerFlow = R"JS(
const field = document.createElement('input');
document.body.appendChild(field);
await desktop.hold();
const late = [];
for (let i = 0; i < 7; ++i) {
  const call = [
    () => bridge.invoke('set_backup_directory', {directory: 'relative-' + i}),
    () => bridge.invoke('heartbeat', {}),
    () => bridge.version(),
  ][i % 3];
  late.push(call().then((value) => ({value}), (error) => ({error})));
  field.value = 'typed while the calls wait ' + i;
  field.dispatchEvent(new Event('input', {bubbles: true}));
  await sleep(Number(GAP_MS));
}
const ticked = (await desktop.ticks()) > 0;
await desktop.release();
const answers = await Promise.all(late);
return {
  refusals: answers.filter((a) => a.error && a.error.code === 'validation').length,
  states: answers.filter((a) => a.value && a.value.conflicts === 0).length,
  versions: answers.filter((a) => a.value === '1.0.10').length,
  ticked,
  after: await bridge.invoke('set_backup_exit_preference', {preference: 'always'}),
};
)JS";

// The same wait with the page reloaded while the first call is held: its answer is for a page that
// no longer exists and must harm nothing; the new page's calls wait as above and are answered.
// Last, a call is left held while the runner destroys the window: the process ends as always.
constexpr const char* kLateAnswerAfterReloadFlow = R"JS(
await desktop.hold();
window.__asked = true;
bridge.invoke('set_backup_exit_preference', {preference: 'always'});
return 'held';
//@reload
const fresh = window.__asked === undefined;
const late = [];
for (let i = 0; i < 6; ++i) {
  const call = i % 2 ? bridge.invoke('heartbeat', {})
                     : bridge.invoke('set_backup_directory', {directory: 'relative-' + i});
  late.push(call.then(() => 'answered', (error) => error.code));
  await sleep(Number(GAP_MS));
}
await desktop.release();
const answers = await Promise.all(late);
const preference = await bridge.invoke('backup_exit_preference', {});
const version = await bridge.version();
await desktop.hold();
bridge.invoke('set_backup_exit_preference', {preference: 'never'});
return {fresh, answers, preference, version};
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

// The last lines of a file, at most about two thousand bytes.
std::string tail(const std::filesystem::path& file) {
  const std::string text = read_text_file(file);
  return text.size() <= 2000 ? text : text.substr(text.size() - 2000);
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
    dir_ = ts::make_test_folder("app", "window");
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
    if (!dir_.empty()) ts::remove_test_folder(dir_);
  }

  std::map<std::string, std::string> environment() const {
    auto env = base_environment();
    for (const auto& [name, value] : extra_environment_) env[name] = value;
    return env;
  }

  std::map<std::string, std::string> base_environment() const {
    return {{"DISPLAY", display_->name()},
            {"HOME", (dir_ / "home").string()},
            {"XDG_DATA_HOME", (dir_ / "data").string()},
            {"XDG_CONFIG_HOME", (dir_ / "config").string()},
            {"XDG_CACHE_HOME", (dir_ / "cache").string()},
            {"XDG_RUNTIME_DIR", (dir_ / "runtime").string()},
            {"NO_AT_BRIDGE", "1"},
            {"GDK_BACKEND", "x11"},
            {"PATH", "/usr/bin:/bin"},
            // No print service unless a test gives one: a receipt never reaches the machine's.
            {"CUPS_SERVER", (dir_ / "no-print-service.sock").string()},
            // Read by a sanitized build only.
            {"UBSAN_OPTIONS", "print_stacktrace=1"},
            {"ZELKOR_POS_API_BASE", server_->base_url()}};
  }

  // What a test does while its program runs, before it waits for the end.
  using WhileRunning = std::function<void(const ChildProcess& program)>;

  // Runs a program to its end; its exit status (none when it had to be killed).
  std::optional<int> run(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env,
                         std::chrono::seconds limit = kRunLimit,
                         const WhileRunning& meanwhile = {}) {
    auto child = ChildProcess::start(argv, env, dir_ / "stdout.txt", dir_ / "stderr.txt");
    if (!child) return std::nullopt;
    if (meanwhile) meanwhile(*child);
    return child->wait_for_exit(limit);
  }

  // Waits until `happened` holds while `program` runs; false when the program ended first or
  // the run's limit passed.
  static bool wait_while_running(const ChildProcess& program,
                                 const std::function<bool()>& happened) {
    const auto until = std::chrono::steady_clock::now() + kRunLimit;
    while (!happened()) {
      if (!program.running() || std::chrono::steady_clock::now() > until) return happened();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // The report file of the run named `name`.
  std::filesystem::path report_path(const std::string& name) const {
    return dir_ / (name + ".report.json");
  }

  // Plays `flow` in the window runner and answers its report (null when there is none). The
  // snapshot goes to the UI artifacts as window-<name>.png.
  json play(const std::string& name, const std::string& flow,
            std::vector<std::string> extra_args = {}, std::chrono::seconds limit = kRunLimit,
            const WhileRunning& meanwhile = {}) {
    const auto flow_file = dir_ / (name + ".js");
    const auto report_file = report_path(name);
    std::ofstream(flow_file) << flow;
    std::vector<std::string> argv = {
        ZELKOR_WINDOW_RUNNER,           "--flow",     flow_file.string(),           "--report",
        report_file.string(),           "--snapshot", snapshot_path(name).string(), "--param",
        "SERVER=" + server_->base_url()};
    argv.insert(argv.end(), extra_args.begin(), extra_args.end());
    const auto status = run(argv, environment(), limit, meanwhile);
    // A run the engine ended shows only in its output: the tail of both is given.
    EXPECT_EQ(status, 0) << read_text_file(dir_ / "stderr.txt") << tail(dir_ / "stdout.txt");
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
    auto store = ZELKOR_TRY(open_store());
    return load_backup_exit_preference(*store);
  }

  // The whole store of the last run, opened as the program opens it.
  Result<std::shared_ptr<Storage>> open_store() {
    UserKeyProtection protection(dir_ / "config" / "app.zelkor.pos" / "master.key");
    StorageSeams seams{protection, SystemRandom::instance(), SystemClock::instance()};
    const auto folder = dir_ / "data" / "app.zelkor.pos";
    return open_storage(folder / "pos.sqlite3", folder / "db.key", seams);
  }

  std::optional<PrivateDisplay> display_;
  std::filesystem::path dir_;
  std::unique_ptr<ts::TestServer> server_;
  std::map<std::string, std::string> extra_environment_;  // set over the run's environment
};

TEST_F(WindowTest, TheWindowServesThePageRunsCommandsAndRefusesWhatTheLockdownForbids) {
  const json report = play("lockdown", kLockdownFlow);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["title"], WindowSpec{}.title);
  EXPECT_EQ(report["width"], 1280);
  EXPECT_EQ(report["height"], 800);
  EXPECT_EQ(report["background"], "#f4f5f2");  // the page's own colour before it paints
  // The toolkit's own parts (a select field's popup list) read right to left, as the page.
  EXPECT_EQ(report["direction"], "rtl");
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
  EXPECT_EQ(*preference, "never") << report.dump(2);
}

TEST_F(WindowTest, TheMainLoopRunsWhileALargeCallWaitsForTheCommandThread) {
  const json report = play("large-call", kLargeCallFlow);
  ASSERT_TRUE(report.is_object());
  const json& out = report["result"];
  // Both looks at the main loop were answered while the command thread was held; neither
  // message was answered before it was released.
  ASSERT_EQ(out["order"].size(), 5u) << out;
  EXPECT_EQ(json(std::vector<json>(out["order"].begin(), out["order"].begin() + 3)),
            json::array({"ticks", "ticks", "released"}))
      << out;
  EXPECT_EQ(out["ticked"], true) << out;
  EXPECT_EQ(out["keys"], json::array({"Shift"})) << out;
  // The whole raster was read and made into a job, which the absent print service refused.
  EXPECT_EQ(out["raster"]["code"], "validation") << out;
  EXPECT_EQ(out["raster"].value("message", "").rfind(kPrinterOpenFailed, 0), 0u) << out;
  EXPECT_EQ(out["keyless"]["ok"], false) << out;
}

// The late answers' runs: the calls' spacing is past the view's ten seconds with margin for a
// loaded machine; each run takes about ninety seconds of waiting.
const std::vector<std::string> kLateAnswerArgs = {"--param", "GAP_MS=12500", "--step-timeout",
                                                  "300"};
constexpr std::chrono::seconds kLateAnswerRunLimit{400};

TEST_F(WindowTest, CallsAnsweredLongAfterThePageAskedReachItAndTheWindowStays) {
  const json report = play("late-answer", kLateAnswerFlow, kLateAnswerArgs, kLateAnswerRunLimit);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["ok"], true) << report.dump(2);
  EXPECT_EQ(
      report["result"],
      json(
          {{"refusals", 3}, {"states", 2}, {"versions", 2}, {"ticked", true}, {"after", "always"}}))
      << report["result"].dump(2);
  EXPECT_EQ(report["console_errors"], json::array()) << report["console_errors"].dump(2);
}

TEST_F(WindowTest, CallsAnsweredAfterTheirPageWasReloadedOrTheWindowWentHarmNothing) {
  const json report =
      play("late-answer-reload", kLateAnswerAfterReloadFlow, kLateAnswerArgs, kLateAnswerRunLimit);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["ok"], true) << report.dump(2);
  // The first page's call ran once released; its answer went nowhere.
  EXPECT_EQ(report["result"],
            json({{"fresh", true},
                  {"answers", json::array({"validation", "answered", "validation", "answered",
                                           "validation", "answered"})},
                  {"preference", "always"},
                  {"version", "1.0.10"}}))
      << report["result"].dump(2);
  EXPECT_EQ(report["console_errors"], json::array()) << report["console_errors"].dump(2);
  // The call left held when the window went never ran, and the process still ended with status 0
  // (checked by play).
  auto preference = stored_exit_preference();
  ASSERT_TRUE(preference) << app_error_text(preference.error());
  EXPECT_EQ(*preference, "always");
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

// The texts the cashier sees in the flows below.
constexpr const char* kFirstLoginHeading = "ورود آنلاین اولیه";
constexpr const char* kUnlockHeading = "باز کردن صندوق";
constexpr const char* kCashierPrefix = "صندوق\u200cدار: ";
constexpr const char* kLocked = "قفل";
constexpr const char* kChooseCashier = "ابتدا نام خود را در فهرست صندوق\u200cدارها انتخاب کنید.";
constexpr const char* kInvoicePrefix = "فاکتور ";
constexpr const char* kInvoicePrinted = " ثبت و به چاپگر ارسال شد.";
constexpr const char* kOrderPrefix = "سفارش ";
constexpr const char* kOrderRecorded = " ثبت شد.";
constexpr const char* kPrinterUnavailable = " ثبت شد؛ چاپگر در دسترس نیست.";
constexpr const char* kStatusQueued = "تغییر وضعیت سفارش در صف سینک ثبت شد.";
constexpr const char* kSettledLocally = "تسویه محلی ثبت شد و در انتظار تأیید سرور است.";
constexpr const char* kSettlementPending = "تسویه در انتظار تأیید سرور است.";
constexpr const char* kTodaysOrders = "سفارش\u200cهای امروز";
constexpr const char* kProgressHeading = "پشتیبان\u200cگیری سروری";
constexpr const char* kToman = " تومان";
constexpr const char* kExpenseSaved = "هزینه ثبت شد.";
constexpr const char* kTestCashier = "Test Cashier";  // the test server's cashier
constexpr const char* kPlaceOrder = "ثبت سفارش";
constexpr const char* kNotifications = "اعلان\u200cها";
constexpr const char* kBellTwoUnread = "اعلان\u200cها، ۲ خوانده\u200cنشده";

json toast(const std::string& text, bool error = false) {
  return {{"text", text}, {"error", error}};
}

// A local number as a toast sentence writes it: isolated left to right, so the Persian text around
// it keeps its order.
std::string isolated(const std::string& number) { return "\u2066" + number + "\u2069"; }

// What the test server offers the register.
enum class Register {
  panel,             // the defaults: a panel description, the full food-service permit
  local_tabs,        // no panel description: the local cashier tabs, the full food permit
  invoices_only,     // no panel description, a permit for invoices and expenses only
  panel_all_active,  // the panel fixture's description with every control active
  session_refused,   // the local tabs, with every heartbeat refusing the device's session
};

// The front end's flows in the window (window_flows/<name>.js), each played on a fresh device.
class WindowFlowTest : public WindowTest {
 protected:
  void serve(Register kind) {
    server_->clear_scripts();
    ts::ServerSettings settings;
    if (kind == Register::invoices_only) {
      settings.permit.offline_profile = "universal_min";
      settings.permit.offline_allowlist = {"invoice.create", "expense.create"};
    }
    server_->set_settings(settings);
    server_->set_panel_variant(kind == Register::panel_all_active ? ts::PanelVariant::all_active
                                                                  : ts::PanelVariant::classic);
    if (kind != Register::panel && kind != Register::panel_all_active) {
      server_->script(
          ts::EndpointScript::refusal(ts::Endpoint::panel_bootstrap, 503, "unavailable", "down")
              .always());
    }
    if (kind == Register::session_refused) {
      server_->script(
          ts::EndpointScript::refusal(ts::Endpoint::heartbeat, 401, "unauthenticated", "refused")
              .always());
    }
  }

  // A fresh device: empty data and configuration folders; with `maximised_`, a register whose
  // window was left maximised, so that it opens so.
  void fresh_device() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_ / "data", ignored);
    std::filesystem::remove_all(dir_ / "config", ignored);
    std::filesystem::create_directories(dir_ / "data");
    std::filesystem::create_directories(dir_ / "config");
    if (maximised_) {
      const auto own = dir_ / "config" / "app.zelkor.pos";
      std::filesystem::create_directories(own);
      std::filesystem::permissions(own, std::filesystem::perms::owner_all);
      std::ofstream(own / "window-state") << "maximized\n";
    }
  }

  // A window manager (openbox) on the display: the window is framed, given the focus and
  // maximised by it as on a cashier's desktop. The setup installs it, so its absence fails.
  void manage_windows() {
    std::string why;
    ASSERT_TRUE(display_->start_window_manager(dir_ / "window-manager", why)) << why;
  }

  // 300 open orders more than the fixture's, numbered 9001 to 9300, the newest last as the server
  // lists them.
  void add_open_orders() {
    json orders = json::array();
    for (int id = 9001; id <= 9300; ++id) {
      orders.push_back({{"id", id},
                        {"number", id},
                        {"status", "pending"},
                        {"customer_phone", ""},
                        {"table", std::to_string(id % 20 + 1)},
                        {"is_takeaway", false},
                        {"items", json::array({{{"line_id", 1},
                                                {"name", "چای"},
                                                {"price", 45000},
                                                {"qty", 2},
                                                {"discount", nullptr},
                                                {"sent", false}}})},
                        {"discount", nullptr},
                        {"settled", false},
                        {"created_at", "2026-01-01T08:00:00Z"}});
    }
    ASSERT_EQ(server_->append_panel_records({{"orders", orders}}), std::nullopt);
  }

  bool maximised_ = false;  // each fresh device's window opens maximised

  // A flow file's run, as its snapshot and report are named.
  static std::string run_name(const std::string& flow) { return replace_all(flow, "_", "-"); }

  static std::string flow_text(const std::string& name) {
    return read_text_file(std::filesystem::path(ZELKOR_WINDOW_FLOWS) / (name + ".js"));
  }

  // Plays a flow file on a fresh device; the report, checked for a clean run.
  json play_clean(const std::string& name, std::vector<std::string> extra_args = {},
                  const WhileRunning& meanwhile = {}) {
    fresh_device();
    const std::string text = flow_text(name);
    EXPECT_FALSE(text.empty()) << name;
    json report = play(run_name(name), text, std::move(extra_args), kRunLimit, meanwhile);
    if (!report.is_object()) return report;
    EXPECT_EQ(report["ok"], true) << report.dump(2);
    EXPECT_EQ(report["console_errors"], json::array()) << report["console_errors"].dump(2);
    EXPECT_EQ(report["csp_violations"], json::array()) << report["csp_violations"].dump(2);
    return report;
  }
};

// A frame flow: its file's name, the members its last step's result must have (with these
// values), and what the test server offers the register.
struct FrameFlow {
  const char* name;
  json expected;
  Register register_kind = Register::panel;
};

void PrintTo(const FrameFlow& flow, std::ostream* out) { *out << flow.name; }

std::vector<FrameFlow> frame_flows() {
  const std::string cashier = std::string(kCashierPrefix) + kTestCashier;
  const std::string order = std::string(kOrderPrefix) + isolated("N");
  return {
      {"locked_frame", {{"topbar", true}, {"form", true}, {"open_status", false}, {"lock", false}}},
      {"unlocked_frame", {{"topbar", true}, {"open_status", true}, {"lock", true}}},
      {"sign_in_lock_unlock",
       {{"first_login_heading", kFirstLoginHeading},
        {"signed_in", {{"who", cashier}, {"tools", true}, {"tabs", 4}}},
        {"locked",
         {{"who", kLocked},
          {"heading", kUnlockHeading},
          {"tools", false},
          {"cashiers", json::array({{{"name", kTestCashier}, {"selected", true}}})}}},
        {"wrong_pin", {{"still_locked", true}, {"form", true}}},
        {"unlocked_again", {{"who", cashier}, {"tabs", 4}}}},
       Register::local_tabs},
      {"lock_choose_cashier",
       {{"after_lock",
         {{"cashiers",
           json::array({{{"name", "Second Cashier"}, {"selected", false}, {"locked", false}},
                        {{"name", kTestCashier}, {"selected", false}, {"locked", false}}})},
          {"focused", "unlock-pin"}}},
        {"unchosen",
         {{"answers", json::array({kChooseCashier, kChooseCashier, kChooseCashier, kChooseCashier,
                                   kChooseCashier})},
          {"locked_out", json::array()},
          {"cashiers",
           json::array({{{"name", "Second Cashier"}, {"selected", false}, {"locked", false}},
                        {{"name", kTestCashier}, {"selected", false}, {"locked", false}}})}}},
        {"chosen", {{"focused", "unlock-pin"}}},
        {"wrong", "PIN \u2068«Test Cashier»\u2069 نادرست است."},
        {"unlocked", cashier}},
       Register::local_tabs},
      {"keys_panel_dialogs",
       {{"settle", {{"closed", true}}},
        {"status", {{"focused", "status-close"}, {"folder_end_shown", true}, {"closed", true}}}},
       Register::panel_all_active},
      {"keys_local_order", {{"orders", 2}, {"table_seven", 1}}, Register::local_tabs},
      {"keys_sign_in_again",
       {{"focused", "login-username"}, {"login_open", true}},
       Register::session_refused},
      {"local_order",
       {{"menu_items", 3},
        // The test server's menu; the native side gives each line's quantity label.
        {"recorded",
         {{"lines", json::array({"کیک × ۲", "قهوه × ۱"})},
          {"status_offered", "confirmed"},
          {"editable", true}}},
        {"moved", {{"status_offered", "preparing"}, {"editable", true}}},
        {"settled",
         {{"pending_note", kSettlementPending},
          {"settle_controls", false},
          {"status_row", false},
          {"print_button", true}}},
        {"stored", {{"kind", "order"}, {"settled", true}}},
        {"toasts",
         json::array({toast(order + kOrderRecorded), toast(order + kPrinterUnavailable, true),
                      toast(kStatusQueued), toast(kSettledLocally)})},
        {"list_heading", kTodaysOrders}},
       Register::local_tabs},
      {"panel_frame",
       {{"frame",
         {{"pieces", json::array({"work", "tabs", "view"})},
          {"tabs", json::array({"invoice", "order", "orders", "expenses", "settled", "drawer",
                                "accounting", "menu", "settings"})},
          {"active", kPlaceOrder},
          {"heading", kPlaceOrder},
          {"bell_label", kBellTwoUnread}}},
        {"bell", {{"heading", kNotifications}, {"items", 3}, {"unread", 2}}},
        {"card_kept_open", true}},
       Register::panel_all_active},
      {"panel_order_form",
       {{"tiles", json::array({"همه", "نوشیدنی", "دسر"})},
        {"filtered", json::array({"کیک"})},
        {"cart", json::array({json::array({"چای ۴۵,۰۰۰ تومان", "۲"}),
                              json::array({"ظرف یکبار مصرف ۵,۰۰۰ تومان", "۱"})})},
        {"total", std::string("۹۵,۰۰۰") + kToman},
        {"active_before", "۱ فعال"},
        {"active_after", "۲ فعال"},
        {"toast", "سفارش ثبت شد."},
        {"submit_disabled", true}},
       Register::panel_all_active},
      {"panel_printer_settings",
       {{"shown",
         {{"printers", json::array({"POS-80"})},
          {"paper", "80"},
          {"device", "دستگاه: Windows 11 - آنلاین - نسخهٔ ۱.۰.۱۰"},
          {"guide_steps", 8},
          {"address", "http://127.0.0.1:۱۷۸۱۷"}}},
        {"stored", {{"paper", "58"}, {"copies", 2}, {"footer_text", "با سپاس"}}},
        {"token_shown", true},
        {"clipboard_holds_token", true},
        {"toasts",
         json::array({toast("تنظیمات چاپگر ذخیره شد."), toast("توکن سرور چاپ کپی شد.")})}},
       Register::panel_all_active},
      {"panel_menu_editor",
       {{"editor", {{"title", "ویرایش محصول"}, {"name", "قهوه"}, {"picture", "فایلی انتخاب نشده"}}},
        {"too_big_emptied", true},
        {"preview", "پیش\u200cنمایش تصویر محصول"},
        {"saved_price", "۹۵,۰۰۰"},
        {"current", "تصویر فعلی محصول"},
        {"removal_offered", true},
        {"toasts", json::array({toast("حجم تصویر باید حداکثر ۵ مگابایت باشد.", true),
                                toast("آیتم منو ویرایش شد.")})}},
       Register::panel_all_active},
      {"panel_accounting",
       {{"section",
         {{"chips", json::array({"summary", "purchases", "inventory", "waste", "suppliers",
                                 "pricing", "payroll", "report", "cash", "activity"})},
          {"active", "خلاصه"},
          {"groups", json::array({"امروز", "ماه جاری (۱۴۰۳/۱۲)", "انبار و حساب\u200cها"})}}},
        {"picker",
         {{"title", "انتخاب تاریخ شمسی"},
          {"week", "شیدسچپج"},
          {"today", 1},
          {"next_differs", true}}},
        {"picked", true},
        {"back_in_dialog", {{"title", "ثبت ضایعات انبار"}, {"qty", "۱٫۵"}, {"note", "ریخته شد"}}},
        {"date_picked", true},
        {"qty_after_pick", "۱٫۵"}},
       Register::panel_all_active},
      {"panel_purchase_invoice",
       {{"list", {{"cards", 2}, {"badges", json::array({"تسویه شده", "پرداخت نشده"})}}},
        {"matched", {{"unit", "kg"}, {"grams", "۱۰۰۰"}}},
        {"summary", std::string("جمع اقلام: ۴,۹۶۵,۰۰۰") + kToman + " — نهایی: ۴,۹۵۰,۰۰۰" + kToman},
        {"saved_card", "Bean Roasters"},
        {"detail",
         {{"title", "فاکتور خرید"}, {"items", json::array({"Coffee beans", "Oat milk"})}}},
        {"payment_amount", "۴,۹۵۰,۰۰۰"},
        {"after_payment", {{"payments", 1}, {"status", "پرداخت جزئی"}}},
        {"toasts", json::array({"فاکتور ثبت و به انبار وارد شد.", "پرداخت ثبت شد."})}},
       Register::panel_all_active},
      {"panel_settle_dialog",
       {{"title", "تسویه سفارش"},
        {"dialog_gone", true},
        {"order_listed", false},
        {"toasts", json::array({toast("تسویه ثبت شد.")})}},
       Register::panel_all_active},
      {"local_table_poll",
       {{"after_poll", "12"}, {"after_line", "12"}, {"recorded_table", "12"}},
       Register::local_tabs},
      {"panel_activity_log",
       {{"first",
         {{"chips", 9},
          {"all_chip", "همه (۵۰۰)"},
          {"total", "مجموع ۵۰۰ رکورد — نگهداری ۹۰ روز اخیر."},
          {"rows", 50},
          {"pager", "صفحه ۱ از ۱۰"},
          {"icons",
           json::array({"mi mi-activity", "mi mi-dot", "mi mi-log-in", "mi mi-package",
                        "mi mi-receipt", "mi mi-users", "mi mi-utensils", "mi mi-wallet"})}}},
        {"filtered", {{"rows", 12}, {"groups", json::array({"Cash drawer"})}}},
        {"cleared", ""},
        {"last_page",
         {{"rows", 13},
          {"next_disabled", true},
          {"previous_disabled", false},
          {"icons", json::array({"mi mi-dot"})}}}},
       Register::panel_all_active},
  };
}

// Each frame flow is a test of its own, so that a busy machine's slow window start is paid by
// each flow within its own time limit rather than summed over the table.
class FrameFlowTest : public WindowFlowTest, public ::testing::WithParamInterface<FrameFlow> {};

// The flow must end with no console error, no uncaught error or rejection and no policy
// violation, and its last step's result must hold the expected members.
TEST_P(FrameFlowTest, RendersCleanly) {
  const FrameFlow& flow = GetParam();
  serve(flow.register_kind);
  json report = play_clean(flow.name);
  ASSERT_TRUE(report.is_object());
  for (const auto& [member, value] : flow.expected.items()) {
    EXPECT_EQ(report["result"][member], value) << member << " in " << report["result"].dump(2);
  }
}

INSTANTIATE_TEST_SUITE_P(TheFrameFlows, FrameFlowTest, ::testing::ValuesIn(frame_flows()),
                         [](const ::testing::TestParamInfo<FrameFlow>& flow) {
                           return std::string(flow.param.name);
                         });

// zelkor-test-printer: a private cupsd with one raw queue whose jobs land in a folder.
struct TestPrinter {
  ChildProcess process;
  std::string cups_server;
  std::string queue;
  std::filesystem::path jobs;
};

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', at)) {
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::optional<TestPrinter> start_test_printer(const std::filesystem::path& folder,
                                              std::string& why) {
  std::filesystem::create_directories(folder / "tmp");
  const auto output = folder / "printer.out";
  auto process = ChildProcess::start(
      {ZELKOR_TEST_PRINTER, "--jobs", (folder / "jobs").string()},
      {{"PATH", "/usr/sbin:/usr/bin:/sbin:/bin"}, {"TMPDIR", (folder / "tmp").string()}}, output,
      folder / "printer.err");
  if (!process) {
    why = "the test printer did not start";
    return std::nullopt;
  }
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < limit) {
    const auto lines = text_lines(read_text_file(output));
    if (lines.size() >= 3 && lines[0].rfind("CUPS_SERVER=", 0) == 0 &&
        lines[1].rfind("queue ", 0) == 0 && lines[2].rfind("jobs ", 0) == 0) {
      return TestPrinter{std::move(*process), lines[0].substr(12), lines[1].substr(6),
                         lines[2].substr(5)};
    }
    ::usleep(50'000);
  }
  why = "the test printer gave no address: " + read_text_file(folder / "printer.err");
  return std::nullopt;
}

// The bytes of the printer's first job, once it has arrived (empty when none came in time).
std::string first_job(const TestPrinter& printer) {
  const auto file = printer.jobs / "job-0001.bin";
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < limit) {
    if (std::filesystem::exists(file)) return read_text_file(file);
    ::usleep(100'000);
  }
  return {};
}

// What the printer's cupsd wrote to its error log, to tell why a job did not come.
std::string print_service_log(const std::filesystem::path& folder) {
  std::string log;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "tmp", ignored)) {
    log += read_text_file(entry.path() / "log" / "error_log");
  }
  return log + read_text_file(folder / "printer.err");
}

std::size_t byte_at(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes.at(at));
}

TEST_F(WindowFlowTest, AQuickInvoiceTypedInTheFormPrintsItsReceiptOnARealQueue) {
  if (std::string(ZELKOR_TEST_PRINTER).empty()) GTEST_SKIP() << "the test printer is not built";
  if (::access("/usr/sbin/cupsd", X_OK) != 0) GTEST_SKIP() << "cupsd is not installed";
  // The print service's backends run as another user: the printer's folders must be open to it,
  // so they live beside the test's private folder, not in it.
  const ts::TempFolder folder("app", "window-printer");
  using std::filesystem::perms;
  std::filesystem::permissions(folder.path(), perms::owner_all | perms::group_read |
                                                  perms::group_exec | perms::others_read |
                                                  perms::others_exec);
  std::string why;
  auto printer = start_test_printer(folder.path(), why);
  ASSERT_TRUE(printer) << why;
  extra_environment_["CUPS_SERVER"] = printer->cups_server;
  serve(Register::invoices_only);

  json report = play_clean("quick_invoice_print", {"--param", "QUEUE=" + printer->queue});
  ASSERT_TRUE(report.is_object());
  json out = report["result"];
  EXPECT_EQ(out["printer_name"], printer->queue);
  EXPECT_EQ(out["total_before"], std::string("۱۹۰,۰۰۰") + kToman);
  ASSERT_EQ(out["invoices"].size(), 1u) << out;
  const std::string number = out["invoices"][0]["number"];
  EXPECT_EQ(out["toasts"],
            json::array({toast(kInvoicePrefix + isolated(number) + kInvoicePrinted)}));
  EXPECT_EQ(out["lines_after"], 0);

  // The invoice is in the store with the lines' total.
  auto store = open_store();
  ASSERT_TRUE(store) << app_error_text(store.error());
  auto document =
      load_local_document(**store, 42, out["invoices"][0]["client_uuid"].get<std::string>());
  ASSERT_TRUE(document) << app_error_text(document.error());
  ASSERT_TRUE(document->has_value());
  EXPECT_EQ(stored_kind_text(**document), "invoice");
  EXPECT_EQ((*document)->total, 190'000);

  // One ESC/POS raster job for paper 80: reset, GS v 0 with 72 bytes a row, the rows, a short
  // feed, then cut and drawer pulse. The drawing put ink on the paper.
  const std::string job = first_job(*printer);
  ASSERT_GE(job.size(), 10u) << "no job reached the printer:\n" << print_service_log(folder.path());
  EXPECT_EQ(job.substr(0, 8), std::string("\x1b\x40\x1d\x76\x30\x00\x48\x00", 8));
  const std::size_t height = byte_at(job, 8) | (byte_at(job, 9) << 8);
  EXPECT_GT(height, 100u);
  ASSERT_EQ(job.size(), 2 + 8 + 72 * height + 3 + 8) << "height " << height;
  EXPECT_EQ(job.substr(job.size() - 11),
            std::string("\x0a\x0a\x0a\x1d\x56\x00\x1b\x70\x00\x19\xfa", 11));
  const std::string rows = job.substr(10, 72 * height);
  EXPECT_GT(static_cast<std::size_t>(
                std::count_if(rows.begin(), rows.end(), [](char b) { return b != 0; })),
            rows.size() / 50);
  EXPECT_FALSE(std::filesystem::exists(printer->jobs / "job-0002.bin"));
}

// What the long order list's flow saw: the last order reached by the thumb, End and Page Down.
void expect_orders_crossed(const json& report) {
  ASSERT_TRUE(report.is_object());
  const json& out = report["result"];
  EXPECT_EQ(out["first_drawn_few"], true) << out;
  EXPECT_EQ(
      out["dragged"],
      json({{"last", "9300"}, {"in_order", true}, {"by_the_bar", true}, {"height_kept", true}}))
      << out;
  EXPECT_EQ(out["by_end"], json({{"last", "9300"}, {"in_order", true}, {"drew_few", true}})) << out;
  EXPECT_EQ(out["by_page_down"], json({{"cards", 301}, {"last", "9300"}, {"in_order", true}}))
      << out;
}

// The payloads of the operations of `type` the register pushed to the server, in order.
std::vector<json> pushed_payloads(const ts::TestServer& server, const std::string& type) {
  std::vector<json> payloads;
  for (const json& operation : server.pushed_operations()) {
    if (operation.value("type", "") == type) payloads.push_back(operation.value("payload", json()));
  }
  return payloads;
}

// Keys typed at 60 ms a key by the X server's keyboard, the next field clicked by its pointer as
// the next key would come: every key stays in the field it was typed in, and what the server
// receives is what was typed, on the local tabs (an expense, an order's quantity and table, and
// an expense typed while the page is kept slow to take each key, with Tab among the keys).
TEST_F(WindowFlowTest, KeysTypedAsTheNextFieldIsClickedStayWhereTheyWereTypedOnTheLocalTabs) {
  serve(Register::local_tabs);
  json report = play_clean("typed_in_place_local");
  ASSERT_TRUE(report.is_object());
  json out = report["result"];
  EXPECT_EQ(out["expense"],
            json({{"amount", "۲۵۰۰۰۰"}, {"description", "bread"}, {"toast", kExpenseSaved}}))
      << out;
  EXPECT_EQ(out["order"], json({{"qty", "۱۲"}, {"table", "7"}})) << out;
  EXPECT_EQ(out["slow_expense"], json({{"amount", "۸۵۰۰۰"},
                                       {"category", "food"},
                                       {"description", "x"},
                                       {"toast", kExpenseSaved}}))
      << out;

  const auto expenses = pushed_payloads(*server_, "expense.create");
  ASSERT_EQ(expenses.size(), 2u);
  EXPECT_EQ(expenses[0]["amount"], 250000) << expenses[0];
  EXPECT_EQ(expenses[0]["category"], "خرید") << expenses[0];
  EXPECT_EQ(expenses[0]["description"], "bread") << expenses[0];
  EXPECT_EQ(expenses[1]["amount"], 85000) << expenses[1];
  EXPECT_EQ(expenses[1]["category"], "food") << expenses[1];
  EXPECT_EQ(expenses[1]["description"], "x") << expenses[1];
  const auto orders = pushed_payloads(*server_, "order.create");
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0]["table"], "7") << orders[0];
  ASSERT_EQ(orders[0]["items"].size(), 1u) << orders[0];
  EXPECT_EQ(orders[0]["items"][0]["qty"], 12.0) << orders[0];
}

// An expense sent by Enter in its category and the next amount clicked and typed at once, by the
// X server's keyboard and pointer on the local tabs, while the register's answer is held back;
// the first amount typed and then pasted from the desktop's clipboard: the expense goes as it
// stood at Enter, the emptied amount shows the next amount alone before the answer and after it,
// and the server receives each expense as typed.
TEST_F(WindowFlowTest, AnExpenseSentByEnterGoesWholeAndTheNextAmountTypedAtOnceStaysAlone) {
  serve(Register::local_tabs);
  json report = play_clean("enter_then_next_local");
  ASSERT_TRUE(report.is_object());
  json out = report["result"];
  const json alone = {{"held", "۷۰۰۰"}, {"answered", "۷۰۰۰"}};
  EXPECT_EQ(out["typed"], alone) << out;
  EXPECT_EQ(out["pasted"], alone) << out;
  EXPECT_EQ(out["left"], "") << out;
  // Each expense says it was saved; a busy machine may let the toast go between two of them.
  ASSERT_TRUE(out["toasts"].is_array() && !out["toasts"].empty()) << out;
  for (const json& toast : out["toasts"]) EXPECT_EQ(toast, kExpenseSaved) << out;
  const auto expenses = pushed_payloads(*server_, "expense.create");
  ASSERT_EQ(expenses.size(), 4u);
  const std::vector<std::pair<int, std::string>> sent = {
      {31000, "first1"}, {7000, "second"}, {250000, "paste1"}, {7000, "third"}};
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(expenses[i]["amount"], sent[i].first) << expenses[i];
    EXPECT_EQ(expenses[i]["category"], sent[i].second) << expenses[i];
    EXPECT_EQ(expenses[i]["description"], "") << expenses[i];
  }
}

// The same in the management panel: the order form's custom item's price, then the customer's
// mobile; the expense form's amount, then its description. The panel's server records them.
TEST_F(WindowFlowTest, KeysTypedAsTheNextFieldIsClickedStayWhereTheyWereTypedInThePanel) {
  serve(Register::panel_all_active);
  const json before = server_->panel_state();
  json report = play_clean("typed_in_place_panel");
  ASSERT_TRUE(report.is_object());
  json out = report["result"];
  EXPECT_EQ(out["order"],
            json({{"price", "۲۵۰۰۰۰"}, {"phone", "۰۹۱۲۱۲۳۴۵۶۷"}, {"toast", "سفارش ثبت شد."}}))
      << out;
  EXPECT_EQ(out["expense"],
            json({{"amount", "۸۵۰۰۰"}, {"description", "bread"}, {"toast", kExpenseSaved}}))
      << out;

  const json state = server_->panel_state();
  ASSERT_EQ(state["orders"].size(), before["orders"].size() + 1) << state["orders"];
  const json& order = state["orders"].back();
  EXPECT_EQ(order["customer_phone"], "09121234567") << order;
  ASSERT_EQ(order["items"].size(), 1u) << order;
  EXPECT_EQ(order["items"][0]["price"], 250000) << order;
  ASSERT_EQ(state["expenses"].size(), before["expenses"].size() + 1) << state["expenses"];
  const json& expense = state["expenses"].back();
  EXPECT_EQ(expense["amount"], 85000) << expense;
  EXPECT_EQ(expense["description"], "bread") << expense;
}

// Keys and presses reach the page in the order the cashier's hands made them, by the X server's
// keyboard and pointer while the page is kept slow to take each key: the expense card's button
// pressed 250 ms and 60 ms after the amount's last key, two fields clicked while the amount's keys
// are on their way, three fields typed at a cashier's pace with Persian text, and Enter with the
// next expense begun at once. Each expense the server receives holds what was typed in each field.
TEST_F(WindowFlowTest, PressesMadeWhileKeysAreOnTheirWayComeAfterThemOnTheLocalTabs) {
  serve(Register::local_tabs);
  json report = play_clean("presses_behind_keys_local");
  ASSERT_TRUE(report.is_object());
  const json out = report["result"];
  for (const char* press : {"button_250", "button_60", "two_clicks", "three_fields"}) {
    EXPECT_EQ(out[press], json({{"toast", kExpenseSaved}, {"amount", ""}})) << press << ": " << out;
  }
  EXPECT_EQ(out["enter_then_next"], json({{"toast", kExpenseSaved}})) << out;

  struct Expense {
    int amount;
    const char* category;
    const char* description;
  };
  const std::vector<Expense> typed = {{123456, "kala", ""},
                                      {85000, "kala", ""},
                                      {123456, "kharid", ""},
                                      {48000, "HU2cat", "نان تازه"},
                                      {31000, "first1", ""}};
  const auto expenses = pushed_payloads(*server_, "expense.create");
  ASSERT_EQ(expenses.size(), typed.size()) << json(expenses);
  for (std::size_t i = 0; i < typed.size(); ++i) {
    EXPECT_EQ(expenses[i]["amount"], typed[i].amount) << expenses[i];
    EXPECT_EQ(expenses[i]["category"], typed[i].category) << expenses[i];
    EXPECT_EQ(expenses[i].value("description", ""), typed[i].description) << expenses[i];
  }
}

// What the window's input line wrote to the log of the last run: a line for each wait that ran
// out its bound (the page never reported the event it waited on).
std::string line_waits_given_up(const std::string& log) {
  std::string found;
  std::size_t start = 0;
  while (start < log.size()) {
    const auto end = std::min(log.find('\n', start), log.size());
    const std::string line = log.substr(start, end - start);
    if (line.rfind("input: ", 0) == 0) found += line + "\n";
    start = end + 1;
  }
  return found;
}

// Keys struck at once after every kind of press of the mouse (a right-click, with and without the
// page keeping its context menu, two right-clicks, chords of the left and right buttons either
// way round, the middle, back and forward buttons, double and triple clicks, a plain click) by
// the X server's keyboard and pointer (keys_after_buttons.js): each key lands in the field
// clicked, reaches the page well within the window's bound of waiting (a frame on a quiet
// machine), and no wait of the window's input ran out its bound (`log`: the run's standard error).
void expect_keys_after_buttons(const json& report, const std::string& log) {
  ASSERT_TRUE(report.is_object());
  const json out = report["result"];
  const std::vector<std::pair<const char*, const char*>> typed = {{"right", "ab"},
                                                                  {"right_twice", "cd"},
                                                                  {"chord_left_right", "ef"},
                                                                  {"chord_right_left", "gh"},
                                                                  {"middle", "ij"},
                                                                  {"back", "kl"},
                                                                  {"forward", "mn"},
                                                                  {"double", "op"},
                                                                  {"triple", "qr"},
                                                                  {"right_kept", "st"},
                                                                  {"left", "uv"}};
  for (const auto& [press, keys] : typed) {
    SCOPED_TRACE(press);
    const std::string value = out[press].value("value", "");
    if (std::string(press) == "middle") {
      // The middle button pastes the desktop's selection first, as it does in any text field.
      EXPECT_TRUE(value.ends_with(keys)) << out;
    } else {
      EXPECT_EQ(value, keys) << out;
    }
    // The machine may stall for a second or two; a key held to the bound is far later.
    EXPECT_LT(out[press]["late"].get<double>(), 3000) << out;
  }
  EXPECT_EQ(line_waits_given_up(log), "");
}

TEST_F(WindowFlowTest, KeysAfterAnyPressOfTheMouseGoOnAtOnceAndLandInTheFieldClicked) {
  serve(Register::local_tabs);
  const json report = play_clean("keys_after_buttons");
  expect_keys_after_buttons(report, read_text_file(dir_ / "stderr.txt"));
}

// The same under a window manager, which holds each press made over the window it manages (to
// give it the focus) while the X server goes on delivering the keys struck after it.
TEST_F(WindowFlowTest, KeysAfterAnyPressOfTheMouseLandInTheFieldClickedUnderAWindowManager) {
  manage_windows();
  serve(Register::local_tabs);
  const json report = play_clean("keys_after_buttons");
  expect_keys_after_buttons(report, read_text_file(dir_ / "stderr.txt"));
}

// Keys struck at once after a drag of the top bar's icon, which the engine takes over (it hands
// the page no button event until the drop), by the X server's keyboard and pointer: after a drag
// let go after a pause, the digits land in the amount clicked after the drop, well within the
// window's bound of waiting, and no wait of the window's input ran out its bound.
TEST_F(WindowFlowTest, KeysAfterADragOfThePagesGoOnAtOnce) {
  serve(Register::local_tabs);
  const json report = play_clean("keys_after_drag");
  ASSERT_TRUE(report.is_object());
  const json out = report["result"];
  EXPECT_EQ(out["drag"].value("amount", ""), "۱۲") << out;
  EXPECT_EQ(out["drag"].value("description", ""), "") << out;
  // The machine may stall for a second or two; a key held to the bound is far later.
  EXPECT_LT(out["drag"]["late"].get<double>(), 3000) << out;
  EXPECT_EQ(line_waits_given_up(read_text_file(dir_ / "stderr.txt")), "");
}

// Busy loops on every processor of the machine while a test runs, as a loaded machine has them;
// they stop when the test ends, and by themselves after the run's limit.
class BusyLoops {
 public:
  BusyLoops() {
    const auto until = std::chrono::steady_clock::now() + kRunLimit;
    const unsigned count = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i) {
      loops_.emplace_back([this, until] {
        while (!stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until) {
        }
      });
    }
  }
  BusyLoops(const BusyLoops&) = delete;
  BusyLoops& operator=(const BusyLoops&) = delete;
  ~BusyLoops() {
    stop_ = true;
    for (std::thread& loop : loops_) loop.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> loops_;
};

// On a machine kept busy, under a window manager that holds each click to give the window the
// focus, with the keyboard's key-code mapping changed by another program just before a click (as a
// scanner plugged in changes it, and the manager then reloads its key bindings while the X server
// delivers the keys struck after the click): the letters typed before the click stay in the
// description, the digits struck at once after it land in the amount, in each of four rounds, and
// no wait of the window's input ran out its bound.
TEST_F(WindowFlowTest, AKeyboardMappingChangedBeforeAClickLetsNoKeyPassTheClickUnderLoad) {
  manage_windows();
  serve(Register::local_tabs);
  json report;
  {
    BusyLoops busy;
    report = play_clean("keys_after_mapping_change");
  }
  ASSERT_TRUE(report.is_object());
  const json rounds = report["result"];
  ASSERT_EQ(rounds.size(), 4u) << rounds;
  for (const json& round : rounds) {
    EXPECT_EQ(round, json({{"description", "نان پنیر"}, {"amount", "۶۴۰۰۰"}})) << rounds;
  }
  EXPECT_EQ(line_waits_given_up(read_text_file(dir_ / "stderr.txt")), "");
}

// The same in the management panel: the custom item's price clicked at once after its title, and
// the expense form's button pressed 250 ms after the amount's last key, typed after the
// description. The panel's server records what was typed in each field.
TEST_F(WindowFlowTest, PressesMadeWhileKeysAreOnTheirWayComeAfterThemInThePanel) {
  serve(Register::panel_all_active);
  const json before = server_->panel_state();
  json report = play_clean("presses_behind_keys_panel");
  ASSERT_TRUE(report.is_object());
  const json out = report["result"];
  EXPECT_EQ(out["custom"],
            json({{"name", "kkPA5"}, {"price", "۱۲۳۴۵۶"}, {"toast", "سفارش ثبت شد."}}))
      << out;
  EXPECT_EQ(out["expense"], json({{"toast", kExpenseSaved}})) << out;

  const json state = server_->panel_state();
  ASSERT_EQ(state["orders"].size(), before["orders"].size() + 1) << state["orders"];
  const json& order = state["orders"].back();
  ASSERT_EQ(order["items"].size(), 1u) << order;
  EXPECT_EQ(order["items"][0]["name"], "kkPA5") << order;
  EXPECT_EQ(order["items"][0]["price"], 123456) << order;
  ASSERT_EQ(state["expenses"].size(), before["expenses"].size() + 1) << state["expenses"];
  const json& expense = state["expenses"].back();
  EXPECT_EQ(expense["amount"], 123456) << expense;
  EXPECT_EQ(expense["description"], "PE12") << expense;
}

// The open orders tab, with 300 orders more than the fixture's, crossed with the scroll bar, End
// and Page Down.
TEST_F(WindowFlowTest, TheOpenOrdersAreCrossedToTheLastWithTheScrollBarEndAndPageDown) {
  serve(Register::panel_all_active);
  add_open_orders();
  expect_orders_crossed(play_clean("long_order_list"));
}

// The same on a cashier's desktop: the window maximised by a window manager, and the thumb dragged
// to the bottom in three long moves, as a quick hand's pointer is reported.
TEST_F(WindowFlowTest, TheOpenOrdersAreCrossedToTheLastInAMaximisedWindowUnderAWindowManager) {
  manage_windows();
  maximised_ = true;
  serve(Register::panel_all_active);
  add_open_orders();
  const json report =
      play_clean("long_order_list", {"--param", "DRAG_STEPS=3", "--param", "DRAG_EVERY=150"});
  expect_orders_crossed(report);
  EXPECT_EQ(report["width"], 1600) << "not maximised";
}

// The inventory with 1,000 stock items in a maximised window under a window manager, crossed by
// the X server's keyboard: End to the last item, then Home back to the first.
TEST_F(WindowFlowTest, TheLongInventoryIsCrossedToItsEndAndBackToItsTopByTheKeyboard) {
  manage_windows();
  maximised_ = true;
  serve(Register::panel_all_active);
  json items = json::array();
  for (int i = 0; i < 1000; ++i) {
    items.push_back({{"id", 30000 + i},
                     {"name", "قلم انبار " + std::to_string(i)},
                     {"unit", "عدد"},
                     {"category", i % 2 == 0 ? "زوج" : "فرد"},
                     {"grams_per_unit", 0},
                     {"is_weight_unit", false},
                     {"reorder_level", 5},
                     {"notes", ""},
                     {"stock", 10},
                     {"unit_cost", 1000}});
  }
  ASSERT_EQ(server_->patch_panel_state({{"accounting", {{"inventory", items}}}}), std::nullopt);
  const json report = play_clean("long_inventory");
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["result"], json({{"first_drawn_few", true},
                                    {"by_end", {{"seen", "30999"}, {"top", false}}},
                                    {"by_home", {{"seen", "30000"}, {"top", true}}}}))
      << report["result"].dump(2);
}

// The lock screen of a register two cashiers share, with the X server's keyboard alone, in a window
// a window manager gives the focus: the PIN typed at once after the lock is answered with the
// request to choose a name, kept, and counted against nobody; Shift+Tab and Enter choose a name and
// bring the focus back to the PIN, which Enter sends. After a lock and after a start the PIN field
// holds the focus.
TEST_F(WindowFlowTest, TheLockScreensKeysGoWhereTheCashiersNextKeyIsMeant) {
  manage_windows();
  serve(Register::local_tabs);
  const json report = play_clean("lock_keyboard");
  ASSERT_TRUE(report.is_object());
  ASSERT_EQ(report["steps"].size(), 2u) << report.dump(2);
  const json& seen = report["steps"][0];
  EXPECT_EQ(seen["after_lock"], "unlock-pin") << seen.dump(2);
  EXPECT_EQ(seen["unchosen"],
            json({{"answers", json::array({kChooseCashier, kChooseCashier, kChooseCashier})},
                  {"kept", "1234"},
                  {"focused", "unlock-pin"},
                  {"chosen", json::array()},
                  {"locked_out", json::array()}}))
      << seen.dump(2);
  EXPECT_EQ(seen["chosen"], json({{"on_name", "cashier-7"},
                                  {"chosen", json::array({kTestCashier})},
                                  {"focused", "unlock-pin"},
                                  {"kept", "1234"}}))
      << seen.dump(2);
  EXPECT_EQ(seen["unlocked"], std::string(kCashierPrefix) + kTestCashier) << seen.dump(2);
  EXPECT_EQ(seen["locked_again"], "unlock-pin") << seen.dump(2);
  EXPECT_EQ(report["result"], json({{"started", "unlock-pin"}})) << report.dump(2);
}

// The close while online with the preference "ask": the choice dialog reads the allowance the
// test server keeps, the backup is chosen by the keyboard, and the process ends with status 0
// only after the snapshot the server holds until the flow has reported has answered.
TEST_F(WindowFlowTest, TheExitBackupOnlineReadsTheAllowanceThenWaitsForTheSnapshot) {
  serve(Register::invoices_only);
  const std::string snapshot = "/panel/cafe/backup/snapshot";
  server_->hold_path(snapshot);
  bool held = false;
  bool open_when_answered = false;
  const auto report_file = report_path(run_name("exit_backup_online"));
  json report =
      play_clean("exit_backup_online", {"--close-by-request"}, [&](const ChildProcess& runner) {
        held = wait_while_running(runner, [&] { return server_->held_at(snapshot) == 1; });
        wait_while_running(runner, [&] { return std::filesystem::exists(report_file); });
        open_when_answered = runner.running();
        server_->release_path(snapshot);
      });
  ASSERT_TRUE(report.is_object());
  json out = report["result"];
  EXPECT_EQ(out["quota"], "باقی\u200cماندهٔ سهمیهٔ پشتیبان روزانه: ۳ از ۳") << out;
  EXPECT_EQ(out["backup_enabled"], true) << out;
  EXPECT_EQ(out["progress"], kProgressHeading) << out;
  EXPECT_EQ(out["choice_gone"], true) << out;
  EXPECT_TRUE(held) << "the snapshot never reached the server";
  EXPECT_TRUE(open_when_answered) << "the window went before the snapshot answered";
  EXPECT_EQ(server_->settings().backup_quota["remaining"], 2);
}

// The online state flips under the cashier's pointer: the flow reads the panel's places online,
// then asks by a panel request to "flow/offline-now" for the open orders' answers to be lost, so
// the panel falls back to its stored copy; once it has read the places offline it asks by one to
// "flow/online-again" for the server to answer again, and the page's next poll brings the panel
// back online.
TEST_F(WindowFlowTest, TheTabsAndTheWorkCardKeepTheirPlacesWhenTheRegisterGoesOfflineAndBack) {
  serve(Register::panel_all_active);
  const auto asked_for = [&](std::string_view what) {
    for (const auto& request : server_->requests_to(ts::Endpoint::panel)) {
      if (request.request.path().find(what) != std::string_view::npos) return true;
    }
    return false;
  };
  bool asked = false;
  bool asked_back = false;
  json report = play_clean("tabs_keep_places", {}, [&](const ChildProcess& runner) {
    asked = wait_while_running(runner, [&] { return asked_for("flow/offline-now"); });
    if (!asked) return;
    server_->script(
        ts::EndpointScript::dropped(ts::Endpoint::panel).at_path("/panel/cafe/orders").always());
    asked_back = wait_while_running(runner, [&] { return asked_for("flow/online-again"); });
    server_->clear_scripts();
  });
  EXPECT_TRUE(asked) << "the flow never asked for the outage";
  EXPECT_TRUE(asked_back) << "the flow never asked for the server back";
  ASSERT_TRUE(report.is_object());
  json out = report["result"];
  EXPECT_EQ(out["tabs_online"], 9) << out;
  EXPECT_EQ(out["moved_offline"], json::array()) << out;
  EXPECT_EQ(out["moved_back"], json::array()) << out;
  EXPECT_EQ(out["back_all"], 9) << out;
  EXPECT_EQ(out["bar_same_offline"], true) << out;
  EXPECT_EQ(out["bar_same_back"], true) << out;
}

TEST_F(WindowFlowTest, TheExitWithAlwaysWaitsForTheServerSnapshotThenEndsTheProcess) {
  serve(Register::invoices_only);
  // The server keeps the snapshot unanswered until the flow has looked at the progress dialog
  // and reported; then it answers.
  const std::string snapshot = "/panel/cafe/backup/snapshot";
  server_->hold_path(snapshot);
  bool held = false;
  bool reported = false;
  bool open_when_answered = false;
  const auto report_file = report_path(run_name("exit_backup"));

  // The runner never destroys the window in this run: it only presses the close button once more
  // after its report. The process ending with status 0 (checked by play) is the page's own
  // destruction, which may come only after the snapshot answered: while the progress dialog is
  // up, every close request is swallowed (see after_second_close below), and a failed snapshot
  // would have left the failure dialog and a window that never went.
  json report = play_clean("exit_backup", {"--close-by-request"}, [&](const ChildProcess& runner) {
    held = wait_while_running(runner, [&] { return server_->held_at(snapshot) == 1; });
    reported = wait_while_running(runner, [&] { return std::filesystem::exists(report_file); });
    open_when_answered = runner.running();
    server_->release_path(snapshot);
  });
  EXPECT_TRUE(held) << "the snapshot never reached the server";
  EXPECT_TRUE(reported) << "the flow never reported";
  EXPECT_TRUE(open_when_answered) << "the window went before the snapshot answered";
  ASSERT_TRUE(report.is_object());
  json first = report["steps"].size() > 0 ? report["steps"][0] : json::object();
  EXPECT_EQ(first["preference"], "always");
  json out = report["result"];
  EXPECT_EQ(out["shown"], json({{"heading", kProgressHeading}, {"buttons", 0}}));
  const json progress_open = json::array({{{"kind", "progress"}, {"open", true}}});
  // The three Escapes reached the page as the keyboard's own, and none closed the dialog.
  EXPECT_EQ(out["after_two"]["escapes"], json::array({true, true})) << out;
  EXPECT_EQ(out["after_three"]["escapes"], json::array({true, true, true})) << out;
  for (const char* moment : {"after_two", "after_three"}) {
    EXPECT_EQ(out[moment]["dialogs"], progress_open) << moment << ": " << out;
    EXPECT_EQ(out[moment]["closes"], 0) << moment << ": " << out;
  }
  EXPECT_EQ(out["after_second_close"], progress_open);
  EXPECT_EQ(out["kinds"], json::array({"progress"}));
  EXPECT_EQ(out["still_open"], true);

  // One snapshot request for the two presses of the close button (and the runner's third).
  std::size_t snapshots = 0;
  for (const auto& request : server_->requests_to(ts::Endpoint::panel)) {
    if (request.request.path().find("/backup/snapshot") != std::string_view::npos) ++snapshots;
  }
  EXPECT_EQ(snapshots, 1u);

  // The data folder is whole: the store opens and holds the invoice and the preference.
  auto store = open_store();
  ASSERT_TRUE(store) << app_error_text(store.error());
  ASSERT_TRUE(first["invoice"].is_string()) << first;
  auto document = load_local_document(**store, 42, first["invoice"].get<std::string>());
  ASSERT_TRUE(document) << app_error_text(document.error());
  ASSERT_TRUE(document->has_value());
  EXPECT_EQ(stored_kind_text(**document), "invoice");
  EXPECT_EQ((*document)->total, 45'000);
  auto preference = load_backup_exit_preference(**store);
  ASSERT_TRUE(preference) << app_error_text(preference.error());
  EXPECT_EQ(*preference, "always");
}

}  // namespace
}  // namespace zelkor::app_test
