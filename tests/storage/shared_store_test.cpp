// The store shared between threads, and the lookup indexes: made on a sound store, skipped (the
// store still opening) when an old row's payload is not JSON.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "storage/document_store.h"
#include "storage/menu_store.h"
#include "storage/session_store.h"
#include "store_fixture.h"

namespace zelkor::storage_test {
namespace {

using SharedStoreTest = StoreTest;

TEST_F(SharedStoreTest, ThreadsShareTheOneConnection) {
  // A no-op deleter lets each thread hold the fixture's store without any of them owning or
  // freeing it.
  std::shared_ptr<Storage> shared = std::shared_ptr<Storage>(&store(), [](Storage*) {});
  std::vector<std::thread> threads;
  // Four threads of fifty rounds each, every round with its own id, so each table ends with 200
  // rows.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([shared, t] {
      for (int i = 0; i < 50; ++i) {
        const std::string id = std::to_string(t) + "-" + std::to_string(i);
        ASSERT_TRUE(set_meta(*shared, "cloud_print_done_" + id, "1"));
        ASSERT_TRUE(get_meta(*shared, "cloud_print_done_" + id));
        LocalDocument d;
        d.client_uuid = "doc-" + id;
        d.business_id = 1;
        d.device_id = "dev";
        d.kind = DocumentKind::invoice;
        d.payload = "{}";
        ASSERT_TRUE(insert_document_with_outbox(*shared, d));
        ASSERT_TRUE(load_device_session(*shared));
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents"), 200);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 200);
  EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE key LIKE 'cloud_print_done_%'"), 200);
}

TEST_F(SharedStoreTest, OldPayloadThatIsNotJsonDoesNotStopTheOpen) {
  // On a sound store all three lookup indexes are made.
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_schema WHERE name IN ('outbox_local_uuid', "
                  "'outbox_menu_item', 'local_documents_day_total')"),
            3);
  exec("DROP INDEX outbox_local_uuid");
  exec("DROP INDEX outbox_menu_item");
  // The two indexes are dropped so the next open has to build them again, over a row whose payload
  // is not JSON.
  exec(
      "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
      "client_created_at, status) VALUES ('bad', 1, 'd', 1, 'menu.price', '{broken', 'x', "
      "'pending')");
  store_.reset();
  (void)store();  // opens; the indexes that cannot be built are left out
  // The open succeeds without the two outbox indexes, while the documents index, which was not
  // dropped, remains.
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_schema WHERE name IN ('outbox_local_uuid', "
                  "'outbox_menu_item')"),
            0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_schema WHERE name = 'local_documents_day_total'"),
            1);
}

TEST_F(SharedStoreTest, NewPayloadThatIsNotJsonIsRefusedWhole) {
  LocalDocument d;
  d.client_uuid = "not-json";
  d.business_id = 1;
  d.device_id = "dev";
  d.kind = DocumentKind::invoice;
  d.payload = "{broken";
  // The bad payload fails the insert as a storage error, and neither table gets a row: the
  // document and its outbox row go in together or not at all.
  auto r = insert_document_with_outbox(store(), d);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::storage);
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 0);
}

}  // namespace
}  // namespace zelkor::storage_test
