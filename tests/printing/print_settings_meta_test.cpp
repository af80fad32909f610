// Loading, storing and saving the print settings on a real encrypted store.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "printing/print_settings_storage.h"
#include "testing/temp_store_fixture.h"

namespace zelkor {
namespace {

using test_support::TempStoreTest;

// Counts the writes that reach the real store, and can refuse reads or writes.
class WatchedMetaStore final : public MetaStore {
 public:
  // Every call is passed on to a StorageMetaStore over the fixture's storage, so the data really
  // lands in the encrypted store.
  explicit WatchedMetaStore(Storage& storage) : inner_(storage) {}
  Result<std::optional<std::string>> get_meta(std::string_view key) override {
    // While fail_reads is set, each read fails with this storage error before the store is
    // touched.
    if (fail_reads) return fail(AppError::storage("disk gone"));
    return inner_.get_meta(key);
  }
  Result<void> set_meta(std::string_view key, std::string_view value) override {
    // Only writes of the one named key are refused, and a refused write is not counted.
    if (fail_writes_of == key) return fail(AppError::storage("disk full"));
    // The count covers every write that gets past the refusal check, before the inner store runs
    // it.
    ++writes;
    return inner_.set_meta(key, value);
  }
  int writes = 0;
  bool fail_reads = false;
  std::string fail_writes_of;

 private:
  StorageMetaStore inner_;
};

// Each test gets a fresh temporary store. The watched wrapper is built after the base SetUp so
// that it wraps the store that set-up prepared.
class PrintSettingsStoreTest : public TempStoreTest {
 protected:
  void SetUp() override {
    TempStoreTest::SetUp();
    watched_ = std::make_unique<WatchedMetaStore>(store());
  }
  // load goes through the watched wrapper so its writes are counted. Tests that call
  // load_print_settings(store()) directly are not counted.
  Result<PrintSettings> load() { return load_print_settings(*watched_); }
  std::unique_ptr<WatchedMetaStore> watched_;
};

// Without a stored record, the first load writes two things: the default record with a fresh
// token, and the name mirrored under printer_name. The second load only reads.
TEST_F(PrintSettingsStoreTest, FirstLoadStoresDefaultsWithANewTokenOnce) {
  ASSERT_TRUE(set_meta(store(), "printer_name", "Old Printer"));
  const auto first = load();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->printer_name, "POS-80");  // the old key is not used without a record
  // 36 is the length of a UUID in its hyphenated text form.
  EXPECT_EQ(first->local_print_token.size(), 36u);
  EXPECT_EQ(meta("print_settings"), *print_settings_json_text(*first));
  EXPECT_EQ(meta("printer_name"), "POS-80");
  EXPECT_EQ(watched_->writes, 2);

  const auto second = load();
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
  EXPECT_EQ(watched_->writes, 2);  // a record within bounds is read without a write
}

// Each text is refused: not JSON, copies above the readable range, a negative port, a real where
// an integer is needed, and an array one longer than the nine members. Each is replaced by
// defaults and rewritten.
TEST_F(PrintSettingsStoreTest, UnreadableRecordsAreReplacedByDefaults) {
  for (const std::string stored :
       {"not json", R"({"copies":300})", R"({"local_print_port":-1})", R"({"copies":2.0})",
        R"(["P","80",1,false,true,"","t",1,"x","y"])"}) {
    ASSERT_TRUE(set_meta(store(), "print_settings", stored));
    const auto loaded = load();
    ASSERT_TRUE(loaded) << stored;
    PrintSettings expected = default_print_settings();
    // The new token is random, so it is copied in before the comparison.
    expected.local_print_token = loaded->local_print_token;
    EXPECT_EQ(*loaded, expected) << stored;
    EXPECT_EQ(loaded->local_print_token.size(), 36u);
    EXPECT_EQ(meta("print_settings"), *print_settings_json_text(*loaded));
  }
}

// Missing members are filled in, and the unknown legacy member is dropped when the record is
// rewritten.
TEST_F(PrintSettingsStoreTest, PartialRecordIsCompletedAndRewrittenInFull) {
  ASSERT_TRUE(set_meta(store(), "print_settings", R"({"copies":2,"legacy":true})"));
  const auto loaded = load();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->copies, 2);
  const std::string stored = *meta("print_settings");
  EXPECT_EQ(stored, *print_settings_json_text(*loaded));
  EXPECT_EQ(stored.find("legacy"), std::string::npos);
}

// With a blank stored name, each load takes printer_name from the old key. The record is not
// rewritten, which the count of 0 writes shows after two rounds.
TEST_F(PrintSettingsStoreTest, BlankNameFallsBackToTheOldKeyEachTime) {
  PrintSettings stored = default_print_settings();
  stored.printer_name = "";
  stored.local_print_token = "fixed-token";
  ASSERT_TRUE(set_meta(store(), "print_settings", *print_settings_json_text(stored)));
  ASSERT_TRUE(set_meta(store(), "printer_name", "Bar Printer"));
  for (int round = 0; round < 2; ++round) {
    const auto loaded = load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->printer_name, "Bar Printer");
    EXPECT_EQ(loaded->local_print_token, "fixed-token");
  }
  EXPECT_EQ(watched_->writes, 0);

  // A stored name needing the trim is normalised and stored.
  ASSERT_TRUE(set_meta(store(), "printer_name", "  Bar Printer  "));
  ASSERT_EQ(load()->printer_name, "Bar Printer");
  EXPECT_EQ(meta("printer_name"), "Bar Printer");
}

// A read error is returned as it came. A write error on the mirrored name comes back after the
// record was already stored, and that record is not rolled back.
TEST_F(PrintSettingsStoreTest, StoreFailuresComeBackUnchanged) {
  watched_->fail_reads = true;
  auto loaded = load();
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), AppError::storage("disk gone"));

  watched_->fail_reads = false;
  watched_->fail_writes_of = "printer_name";
  loaded = load();
  ASSERT_FALSE(loaded);
  // The record itself was written before the mirrored name failed.
  EXPECT_TRUE(meta("print_settings").has_value());
  EXPECT_FALSE(meta("printer_name").has_value());
}

// "\xc3" is a lone lead byte that is not valid UTF-8, so the record cannot be turned into text and
// nothing reaches the store.
TEST_F(PrintSettingsStoreTest, UnwritableRecordIsAnInternalErrorAndWritesNothing) {
  PrintSettings s = default_print_settings();
  s.printer_name = "\xc3";
  const auto stored = store_print_settings(s, *watched_);
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error().kind(), ErrorKind::internal);
  // rfind with position 0 returns 0 only when the payload starts with the fixed message prefix.
  EXPECT_EQ(stored.error().payload().rfind("تنظیمات چاپ ذخیره نشد: ", 0), 0u);
  EXPECT_EQ(watched_->writes, 0);
}

// Eight threads load the settings for the first time at once. A single distinct value in tokens,
// matching a later load, shows that one token was made and kept.
TEST_F(PrintSettingsStoreTest, ConcurrentFirstLoadsMakeOneToken) {
  std::vector<std::thread> threads;
  std::vector<std::string> tokens(8);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    threads.emplace_back([&, i] {
      auto loaded = load_print_settings(store());
      tokens[i] = loaded ? loaded->local_print_token : "failed";
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<std::string>(tokens.begin(), tokens.end()).size(), 1u);
  EXPECT_EQ(load_print_settings(store())->local_print_token, tokens[0]);
}

// Without a device session the save is normalised (copies 9 becomes 5, paper A4 becomes 80, a
// blank name becomes POS-80) and stored without an audit row.
TEST_F(PrintSettingsStoreTest, SaveWithoutSessionStoresNormalisedSettingsOnly) {
  PrintSettings wanted = default_print_settings();
  wanted.copies = 9;
  wanted.paper = "A4";
  wanted.printer_name = "   ";
  const auto saved = apply_print_settings(store(), wanted);
  ASSERT_TRUE(saved) << app_error_text(saved.error());
  EXPECT_EQ(saved->copies, 5);
  EXPECT_EQ(saved->paper, "80");
  EXPECT_EQ(saved->printer_name, "POS-80");
  EXPECT_EQ(*load_print_settings(store()), *saved);
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit"), 0);
}

// With a session, one audit row is written with the session's business and user. Its payload lists
// five settings in key order, with copies already clamped to 5.
TEST_F(PrintSettingsStoreTest, SaveWithSessionWritesItsAuditRow) {
  DeviceSession session;
  session.business_id = 41;
  session.device_uuid = "dev-1";
  session.user_id = 7;
  session.user_name = "cashier";
  session.token = "t";
  ASSERT_TRUE(save_device_session(store(), session));
  PrintSettings wanted = default_print_settings();
  wanted.printer_name = "Kitchen";
  wanted.copies = 9;
  wanted.auto_print = true;
  ASSERT_TRUE(apply_print_settings(store(), wanted));
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit WHERE business_id = 41 AND user_id = 7 AND "
                  "event = 'print_settings_changed' AND payload = "
                  "'{\"auto_print\":true,\"copies\":5,\"paper\":\"80\",\"print_mode\":"
                  "\"thermal\",\"printer_name\":\"Kitchen\"}'"),
            1);
  EXPECT_EQ(meta("printer_name"), "Kitchen");
}

// Dropping the audit table makes the audit write fail. The stored settings and the mirrored name
// then still equal what was there before, so no part of the save remains.
TEST_F(PrintSettingsStoreTest, SaveIsAllOrNothing) {
  const auto before = load_print_settings(store());
  ASSERT_TRUE(before);
  DeviceSession session;
  session.business_id = 1;
  session.device_uuid = "dev";
  session.user_id = 2;
  ASSERT_TRUE(save_device_session(store(), session));
  exec("DROP TABLE audit");
  PrintSettings wanted = *before;
  wanted.printer_name = "Never Stored";
  const auto saved = apply_print_settings(store(), wanted);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), ErrorKind::storage);
  EXPECT_EQ(*load_print_settings(store()), *before);
  EXPECT_EQ(meta("printer_name"), "POS-80");
}

}  // namespace
}  // namespace zelkor
