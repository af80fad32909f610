// Menu item versions through sync runs against the test server, with versions that are opaque
// texts: whatever order the texts sort in, the register ends at the server's latest version, so
// the next local change is based on it and syncs without a conflict.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "service/menu_changes.h"
#include "service/sync_run.h"
#include "storage/menu_store.h"
#include "sync_fixture.h"

namespace zelkor::sync_test {
namespace {

class MenuVersionsTest : public SyncTest {
 protected:
  // A server-side item whose version N is sent as labels[N - 1].
  void put_item(std::int64_t id, const std::vector<std::string>& labels, std::int64_t price) {
    server_->put_menu_item(ts::ServerMenuItem{id, "Tea", "Hot", price, true, 1, labels});
  }

  std::string local_version(std::int64_t id) {
    return text("SELECT version FROM menu_items WHERE business_id = 42 AND id = " +
                std::to_string(id));
  }

  std::optional<std::int64_t> server_price(std::int64_t id) {
    for (const auto& item : server_->menu()) {
      if (item.id == id) return item.price;
    }
    return std::nullopt;
  }

  // A local price change synced at once; the status of its operation afterwards.
  std::string change_price_and_sync(std::int64_t id, std::int64_t price) {
    auto changed = set_menu_item_price(*state_, id, price);
    EXPECT_TRUE(changed) << app_error_text(changed.error());
    auto synced = run_sync(*state_);
    EXPECT_TRUE(synced) << app_error_text(synced.error());
    return text("SELECT status FROM outbox ORDER BY rowid DESC LIMIT 1");
  }
};

TEST_F(MenuVersionsTest, OpaqueVersionsEndAtTheServersLatest) {
  struct Case {
    const char* name;
    std::vector<std::string> labels;  // the server's versions 1, 2, 3, 4
    bool pull_carries_menu;           // false: the pulls bring nothing, only the push answers
  };
  // The cases whose pulls bring nothing come last: until then every pull carries the changes.
  const Case cases[] = {
      {"v9 then v10", {"v8", "v9", "v10", "v11"}, true},
      {"b after a", {"0", "a", "b", "c"}, true},
      {"newer versions sort lower", {"z", "y", "x", "w"}, true},
      {"decimal texts", {"9", "10", "11", "12"}, true},
      {"v9 then v10, from the push answers only", {"v8", "v9", "v10", "v11"}, false},
      {"lower-sorting versions from the push answers only", {"z", "y", "x", "w"}, false},
  };
  constexpr std::int64_t kFirstItem = 501;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    put_item(kFirstItem + static_cast<std::int64_t>(i), cases[i].labels, 30000);
  }
  ASSERT_NO_FATAL_FAILURE(login());  // the catalogue snapshot brings every item's first version

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::int64_t id = kFirstItem + static_cast<std::int64_t>(i);
    auto settings = server_->settings();
    settings.pull_page_size = c.pull_carries_menu ? 100 : 0;
    server_->set_settings(settings);
    ASSERT_EQ(local_version(id), c.labels[0]);

    // A local change the server accepts: its answer (and the pull) name the next version.
    EXPECT_EQ(change_price_and_sync(id, 31000), "synced");
    EXPECT_EQ(local_version(id), c.labels[1]);

    std::size_t latest = 1;
    if (c.pull_carries_menu) {
      // A change made at the server reaches the register by the pull alone.
      put_item(id, c.labels, 32000);
      ASSERT_TRUE(run_sync(*state_));
      latest = 2;
      EXPECT_EQ(local_version(id), c.labels[latest]);
    }

    // The next local change is based on the server's latest version: no conflict.
    EXPECT_EQ(change_price_and_sync(id, 33000), "synced");
    EXPECT_EQ(local_version(id), c.labels[latest + 1]);
    EXPECT_EQ(server_price(id), 33000);
  }
}

}  // namespace
}  // namespace zelkor::sync_test
