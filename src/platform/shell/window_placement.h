// Where and how large the one window opens: its size fitted to the work area of the screen it
// opens on (a window larger than the screen would run off its bottom, out of reach), and its
// maximised state kept in a small file across runs, so a register left maximised opens so again.
// Pure functions and plain file reads and writes; no toolkit types. Safe from any thread; the
// shell calls them on the main thread.
#pragma once

#include <filesystem>

#include "platform/shell/shell_config.h"

namespace zelkor {

// The part of a screen a window may take (its panels left out), logical pixels.
struct ScreenArea {
  int width = 0;
  int height = 0;
};

struct WindowSize {
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

// What the window manager adds around the window's inner size: its title bar and borders.
inline constexpr int kFrameWidth = 8;
inline constexpr int kFrameHeight = 48;

// The declared inner size and minimum, each made small enough that the window with its frame
// fits `area`; an area that is not known (0 or less) leaves the declared sizes as they are.
WindowSize fitted_window_size(const ShellWindow& declared, ScreenArea area);

// True when the file says the window was maximised when last changed; false for a file that is
// missing, unreadable or says anything else.
bool read_maximized(const std::filesystem::path& file);

// Keeps the state: "maximized" or "normal", written to a file beside it and then renamed over
// it, so a run that ends meanwhile leaves the old state or the new one. The folder is made (for
// this user alone) when missing. False when it could not be written; the window goes on.
bool write_maximized(const std::filesystem::path& file, bool maximized);

}  // namespace zelkor
