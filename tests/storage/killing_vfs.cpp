/*
 * Wraps the process's default SQLite file layer so that every file call is forwarded to it
 * unchanged, while writes and truncates on files whose path matches the kill point are counted.
 * When the nth matching call has completed, the process raises SIGKILL. install_killing_vfs copies
 * the default layer, swaps in x_open and a larger per-file size, and registers the copy as the new
 * default. x_open decides per file whether it is watched and places the real file right behind the
 * wrapper's header. counted keeps one shared count against g_point, and arm_killing_vfs restarts
 * that count.
 */
#include "killing_vfs.h"

#include <signal.h>
#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <cstring>
#include <string_view>

namespace zelkor::storage_test {
namespace {

// Copied once by install_killing_vfs and then only read, by x_open for the path test and by
// counted for the call kind and nth.
KillPoint g_point;
// Matching calls seen since install or arming. It is shared by every watched file, so writes to
// two files add to one count.
std::atomic<int> g_seen{0};
std::atomic<bool> g_armed{false};
// The layer that was the default at install; each wrapped open and each forwarded file call ends
// up there.
sqlite3_vfs* g_real = nullptr;
// A copy of the real layer in which only the name, file size, list link and xOpen differ.
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

// The wrapped file: our header, then the real layer's file right after it.
struct File {
  // Kept as the first member so the sqlite3_file pointer SQLite hands back can be cast straight to
  // File.
  sqlite3_file base;
  bool watched;
  // The real file lives just past this header, in the extra bytes that szOsFile reserves for it.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* as_file(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

// Runs after the real call has returned, so the counted write or truncate has already reached the
// real layer before the kill. With nth = 3 and call = write, the third write to a watched file
// raises. Calls of other kinds do not move the count, and neither do calls on unwatched files.
void counted(File* f, FileCall call) {
  if (!f->watched || !g_armed) return;
  if ((g_point.call == FileCall::any || call == g_point.call) && ++g_seen == g_point.nth) {
    ::raise(SIGKILL);
  }
}

int x_close(sqlite3_file* f) { return as_file(f)->real()->pMethods->xClose(as_file(f)->real()); }
// Reads are forwarded without being counted, since they leave nothing behind.
int x_read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
  return as_file(f)->real()->pMethods->xRead(as_file(f)->real(), out, n, at);
}
int x_write(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
  const int rc = as_file(f)->real()->pMethods->xWrite(as_file(f)->real(), in, n, at);
  counted(as_file(f), FileCall::write);
  return rc;
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
  const int rc = as_file(f)->real()->pMethods->xTruncate(as_file(f)->real(), size);
  counted(as_file(f), FileCall::truncate);
  return rc;
}
// A sync is not counted and cannot trigger the kill.
int x_sync(sqlite3_file* f, int flags) {
  return as_file(f)->real()->pMethods->xSync(as_file(f)->real(), flags);
}
int x_size(sqlite3_file* f, sqlite3_int64* size) {
  return as_file(f)->real()->pMethods->xFileSize(as_file(f)->real(), size);
}
int x_lock(sqlite3_file* f, int level) {
  return as_file(f)->real()->pMethods->xLock(as_file(f)->real(), level);
}
int x_unlock(sqlite3_file* f, int level) {
  return as_file(f)->real()->pMethods->xUnlock(as_file(f)->real(), level);
}
int x_check_lock(sqlite3_file* f, int* out) {
  return as_file(f)->real()->pMethods->xCheckReservedLock(as_file(f)->real(), out);
}
int x_control(sqlite3_file* f, int op, void* arg) {
  return as_file(f)->real()->pMethods->xFileControl(as_file(f)->real(), op, arg);
}
int x_sector(sqlite3_file* f) {
  return as_file(f)->real()->pMethods->xSectorSize(as_file(f)->real());
}
int x_device(sqlite3_file* f) {
  return as_file(f)->real()->pMethods->xDeviceCharacteristics(as_file(f)->real());
}
int x_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return as_file(f)->real()->pMethods->xShmMap(as_file(f)->real(), page, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return as_file(f)->real()->pMethods->xShmLock(as_file(f)->real(), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) {
  as_file(f)->real()->pMethods->xShmBarrier(as_file(f)->real());
}
int x_shm_unmap(sqlite3_file* f, int remove) {
  return as_file(f)->real()->pMethods->xShmUnmap(as_file(f)->real(), remove);
}
int x_fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  return as_file(f)->real()->pMethods->xFetch(as_file(f)->real(), at, n, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  return as_file(f)->real()->pMethods->xUnfetch(as_file(f)->real(), at, p);
}

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* out, int flags, int* out_flags) {
  File* f = as_file(out);
  // Cleared first so that, if the real open fails without setting its methods, SQLite finds no
  // method table and does not call xClose through the wrapper.
  f->base.pMethods = nullptr;
  // A null name, as SQLite passes for some temporary files, is tested as an empty path.
  const std::string_view path = name != nullptr ? std::string_view(name) : std::string_view();
  f->watched = g_point.path_ends ? path.ends_with(g_point.path_part)
                                 : path.find(g_point.path_part) != std::string_view::npos;
  const int rc = g_real->xOpen(g_real, name, f->real(), flags, out_flags);
  // The real file's methods decide which calls exist; ours forward to them.
  if (f->real()->pMethods != nullptr) f->base.pMethods = &g_methods;
  return rc;
}

}  // namespace

void install_killing_vfs(const KillPoint& point) {
  g_point = point;
  g_seen = 0;
  g_armed = point.armed;
  g_real = sqlite3_vfs_find(nullptr);
  g_vfs = *g_real;
  g_vfs.zName = "zelkor-killing";
  // Reserves the header plus the real file's own size, which is what real() relies on.
  g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
  // Cleared because the copied link belongs to the real layer; registration sets its own.
  g_vfs.pNext = nullptr;
  g_vfs.xOpen = x_open;
  // A version 3 table, so SQLite may call the shared-memory and fetch methods, and each of them is
  // forwarded.
  g_methods = sqlite3_io_methods{
      3,          x_close,       x_read,       x_write,   x_truncate, x_sync,   x_size,
      x_lock,     x_unlock,      x_check_lock, x_control, x_sector,   x_device, x_shm_map,
      x_shm_lock, x_shm_barrier, x_shm_unmap,  x_fetch,   x_unfetch};
  // Registered as the default, so connections opened without naming a layer use it.
  sqlite3_vfs_register(&g_vfs, 1);
}

void arm_killing_vfs() {
  // Zeroed before arming, so only calls made from here on count toward nth.
  g_seen = 0;
  g_armed = true;
}

}  // namespace zelkor::storage_test
