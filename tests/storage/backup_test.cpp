/*
 * Tests the backup of the encrypted store: how the backup folder is resolved from a stored meta
 * value or the known folders, how a copy is written under a name taken from the clock, checked,
 * and only then recorded, how a copy that fails its check is set aside, how a newly chosen folder
 * is validated, and how the folder is handed to a FolderOpener. BackupTest fixes the wall clock
 * and builds two FixedKnownFolders under the test's folder, one with a Documents folder and one
 * without. Its helpers insert documents, outbox rows and a device session straight into the store,
 * so that each test controls what the backup counts.
 */
#include "storage/backup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "core/core_texts.h"
#include "storage/session_store.h"
#include "storage/storage_texts.h"
#include "store_fixture.h"
#include "testing/persian_reading.h"
#include "time_util/time_util.h"

namespace zelkor {
namespace {

using storage_test::StoreTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Reads the whole file as raw bytes, so that a copy can be compared before and after a later
// backup.
std::vector<char> read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives the file names in the folder as a set, so ElementsAre checks them in sorted order.
// directory_iterator throws if the folder is missing.
std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A FolderOpener that records every folder it is asked to open and fails with `failure` whenever
// that is set.
class RecordingOpener final : public FolderOpener {
 public:
  Expected<void, std::string> open_folder(const std::filesystem::path& folder) override {
    opened.push_back(folder);
    if (failure) return fail(*failure);
    return {};
  }
  std::vector<std::filesystem::path> opened;
  std::optional<std::string> failure;
};

class BackupTest : public StoreTest {
 protected:
  // The wall clock is fixed so that backup file names can be predicted. The 123456700 ns part
  // becomes the seven-digit fraction 1234567 in the name.
  void SetUp() override {
    StoreTest::SetUp();
    // 2025-01-31T08:15:42.1234567Z
    clock_.set_wall(
        from_unix_seconds(days_from_civil(2025, 1, 31) * 86400 + 8 * 3600 + 15 * 60 + 42) +
        std::chrono::nanoseconds(123456700));
    // The first set has a Documents folder. The second has none and passes the home folder as its
    // fourth argument, which the default falls back to.
    with_documents_.emplace(documents(), dir_ / "home" / "data", dir_ / "home" / "config");
    without_documents_.emplace(std::nullopt, dir_ / "home" / "data", dir_ / "home" / "config",
                               dir_ / "home");
  }

  std::filesystem::path documents() const { return dir_ / "home" / "Documents"; }
  // Made once the test's folder is known.
  std::optional<FixedKnownFolders> with_documents_;
  std::optional<FixedKnownFolders> without_documents_;
  const KnownFolders& folders() const { return *with_documents_; }
  const KnownFolders& no_documents() const { return *without_documents_; }

  // The default backup folder when a Documents folder is known.
  std::filesystem::path default_folder() const { return documents() / "Zelkor POS Backups"; }

  // business_id alternates between 1 and 2 (1 + i % 2), so the document count must cover every
  // business, not only one.
  void add_documents(int count) {
    for (int i = 0; i < count; ++i) {
      exec(
          "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
          "local_number, payload, total, state, local_date, created_at) VALUES ('doc-" +
          std::to_string(i) + "', " + std::to_string(1 + i % 2) +
          ", 'dev', 5, 'invoice', 'INV-dev-" + std::to_string(i) +
          "', '{}', 1000, 'pending', '2025-01-31', '2025-01-31T08:00:00Z')");
    }
  }
  // Adds an outbox row with the given status; the backup's pending count depends on which statuses
  // are used.
  void add_outbox(const std::string& uuid, const std::string& status) {
    exec(
        "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
        "client_created_at, status) VALUES ('" +
        uuid + "', 1, 'dev', 5, 'invoice.create', '{}', '2025-01-31T08:00:00Z', '" + status + "')");
  }
  // Business 7 and user 42 are what the backup's audit row is attributed to.
  void add_session() {
    DeviceSession session;
    session.business_id = 7;
    session.device_uuid = "dev-1";
    session.user_id = 42;
    session.user_name = "cashier";
    session.token = "token";
    session.last_server_time = "2025-01-31T08:00:00Z";
    ASSERT_TRUE(save_device_session(store(), session));
  }
  // Writes the stored value raw, bypassing change_backup_directory, so values it would refuse can
  // also be stored.
  void set_folder_meta(const std::string& value) {
    ASSERT_TRUE(set_meta(store(), kBackupDirectoryMetaKey, value));
  }
};

// The stored value is trimmed. A relative or blank value falls back to the default folder with
// is_default set, and only an absolute path is used as chosen.
TEST_F(BackupTest, ResolvesTheChosenAbsoluteFolderOrTheDefaults) {
  struct Case {
    std::optional<std::string> stored;
    bool documents_known;
    std::string path;
    bool is_default;
  };
  const std::string chosen = (dir_ / "Archive").string();
  // Without a Documents folder, the home folder: never the data folder the copies must outlive.
  const std::string beside_database = (dir_ / "home" / "Zelkor POS Backups").string();
  // The cases without a stored value come first: meta is only ever overwritten, never removed, so
  // once a value is set it stays.
  const std::vector<Case> cases = {
      {std::nullopt, true, default_folder().string(), true},
      {std::nullopt, false, beside_database, true},
      {"  " + chosen + " \t", true, chosen, false},
      {"Archive", true, default_folder().string(), true},
      {"./Archive", false, beside_database, true},
      {"   ", true, default_folder().string(), true},
      {"", false, beside_database, true},
  };
  for (const Case& c : cases) {
    if (c.stored) {
      set_folder_meta(*c.stored);
    }
    auto resolved =
        resolve_backup_directory(store(), c.documents_known ? folders() : no_documents());
    ASSERT_TRUE(resolved) << resolved.error().payload();
    EXPECT_EQ(*resolved, (BackupDirectory{c.path, c.is_default})) << c.stored.value_or("<none>");
  }
  // Resolving never creates anything.
  EXPECT_FALSE(std::filesystem::exists(documents()));
  EXPECT_FALSE(std::filesystem::exists(beside_database));
  // Knowing no home folder either, the folder beside the data folder.
  EXPECT_EQ(default_backup_folder(db_path_, FixedKnownFolders(std::nullopt, dir_, dir_)),
            dir_ / "Zelkor POS Backups");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Archive"));
}

// Every outbox status except synced and duplicate counts as pending, so a, b and c make pending 3.
// All twelve documents count, whatever their business.
TEST_F(BackupTest, CopiesChecksAndRecordsTheBackup) {
  add_documents(12);
  add_outbox("a", "pending");
  add_outbox("b", "failed");
  add_outbox("c", "conflict");
  add_outbox("d", "synced");
  add_outbox("e", "duplicate");
  add_session();

  auto info = backup_database(store(), folders());
  ASSERT_TRUE(info) << info.error().payload();
  // Colons in the clock reading become hyphens in the name, and the seven-digit fraction is kept.
  EXPECT_EQ(info->file_name, "pos-2025-01-31T08-15-42.1234567Z.sqlite3");
  EXPECT_EQ(info->documents, 12);
  EXPECT_EQ(info->pending, 3);
  EXPECT_EQ(info->integrity, "ok");
  EXPECT_EQ(info->directory, default_folder().string());
  const std::filesystem::path copy = default_folder() / info->file_name;
  ASSERT_TRUE(std::filesystem::is_regular_file(copy));

  // The audit row is written once, attributed to the session's business and user, and records the
  // same counts and file name.
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit WHERE event = 'backup_created'"), 1);
  EXPECT_EQ(text("SELECT payload FROM audit WHERE event = 'backup_created'"),
            R"({"documents":12,"file":"pos-2025-01-31T08-15-42.1234567Z.sqlite3","pending":3})");
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit WHERE event = 'backup_created' AND "
                  "business_id = 7 AND user_id = 42"),
            1);

  // The copy is encrypted: not a plain SQLite file, and unreadable without the key.
  const std::vector<char> bytes = read_bytes(copy);
  ASSERT_GE(bytes.size(), 16u);
  // The first 15 bytes differ from SQLite's plain header text.
  EXPECT_NE(std::string(bytes.begin(), bytes.begin() + 15), "SQLite format 3");
  {
    auto plain = Connection::open(copy.string(), SQLITE_OPEN_READONLY);
    ASSERT_TRUE(plain);
    // Without the key the engine cannot read even the schema table.
    EXPECT_FALSE(plain->exec("SELECT COUNT(*) FROM sqlite_master"));
  }
  // Opened read-only with the store's key it holds the same rows.
  auto reopened = Connection::open(copy.string(), SQLITE_OPEN_READONLY);
  ASSERT_TRUE(reopened);
  // The copy is keyed with the store's own key, so the backup must use the store's key.
  ASSERT_TRUE(reopened->exec(key_pragma(store().key())));
  auto version =
      Statement::prepare(*reopened, "SELECT value FROM meta WHERE key = 'schema_version'");
  ASSERT_TRUE(version);
  ASSERT_TRUE(*version->step());
  EXPECT_EQ(*version->text(0), "2");
  // Opened read-only, the copy refuses writes.
  EXPECT_FALSE(reopened->exec("INSERT INTO meta (key, value) VALUES ('x', 'y')"));

  // The separate check must find the same integrity result and counts as the backup reported.
  auto checked = check_backup_file(copy, store().key());
  ASSERT_TRUE(checked) << checked.error().payload();
  EXPECT_EQ(checked->integrity, "ok");
  EXPECT_EQ(checked->documents, 12);
  EXPECT_EQ(checked->pending, 3);
}

// Two backups at the same clock reading would share a name; the second is refused and the first
// copy is left untouched.
TEST_F(BackupTest, NamesFollowTheClockAndNeverOverwriteAnEarlierCopy) {
  auto first = backup_database(store(), folders());
  ASSERT_TRUE(first) << first.error().payload();
  const std::filesystem::path earlier = default_folder() / first->file_name;
  const std::vector<char> earlier_bytes = read_bytes(earlier);
  // Changes the store, so that an overwritten copy would differ from the earlier bytes.
  exec("INSERT INTO meta (key, value) VALUES ('changed', 'yes')");

  // The clock reads exactly as at the earlier backup.
  auto again = backup_database(store(), folders());
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind(), ErrorKind::storage);
  EXPECT_EQ(again.error().payload(), kBackupDuplicateText);
  EXPECT_EQ(read_bytes(earlier), earlier_bytes);

  // A reading exactly on a second gives a name without a fraction.
  clock_.set_wall(from_unix_seconds(unix_seconds(clock_.wall_now()) + 1));
  auto next = backup_database(store(), folders());
  ASSERT_TRUE(next) << next.error().payload();
  EXPECT_EQ(next->file_name, "pos-2025-01-31T08-15-43Z.sqlite3");
  EXPECT_THAT(names_in(default_folder()), ElementsAre("pos-2025-01-31T08-15-42.1234567Z.sqlite3",
                                                      "pos-2025-01-31T08-15-43Z.sqlite3"));
}

// Without a session no audit row is written, yet the backup still succeeds; without a Documents
// folder it goes under the home folder.
TEST_F(BackupTest, WithoutADeviceSessionNoAuditRowIsWritten) {
  add_documents(2);
  auto info = backup_database(store(), no_documents());
  ASSERT_TRUE(info) << info.error().payload();
  EXPECT_EQ(info->directory, (dir_ / "home" / "Zelkor POS Backups").string());
  EXPECT_EQ(info->documents, 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit"), 0);
}

// Failures to make the folder or write the copy are storage errors whose text is Persian only,
// while the system's own message goes in the detail.
TEST_F(BackupTest, FolderAndCopyFailuresAreStorageErrorsToldWholeInPersian) {
  const std::filesystem::path a_file = dir_ / "plain.txt";
  std::ofstream(a_file) << "not a folder";

  struct Case {
    std::string label;
    std::string folder;
    std::string text;  // the display text, or its beginning
  };
  const std::vector<Case> cases = {
      // A file stands where a parent folder should be.
      {"a file in the path", (a_file / "backups").string(),
       std::string(kBackupFolderFailedText) + std::string(kFileNotFolderText) + "."},
      // The folder exists but nothing can be written in it (not even by root).
      {"a folder nothing is written in", "/proc/self", std::string(kBackupFileFailedText)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    set_folder_meta(c.folder);
    auto failed = backup_database(store(), folders());
    ASSERT_FALSE(failed);
    EXPECT_EQ(app_error_code(failed.error()), "storage");
    // The store itself is fine: the text names the folder or the file and why, nothing else,
    // and the system's own words are the detail.
    const std::string text = app_error_text(failed.error());
    EXPECT_THAT(text, StartsWith(c.text));
    // The text names no store failure, and test_support::latin_words finds no Latin words in it,
    // so the system's words are kept out of it.
    EXPECT_THAT(text, Not(HasSubstr(std::string(kStoragePrefix))));
    EXPECT_TRUE(test_support::latin_words(text).empty()) << text;
    EXPECT_FALSE(failed.error().detail().empty());
  }

  // The store is still usable afterwards: its lock was released.
  set_folder_meta((dir_ / "ok").string());
  EXPECT_TRUE(backup_database(store(), folders()));
}

TEST_F(BackupTest, ACopyThatFailsItsCheckIsSetAsideUnderAFailedName) {
  const std::string name = "pos-2025-01-31T08-15-42.1234567Z.sqlite3";
  int checks = 0;
  // Wraps the real check and replaces the integrity text with a non-"ok" report, so the copy
  // counts as damaged; checks shows the checker ran once per backup.
  auto damaged_report = [&](const std::filesystem::path& copy,
                            const DatabaseKey& key) -> Result<BackupCheck> {
    ++checks;
    EXPECT_TRUE(std::filesystem::exists(copy));
    auto real = check_backup_file(copy, key);
    if (!real) return real;
    real->integrity = "*** in database main ***\nPage 7: btreeInitPage() returns error code 11";
    return real;
  };
  add_session();
  auto failed = backup_database(store(), folders(), damaged_report);
  ASSERT_FALSE(failed);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(failed.error().kind(), ErrorKind::storage);
  EXPECT_EQ(failed.error().payload(), kBackupCheckFailedText);
  // The failed copy stays under its name plus ".failed", and no audit row is written for it.
  EXPECT_THAT(names_in(default_folder()), ElementsAre(name + ".failed"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit"), 0);

  // The same moment again: the name is free, and the second failed copy does not replace the
  // first one.
  const std::vector<char> first_failed = read_bytes(default_folder() / (name + ".failed"));
  // The first copy was renamed, so the same clock reading gives a free name; ".failed" is taken,
  // so the second failed copy becomes ".failed.1".
  ASSERT_FALSE(backup_database(store(), folders(), damaged_report));
  EXPECT_THAT(names_in(default_folder()), ElementsAre(name + ".failed", name + ".failed.1"));
  EXPECT_EQ(read_bytes(default_folder() / (name + ".failed")), first_failed);
}

TEST_F(BackupTest, ACopyDamagedOnDiskFailsTheRealCheck) {
  add_documents(40);
  // Writes 512 bytes over the copy at 4096 + 100 = 4196 bytes in, after the copy is made and
  // before it is checked.
  auto corrupt_then_check = [](const std::filesystem::path& copy,
                               const DatabaseKey& key) -> Result<BackupCheck> {
    {
      std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(4096 + 100);
      const std::string garbage(512, '\x5a');
      file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    return check_backup_file(copy, key);
  };
  auto failed = backup_database(store(), folders(), corrupt_then_check);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), ErrorKind::storage);
  EXPECT_THAT(names_in(default_folder()),
              ElementsAre("pos-2025-01-31T08-15-42.1234567Z.sqlite3.failed"));
}

// A missing file and a wrong key are both storage errors.
TEST_F(BackupTest, CheckRefusesAMissingFileAndAWrongKey) {
  auto missing = check_backup_file(dir_ / "nothing.sqlite3", store().key());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::storage);
  EXPECT_EQ(missing.error().payload(), kBackupFileMissingText);

  auto info = backup_database(store(), folders());
  ASSERT_TRUE(info);
  DatabaseKey other = store().key();
  // Flipping every bit of the first byte gives a key that surely differs from the store's.
  other[0] ^= 0xff;
  auto wrong = check_backup_file(default_folder() / info->file_name, other);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().kind(), ErrorKind::storage);
  EXPECT_FALSE(wrong.error().payload().empty());
}

// Covers what a chosen folder must meet; each refused value is checked on its own, and the kind
// tells a bad entry (validation) apart from a file system problem (storage).
TEST_F(BackupTest, ChangingTheFolder) {
  const std::filesystem::path a_file = dir_ / "plain.txt";
  std::ofstream(a_file) << "x";
  const std::filesystem::path data_folder = db_path_.parent_path();
  const std::filesystem::path link_to_data = dir_ / "link-to-data";
  std::filesystem::create_directory_symlink(data_folder, link_to_data);
  struct Case {
    std::string entered;
    ErrorKind kind;
    std::string text;
  };
  // Blank input includes tabs and U+3000, and links are followed, so a link into the data folder
  // counts as that folder.
  const std::vector<Case> refused = {
      {"", ErrorKind::validation, std::string(kBackupFolderEmptyText)},
      {" \t\u3000", ErrorKind::validation, std::string(kBackupFolderEmptyText)},
      {"Archive", ErrorKind::validation, std::string(kBackupFolderRelativeText)},
      {"./a/b", ErrorKind::validation, std::string(kBackupFolderRelativeText)},
      {a_file.string(), ErrorKind::storage, std::string(kBackupFolderNotFolderText)},
      // The data folder, a link to it, a folder inside it: the copies must outlive it.
      {data_folder.string(), ErrorKind::validation, std::string(kBackupFolderInDataText)},
      {link_to_data.string(), ErrorKind::validation, std::string(kBackupFolderInDataText)},
      {(link_to_data / "backups").string(), ErrorKind::validation,
       std::string(kBackupFolderInDataText)},
      // A line break or a NUL inside the path, and a path past the bound (one of 10 MB among
      // them) are refused before the file system is asked, and the text never quotes them.
      {(dir_ / "line\nbreak").string(), ErrorKind::validation,
       std::string(kBackupFolderControlText)},
      {(dir_ / "nul").string() + std::string(1, '\0') + "x", ErrorKind::validation,
       std::string(kBackupFolderControlText)},
      {"/" + std::string(kBackupFolderMaxChars, 'd'), ErrorKind::validation,
       std::string(kBackupFolderTooLongText)},
      {"/" + std::string(10'000'000, 'd'), ErrorKind::validation,
       std::string(kBackupFolderTooLongText)},
  };
  // Messages are cut to 80 characters so that the 10 MB input does not flood the log.
  for (const Case& c : refused) {
    auto changed = change_backup_directory(store(), c.entered);
    ASSERT_FALSE(changed) << c.entered.substr(0, 80);
    EXPECT_EQ(changed.error().kind(), c.kind) << c.entered.substr(0, 80);
    EXPECT_EQ(changed.error().payload(), c.text) << c.entered.substr(0, 80);
  }
  // Refused inputs create nothing, not even inside the data folder.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "line\nbreak"));
  EXPECT_FALSE(std::filesystem::exists(data_folder / "backups"));
  // A folder of the system takes no file: refused when chosen, not at the next backup.
  auto system_folder = change_backup_directory(store(), "/proc/self");
  ASSERT_FALSE(system_folder);
  EXPECT_EQ(system_folder.error().kind(), ErrorKind::validation);
  EXPECT_TRUE(system_folder.error().payload().starts_with(kBackupFolderNotWritableText))
      << system_folder.error().payload();
  // A folder of about 800 characters exists and takes a file, but the engine opens no copy in it:
  // refused when chosen, naming the length, not with every backup after.
  std::filesystem::path deep = dir_;
  while (deep.string().size() < 800) deep /= std::string(100, 'k');
  std::filesystem::create_directories(deep);
  auto too_deep = change_backup_directory(store(), deep.string());
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(app_error_text(too_deep.error()),
            std::string(kBackupFolderNotWritableText) + std::string(kFileNameTooLongText) + ".");
  // One that fits takes a backup.
  std::filesystem::path fits = dir_;
  while (fits.string().size() < 400) fits /= std::string(60, 'f');
  ASSERT_TRUE(change_backup_directory(store(), fits.string()));
  ASSERT_TRUE(backup_database(store(), folders()));
  // Removes the chosen folder, so the next refused change can be seen to have stored nothing.
  exec("DELETE FROM meta WHERE key = 'backup_directory'");

  auto under_file = change_backup_directory(store(), (a_file / "sub").string());
  ASSERT_FALSE(under_file);
  EXPECT_EQ(app_error_text(under_file.error()),
            std::string(kBackupFolderFailedText) + std::string(kFileNotFolderText) + ".");
  // A failed change writes no row; "<no row>" is what text gives when the query finds none.
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'backup_directory'"), "<no row>");

  const std::filesystem::path wanted = dir_ / "new" / "deep folder";
  // The entry is trimmed, and missing parent folders are created along with the folder itself.
  auto changed = change_backup_directory(store(), "  " + wanted.string() + "\n");
  ASSERT_TRUE(changed) << changed.error().payload();
  EXPECT_EQ(*changed, (BackupDirectory{wanted.string(), false}));
  EXPECT_TRUE(std::filesystem::is_directory(wanted));
  EXPECT_EQ(*resolve_backup_directory(store(), folders()),
            (BackupDirectory{wanted.string(), false}));
  auto info = backup_database(store(), folders());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->directory, wanted.string());
}

// A folder checked when chosen may later be replaced by a link into the data folder: it is
// checked again at every backup, the default one too, and nothing is written there.
TEST_F(BackupTest, AFolderLaterReplacedByALinkIntoTheDataFolderIsRefusedAtTheBackup) {
  // Each case makes one backup, then replaces a folder on the path with a link into the data
  // folder, and expects the next backup to be refused.
  const std::filesystem::path data_folder = db_path_.parent_path();
  struct Case {
    std::string name;
    std::filesystem::path replaced;  // made a link to `target` after the first backup
    std::filesystem::path target;
    std::optional<std::filesystem::path> chosen;  // none: the default folder
  };
  const std::vector<Case> cases = {
      {"the chosen folder", dir_ / "chosen", data_folder, dir_ / "chosen"},
      {"a folder above the chosen one", dir_ / "above", data_folder.parent_path(),
       dir_ / "above" / data_folder.filename() / "copies"},
      {"the default folder", default_folder(), data_folder, std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.chosen) {
      ASSERT_TRUE(change_backup_directory(store(), c.chosen->string())) << c.name;
    } else {
      exec("DELETE FROM meta WHERE key = '" + std::string(kBackupDirectoryMetaKey) + "'");
    }
    ASSERT_TRUE(backup_database(store(), folders())) << c.name;
    // One second on, the next backup gets a fresh name, so it cannot be refused as a duplicate
    // instead.
    clock_.set_wall(from_unix_seconds(unix_seconds(clock_.wall_now()) + 1));
    std::filesystem::remove_all(c.replaced);
    std::filesystem::create_directory_symlink(c.target, c.replaced);
    // A snapshot of the data folder, so the test can show that the refused backup wrote nothing
    // there.
    const std::set<std::string> before = names_in(data_folder);

    auto refused = backup_database(store(), folders());
    ASSERT_FALSE(refused) << c.name;
    EXPECT_EQ(refused.error(), AppError::validation(std::string(kBackupFolderInDataText)))
        << c.name;
    EXPECT_EQ(names_in(data_folder), before) << c.name;
    // Removing the link deletes only the link, not its target, so the next case starts clean.
    std::filesystem::remove(c.replaced);
  }
}

// Showing the folder first creates the default folder, then passes it to the opener.
TEST_F(BackupTest, ShowingTheFolderCreatesItAndHandsItToTheFileManager) {
  RecordingOpener opener;
  ASSERT_TRUE(show_backup_folder(store(), folders(), opener));
  EXPECT_TRUE(std::filesystem::is_directory(default_folder()));
  EXPECT_THAT(opener.opened, ElementsAre(default_folder()));

  // An opener failure becomes an internal error whose detail is the opener's text.
  opener.failure = "No such file or directory";
  auto failed = show_backup_folder(store(), folders(), opener);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), ErrorKind::internal);
  EXPECT_EQ(failed.error().payload(), kBackupFolderOpenFailedText);
  EXPECT_EQ(failed.error().detail(), "No such file or directory");

  // A folder that does not exist is refused as a validation error.
  auto missing = open_folder_in_explorer(dir_ / "gone", opener);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::validation);
  EXPECT_EQ(missing.error().payload(), kBackupFolderUnavailableText);
}

// Reading trims the stored value and accepts only lower-case "always" and "never"; any other
// value, or none, reads as "ask".
TEST_F(BackupTest, ExitPreference) {
  struct Stored {
    std::optional<std::string> value;
    std::string answer;
  };
  // The unset case comes first, because meta values are only ever overwritten.
  for (const Stored& s : std::vector<Stored>{{std::nullopt, "ask"},
                                             {"always", "always"},
                                             {" never\n", "never"},
                                             {"ALWAYS", "ask"},
                                             {"sometimes", "ask"},
                                             {"", "ask"}}) {
    if (s.value) {
      ASSERT_TRUE(set_meta(store(), kBackupExitPreferenceMetaKey, *s.value));
    }
    EXPECT_EQ(*load_backup_exit_preference(store()), s.answer) << s.value.value_or("<none>");
  }

  // Storing trims the input and writes the trimmed word.
  auto stored = store_backup_exit_preference(store(), "  always ");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, "always");
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'backup_exit_preference'"), "always");
  // Refused values are validation errors and leave the stored "always" unchanged.
  for (const char* refused : {"Always", "later", "", "a sk"}) {
    auto r = store_backup_exit_preference(store(), refused);
    ASSERT_FALSE(r) << refused;
    EXPECT_EQ(r.error().kind(), ErrorKind::validation);
    EXPECT_EQ(r.error().payload(), kExitPreferenceInvalidText);
  }
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'backup_exit_preference'"), "always");
}

}  // namespace
}  // namespace zelkor
