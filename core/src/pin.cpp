/*
 * Hashes and checks register PINs with Argon2id through libsodium, stored as a PHC-style text
 * "$argon2id$v=19$m=…,t=…,p=1$salt$hash". hash_pin writes this text and verify_pin parses it back
 * with strict bounds before it recomputes the hash. Input digits are read from UTF-8, including
 * Arabic-Indic forms. A PinLockState counts failures, locks for a fixed time once the count
 * reaches its limit, and can be pulled back so a lock never ends later than one lock period from
 * now.
 */
#include "core/pin.h"

#include <sodium.h>

#include <array>
#include <limits>
#include <vector>

namespace zelkor {
namespace {

constexpr std::string_view kPhcPrefix = "$argon2id$v=19$";

// Caps on the parameters of a stored string: anything beyond them is treated as malformed so a
// tampered row cannot make an unlock allocate gigabytes or spin for minutes.
constexpr std::uint64_t kMaxMemoryKiB = 262144;  // 256 MiB
constexpr std::uint64_t kMinMemoryKiB = 8;
constexpr std::uint64_t kMaxPasses = 16;
constexpr std::size_t kMinHashBytes = 16;
constexpr std::size_t kMaxHashBytes = 64;

bool sodium_ready() {
  // Every caller that computes a hash goes through this first, so the library is set up before its
  // first use.
  static const bool ready = sodium_init() >= 0;  // sodium_init is idempotent and thread-safe
  return ready;
}

// Decodes one UTF-8 sequence at `pos`. Returns the code point and its length in bytes, or
// length 0 when the bytes there are not a well-formed sequence.
struct Decoded {
  char32_t code = 0;
  std::size_t length = 0;
};

Decoded decode_utf8(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  // Lead bytes 0xC0, 0xC1 and 0xF5 and up are refused: they could only start overlong or
  // out-of-range sequences.
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, min = 0x10000;
  } else {
    return {};
  }
  if (pos + length > text.size()) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0u) != 0x80u) return {};
    code = (code << 6) | (next & 0x3Fu);
  }
  // Overlong forms are refused by the minimum per length. For example, E0 80 80 decodes to 0,
  // which is below 0x800.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, length};
}

std::string to_base64(const std::uint8_t* data, std::size_t size) {
  constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
  std::string out(sodium_base64_encoded_len(size, kVariant), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, kVariant);
  // The encoded length libsodium reports counts a NUL, which is dropped here.
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// Strict unpadded standard Base64: the whole text must decode, and re-encoding the bytes must
// give the text back (so stray trailing bits and padding are refused).
std::optional<std::vector<std::uint8_t>> from_base64(std::string_view text, std::size_t max_bytes) {
  // An unpadded text for max_bytes bytes is at most (max_bytes*4+2)/3 characters: 64 bytes allow
  // 86. The buffer is text.size() bytes, which is never less than the decoded length.
  if (text.empty() || text.size() > (max_bytes * 4 + 2) / 3) return std::nullopt;
  std::vector<std::uint8_t> bytes(text.size());
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  if (to_base64(bytes.data(), bytes.size()) != text) return std::nullopt;
  return bytes;
}

// Reads "<name>=<decimal>" at the front of `text`, without sign or leading zeros, and moves past
// it. Values above `max` are refused.
std::optional<std::uint64_t> take_parameter(std::string_view& text, std::string_view name,
                                            std::uint64_t max) {
  if (!text.starts_with(name) || text.size() <= name.size() || text[name.size()] != '=') {
    return std::nullopt;
  }
  text.remove_prefix(name.size() + 1);
  std::size_t digits = 0;
  std::uint64_t value = 0;
  // Since max is far below the uint64 limit, stopping as soon as value exceeds max rules out
  // overflow.
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    if (value > max) return std::nullopt;
    ++digits;
  }
  // "m=0" passes here and is refused later by the minimums; "m=012" is refused here.
  if (digits == 0 || (digits > 1 && text[0] == '0')) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

struct PhcHash {
  std::uint64_t memory_kib = 0;
  std::uint64_t passes = 0;
  std::vector<std::uint8_t> salt;
  std::vector<std::uint8_t> hash;
};

std::optional<PhcHash> parse_phc(std::string_view text) {
  if (!text.starts_with(kPhcPrefix)) return std::nullopt;
  text.remove_prefix(kPhcPrefix.size());
  PhcHash out;
  const auto memory = take_parameter(text, "m", kMaxMemoryKiB);
  if (!memory || !text.starts_with(',')) return std::nullopt;
  text.remove_prefix(1);
  const auto passes = take_parameter(text, "t", kMaxPasses);
  if (!passes || !text.starts_with(',')) return std::nullopt;
  text.remove_prefix(1);
  // One lane only: that is what this register writes and what libsodium computes.
  const auto lanes = take_parameter(text, "p", 1);
  // With max 1, "p=2" already fails take_parameter; "p=0" is read and refused by this check.
  if (!lanes || *lanes != 1 || !text.starts_with('$')) return std::nullopt;
  text.remove_prefix(1);
  if (*memory < kMinMemoryKiB || *passes < 1) return std::nullopt;
  out.memory_kib = *memory;
  out.passes = *passes;

  const std::size_t split = text.find('$');
  if (split == std::string_view::npos) return std::nullopt;
  auto salt = from_base64(text.substr(0, split), kPinSaltBytes);
  auto hash = from_base64(text.substr(split + 1), kMaxHashBytes);
  // The salt must be exactly kPinSaltBytes, and the hash must be 16 to 64 bytes.
  if (!salt || salt->size() != kPinSaltBytes || !hash || hash->size() < kMinHashBytes) {
    return std::nullopt;
  }
  out.salt = std::move(*salt);
  out.hash = std::move(*hash);
  return out;
}

bool argon2id(std::string_view pin, const std::uint8_t* salt, std::uint64_t passes,
              std::uint64_t memory_kib, std::uint8_t* out, std::size_t out_size) {
  if (!sodium_ready()) return false;
  // Memory is given in KiB and libsodium wants bytes. The cap of 262144 KiB keeps this product
  // small.
  return crypto_pwhash(out, out_size, pin.data(), pin.size(), salt, passes,
                       static_cast<std::size_t>(memory_kib) * 1024u,
                       crypto_pwhash_ALG_ARGON2ID13) == 0;
}

}  // namespace

std::string_view pin_error_text(PinError error) {
  switch (error) {
    case PinError::rule:
      return "PIN must be 4 to 6 digits";
    case PinError::hashing:
      return "PIN hashing failed";
  }
  return "PIN hashing failed";
}

std::string normalize_digits(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Decoded d = decode_utf8(text, pos);
    if (d.length == 0) {
      ++pos;
      continue;
    }
    pos += d.length;
    if (d.code >= U'0' && d.code <= U'9') {
      out.push_back(static_cast<char>(d.code));
    } else if (d.code >= 0x06F0 && d.code <= 0x06F9) {
      out.push_back(static_cast<char>('0' + (d.code - 0x06F0)));
    } else if (d.code >= 0x0660 && d.code <= 0x0669) {
      out.push_back(static_cast<char>('0' + (d.code - 0x0660)));
    }
  }
  return out;
}

bool is_valid_pin(std::string_view text) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Decoded d = decode_utf8(text, pos);
    if (d.length == 0) return false;
    // Only ASCII digits and the 0x06F0–0x06F9 digits count here, and any other character rejects
    // the text.
    const bool digit = (d.code >= U'0' && d.code <= U'9') || (d.code >= 0x06F0 && d.code <= 0x06F9);
    if (!digit) return false;
    pos += d.length;
    ++count;
  }
  return count >= 4 && count <= 6;
}

Expected<std::string, PinError> hash_pin(std::string_view pin, RandomSource& random) {
  if (!is_valid_pin(pin)) return fail(PinError::rule);
  std::array<std::uint8_t, kPinSaltBytes> salt{};
  random.fill(salt);
  std::array<std::uint8_t, kPinHashBytes> hash{};
  if (!argon2id(pin, salt.data(), kPinHashPasses, kPinHashMemoryKiB, hash.data(), hash.size())) {
    return fail(PinError::hashing);
  }
  // The text has the layout parse_phc reads, so a hash written here verifies with the same
  // parameters.
  std::string out(kPhcPrefix);
  out +=
      "m=" + std::to_string(kPinHashMemoryKiB) + ",t=" + std::to_string(kPinHashPasses) + ",p=1$";
  out += to_base64(salt.data(), salt.size());
  out += '$';
  out += to_base64(hash.data(), hash.size());
  // The raw hash is wiped once it is encoded.
  sodium_memzero(hash.data(), hash.size());
  return out;
}

bool verify_pin(std::string_view pin, std::string_view stored) {
  const auto phc = parse_phc(stored);
  if (!phc) return false;
  // The computed hash takes the stored hash's length, so stored strings with longer hashes still
  // verify.
  std::vector<std::uint8_t> computed(phc->hash.size());
  if (!argon2id(pin, phc->salt.data(), phc->passes, phc->memory_kib, computed.data(),
                computed.size())) {
    return false;
  }
  // sodium_memcmp takes the same time wherever the bytes differ.
  const bool equal = sodium_memcmp(computed.data(), phc->hash.data(), computed.size()) == 0;
  sodium_memzero(computed.data(), computed.size());
  return equal;
}

bool record_pin_failure(PinLockState& state, WallTime now) {
  // The count saturates at the uint32 maximum instead of wrapping.
  if (state.failures < std::numeric_limits<std::uint32_t>::max()) ++state.failures;
  if (state.failures < kPinFailuresBeforeLock) return false;
  const std::int64_t seconds = unix_seconds(now);
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // Each failure at or past the limit pushes the lock end to now plus kPinLockSeconds again,
  // clamped to the int64 maximum.
  state.locked_until = seconds > kMax - kPinLockSeconds ? kMax : seconds + kPinLockSeconds;
  return true;
}

// With no lock end, nothing is locked. At the second the lock ends, it no longer holds.
bool pin_lock_in_force(const PinLockState& state, WallTime now) {
  return state.locked_until.has_value() && unix_seconds(now) < *state.locked_until;
}

bool bound_pin_lock(PinLockState& state, WallTime now) {
  if (!state.locked_until.has_value()) return false;
  const std::int64_t seconds = unix_seconds(now);
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::int64_t latest = seconds > kMax - kPinLockSeconds ? kMax : seconds + kPinLockSeconds;
  // A lock end later than one period from now, for example one set before the clock went back, is
  // pulled back to that point; true means the state changed.
  if (*state.locked_until <= latest) return false;
  state.locked_until = latest;
  return true;
}

}  // namespace zelkor
