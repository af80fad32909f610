// KnownFolders: the user's folders the system places files in: the Documents folder (for the
// default backup folder) and the home folder (its place without one), the XDG data home and the
// XDG config home (the master key's home).
// SystemKnownFolders asks GLib; FixedKnownFolders answers set values, for tests.
// Thread contract: both are immutable after construction and safe from any thread.
#pragma once

#include <filesystem>
#include <optional>

namespace zelkor {

class KnownFolders {
 public:
  virtual ~KnownFolders();
  // None when the desktop names no Documents folder, or names the home folder itself (the
  // xdg-user-dirs way of switching a folder off).
  virtual std::optional<std::filesystem::path> documents() const = 0;
  virtual std::filesystem::path data_home() const = 0;
  virtual std::filesystem::path config_home() const = 0;
  // The user's home folder; empty when it is not known.
  virtual std::filesystem::path home() const = 0;
};

class SystemKnownFolders final : public KnownFolders {
 public:
  std::optional<std::filesystem::path> documents() const override;
  std::filesystem::path data_home() const override;
  std::filesystem::path config_home() const override;
  std::filesystem::path home() const override;
};

class FixedKnownFolders final : public KnownFolders {
 public:
  FixedKnownFolders(std::optional<std::filesystem::path> documents, std::filesystem::path data_home,
                    std::filesystem::path config_home, std::filesystem::path home = {})
      : documents_(std::move(documents)),
        data_home_(std::move(data_home)),
        config_home_(std::move(config_home)),
        home_(std::move(home)) {}
  std::optional<std::filesystem::path> documents() const override { return documents_; }
  std::filesystem::path data_home() const override { return data_home_; }
  std::filesystem::path config_home() const override { return config_home_; }
  std::filesystem::path home() const override { return home_; }

 private:
  const std::optional<std::filesystem::path> documents_;
  const std::filesystem::path data_home_;
  const std::filesystem::path config_home_;
  const std::filesystem::path home_;
};

}  // namespace zelkor
