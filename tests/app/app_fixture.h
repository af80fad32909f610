// The shared fixture of the command tests: the project's test server on 127.0.0.1 with its seeded
// menu, a fresh data folder with a real SQLCipher store set up as the program sets it up (print
// threads left out, an in-memory printer), and helpers that call commands through
// dispatch_command exactly as the page's calls arrive.
// Owned by one test; the server serves on its own threads.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "api/http_library.h"
#include "app/app_setup.h"
#include "app/dispatch_command.h"
#include "test_server.h"
#include "testing/fake_raw_printer.h"
#include "testing/temp_folder.h"

namespace zelkor::app_test {

using nlohmann::json;

// Records the folders it is asked to show instead of starting a file manager.
class RecordingFolderOpener final : public FolderOpener {
 public:
  Expected<void, std::string> open_folder(const std::filesystem::path& folder) override {
    opened.push_back(folder);
    return {};
  }
  std::vector<std::filesystem::path> opened;
};
namespace ts = zelkor::test_support;

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(init_http_library());
    dir_ = ts::make_test_folder("app", "commands");
    ts::TestServerOptions options;
    options.seed_menu = true;
    auto started = ts::TestServer::start(options);
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
    printer_ = std::make_shared<FakeRawPrinter>();
    SetupOptions setup;
    setup.data_folder = dir_ / "data";
    setup.master_key_file = dir_ / "config" / "master.key";
    setup.api_base = server_->base_url();
    setup.http_timeouts = http_timeouts_;
    setup.printer = printer_;
    setup.folder_opener = opener_;
    setup.known_folders =
        std::make_shared<FixedKnownFolders>(dir_ / "Documents", dir_ / "data", dir_ / "config");
    auto done = setup_app(registry_, setup);
    ASSERT_TRUE(done) << done.error().text;
  }

  void TearDown() override {
    server_.reset();
    ts::remove_test_folder(dir_);
  }

  // A call that must name a command.
  CommandAnswer call(std::string_view name, json args = json::object()) {
    auto answer = dispatch_command(registry_, name, std::move(args));
    EXPECT_TRUE(answer) << name << " was not handled";
    return answer ? *answer : CommandAnswer::reject_text("not handled");
  }

  // The resolved value of a call that must succeed.
  json ok(std::string_view name, json args = json::object()) {
    CommandAnswer answer = call(name, std::move(args));
    EXPECT_TRUE(answer.resolved) << name << " rejected: " << answer.json;
    return json::parse(answer.json, nullptr, false);
  }

  // The rejection value of a call that must fail.
  json rejected(std::string_view name, json args = json::object()) {
    CommandAnswer answer = call(name, std::move(args));
    EXPECT_FALSE(answer.resolved) << name << " resolved: " << answer.json;
    return json::parse(answer.json, nullptr, false);
  }

  json login() {
    return ok("login", {{"username", "cashier"}, {"password", "secret"}, {"pin", "1234"}});
  }

  AppState& state() { return *registry_.services()->state; }

  // The commands' server client's time-outs; a fixture sets them before SetUp.
  HttpTimeouts http_timeouts_;
  std::filesystem::path dir_;
  std::unique_ptr<ts::TestServer> server_;
  std::shared_ptr<FakeRawPrinter> printer_;
  std::shared_ptr<RecordingFolderOpener> opener_ = std::make_shared<RecordingFolderOpener>();
  StateRegistry registry_;
};

}  // namespace zelkor::app_test
