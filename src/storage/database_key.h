// The database key: 32 random bytes, sealed by the platform's data protection in the key file
// ("db.key", exactly the sealed blob, written once in create-new mode and never rewritten).
// key_pragma gives the one statement that hands the raw key to SQLCipher; key_fingerprint the
// only value derived from it that is ever stored. Free functions; the caller owns every buffer.
// The key never appears in an error text.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/app_error.h"
#include "core/random.h"

namespace zelkor {

class DataProtection;

using DatabaseKey = std::array<std::uint8_t, 32>;

// PRAGMA key = "x'<64 lower-case hex digits>'";
std::string key_pragma(const DatabaseKey& key);

// 8 Base64 characters of the low 6 bytes (least significant first) of FNV-1a 64 over the key.
std::string key_fingerprint(const DatabaseKey& key);

// Reads the key file, or makes, seals and writes a new key when the file does not exist.
// A new key is refused when the database file already exists and is not empty: a fresh key
// could never open it, and every later start would fail for good. Storage errors only.
Result<DatabaseKey> load_or_create_key(const std::filesystem::path& key_path,
                                       const std::filesystem::path& db_path,
                                       DataProtection& protection, RandomSource& random);

// Overwrites a key (or key text) in memory in a way the compiler keeps.
void wipe_secret(void* data, std::size_t size);

}  // namespace zelkor
