// The per-user master key file behind UserKeyProtection: reading it with its ownership and
// permission checks, and making it once. Free functions; no state. Safe from any thread and
// any number of processes: a new key is written to a private temporary file, flushed, and then
// published under its final name with link(), which never replaces an existing key.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/random.h"
#include "core/result.h"

namespace zelkor {

inline constexpr std::size_t kMasterKeyBytes = 32;

// The key bytes; wiped when the value goes away.
struct MasterKey {
  std::array<std::uint8_t, kMasterKeyBytes> bytes{};
  MasterKey() = default;
  MasterKey(const MasterKey&) = default;
  MasterKey& operator=(const MasterKey&) = default;
  ~MasterKey();
};

struct KeyFileError {
  int error_number = 0;  // errno of the failing call, 0 for a refused file
  std::string text;
};

// Reads an existing key file. One readable or writable by group or others is narrowed to 0600
// first. Refused: not a regular file, owned by another user, open to others and not narrowed, or
// not exactly 32 bytes long.
Expected<MasterKey, KeyFileError> read_master_key(const std::filesystem::path& file);

// Reads the key file, or makes it (folders 0700, file 0600) when it does not exist yet.
Expected<MasterKey, KeyFileError> load_or_create_master_key(const std::filesystem::path& file,
                                                            RandomSource& random);

}  // namespace zelkor
