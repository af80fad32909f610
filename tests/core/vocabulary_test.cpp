// The typed vocabulary's texts: each value's text reads back as that value, the texts are the
// exact words of the store and the wire, and any other text is refused (or read as the fallback
// the type names).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document_kind.h"
#include "core/document_state.h"
#include "core/order_status.h"
#include "core/push_status.h"

namespace zelkor {
namespace {

// Texts that differ from a known word only by case, spacing, a NUL or emptiness.
const std::vector<std::string> kNearMisses = {
    "",          " ",        "Pending",  "SYNCED",    "failed ",
    " conflict", "Order",    "INVOICE",  "expense\n", std::string("synced\0", 7),
    "done",      "rejected", "accepted",
};

TEST(DocumentKindText, EachKindReadsBackFromItsStoredText) {
  const std::vector<std::pair<DocumentKind, std::string_view>> table = {
      {DocumentKind::order, "order"},
      {DocumentKind::invoice, "invoice"},
      {DocumentKind::expense, "expense"},
  };
  for (const auto& [kind, text] : table) {
    EXPECT_EQ(document_kind_text(kind), text);
    EXPECT_EQ(document_kind_from_text(text), kind) << text;
  }
  for (const std::string& text : kNearMisses) {
    EXPECT_EQ(document_kind_from_text(text), std::nullopt) << "'" << text << "'";
  }
}

TEST(DocumentStateText, EachStateReadsBackFromItsStoredText) {
  const std::vector<std::pair<DocumentState, std::string_view>> table = {
      {DocumentState::pending, "pending"},
      {DocumentState::synced, "synced"},
      {DocumentState::failed, "failed"},
      {DocumentState::conflict, "conflict"},
  };
  for (const auto& [state, text] : table) {
    EXPECT_EQ(document_state_text(state), text);
    EXPECT_EQ(document_state_from_text(text), state) << text;
  }
  // "sending" and "duplicate" are outbox statuses, never document states.
  for (const std::string& text : kNearMisses) {
    EXPECT_EQ(document_state_from_text(text), std::nullopt) << "'" << text << "'";
  }
  EXPECT_EQ(document_state_from_text("sending"), std::nullopt);
  EXPECT_EQ(document_state_from_text("duplicate"), std::nullopt);
}

TEST(OrderStatusText, EachStatusReadsBackAndHasItsOwnRules) {
  struct Case {
    OrderStatus status;
    std::string_view text;
    bool settable;
    bool final_status;
    bool editable;
  };
  const std::vector<Case> table = {
      {OrderStatus::pending, "pending", false, false, true},
      {OrderStatus::confirmed, "confirmed", true, false, true},
      {OrderStatus::preparing, "preparing", true, false, false},
      {OrderStatus::ready, "ready", true, false, false},
      {OrderStatus::completed, "completed", true, true, false},
      {OrderStatus::trashed, "trashed", false, true, false},
      {OrderStatus::awaiting_settlement, "awaiting_settlement", false, false, false},
  };
  for (const Case& c : table) {
    EXPECT_EQ(order_status_text(c.status), c.text);
    EXPECT_EQ(order_status_from_text(c.text), c.status) << c.text;
    EXPECT_EQ(order_status_settable(c.status), c.settable) << c.text;
    EXPECT_EQ(order_status_final(c.status), c.final_status) << c.text;
    EXPECT_EQ(order_status_editable(c.status), c.editable) << c.text;
  }
  for (const std::string& text : kNearMisses) {
    EXPECT_EQ(order_status_from_text(text), std::nullopt) << "'" << text << "'";
  }
  EXPECT_EQ(order_status_from_text("Ready"), std::nullopt);
  EXPECT_EQ(order_status_from_text("settled"), std::nullopt);
}

TEST(PushStatusText, TheThreeOutcomesReadBackAndEverythingElseIsARefusal) {
  const std::vector<std::pair<PushStatus, std::string_view>> table = {
      {PushStatus::synced, "synced"},
      {PushStatus::duplicate, "duplicate"},
      {PushStatus::conflict, "conflict"},
      {PushStatus::refused, "failed"},
  };
  for (const auto& [status, text] : table) {
    EXPECT_EQ(push_status_text(status), text);
    EXPECT_EQ(push_status_from_text(text), status) << text;
  }
  for (const std::string& text : kNearMisses) {
    EXPECT_EQ(push_status_from_text(text), PushStatus::refused) << "'" << text << "'";
  }
  EXPECT_EQ(push_status_from_text("pending"), PushStatus::refused);
  EXPECT_EQ(push_status_from_text("sending"), PushStatus::refused);
}

}  // namespace
}  // namespace zelkor
