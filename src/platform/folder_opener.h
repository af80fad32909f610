// Opening a folder in the desktop's file manager. FolderOpener is what callers hold;
// XdgFolderOpener runs `xdg-open <absolute folder>` through a ProcessLauncher, always as an
// argument vector (the folder is one argument, whatever characters it holds) and never through a
// shell.
// SpawnLauncher starts programs with posix_spawnp and does not wait for them; a detached thread
// reaps each child so no zombie is left. Thread contract: all of these are immutable and safe
// from any thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"

namespace zelkor {

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher();
  // argv[0] is the program, looked up on PATH. The error text is the system's own message.
  virtual Expected<void, std::string> launch(const std::vector<std::string>& argv) = 0;
};

class SpawnLauncher final : public ProcessLauncher {
 public:
  enum class Mode { detach, wait };
  // `wait` waits for the program and counts a non-zero exit as a failure (used by tests).
  explicit SpawnLauncher(Mode mode = Mode::detach) : mode_(mode) {}
  Expected<void, std::string> launch(const std::vector<std::string>& argv) override;

 private:
  const Mode mode_;
};

class FolderOpener {
 public:
  virtual ~FolderOpener();
  virtual Expected<void, std::string> open_folder(const std::filesystem::path& folder) = 0;
};

class XdgFolderOpener final : public FolderOpener {
 public:
  // `launcher` must outlive this object.
  explicit XdgFolderOpener(ProcessLauncher& launcher, std::string program = "xdg-open")
      : launcher_(launcher), program_(std::move(program)) {}
  Expected<void, std::string> open_folder(const std::filesystem::path& folder) override;

 private:
  ProcessLauncher& launcher_;
  const std::string program_;
};

}  // namespace zelkor
