// The cashier's PIN: which texts are PINs, how Persian and Arabic keyboard digits become ASCII
// digits, the Argon2id hash kept in the store (a PHC string) and its check, and the lock-out after
// repeated wrong PINs.
// Ownership: every function works on its arguments only; hash_pin draws its salt from the
// RandomSource the caller passes and keeps no reference to it.
// Thread contract: all functions are pure and safe from any thread (libsodium is initialised once,
// thread-safely, on first use).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/random.h"
#include "core/result.h"

namespace zelkor {

// Argon2id parameters of every hash this register writes.
inline constexpr std::uint32_t kPinHashMemoryKiB = 19456;
inline constexpr std::uint32_t kPinHashPasses = 2;
inline constexpr std::size_t kPinSaltBytes = 16;
inline constexpr std::size_t kPinHashBytes = 32;

// Wrong PINs in a row that lock the cashier out, and for how long.
inline constexpr std::uint32_t kPinFailuresBeforeLock = 5;
inline constexpr std::int64_t kPinLockSeconds = 300;

enum class PinError : std::uint8_t {
  rule,     // not 4 to 6 digits
  hashing,  // the Argon2id computation failed
};

std::string_view pin_error_text(PinError error);

// The lock-out state of one cashier, as the pins table keeps it.
struct PinLockState {
  std::optional<std::int64_t> locked_until;  // Unix seconds; none when no lock was ever set
  std::uint32_t failures = 0;                // wrong PINs since the last successful unlock

  bool operator==(const PinLockState&) const = default;
};

// Keeps "0"-"9", turns U+06F0-U+06F9 and U+0660-U+0669 into "0"-"9" and drops every other
// character (and every byte that is not part of a well-formed UTF-8 sequence).
std::string normalize_digits(std::string_view text);

// True for 4 to 6 characters, each "0"-"9" or U+06F0-U+06F9. Arabic-Indic digits are refused:
// callers normalise first.
bool is_valid_pin(std::string_view text);

// Argon2id of the PIN's bytes as given, written as
// "$argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>" (standard Base64 without padding).
Expected<std::string, PinError> hash_pin(std::string_view pin, RandomSource& random);

// True when `stored` is a well-formed Argon2id PHC string and the PIN hashes to its hash under
// the parameters and salt it names. Malformed strings, other algorithms, other versions, more than
// one lane, salts other than 16 bytes and parameters past sane caps (memory above 256 MiB, more
// than 16 passes) all give false without hashing.
bool verify_pin(std::string_view pin, std::string_view stored);

// Counts one wrong PIN (saturating) and, from the fifth on, sets the lock to now + 300 s.
// Returns whether the cashier is now locked out.
bool record_pin_failure(PinLockState& state, WallTime now);

// True while now (in Unix seconds) is before locked_until.
bool pin_lock_in_force(const PinLockState& state, WallTime now);

// A lock-out never lasts longer than kPinLockSeconds from now: one that ends later than that was
// set on a reading ahead of now (a clock since set back), so it is cut to end kPinLockSeconds
// after now. Returns whether locked_until changed.
bool bound_pin_lock(PinLockState& state, WallTime now);

}  // namespace zelkor
