// The owner-only modes of the store's folders and files. The data folder, the database with its
// write-ahead log and shared-memory index, the key file and the backup copies hold the cashier's
// data: encrypted, but no other local account's to read, copy or replace. Folders the store
// makes are 0700 and files it writes 0600, set where each is created rather than through the
// process umask (which other parts of the program and the libraries it loads share), and set
// exactly: the umask could only narrow them further.
// Thread contract: free functions on the file system; safe from any thread, no shared state.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace zelkor {

// Why a folder or file could not be made, in Persian words, by the system's error (a missing
// part of the path, no permission, a read-only or full disk, a part that is not a folder, a
// name too long, anything else).
std::string_view file_failure_reason(std::error_code error);

inline constexpr mode_t kPrivateFolderMode = 0700;
inline constexpr mode_t kPrivateFileMode = 0600;

// Which folders of a path the store may narrow.
enum class FolderClaim {
  own,       // the folder is the store's: an existing one is narrowed to 0700 too
  borrowed,  // a folder the cashier chose: only the folders made here are 0700
};

// Narrowing what exists is done as far as the system allows: a folder or file this account may
// use but not change (another account's) keeps its mode, and the store works with it as before
// rather than refuse to start.

// Makes `folder` with every missing ancestor, each new folder 0700; an existing ancestor is left
// as it is. The folder itself must end up a folder (ENOTDIR when something else has its name);
// an existing one that is the store's own is narrowed to 0700. Gives the system's error.
std::error_code make_private_folder(const std::filesystem::path& folder, FolderClaim claim);

// Narrows an existing file to `mode` when it allows anything more; a missing file is skipped. A
// link is not followed, and is left alone.
void narrow_mode(const std::filesystem::path& path, mode_t mode);

// Creates `file` 0600. With `exclusive`, anything already at the name fails with EEXIST (so
// nothing is ever overwritten); without it, an existing file is kept, content and all, and
// narrowed to 0600. Gives the system's error.
std::error_code create_private_file(const std::filesystem::path& file, bool exclusive);

// Flushes a folder's entries to the disk, so a file made or removed in it stays so after a power
// cut (the current folder when `folder` is empty). Gives the system's error.
std::error_code flush_folder(const std::filesystem::path& folder);

}  // namespace zelkor
