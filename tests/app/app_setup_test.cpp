// Application setup: the server base address from the environment, the data folder and its
// failures, the store that cannot be opened, and the owner-only modes of everything written
// under the data folder and the default backup folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app/app_texts.h"
#include "app/dispatch_command.h"
#include "app_fixture.h"
#include "core/core_texts.h"
#include "testing/file_modes.h"

namespace zelkor::app_test {
namespace {

using test_support::expect_private_tree;
using test_support::mode_of;

TEST(ApiBase, TheVariableIsTakenUnchangedAndOnlyAnUnsetOrUndecodableOneFallsBack) {
  struct Case {
    const char* value;  // null: unset
    std::string expected;
  };
  const std::vector<Case> cases = {
      {nullptr, std::string(kDefaultApiBase)},        {"", ""},
      {"  http://host:1/ ", "  http://host:1/ "},     {"http://host/", "http://host/"},
      {"http://h\xff", std::string(kDefaultApiBase)},
  };
  for (const Case& c : cases) {
    if (c.value == nullptr) {
      ::unsetenv("ZELKOR_POS_API_BASE");
    } else {
      ::setenv("ZELKOR_POS_API_BASE", c.value, 1);
    }
    EXPECT_EQ(api_base_from_environment(), c.expected) << (c.value ? c.value : "<unset>");
  }
  ::unsetenv("ZELKOR_POS_API_BASE");
}

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(init_http_library());
    dir_ = ts::make_test_folder("app", "setup");
  }
  void TearDown() override { ts::remove_test_folder(dir_); }
  SetupOptions options() const {
    SetupOptions o;
    o.data_folder = dir_ / "home" / "app.zelkor.pos";
    o.master_key_file = dir_ / "config" / "master.key";
    o.api_base = "http://127.0.0.1:9/";
    o.printer = std::make_shared<FakeRawPrinter>();
    return o;
  }
  std::filesystem::path dir_;
};

TEST_F(SetupTest, TheFolderIsCreatedOnceAndReusedAndTheClientDropsTheTrailingSlash) {
  for (int start = 0; start < 2; ++start) {
    StateRegistry registry;
    auto done = setup_app(registry, options());
    ASSERT_TRUE(done) << done.error().text;
    EXPECT_TRUE(std::filesystem::exists(dir_ / "home" / "app.zelkor.pos" / "pos.sqlite3"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "home" / "app.zelkor.pos" / "db.key"));
    EXPECT_EQ(registry.services()->state->api().base(), "http://127.0.0.1:9");
    // A second registration is refused and leaves the first one in place.
    EXPECT_FALSE(setup_app(registry, options()));
  }
}

TEST_F(SetupTest, AFileInThePlaceOfTheFolderFailsWithTheSystemsDescription) {
  std::filesystem::create_directories(dir_ / "home");
  std::ofstream(dir_ / "home" / "app.zelkor.pos") << "x";
  StateRegistry registry;
  auto done = setup_app(registry, options());
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().kind, SetupFailureKind::hook);
  EXPECT_FALSE(done.error().text.empty());
  EXPECT_EQ(done.error().text.find("app.zelkor.pos"), std::string::npos) << done.error().text;
  EXPECT_EQ(registry.services(), nullptr);
}

TEST_F(SetupTest, AStoreThatRefusesToOpenIsWhatEveryCommandAnswers) {
  // A key without its database: the store may have been lost, so none is made in its place.
  const auto folder = dir_ / "home" / "app.zelkor.pos";
  {
    StateRegistry first;
    ASSERT_TRUE(setup_app(first, options()));
  }
  std::filesystem::remove(folder / "pos.sqlite3");
  ASSERT_TRUE(std::filesystem::exists(folder / "db.key"));
  StateRegistry registry;
  auto done = setup_app(registry, options());
  ASSERT_TRUE(done) << done.error().text;
  EXPECT_EQ(registry.services(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder / "pos.sqlite3"));

  // The window stays: the page's first calls are answered with the refusal, which names the
  // data folder.
  for (const char* name : {"bootstrap", "status", "create_backup"}) {
    SCOPED_TRACE(name);
    auto answer = dispatch_command_text(registry, name, "{}");
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->resolved);
    const json error = json::parse(answer->json);
    EXPECT_EQ(error.value("code", ""), "storage");
    EXPECT_NE(error.value("message", "").find(folder.string()), std::string::npos) << error;
  }
}

std::map<std::string, std::string> folder_bytes(const std::filesystem::path& folder) {
  std::map<std::string, std::string> bytes;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    bytes[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return bytes;
}

TEST_F(SetupTest, ARefusedStoreIsCopiedAsItIsAndGoesOnOnlyWithoutALostLog) {
  // A store whose write-ahead log was removed after a stop the register did not finish.
  const auto folder = dir_ / "home" / "app.zelkor.pos";
  SetupOptions with_documents = options();
  with_documents.known_folders =
      std::make_shared<FixedKnownFolders>(dir_ / "Documents", dir_ / "home", dir_ / "config");
  {
    StateRegistry first;
    ASSERT_TRUE(setup_app(first, with_documents));
    // The process leaves without closing its store.
    first.services()->state->store().with_connection([](Connection& c) {
      sqlite3_db_config(c.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    });
  }
  ASSERT_TRUE(std::filesystem::remove(folder / "pos.sqlite3-wal"));
  const auto before = folder_bytes(folder);

  StateRegistry registry;
  ASSERT_TRUE(setup_app(registry, with_documents));
  ASSERT_EQ(registry.services(), nullptr);
  auto call = [&](const char* name) {
    auto answer = dispatch_command_text(registry, name, "{}");
    EXPECT_TRUE(answer) << name;
    return std::make_pair(answer->resolved, json::parse(answer->json));
  };
  EXPECT_EQ(call("status").second.value("code", ""), "storage");
  EXPECT_EQ(call("refused_store"),
            std::make_pair(true, json{{"dataFolder", folder.string()}, {"logLost", true}}));

  // The copy: a new folder under the default backup folder, the files as they are.
  const auto [copied, copy] = call("copy_store_files");
  ASSERT_TRUE(copied) << copy;
  const std::filesystem::path copy_folder = copy.value("folder", "");
  EXPECT_EQ(copy_folder.parent_path(), dir_ / "Documents" / "Zelkor POS Backups");
  EXPECT_EQ(copy["files"], json({"pos.sqlite3", "pos.sqlite3-shm", "pos.sqlite3-open", "db.key"}));
  EXPECT_EQ(folder_bytes(copy_folder), before);
  EXPECT_EQ(folder_bytes(folder), before);
  EXPECT_EQ(expect_private_tree(copy_folder), 4u);

  // Going on, once the cashier confirmed: only the note changes, to the mark that the main file is
  // opened as it is; the next start opens the store.
  EXPECT_EQ(call("go_on_without_log"), std::make_pair(true, json(nullptr)));
  auto after = before;
  after["pos.sqlite3-open"] = std::string("ZGON") + std::string(16, '\0');
  EXPECT_EQ(folder_bytes(folder), after);
  EXPECT_EQ(call("go_on_without_log").second.value("code", ""), "validation");
  EXPECT_EQ(call("status").second.value("code", ""), "storage");
  StateRegistry next;
  ASSERT_TRUE(setup_app(next, with_documents));
  ASSERT_NE(next.services(), nullptr);
  // With the store open these commands have nothing to do.
  EXPECT_EQ(dispatch_command_text(next, "refused_store", "{}")->json, "null");
  EXPECT_FALSE(dispatch_command_text(next, "copy_store_files", "{}")->resolved);
}

TEST_F(SetupTest, AnExistingDataFolderLeftOpenToOthersIsNarrowed) {
  const auto folder = dir_ / "home" / "app.zelkor.pos";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  StateRegistry registry;
  auto done = setup_app(registry, options());
  ASSERT_TRUE(done) << done.error().text;
  EXPECT_EQ(mode_of(folder), 0700u);
  // The database, its log and index, the note that it is open, the key.
  EXPECT_EQ(expect_private_tree(folder), 5u);
}

// The process umask is opened wide for the whole run, so only modes set on purpose pass.
class OwnerOnlyFilesTest : public AppTest {
 protected:
  void SetUp() override {
    saved_umask_ = ::umask(0);
    AppTest::SetUp();
  }
  void TearDown() override {
    AppTest::TearDown();
    ::umask(saved_umask_);
  }
  mode_t saved_umask_ = 0;
};

TEST_F(OwnerOnlyFilesTest, ASaleAndABackupLeaveOnlyOwnerOnlyFoldersAndFiles) {
  login();
  const json menu = ok("menu");
  ASSERT_FALSE(menu.empty());
  const json line = {{"name", menu[0]["name"]}, {"qty", 2}, {"unit_price", 0}, {"discount", 0}};
  const json order = ok("create_order", {{"table", "5"}, {"items", {line}}, {"note", ""}});
  ok("settle_order", {{"clientUuid", order["client_uuid"]},
                      {"paymentMethod", "cash"},
                      {"shownTotal", order["total"]}});
  const json info = ok("create_backup");
  EXPECT_EQ(info["integrity"], "ok");
  EXPECT_GE(expect_private_tree(dir_ / "data"), 4u);
  const auto backups = dir_ / "Documents" / "Zelkor POS Backups";
  EXPECT_EQ(info["directory"], backups.string());
  EXPECT_EQ(expect_private_tree(backups), 1u);
  EXPECT_EQ(mode_of(backups / info["file_name"].get<std::string>()), 0600u);
}

}  // namespace
}  // namespace zelkor::app_test
