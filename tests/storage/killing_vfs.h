// A file layer for a child process that is to die at one chosen file call of the engine: it
// wraps the engine's own layer (every call goes through unchanged) and, once a file whose path
// holds `path_part` has seen its `nth` call of the chosen kind, completes that call and kills
// its own process with SIGKILL. So a test stops the register exactly between two steps of the
// engine (after the clean exit's emptying of the log, after a page of a backup is written) and
// looks at what the next start finds.
// A layer installed unarmed counts nothing until arm_killing_vfs, so a test can stop a register
// inside one step of its work (its clean exit) however many calls came before it.
// Thread contract: installed once in a child process before its store opens; the count and the
// arming are atomic.
#pragma once

#include <string>

namespace zelkor::storage_test {

// `any` counts every call that changes a file, a write or a truncate (a flush to the disk changes
// nothing a killed process leaves behind).
enum class FileCall { write, truncate, any };

struct KillPoint {
  std::string path_part;  // held anywhere in the path, or its end with `path_ends`
  FileCall call = FileCall::write;
  int nth = 1;
  bool path_ends = false;
  bool armed = true;
};

// Makes the killing layer the engine's default, for every connection opened after it.
void install_killing_vfs(const KillPoint& point);
// From here on the calls count, from zero.
void arm_killing_vfs();

}  // namespace zelkor::storage_test
