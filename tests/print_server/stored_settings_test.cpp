// The print server reading its settings from a real encrypted store.
#include <gtest/gtest.h>

#include "loopback_client.h"
#include "print_server/local_print_server.h"
#include "printing/print_settings_storage.h"
#include "testing/fake_raw_printer.h"
#include "testing/temp_store_fixture.h"

namespace zelkor {
namespace {

using test_support::http_exchange;

class StoredSettingsServerTest : public test_support::TempStoreTest {};

// The source reads the real store, so the token and the later changes travel through storage and
// not through the test.
TEST_F(StoredSettingsServerTest, FirstRequestMakesTheTokenAndLaterSavesApplyAtOnce) {
  auto printer = std::make_shared<FakeRawPrinter>();
  auto server =
      LocalPrintServer::start(0, std::make_shared<StoragePrintSettingsSource>(store_), printer);
  ASSERT_TRUE(server) << server.error();
  const std::uint16_t port = (*server)->port();

  // Nothing wrote a token before this request, yet afterwards the store holds a 36-character one.
  EXPECT_EQ(http_exchange(port, "GET /health HTTP/1.1\r\n\r\n").body,
            R"({"app":"zelkor-pos","ok":true,"paper":"80","port":17817,"printer":"POS-80"})");
  const auto stored = load_print_settings(store());
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->local_print_token.size(), 36u);

  const auto print = [&](const std::string& token) {
    return http_exchange(port, "POST /print HTTP/1.1\r\nX-Pos-Token: " + token +
                                   "\r\nContent-Length: 3\r\n\r\nabc")
        .code;
  };
  EXPECT_EQ(print(stored->local_print_token), 200);

  PrintSettings changed = *stored;
  changed.printer_name = "Kitchen";
  changed.local_print_token = "new-token";
  ASSERT_TRUE(apply_print_settings(store(), changed));
  // The save takes effect without a restart. The old token now gets 401 and the new one gets 200.
  EXPECT_EQ(print(stored->local_print_token), 401);
  EXPECT_EQ(print("new-token"), 200);
  const auto documents = printer->documents();
  ASSERT_EQ(documents.size(), 2u);
  // Each document carries the printer name in force at its own request, so the two prints show the
  // change from POS-80 to Kitchen.
  EXPECT_EQ(documents[0].printer, "POS-80");
  EXPECT_EQ(documents[1].printer, "Kitchen");
}

}  // namespace
}  // namespace zelkor
