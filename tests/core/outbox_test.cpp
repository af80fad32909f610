/*
 * Checks the outbox's plain operations: status texts and their read-back, counts of unsynced and
 * conflicting entries, the push order of pending entries, the four mark functions, and the UUID
 * format check. The push order ranks pending entries by parsed instant, then by uuid bytes, then
 * by list position, and puts unreadable times last in text byte order. Each mark function finds
 * the first entry whose uuid matches exactly and changes only its own fields. If no uuid matches,
 * it returns a not_found error and leaves the list untouched.
 */
#include "core/outbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelkor {
namespace {

// Everything but the uuid, time text and status is fixed, so ordering and mark checks turn only on
// those three.
OutboxEntry entry(std::string uuid, std::string created_at,
                  OutboxStatus status = OutboxStatus::pending) {
  OutboxEntry e;
  e.client_uuid = std::move(uuid);
  e.business_id = 7;
  e.device_id = "dev-1";
  e.user_id = 3;
  e.kind = "invoice.create";
  e.payload = {{"total", 1000}};
  e.client_created_at = std::move(created_at);
  e.status = status;
  return e;
}

// An entry that has been through a few rounds already: every optional field is set.
OutboxEntry worn_entry(std::string uuid) {
  // Status sending keeps it out of the pending order. Every optional field is set so that a
  // whole-entry comparison shows any field a mark changes or clears.
  OutboxEntry e = entry(std::move(uuid), "2024-05-01T10:00:00Z", OutboxStatus::sending);
  e.attempts = 3;
  e.base_version = "b1";
  e.last_error = "old error";
  e.server_id = 41;
  e.server_version = "v41";
  e.processed_at = "2024-05-01T09:00:00Z";
  return e;
}

std::vector<std::string> uuids_at(const std::vector<OutboxEntry>& entries,
                                  const std::vector<std::size_t>& positions) {
  std::vector<std::string> out;
  // at throws on a bad index, so a wrong position becomes a test error rather than a wild read.
  for (std::size_t p : positions) out.push_back(entries.at(p).client_uuid);
  return out;
}

TEST(OutboxStatusTest, StoredTextsReadBackByExactBytes) {
  for (auto status : {OutboxStatus::pending, OutboxStatus::sending, OutboxStatus::synced,
                      OutboxStatus::duplicate, OutboxStatus::failed, OutboxStatus::conflict}) {
    EXPECT_EQ(outbox_status_from_text(outbox_status_text(status)), status)
        << outbox_status_text(status);
  }
  EXPECT_EQ(outbox_status_text(OutboxStatus::duplicate), "duplicate");
  EXPECT_EQ(outbox_status_text(OutboxStatus::conflict), "conflict");
  // Anything not exactly one of the five other texts reads as pending.
  for (const char* text : {"", "SYNCED", "Failed", "conflict ", " sending", "done", "pending"}) {
    EXPECT_EQ(outbox_status_from_text(text), OutboxStatus::pending) << "'" << text << "'";
  }
  // The explicit length 7 keeps the trailing NUL byte, so the text is not exactly "synced".
  EXPECT_EQ(outbox_status_from_text(std::string_view("synced\0", 7)), OutboxStatus::pending);
}

TEST(OutboxCountTest, CountsUnsyncedAndConflicts) {
  std::vector<OutboxEntry> all = {
      entry("a", "t", OutboxStatus::pending),  entry("b", "t", OutboxStatus::sending),
      entry("c", "t", OutboxStatus::synced),   entry("d", "t", OutboxStatus::duplicate),
      entry("e", "t", OutboxStatus::failed),   entry("f", "t", OutboxStatus::conflict),
      entry("g", "t", OutboxStatus::conflict),
  };
  // Unsynced counts pending, sending, failed and conflict, which is 5 of these 7. Only synced and
  // duplicate count as done.
  EXPECT_EQ(count_unsynced(all), 5u);
  EXPECT_EQ(count_conflicts(all), 2u);
  // Only the entry whose status is pending is listed. sending, failed and conflict entries are
  // never offered for push.
  EXPECT_EQ(pending_indices(all), std::vector<std::size_t>{0});

  std::vector<OutboxEntry> done = {entry("a", "t", OutboxStatus::synced),
                                   entry("b", "t", OutboxStatus::duplicate)};
  EXPECT_EQ(count_unsynced(done), 0u);
  EXPECT_EQ(count_unsynced({}), 0u);
  EXPECT_EQ(count_conflicts({}), 0u);
  EXPECT_TRUE(pending_indices({}).empty());
  EXPECT_TRUE(pending_in_order({}).empty());
}

TEST(OutboxPushOrderTest, OrdersByInstantNotByTextBytes) {
  // Byte order would put "42.52Z" before "42.5Z" and "42.1Z" before "42Z": an edit could go out
  // before the create it changes.
  std::vector<OutboxEntry> entries = {
      entry("u1", "2024-05-01T10:00:42.52Z"),
      entry("u2", "2024-05-01T10:00:42.5Z"),
      entry("u3", "2024-05-01T10:00:42.1Z"),
      entry("u4", "2024-05-01T10:00:42Z"),
      entry("u5", "2024-05-01T10:00:41.999999999Z"),
      entry("u6", "2024-05-01T13:30:43+03:30"),  // 10:00:43Z
  };
  const std::vector<OutboxEntry> before = entries;
  // Times are parsed down to nanoseconds with their offset applied. 13:30:43+03:30 is 10:00:43Z,
  // so u6 is last, and 41.999999999 precedes 42.
  EXPECT_EQ(uuids_at(entries, pending_in_order(entries)),
            (std::vector<std::string>{"u5", "u4", "u3", "u2", "u1", "u6"}));
  EXPECT_EQ(entries, before);  // the stored texts are not touched
}

TEST(OutboxPushOrderTest, TiesGoByUuidBytesThenListOrder) {
  std::vector<OutboxEntry> entries = {
      entry("b", "2024-05-01T10:00:00Z"),
      entry("\xc3\xa9", "2024-05-01T10:00:00Z"),  // high byte sorts after ASCII
      entry("a", "2024-05-01T13:30:00+03:30"),    // same instant in another offset
      entry("ab", "2024-05-01T10:00:00.000Z"),    // a prefix sorts first: "a" < "ab"
      entry("b", "2024-05-01T10:00:00Z", OutboxStatus::pending),
  };
  entries[4].payload = {{"second", true}};
  const auto order = pending_in_order(entries);
  // All five name the same instant, so order falls to uuid bytes. "a" (index 2) comes before "ab"
  // (3), then "b" (0). Bytes compare unsigned, so the two-byte uuid starting 0xC3 (1) goes after
  // both "b" entries. The two "b" entries keep list order, 0 before 4.
  EXPECT_EQ(order, (std::vector<std::size_t>{2, 3, 0, 4, 1}));
}

TEST(OutboxPushOrderTest, UnreadableTimesFollowReadableOnesInByteOrder) {
  std::vector<OutboxEntry> entries = {
      entry("x1", "yesterday"),
      entry("x2", "2024-05-01T10:00:00"),  // no offset: not a date-time
      entry("x3", "2099-01-01T00:00:00Z"),
      entry("x4", ""),
      entry("x5", "2024-02-30T10:00:00Z"),  // no such day
      entry("x6", "2000-01-01T00:00:00Z", OutboxStatus::failed),
      entry("x7", "2024-01-01T00:00:00Z", OutboxStatus::sending),
      entry("x8", "1999-12-31T23:59:59Z"),
  };
  // The failed x6 and the sending x7 are dropped. The readable x8 (1999) and x3 (2099) come first.
  // The unreadable ones follow by their time text bytes: "" (x4), then "2024-02…" (x5), then
  // "2024-05…" (x2), then "yesterday" (x1).
  EXPECT_EQ(uuids_at(entries, pending_in_order(entries)),
            (std::vector<std::string>{"x8", "x3", "x4", "x5", "x2", "x1"}));
}

TEST(OutboxMarkTest, EachMarkChangesOnlyItsFields) {
  const OutboxEntry worn = worn_entry("u");

  std::vector<OutboxEntry> list = {worn};
  ASSERT_TRUE(mark_failed(list, "u", "refused"));
  OutboxEntry want = worn;
  want.status = OutboxStatus::failed;
  want.last_error = "refused";
  EXPECT_EQ(list[0], want);

  list = {worn};
  ASSERT_TRUE(mark_conflict(list, "u", ""));
  want = worn;
  want.status = OutboxStatus::conflict;
  want.last_error = "";  // an empty text stays a text
  EXPECT_EQ(list[0], want);

  list = {worn};
  // mark_synced clears last_error and writes id, version and processed_at, even when the version
  // is empty.
  ASSERT_TRUE(mark_synced(list, "u", 99, "", "2024-05-02T00:00:00Z"));
  want = worn;
  want.status = OutboxStatus::synced;
  want.last_error.reset();
  want.server_id = 99;
  want.server_version = "";
  want.processed_at = "2024-05-02T00:00:00Z";
  EXPECT_EQ(list[0], want);

  list = {worn};
  ASSERT_TRUE(mark_duplicate(list, "u", 100, std::nullopt));
  want = worn;
  want.status = OutboxStatus::duplicate;
  want.server_id = 100;  // version, last_error and processed_at kept
  EXPECT_EQ(list[0], want);

  // want still holds the duplicate with id 100 from the step above. An empty string_view differs
  // from nullopt and overwrites the version with an empty text.
  list = {worn};
  ASSERT_TRUE(mark_duplicate(list, "u", 0, std::string_view{}));
  want.server_id = 0;
  want.server_version = "";
  EXPECT_EQ(list[0], want);
}

TEST(OutboxMarkTest, FindsTheFirstExactMatchOrLeavesTheListAlone) {
  std::vector<OutboxEntry> list = {entry("aa", "t1"), entry("AB", "t2"), entry("AB", "t3")};
  ASSERT_TRUE(mark_conflict(list, "AB", "c"));
  EXPECT_EQ(list[1].status, OutboxStatus::conflict);
  EXPECT_EQ(list[2].status, OutboxStatus::pending);  // later duplicates never touched

  const std::vector<OutboxEntry> before = list;
  // Matching is exact and case-sensitive, so a different case, a prefix, a trailing space or an
  // empty uuid each match nothing.
  for (const char* uuid : {"ab", "AA", "a", "aa ", ""}) {
    // Each mark returns a value with an error(). All four run for each uuid, and then the list is
    // checked as a whole.
    const auto failures = {
        mark_failed(list, uuid, "x"),
        mark_conflict(list, uuid, "x"),
        mark_synced(list, uuid, 1, "v", "p"),
        mark_duplicate(list, uuid, 1, "v"),
    };
    for (const auto& result : failures) {
      ASSERT_FALSE(result) << uuid;
      EXPECT_EQ(result.error(), OutboxError::not_found);
    }
    EXPECT_EQ(list, before) << uuid;
  }
  EXPECT_EQ(outbox_error_text(OutboxError::not_found), "outbox entry not found");
  std::vector<OutboxEntry> empty;
  // An empty list gives not_found as well.
  EXPECT_FALSE(mark_failed(empty, "aa", "x"));
}

TEST(OutboxUuidTest, AcceptsOnlyLowercaseHyphenatedVersionOneToFive) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Accepted texts are 36 characters: lowercase hex with hyphens in the 8-4-4-4-12 layout, a
  // version digit from 1 to 5, and here variant digits 8, 9, a and b. Variants 7 and c are
  // rejected, as are braces, a missing hyphen, an extra digit and any non-hex or upper-case
  // character.
  const Case cases[] = {
      {"123e4567-e89b-12d3-a456-426614174000", true},
      {"00000000-0000-4000-8000-000000000000", true},
      {"ffffffff-ffff-5fff-bfff-ffffffffffff", true},
      {"aaaaaaaa-aaaa-3aaa-9aaa-aaaaaaaaaaaa", true},
      {"123E4567-e89b-12d3-a456-426614174000", false},  // upper case
      {"123e4567-e89b-12d3-a456-42661417400A", false},
      {"123e4567-e89b-02d3-a456-426614174000", false},  // version 0
      {"123e4567-e89b-62d3-a456-426614174000", false},  // version 6
      {"123e4567-e89b-12d3-c456-426614174000", false},  // variant c
      {"123e4567-e89b-12d3-7456-426614174000", false},  // variant 7
      {"123e4567e89b12d3a456426614174000", false},      // 32 characters
      {"{123e4567-e89b-12d3-a456-426614174000}", false},
      {"123e4567-e89b-12d3-a456-4266141740000", false},
      {"123e4567_e89b-12d3-a456-426614174000", false},
      {"123e4567-e89b-12d3-a456-42661417400g", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_lowercase_uuid(c.text), c.ok) << c.text;
}

}  // namespace
}  // namespace zelkor
