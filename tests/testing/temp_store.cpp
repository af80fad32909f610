#include "testing/temp_store.h"

#include <utility>

#include "testing/temp_folder.h"

namespace zelkor::test_support {

TempStore::TempStore(const TempStoreOptions& options)
    : dir_(make_test_folder(options.prefix, "store")),
      random_(options.random_seed),
      clock_(options.wall, options.counted_seconds) {}

Result<std::unique_ptr<TempStore>> TempStore::create(TempStoreOptions options) {
  std::unique_ptr<TempStore> temp(new TempStore(options));
  auto opened = open_storage(temp->dir_ / "pos.sqlite3", temp->dir_ / "db.key",
                             StorageSeams{temp->protection_, temp->random_, temp->clock_});
  if (!opened) return fail(opened.error());
  temp->store_ = std::move(*opened);
  return temp;
}

TempStore::~TempStore() {
  store_.reset();
  remove_test_folder(dir_);
}

}  // namespace zelkor::test_support
