/*
 * Answers the user's folders from GLib. documents() drops a Documents folder equal to the home
 * folder, comparing both after lexical normalization, so either can be written with or without a
 * trailing separator.
 */
#include "platform/known_folders.h"

#include <glib.h>

namespace zelkor {
namespace {

// "/home/a/", "/home/a/." and "/home/a" all name the same folder.
std::filesystem::path canonical_text(const std::filesystem::path& path) {
  std::filesystem::path normal = path.lexically_normal();
  // "/home/a/." normalizes to "/home/a/", whose filename is empty, and its parent gives "/home/a";
  // "/" stays as it is because it equals its root path.
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) {
    normal = normal.parent_path();
  }
  return normal;
}

}  // namespace

KnownFolders::~KnownFolders() = default;

std::optional<std::filesystem::path> SystemKnownFolders::documents() const {
  const gchar* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (documents == nullptr || documents[0] == '\0') return std::nullopt;
  std::filesystem::path path(documents);
  const gchar* home = g_get_home_dir();
  if (home != nullptr && canonical_text(path) == canonical_text(home)) {
    return std::nullopt;
  }
  return path;
}

std::filesystem::path SystemKnownFolders::data_home() const {
  return std::filesystem::path(g_get_user_data_dir());
}

std::filesystem::path SystemKnownFolders::config_home() const {
  return std::filesystem::path(g_get_user_config_dir());
}

std::filesystem::path SystemKnownFolders::home() const {
  const gchar* home = g_get_home_dir();
  return home != nullptr ? std::filesystem::path(home) : std::filesystem::path();
}

}  // namespace zelkor
