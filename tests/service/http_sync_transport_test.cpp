// The HTTP transport's two conversions (push item out, push result in) and its calls against
// the test server: the pull reply slot and the failure text of a refused call.
#include "service/http_sync_transport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/core_texts.h"
#include "sync_fixture.h"

namespace zelkor::sync_test {
namespace {

// Each case pairs a pushed-result element with the PushResult it must read as. A member of the
// wrong JSON type takes its fallback: an empty uuid, the refused status, or no value. So "12" and
// 1.0 give no server_id, and neither does 2^63, which is past the signed range, while the int64
// minimum is read as it stands. An array or a bare string reads as all fallbacks.
TEST(PushResultReading, MembersOfTheWrongTypeTakeTheirFallbacks) {
  struct Case {
    json element;
    PushResult expected;
  };
  const std::vector<Case> cases = {
      {json{{"client_uuid", "u"},
            {"status", "synced"},
            {"server_id", 12},
            {"server_version", "3"},
            {"message", "ok"},
            {"conflict", {{"type", "version_mismatch"}}}},
       PushResult{"u", PushStatus::synced, 12, "3", "ok", "version_mismatch"}},
      {json{{"client_uuid", 5}, {"status", nullptr}, {"server_id", "12"}, {"conflict", "x"}},
       PushResult{"", PushStatus::refused, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {json{{"status", ""}, {"server_id", 1.0}, {"server_version", 3}, {"message", false}},
       PushResult{"", PushStatus::refused, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {json{{"server_id", json(std::uint64_t{1} << 63)}, {"conflict", {{"type", 7}}}},
       PushResult{"", PushStatus::refused, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {json{{"server_id", std::numeric_limits<std::int64_t>::min()}},
       PushResult{"", PushStatus::refused, std::numeric_limits<std::int64_t>::min(), std::nullopt,
                  std::nullopt, std::nullopt}},
      {json::array({"u", "synced"}),
       PushResult{"", PushStatus::refused, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {json("synced"),
       PushResult{"", PushStatus::refused, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    // The dumped element in the failure message tells which case failed.
    EXPECT_EQ(push_result_from_value(c.element), c.expected) << c.element.dump();
  }
}

// Only five members go out: device_id, business_id and user_id are left off, and kind is sent
// under "type". The dump lists keys in sorted order, so the expected text is sorted too.
TEST(PushItemValue, CarriesTheFiveMembersOnly) {
  PushItem item;
  item.client_uuid = "u-1";
  item.device_id = "device";
  item.kind = "order.update";
  item.client_created_at = "2026-01-01T00:00:00.5Z";
  item.base_version = "7";
  item.payload = json{{"local_uuid", "o-1"}, {"qty", 1.5}};
  item.business_id = 42;
  item.user_id = 7;
  EXPECT_EQ(push_item_value(item).dump(),
            R"({"base_version":"7","client_created_at":"2026-01-01T00:00:00.5Z",)"
            R"("client_uuid":"u-1","payload":{"local_uuid":"o-1","qty":1.5},)"
            R"("type":"order.update"})");
  // With no base version the member stays in the value, as null.
  item.base_version.reset();
  EXPECT_TRUE(push_item_value(item)["base_version"].is_null());
}

class HttpSyncTransportTest : public SyncTest {};

TEST_F(HttpSyncTransportTest, PullFillsTheSlotAndFailuresCarryTheDisplayText) {
  login();
  const DeviceSession s = session();
  HttpSyncTransport transport(*state_, s.token);
  // A fresh transport holds no pull reply in its slot.
  EXPECT_FALSE(transport.take_pull_reply());

  auto pulled = transport.pull(std::nullopt);
  ASSERT_TRUE(pulled);
  // The log is read on from the first page's cursor until a page brings nothing more.
  const auto pulls = server_->requests_to(ts::Endpoint::sync_pull);
  ASSERT_EQ(pulls.size(), 2u);
  // A pull given no cursor sends an empty cursor on its first page.
  EXPECT_EQ(json::parse(pulls[0].request.body), (json{{"cursor", ""}}));
  EXPECT_EQ(json::parse(pulls[1].request.body), (json{{"cursor", "4"}}));
  // The result's cursor is the one from the last page read.
  EXPECT_EQ(pulled->cursor, "4");
  EXPECT_EQ(pulled->menu.size(), 4u);
  // Taking the reply hands over what the pull returned and empties the slot, so a second take
  // finds nothing.
  auto reply = transport.take_pull_reply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->cursor, pulled->cursor);
  EXPECT_EQ(reply->menu.size(), pulled->menu.size());
  EXPECT_FALSE(transport.take_pull_reply());

  // The pull starts from the cursor it is given.
  server_->clear_requests();
  auto from_two = transport.pull(std::string("2"));
  ASSERT_TRUE(from_two);
  const auto later = server_->requests_to(ts::Endpoint::sync_pull);
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(json::parse(later[0].request.body), (json{{"cursor", "2"}}));
  EXPECT_EQ(from_two->menu.size(), 2u);
  // The reply is taken so that the later empty-slot check reflects only the failed pull.
  static_cast<void>(transport.take_pull_reply());

  // A failed pull leaves the slot empty; the failure is the call's display text.
  server_->script(ts::EndpointScript::respond(ts::Endpoint::sync_pull, 200, "{\"success\":tru"));
  // The scripted body is cut-off JSON, so even with status 200 the pull fails as a transport
  // error.
  auto failed = transport.pull(std::nullopt);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), SyncError::Kind::transport);
  // rfind at position 0 returning 0 means the text starts with the protocol prefix.
  EXPECT_EQ(failed.error().transport_text().rfind(std::string(kProtocolPrefix), 0), 0u)
      << failed.error().transport_text();
  EXPECT_FALSE(transport.take_pull_reply());

  // A transport holding a token the server does not know is refused with the unauthorized text,
  // and the server records no acknowledgement.
  HttpSyncTransport stranger(*state_, "not-a-token");
  auto refused = stranger.ack("1");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().transport_text(), kUnauthorizedText);
  EXPECT_TRUE(server_->acknowledgements().empty());
}

}  // namespace
}  // namespace zelkor::sync_test
