// UserKeyProtection: seals secrets under a per-user master key kept outside the data folder
// (by default <XDG config home>/<application folder>/master.key). The master key is 32 random
// bytes, made once in an owner-only folder (0700) and file (0600); a key file that other users can
// read, or that another user owns, is refused rather than trusted. A sealed blob is
//   version byte (1) | 24-byte random nonce | XChaCha20-Poly1305 ciphertext and tag
// with the version byte and the description "Zelkor POS local database key" as associated data,
// so a damaged blob, or one sealed under another master key, fails authentication.
// Thread contract: holds no mutable state; every call reads (or makes) the key file itself, and
// the key file is published with one atomic link, so concurrent callers and processes agree.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/random.h"
#include "platform/data_protection.h"

namespace zelkor {

class UserKeyProtection final : public DataProtection {
 public:
  static constexpr std::uint8_t kBlobVersion = 1;
  static constexpr std::string_view kDescription = "Zelkor POS local database key";

  // `random` supplies the master key and the nonces; it must outlive this object.
  explicit UserKeyProtection(std::filesystem::path key_file,
                             RandomSource& random = SystemRandom::instance());

  // <XDG config home>/<app_folder>/master.key
  static std::filesystem::path default_key_path(std::string_view app_folder);

  // Makes the master key on first use.
  Expected<std::vector<std::uint8_t>, std::string> protect(
      std::span<const std::uint8_t> plain) override;
  // Never makes a master key: without one nothing can be unsealed.
  Expected<std::vector<std::uint8_t>, std::string> unprotect(
      std::span<const std::uint8_t> blob) override;

  const std::filesystem::path& key_file() const { return key_file_; }

 private:
  const std::filesystem::path key_file_;
  RandomSource& random_;
};

}  // namespace zelkor
