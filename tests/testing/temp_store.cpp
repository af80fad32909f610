/*
 * Builds the folder and the paths of the database and key. It opens Storage through open_storage
 * with the fake protection and whichever random source and clock are in use, and create is
 * unopened followed by reopen.
 */
#include "testing/temp_store.h"

#include <utility>

#include "testing/temp_folder.h"

namespace zelkor::test_support {

TempStore::TempStore(const TempStoreOptions& options)
    : dir_(make_test_folder(options.prefix, options.tag)),
      database_path_(dir_ / options.files_folder / "pos.sqlite3"),
      key_path_(dir_ / options.files_folder / "db.key"),
      random_(options.random_seed),
      clock_(options.wall, options.counted_seconds),
      random_in_use_(options.random != nullptr ? options.random : &random_),
      clock_in_use_(options.clock != nullptr ? options.clock : &clock_) {}

Result<std::unique_ptr<TempStore>> TempStore::create(TempStoreOptions options) {
  auto temp = unopened(std::move(options));
  ZELKOR_TRY_VOID(temp->reopen());
  return temp;
}

std::unique_ptr<TempStore> TempStore::unopened(TempStoreOptions options) {
  return std::unique_ptr<TempStore>(new TempStore(options));
}

Result<void> TempStore::reopen() {
  // The earlier Storage is released before the same files are opened again, so the two never hold
  // them at once.
  store_.reset();
  store_ = ZELKOR_TRY(open());
  return {};
}

Result<std::shared_ptr<Storage>> TempStore::open() {
  return open_storage(database_path_, key_path_,
                      StorageSeams{protection_, *random_in_use_, *clock_in_use_});
}

TempStore::~TempStore() {
  // The store lets go of its files before the folder holding them is removed.
  store_.reset();
  remove_test_folder(dir_);
}

}  // namespace zelkor::test_support
