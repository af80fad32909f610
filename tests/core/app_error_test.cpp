/*
 * Checks how AppError values become JSON through serialize_app_error and text through
 * app_error_text. Kinds without a payload give only code and message, prefixed kinds join a fixed
 * prefix to their payload, and server-coded errors merge an object of details beside code and
 * message. A delivery member appears only for a known delivery. Every serialized message is
 * compared to app_error_text of the same error, so the two must agree.
 */
#include "core/app_error.h"

#include <gtest/gtest.h>

#include "core/core_texts.h"

namespace zelkor {
namespace {

using nlohmann::json;

TEST(AppErrorTest, KindsWithoutPayloadGiveExactlyCodeAndMessage) {
  const std::pair<AppError, const char*> cases[] = {
      {AppError::unauthorized(), "unauthorized"},       {AppError::locked(), "locked"},
      {AppError::offline_blocked(), "offline_blocked"}, {AppError::not_allowed(), "not_allowed"},
      {AppError::update_required(), "update_required"},
  };
  for (const auto& [error, code] : cases) {
    json out = serialize_app_error(error);
    // A size of two means nothing else, neither delivery nor details, is added; the code is
    // streamed so a failure names the kind.
    EXPECT_EQ(out.size(), 2u) << code;
    EXPECT_EQ(out["code"], code);
    EXPECT_EQ(out["message"], app_error_text(error));
    EXPECT_FALSE(app_error_text(error).empty());
  }
}

TEST(AppErrorTest, PrefixedKindsPutThePayloadRightAfterThePrefix) {
  AppError error = AppError::network("timed out");
  EXPECT_EQ(app_error_text(error), std::string(kNetworkPrefix) + "timed out");
  EXPECT_EQ(serialize_app_error(error).dump(),
            json({{"code", "network"}, {"message", app_error_text(error)}}).dump());
  // The storage prefix carries its zero-width non-joiner.
  EXPECT_NE(std::string(kStoragePrefix).find("\u200c"), std::string::npos);
  EXPECT_EQ(app_error_text(AppError::validation("bad")), "bad");
  EXPECT_EQ(app_error_text(AppError::internal("x")), std::string(kInternalPrefix) + "x");
}

TEST(AppErrorTest, ServerCodedCopiesDetailsButNotCodeOrMessage) {
  json details = {{"code", "  raw  "}, {"message", "m"}, {"Code", 1}, {"codes", 2}, {"limit", 5}};
  // The first argument is the message and the second the code; the details' own "code" and
  // "message" are dropped while near misses such as "Code" and "codes" stay, and keys print sorted
  // because json's default object keeps them so.
  AppError error = AppError::server_coded("", "raw", details);
  EXPECT_EQ(app_error_text(error), "");
  json out = serialize_app_error(error);
  EXPECT_EQ(out.dump(), R"({"Code":1,"code":"raw","codes":2,"limit":5,"message":""})");
  // Details that are not an object add nothing.
  EXPECT_EQ(serialize_app_error(AppError::server_coded("m", "c", json::array({1}))).size(), 2u);
}

TEST(AppErrorTest, DeliveryIsWrittenOnlyWhenItIsKnown) {
  const std::pair<Delivery, const char*> cases[] = {
      {Delivery::not_sent, "not_sent"},
      {Delivery::unreached, "unreached"},
      {Delivery::lost, "lost"},
      {Delivery::unknown, nullptr}};
  for (const auto& [delivery, name] : cases) {
    const json out = serialize_app_error(AppError::protocol("x").with_delivery(delivery));
    EXPECT_EQ(out.value("code", ""), "protocol");
    // A null name stands for Delivery::unknown, which must leave the member out entirely.
    if (name == nullptr) {
      EXPECT_FALSE(out.contains("delivery"));
    } else {
      EXPECT_EQ(out.value("delivery", ""), name);
    }
  }
}

}  // namespace
}  // namespace zelkor
