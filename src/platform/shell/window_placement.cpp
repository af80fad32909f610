/*
 * Fits the window's declared inner size and minimum to the screen's work area less the window
 * manager's frame, and keeps the maximised state as one word in a file. The state file is written
 * to a ".part" file beside it and renamed over it, making its folder with mkdir when it is
 * missing.
 */
#include "platform/shell/window_placement.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>

namespace zelkor {
namespace {

constexpr const char* kMaximized = "maximized";
constexpr const char* kNormal = "normal";

// `size`, or at most `room` when the room is known.
int fitted(int size, int room) { return room > 0 ? std::min(size, room) : size; }

}  // namespace

WindowSize fitted_window_size(const ShellWindow& declared, ScreenArea area) {
  // Worked case: a 1366 by 768 area leaves 1358 by 720 of room, so a declared 1024 by 800 becomes
  // 1024 by 720. An area of 0 leaves room 0, so fitted keeps the declared sizes. An area narrower
  // than the frame leaves room 1.
  const int room_width = area.width > 0 ? std::max(1, area.width - kFrameWidth) : 0;
  const int room_height = area.height > 0 ? std::max(1, area.height - kFrameHeight) : 0;
  return WindowSize{fitted(declared.width, room_width), fitted(declared.height, room_height),
                    fitted(declared.min_width, room_width),
                    fitted(declared.min_height, room_height)};
}

bool read_maximized(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string word;
  if (!(in >> word)) return false;
  return word == kMaximized;
}

bool write_maximized(const std::filesystem::path& file, bool maximized) {
  const std::filesystem::path folder = file.parent_path();
  std::error_code error;
  if (!folder.empty() && !std::filesystem::exists(folder, error)) {
    // The folder is the user's own configuration folder: open to this user alone.
    std::filesystem::create_directories(folder.parent_path(), error);
    // mkdir asks for 0700, which the umask can only narrow. A failure still counts as success when
    // the folder is a directory by then, for example because it was made meanwhile.
    if (::mkdir(folder.c_str(), 0700) != 0 && !std::filesystem::is_directory(folder, error)) {
      return false;
    }
  }
  const std::filesystem::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << (maximized ? kMaximized : kNormal) << '\n';
    // A failed write returns before the rename, so the old state file stays as it was.
    if (!out.flush()) return false;
  }
  std::filesystem::rename(part, file, error);
  return !error;
}

}  // namespace zelkor
