#include "core/sync_error.h"

#include <gtest/gtest.h>

#include <string>

#include "core/core_texts.h"

namespace zelkor {
namespace {

TEST(SyncErrorTest, TextsNameTheirKind) {
  EXPECT_EQ(sync_error_text(SyncError::transport("timed out")), "transport error: timed out");
  EXPECT_EQ(sync_error_text(SyncError::transport("")), "transport error: ");
  EXPECT_EQ(sync_error_text(SyncError::outbox(OutboxError::not_found)),
            "outbox error: outbox entry not found");
}

TEST(SyncErrorTest, ConvertsToValidationOrNetwork) {
  const AppError outbox = core_error_to_app_error(SyncError::outbox(OutboxError::not_found));
  EXPECT_EQ(outbox, AppError::validation("outbox entry not found"));
  EXPECT_EQ(app_error_text(outbox), "outbox entry not found");

  // The HTTP transport passes a call's failure on as its display text, so a network failure
  // comes back behind the network prefix twice, and a refused token behind it once.
  const std::string network_text = app_error_text(AppError::network("connection reset"));
  const AppError twice = core_error_to_app_error(SyncError::transport(network_text));
  EXPECT_EQ(twice.kind(), ErrorKind::network);
  EXPECT_EQ(twice.payload(), network_text);
  EXPECT_EQ(app_error_text(twice),
            std::string(kNetworkPrefix) + std::string(kNetworkPrefix) + "connection reset");

  const AppError refused =
      core_error_to_app_error(SyncError::transport(app_error_text(AppError::unauthorized())));
  EXPECT_EQ(app_error_text(refused), std::string(kNetworkPrefix) + std::string(kUnauthorizedText));
  EXPECT_EQ(serialize_app_error(refused).dump(),
            nlohmann::json({{"code", "network"}, {"message", app_error_text(refused)}}).dump());
}

}  // namespace
}  // namespace zelkor
