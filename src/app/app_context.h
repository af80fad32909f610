// AppContext: the application configuration built once at start: who the application is, its
// one window, the content security policy its page runs under and the embedded front end with
// the policy's two script digests. Nothing in it is read from a file or the environment, and
// nothing changes it afterwards.
// Ownership: the start-up owns the one AppContext for the life of the process; the asset table
// inside points at constant data of the executable.
// Thread contract: built on the start-up's context thread, then only read (any thread).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/app_texts.h"
#include "app/assets/asset_table.h"
#include "project/version.h"

namespace zelkor {

// The application identifier: the desktop entry's name and the per-user folders' name.
inline constexpr std::string_view kAppIdentifier = "app.zelkor.pos";

struct AppIdentity {
  std::string_view identifier = kAppIdentifier;
  std::string_view product_name = "Zelkor POS";
  std::string_view version = kProjectVersion;
  std::uint32_t version_major = kProjectVersionMajor;
  std::uint32_t version_minor = kProjectVersionMinor;
  std::uint32_t version_patch = kProjectVersionPatch;
  std::string_view authors = "Zelkor";
  std::string_view description = "Zelkor desktop POS (offline cashier)";
  std::string_view package_name = "zelkor-pos";
};

// The one window as the application declares it. Sizes are logical pixels.
// Its twin is the shell's ShellWindow (platform/shell/shell_config.h), the shell's input: the
// application library may not include the shell, so the program's start (app_run.cpp) copies
// the sizes and flags from this record into that one.
struct WindowSpec {
  std::string_view label = "main";
  std::string_view page = "index.html";
  std::string_view title = kWindowTitle;
  int width = 1280;
  int height = 800;
  int min_width = 1024;
  int min_height = 700;
  bool centered = true;
  bool resizable = true;
  bool decorations = true;
  bool dark_theme = true;
  bool visible = true;
  bool focused = true;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
  bool file_drop_enabled = true;
  bool zoom_hotkeys = false;
  bool browser_extensions = false;
  bool incognito = false;
  bool autofill = true;
  bool scripts_enabled = true;
};

// The policy's directives as configured; the command bridge's origin is appended to it.
inline constexpr std::string_view kConfiguredPolicy =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
    "font-src 'self'; connect-src 'self' ipc:";

struct AppContext {
  AppIdentity identity;
  WindowSpec window;
  AssetTable assets;
};

// The configuration around the embedded files. No side effect.
AppContext build_generated_context(AssetTable assets);

// The configured policy: kConfiguredPolicy, one blank and the bridge's origin.
std::string configured_content_security_policy(std::string_view bridge_origin);

// The policy the page "/index.html" is served with: the configured directives unchanged, then
// "script-src 'self'" followed by the two script digests (bundle first) and the page's own
// inline-script digests (none).
std::string served_content_security_policy(const AppContext& context,
                                           std::string_view bridge_origin);

}  // namespace zelkor
