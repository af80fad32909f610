// Application setup: the server base address from the environment, the data folder and its
// failures, and the store that cannot be opened.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "app_fixture.h"

namespace zelkor::app_test {
namespace {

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
    dir_ = make_temp_folder("setup");
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  SetupOptions options() const {
    SetupOptions o;
    o.data_folder = dir_ / "home" / "app.zelkor.pos";
    o.master_key_file = dir_ / "config" / "master.key";
    o.api_base = "http://127.0.0.1:9/";
    o.start_print_threads = false;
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

TEST_F(SetupTest, AStoreThatCannotBeOpenedNamesTheStoreAndItsCause) {
  std::filesystem::create_directories(dir_ / "home" / "app.zelkor.pos");
  std::ofstream(dir_ / "home" / "app.zelkor.pos" / "db.key") << "sealed under another key";
  StateRegistry registry;
  auto done = setup_app(registry, options());
  ASSERT_FALSE(done);
  const std::string prefix = std::string(kStoreOpenFailedText) + std::string(kStoragePrefix);
  EXPECT_EQ(done.error().text.rfind(prefix, 0), 0u) << done.error().text;
  EXPECT_GT(done.error().text.size(), prefix.size());
  EXPECT_EQ(registry.services(), nullptr);
}

}  // namespace
}  // namespace zelkor::app_test
