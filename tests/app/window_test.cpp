// The real program in a private Xvfb display with a temporary data home and the test server: the
// window opens with its title and size, a command runs through the real WebKit bridge, an
// inline script, a request to another origin and a navigation away are refused, the close
// request reaches the page, and the process ends with the right status. Start-up failures end
// with status 101 and their report.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/app_context.h"
#include "app_fixture.h"
#include "child_process.h"
#include "core/random.h"
#include "platform/user_key_protection.h"
#include "storage/backup.h"
#include "storage/storage.h"

#ifndef ZELKOR_POS_PROGRAM
#define ZELKOR_POS_PROGRAM ""
#endif

namespace zelkor::app_test {
namespace {

constexpr std::chrono::seconds kRunLimit{120};

// The probe that drives the page: a command through the bridge, the shell's refusal of an
// unknown name, the version, then the refusals of the lockdown and the policy.
constexpr const char* kProbe = R"JS(
const out = {};
const bridge = window.__ZELKOR__;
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
await new Promise((r) => setTimeout(r, 300));
out.href_after = location.href;
out.document_title = document.title;
out.icons = typeof window.VeskIcons;
CLOSE_LISTENER
return out;
)JS";

// The page's exit flow: the close request is cancelled, a command runs, then the page destroys
// the window.
constexpr const char* kCancellingListener = R"JS(
await bridge.onCloseRequested((event) => {
  event.preventDefault();
  bridge.invoke('set_backup_exit_preference', {preference: 'never'})
      .then(() => bridge.destroyWindow());
});
)JS";

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(ZELKOR_POS_PROGRAM).empty()) GTEST_SKIP() << "the program is not built";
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

  // Runs the program to its end; its exit status (none when it had to be killed).
  std::optional<int> run(std::map<std::string, std::string> env) {
    auto child =
        ChildProcess::start({ZELKOR_POS_PROGRAM}, env, dir_ / "stdout.txt", dir_ / "stderr.txt");
    if (!child) return std::nullopt;
    return child->wait_for_exit(kRunLimit);
  }

  std::filesystem::path write_probe(const std::string& close_listener) {
    const auto probe = dir_ / "probe.js";
    std::string body = replace_all(kProbe, "SERVER", "'" + server_->base_url() + "'");
    body = replace_all(body, "CLOSE_LISTENER", close_listener);
    std::ofstream(probe) << body;
    return probe;
  }

  std::optional<PrivateDisplay> display_;
  std::filesystem::path dir_;
  std::unique_ptr<ts::TestServer> server_;
};

TEST_F(WindowTest, TheWindowServesThePageRunsCommandsAndRefusesWhatTheLockdownForbids) {
  auto env = environment();
  const auto probe = write_probe("");
  env["ZELKOR_POS_TEST_PROBE"] = probe.string();
  EXPECT_EQ(run(env), 0) << read_text_file(dir_ / "stderr.txt");

  const json report = json::parse(read_text_file(probe.string() + ".result.json"), nullptr, false);
  ASSERT_TRUE(report.is_object()) << read_text_file(dir_ / "stderr.txt");
  EXPECT_EQ(report["title"], WindowSpec{}.title);
  EXPECT_EQ(report["width"], 1280);
  EXPECT_EQ(report["height"], 800);
  EXPECT_GE(report["refused_navigations"], 1);

  const json& out = report["probe"];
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

  const std::string png = read_text_file(probe.string() + ".png");
  ASSERT_GT(png.size(), 1000u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Only the login reached the server: the page's own fetch never left the view.
  EXPECT_TRUE(server_->requests_to(ts::Endpoint::catalog_snapshot).size() == 1u);
}

TEST_F(WindowTest, APageThatCancelsTheCloseEndsTheProcessWhenItDestroysTheWindow) {
  auto env = environment();
  const auto probe = write_probe(kCancellingListener);
  env["ZELKOR_POS_TEST_PROBE"] = probe.string();
  EXPECT_EQ(run(env), 0) << read_text_file(dir_ / "stderr.txt");

  // The page's command ran before the window went: the store holds the preference.
  UserKeyProtection protection(dir_ / "config" / "app.zelkor.pos" / "master.key");
  StorageSeams seams{protection, SystemRandom::instance(), SystemClock::instance()};
  const auto folder = dir_ / "data" / "app.zelkor.pos";
  auto store = open_storage(folder / "pos.sqlite3", folder / "db.key", seams);
  ASSERT_TRUE(store) << app_error_text(store.error());
  auto preference = load_backup_exit_preference(**store);
  ASSERT_TRUE(preference);
  EXPECT_EQ(*preference, "never");
}

TEST_F(WindowTest, AStartFailureEndsWithStatus101AndItsReport) {
  // The data folder's name is taken by a file: setup fails after the window was made.
  std::ofstream(dir_ / "data" / "app.zelkor.pos") << "not a folder";
  EXPECT_EQ(run(environment()), 101);
  const std::string setup = read_text_file(dir_ / "stderr.txt");
  EXPECT_NE(setup.find("Failed to setup app: error encountered during setup hook: "),
            std::string::npos)
      << setup;

  // No display at all.
  auto env = environment();
  env["DISPLAY"] = ":999999";
  EXPECT_EQ(run(env), 101);
  const std::string display = read_text_file(dir_ / "stderr.txt");
  EXPECT_EQ(display.rfind("failed to run Zelkor POS: ", 0), 0u) << display;
}

}  // namespace
}  // namespace zelkor::app_test
