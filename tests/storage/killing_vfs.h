// A file layer for a child process that is to die at one chosen file call of the engine: it
// wraps the engine's own layer (every call goes through unchanged) and, once a file whose path
// holds `path_part` has seen its `nth` call of the chosen kind, completes that call and kills
// its own process with SIGKILL. So a test stops the register exactly between two steps of the
// engine (after the clean exit's emptying of the log, after a page of a backup is written) and
// looks at what the next start finds.
// Thread contract: installed once in a child process before its store opens; the count is
// atomic.
#pragma once

#include <string>

namespace zelkor::storage_test {

enum class FileCall { write, truncate };

struct KillPoint {
  std::string path_part;  // held anywhere in the path, or its end with `path_ends`
  FileCall call = FileCall::write;
  int nth = 1;
  bool path_ends = false;
};

// Makes the killing layer the engine's default, for every connection opened after it.
void install_killing_vfs(const KillPoint& point);

}  // namespace zelkor::storage_test
