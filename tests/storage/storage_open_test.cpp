// Opening the store: key file and database on first and later starts, the failure texts, the
// encryption on disk, the fingerprint, and the lock and rollback contract of transactions.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "storage/document_store.h"
#include "storage/session_store.h"
#include "storage/storage_texts.h"
#include "store_fixture.h"

namespace zelkor::storage_test {
namespace {

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

using StoreOpenTest = StoreTest;

// On first start the data folder is created along with the key file and the database, and the
// database's first bytes are checked once it is closed.
TEST_F(StoreOpenTest, FirstStartMakesKeyFileAndEncryptedDatabase) {
  // The folder must not exist yet, so everything found afterwards was made by this open.
  ASSERT_FALSE(std::filesystem::exists(dir_ / "data"));
  Storage& s = store();
  EXPECT_EQ(s.path(), db_path_);
  ASSERT_TRUE(std::filesystem::exists(key_path_));

  // The key file is exactly the sealed 32 key bytes.
  const std::string blob = read_file(key_path_);
  // The sealed blob is turned into bytes so the fake protection can unseal it and the result can
  // be compared with the key the store uses.
  const std::vector<std::uint8_t> sealed(blob.begin(), blob.end());
  auto unsealed = protection_.unprotect(sealed);
  ASSERT_TRUE(unsealed);
  ASSERT_EQ(unsealed->size(), 32u);
  EXPECT_TRUE(std::equal(unsealed->begin(), unsealed->end(), s.key().begin()));
  // Others must have no permission bits on the key file; owner and group bits are not checked.
  EXPECT_EQ(std::filesystem::status(key_path_).permissions() & std::filesystem::perms::others_all,
            std::filesystem::perms::none);

  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'schema_version'"), "2");
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'key_fingerprint'"), key_fingerprint(s.key()));
  EXPECT_EQ(text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(count("PRAGMA foreign_keys"), 1);
  // The store is closed before the raw file is read.
  store_.reset();

  const std::string head = read_file(db_path_).substr(0, 16);
  ASSERT_EQ(head.size(), 16u);
  // A plain SQLite file starts with this 16-byte header, including its trailing NUL, so a
  // different head shows the pages are encrypted.
  EXPECT_NE(head, std::string("SQLite format 3\0", 16));
}

TEST_F(StoreOpenTest, SecondStartReadsTheSameKeyAndKeepsData) {
  // The key is copied because the store that owns it is destroyed on the next line.
  const DatabaseKey first_key = store().key();
  ASSERT_TRUE(set_meta(store(), "device_uuid", "3f2a91c0-aaaa"));
  const std::string blob = read_file(key_path_);
  store_.reset();

  Storage& again = store();
  EXPECT_EQ(again.key(), first_key);
  EXPECT_EQ(read_file(key_path_), blob);  // never rewritten
  auto value = get_meta(again, "device_uuid");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->value_or(""), "3f2a91c0-aaaa");
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'key_fingerprint'"),
            key_fingerprint(first_key));
}

TEST_F(StoreOpenTest, KeyFileWithoutDatabaseIsRefusedAndNoStoreIsMade) {
  (void)store();
  store_.reset();
  // The database and its -wal and -shm companions are removed, so only the key file is left.
  std::filesystem::remove(db_path_);
  std::filesystem::remove(db_path_.string() + "-wal");
  std::filesystem::remove(db_path_.string() + "-shm");
  auto r = open();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::storage);
  EXPECT_NE(r.error().payload().find(kStoreMainMissingText), std::string::npos);
  // The refusal creates no empty database that a later start would accept.
  EXPECT_FALSE(std::filesystem::exists(db_path_));
}

TEST_F(StoreOpenTest, MissingKeyFileWithDatabaseFailsAndTouchesNothing) {
  ASSERT_TRUE(set_meta(store(), "business_name", "x"));
  store_.reset();
  std::filesystem::remove(key_path_);
  const std::string before = read_file(db_path_);

  // Opening twice shows that the first failure created no key file and changed no database byte
  // that could make the second attempt behave differently.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto r = open();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), ErrorKind::storage);
    EXPECT_EQ(r.error().payload(), kKeyReadFailedText);
    // The detail carries the system's text for a missing file, not a text of the store's own.
    EXPECT_EQ(r.error().detail(), "No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(key_path_));
    EXPECT_EQ(read_file(db_path_), before);
  }
}

TEST_F(StoreOpenTest, EmptyDatabaseFileWithoutKeyStillStartsFresh) {
  std::filesystem::create_directories(db_path_.parent_path());
  // A zero-length file counts as no database, so a fresh key is made and the schema is written
  // into it.
  write_file(db_path_, "");
  EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE key = 'schema_version'"), 1);
  EXPECT_TRUE(std::filesystem::exists(key_path_));
}

TEST_F(StoreOpenTest, WrongKeyFailsWithTheEngineText) {
  ASSERT_TRUE(set_meta(store(), "business_name", "x"));
  store_.reset();
  // Replace the key file by one sealing another key.
  std::filesystem::remove(key_path_);
  // The hex form of these bytes is "abab…", which the check below searches for in the payload.
  std::vector<std::uint8_t> other(32, 0xab);
  auto sealed = protection_.protect(other);
  ASSERT_TRUE(sealed);
  write_file(key_path_, std::string(sealed->begin(), sealed->end()));

  auto r = open();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::storage);
  EXPECT_EQ(r.error().detail(), "file is not a database");
  // The key never shows in the error.
  EXPECT_EQ(r.error().payload().find("abab"), std::string::npos);
}

TEST_F(StoreOpenTest, KeyFileFailures) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> plain;  // sealed and written as the key file, unless empty
    std::optional<std::string> unprotect_failure;
    std::string expected;
  };
  // Lengths 31 and 33 sit on either side of the 32 bytes the key must have; the third case seals a
  // valid length but makes unsealing fail with the given text.
  const std::vector<Case> cases = {
      {"31 bytes", std::vector<std::uint8_t>(31, 1), std::nullopt,
       std::string(kKeyLengthInvalidText)},
      {"33 bytes", std::vector<std::uint8_t>(33, 1), std::nullopt,
       std::string(kKeyLengthInvalidText)},
      {"unseal refused", std::vector<std::uint8_t>(32, 1), "Key was sealed for another user",
       std::string(kUnprotectFailedText)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty data folder, so no earlier case's key file or database is
    // left over.
    std::filesystem::remove_all(dir_ / "data");
    std::filesystem::create_directories(dir_ / "data");
    auto sealed = protection_.protect(c.plain);
    ASSERT_TRUE(sealed);
    write_file(key_path_, std::string(sealed->begin(), sealed->end()));
    // The unseal failure is armed only for this open and cleared right after it, before any
    // assertion can end the case.
    protection_.fail_unprotect(c.unprotect_failure);
    auto r = open();
    protection_.fail_unprotect(std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), ErrorKind::storage);
    EXPECT_EQ(r.error().payload(), c.expected);
    EXPECT_FALSE(std::filesystem::exists(db_path_));
  }
}

TEST_F(StoreOpenTest, KeySealedForAnotherUserIsRefused) {
  (void)store();
  store_.reset();
  FakeDataProtection other_user(2);
  auto r = open_storage(db_path_, key_path_, StorageSeams{other_user, random_, clock_});
  ASSERT_FALSE(r);
  // rfind at position 0 checks that the payload begins with the text, so extra words after it are
  // allowed.
  EXPECT_EQ(r.error().payload().rfind(std::string(kUnprotectFailedText), 0), 0u)
      << r.error().payload();
}

TEST_F(StoreOpenTest, SealingFailureWritesNoKeyFile) {
  protection_.fail_protect("no keyring");
  auto r = open();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().payload(), kProtectFailedText);
  EXPECT_EQ(r.error().detail(), "no keyring");
  EXPECT_FALSE(std::filesystem::exists(key_path_));
  EXPECT_FALSE(std::filesystem::exists(db_path_));
}

TEST_F(StoreOpenTest, DataFolderThatCannotBeMadeFails) {
  // A plain file stands where the folder must go, so creating the data folder fails.
  write_file(dir_ / "blocker", "file, not folder");
  auto r = open_storage(dir_ / "blocker" / "pos.sqlite3", dir_ / "blocker" / "db.key",
                        StorageSeams{protection_, random_, clock_});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().payload().rfind(std::string(kDataFolderFailedText), 0), 0u)
      << r.error().payload();
}

TEST(KeyText, PragmaAndFingerprint) {
  DatabaseKey key{};
  // Each byte is (i % 16) * 17, so the bytes run 0x00, 0x11 … 0xff and then repeat, which gives
  // the repeated hex run expected below.
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>((i % 16) * 17);
  EXPECT_EQ(key_pragma(key),
            "PRAGMA key = \"x'00112233445566778899aabbccddeeff"
            "00112233445566778899aabbccddeeff'\";");
  // FNV-1a 64 of 32 zero bytes, low six bytes least significant first, Base64.
  DatabaseKey zeros{};
  std::uint64_t h = 0xcbf29ce484222325ULL;
  // FNV-1a XORs each byte into the hash before the multiply; a zero byte leaves the hash
  // unchanged, so only the 32 multiplies are left.
  for (int i = 0; i < 32; ++i) h *= 0x100000001b3ULL;
  static constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string expected;
  for (int group = 0; group < 2; ++group) {
    std::uint32_t v = 0;
    // Group 0 takes hash bytes 0 to 2 and group 1 takes bytes 3 to 5; the first byte taken becomes
    // the high byte of the 24-bit value.
    for (int j = 0; j < 3; ++j) v = (v << 8) | ((h >> (8 * (group * 3 + j))) & 0xff);
    // Each 24-bit value splits into four 6-bit indices, high first, so two groups give eight
    // characters and need no padding.
    for (int j = 3; j >= 0; --j) expected.push_back(kB64[(v >> (6 * j)) & 0x3f]);
  }
  EXPECT_EQ(key_fingerprint(zeros), expected);
  EXPECT_EQ(key_fingerprint(zeros).size(), 8u);
}

TEST_F(StoreOpenTest, FingerprintRowIsRewrittenAtEveryOpen) {
  const std::string fp = key_fingerprint(store().key());
  exec("UPDATE meta SET value = 'stale' WHERE key = 'key_fingerprint'");
  store_.reset();
  // text() opens the store again through store(), and that open must write the current fingerprint
  // over 'stale'.
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'key_fingerprint'"), fp);
}

TEST_F(StoreOpenTest, FailedTransactionLeavesNoRowsAndNoLock) {
  LocalDocument doc;
  doc.client_uuid = "dup-uuid";
  doc.business_id = 1;
  doc.device_id = "dev";
  doc.user_id = 2;
  doc.kind = DocumentKind::invoice;
  doc.local_number = "INV-dev-000001";
  doc.payload = "{}";
  doc.local_date = "2025-03-01";
  doc.created_at = "2025-03-01T10:00:00Z";
  // An outbox row already holds the uuid: the document insert succeeds, the outbox insert fails.
  exec(
      "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
      "client_created_at, status) VALUES ('dup-uuid', 1, 'dev', 2, 'menu.price', '{}', 'x', "
      "'pending')");
  // The document and its outbox row are written together, so the duplicate outbox uuid fails the
  // whole call.
  auto r = insert_document_with_outbox(store(), doc);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), ErrorKind::storage);
  EXPECT_NE(r.error().detail().find("UNIQUE"), std::string::npos) << r.error().payload();
  // No document row is left, so the document insert was rolled back along with the outbox insert
  // that failed.
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents"), 0);

  // Not locked, not inside a transaction: another thread's statement runs at once.
  std::thread other([&] { EXPECT_TRUE(set_meta(store(), "k", "v")); });
  other.join();
  EXPECT_FALSE(store().with_connection([](Connection& c) { return c.in_transaction(); }));
  doc.client_uuid = "fresh-uuid";
  // A fresh uuid goes through, so the connection can still be used after the rollback.
  EXPECT_TRUE(insert_document_with_outbox(store(), doc));
  EXPECT_EQ(count("SELECT COUNT(*) FROM local_documents"), 1);
}

}  // namespace
}  // namespace zelkor::storage_test
