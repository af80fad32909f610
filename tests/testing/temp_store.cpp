#include "testing/temp_store.h"

#include <utility>

#include "testing/temp_folder.h"

namespace zelkor::test_support {

TempStore::TempStore(const TempStoreOptions& options)
    : dir_(make_test_folder(options.prefix, options.tag)),
      random_(options.random_seed),
      clock_(options.wall, options.counted_seconds),
      random_in_use_(options.random != nullptr ? options.random : &random_),
      clock_in_use_(options.clock != nullptr ? options.clock : &clock_) {}

Result<std::unique_ptr<TempStore>> TempStore::create(TempStoreOptions options) {
  std::unique_ptr<TempStore> temp(new TempStore(options));
  ZELKOR_TRY_VOID(temp->reopen());
  return temp;
}

Result<void> TempStore::reopen() {
  store_.reset();
  store_ = ZELKOR_TRY(open_storage(dir_ / "pos.sqlite3", dir_ / "db.key",
                                   StorageSeams{protection_, *random_in_use_, *clock_in_use_}));
  return {};
}

TempStore::~TempStore() {
  store_.reset();
  remove_test_folder(dir_);
}

}  // namespace zelkor::test_support
