// TempStore: a real encrypted store in a fresh temporary folder (temp_folder.h), opened with the
// in-memory data protection, a SequenceRandom and a ManualClock (or the random source and clock
// the caller names in the options), for tests and benchmarks alike. An unopened TempStore holds
// the folder and the seams only, for tests that open the files themselves, or fail to.
// Ownership: the TempStore owns the folder, the seams and the shared Storage; the folder is
// removed when it is destroyed, so every other holder of a Storage on its files must let go first.
// Thread contract: made and destroyed on one thread; the store follows Storage's own contract,
// and the seams are the test's to drive from its thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/clock.h"
#include "core/random.h"
#include "core/result.h"
#include "storage/storage.h"
#include "testing/fake_data_protection.h"

namespace zelkor::test_support {

// 2025-03-01T10:00:00Z, the wall time every store of the tests starts at.
inline WallTime temp_store_start_time() { return from_unix_seconds(1740823200); }

struct TempStoreOptions {
  std::string prefix = "temp-store";  // the folder's name starts with it
  std::string tag = "store";          // and goes on with it
  // The folder below the TempStore's folder that holds the database and its key ("" for the
  // TempStore's folder itself); the store's first opening makes it.
  std::string files_folder = "";
  std::uint8_t random_seed = 3;
  WallTime wall = temp_store_start_time();
  std::uint64_t counted_seconds = 0;
  // A random source and a clock the caller drives itself, opened with in place of the TempStore's
  // own (which then go unused); each must outlive the TempStore.
  RandomSource* random = nullptr;
  const Clock* clock = nullptr;
};

class TempStore {
 public:
  // Makes the folder and opens the store in it ("pos.sqlite3" beside its key "db.key", in the
  // files folder when one is named).
  static Result<std::unique_ptr<TempStore>> create(TempStoreOptions options = {});
  // Makes the folder and the seams and opens nothing: store() is empty until reopen().
  static std::unique_ptr<TempStore> unopened(TempStoreOptions options = {});
  // Opens the same files again with the same seams, as a new process would; every other holder
  // of the earlier Storage must have let go of it.
  Result<void> reopen();
  // Opens the files with the seams and hands the Storage over: the TempStore keeps no hold on it
  // and store() stays as it was.
  Result<std::shared_ptr<Storage>> open();
  ~TempStore();
  TempStore(const TempStore&) = delete;
  TempStore& operator=(const TempStore&) = delete;

  Storage& store() { return *store_; }
  const std::shared_ptr<Storage>& shared_store() const { return store_; }
  const std::filesystem::path& dir() const { return dir_; }
  const std::filesystem::path& database_path() const { return database_path_; }
  const std::filesystem::path& key_path() const { return key_path_; }
  FakeDataProtection& protection() { return protection_; }
  SequenceRandom& random() { return random_; }
  ManualClock& clock() { return clock_; }

 private:
  explicit TempStore(const TempStoreOptions& options);

  std::filesystem::path dir_;
  std::filesystem::path database_path_;
  std::filesystem::path key_path_;
  FakeDataProtection protection_;
  SequenceRandom random_;
  ManualClock clock_;
  RandomSource* random_in_use_;
  const Clock* clock_in_use_;
  std::shared_ptr<Storage> store_;
};

}  // namespace zelkor::test_support
