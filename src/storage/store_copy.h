// The copy of a refused store's files: what a register whose store did not open can still do
// for its data before anyone touches it. Every file of the store (the main file, its write-ahead
// log, shared-memory index and rollback journal, the note that it was open, the sealed key, and
// any log an earlier going on set aside) is
// copied byte for byte, as it is, into a new dated folder under the backup folder; the files stay
// encrypted as they are, the copies are owner-only, and the originals are only read.
// Thread contract: a free function on the file system; no shared state. The caller makes sure
// nothing writes the store's files meanwhile (the store is not open).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/app_error.h"
#include "core/clock.h"
#include "core/result.h"

namespace zelkor {

// Where the copy went: the new folder, and the names of the files copied into it, in order.
struct StoreFilesCopy {
  std::string folder;
  std::vector<std::string> files;
};

// The copy's folder is "pos-files-" plus the clock's stored time text in whole seconds with ":"
// replaced by "-" (".2", ".3", ... after it when that name is taken), made 0700 inside
// `backup_folder`, which is made (0700) when missing. A file of the store that is not there, or
// is no file of data (a folder, a pipe), is left out; a copy that cannot be finished is removed
// with its folder and the failure told.
Result<StoreFilesCopy> copy_store_files(const std::filesystem::path& db_path,
                                        const std::filesystem::path& key_path,
                                        const std::filesystem::path& backup_folder,
                                        const Clock& clock);

}  // namespace zelkor
