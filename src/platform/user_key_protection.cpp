/*
 * Seals and opens byte strings with XChaCha20-Poly1305 under the master key held in the key file.
 * protect loads the key, or creates it on first use, then writes a version byte and a random nonce
 * ahead of the ciphertext and tag. unprotect checks the blob's length and version before it reads
 * the key, then decrypts against the same associated data. libsodium is set up once, lazily, by
 * whichever call comes first.
 */
#include "platform/user_key_protection.h"

#include <sodium.h>

#include <algorithm>

#include "platform/known_folders.h"
#include "platform/master_key_file.h"

namespace zelkor {
namespace {

constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// The header is the version byte plus the nonce: 1 + 24 = 25 bytes ahead of the ciphertext.
constexpr std::size_t kHeaderBytes = 1 + kNonceBytes;

// The key bytes are passed straight to the cipher, so their length must be exactly its key size.
static_assert(kMasterKeyBytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

// The version byte followed by the description: bound to every blob.
std::vector<std::uint8_t> associated_data(std::uint8_t version) {
  const auto& text = UserKeyProtection::kDescription;
  // The associated data is one version byte plus the description's 29 characters, 30 bytes in all.
  std::vector<std::uint8_t> ad(1 + text.size());
  ad[0] = version;
  std::copy(text.begin(), text.end(), ad.begin() + 1);
  return ad;
}

bool sodium_ready() {
  // The result is cached in a function-local static, so a failed sodium_init is never retried.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

UserKeyProtection::UserKeyProtection(std::filesystem::path key_file, RandomSource& random)
    : key_file_(std::move(key_file)), random_(random) {}

std::filesystem::path UserKeyProtection::default_key_path(std::string_view app_folder) {
  return SystemKnownFolders().config_home() / app_folder / "master.key";
}

Expected<std::vector<std::uint8_t>, std::string> UserKeyProtection::protect(
    std::span<const std::uint8_t> plain) {
  if (!sodium_ready()) return fail(std::string("libsodium could not be initialised"));
  Expected<MasterKey, KeyFileError> key = load_or_create_master_key(key_file_, random_);
  if (!key) return fail(key.error().text);

  // The ciphertext is as long as the plaintext. For example, 32 bytes of plaintext give a blob of
  // 25 + 32 + 16 = 73 bytes.
  std::vector<std::uint8_t> blob(kHeaderBytes + plain.size() + kTagBytes);
  blob[0] = kBlobVersion;
  random_.fill(std::span<std::uint8_t>(blob.data() + 1, kNonceBytes));
  const std::vector<std::uint8_t> ad = associated_data(kBlobVersion);
  unsigned long long sealed_size = 0;
  if (crypto_aead_xchacha20poly1305_ietf_encrypt(
          blob.data() + kHeaderBytes, &sealed_size, plain.data(), plain.size(), ad.data(),
          ad.size(), nullptr, blob.data() + 1, key->bytes.data()) != 0) {
    return fail(std::string("sealing the data failed"));
  }
  blob.resize(kHeaderBytes + static_cast<std::size_t>(sealed_size));
  return blob;
}

Expected<std::vector<std::uint8_t>, std::string> UserKeyProtection::unprotect(
    std::span<const std::uint8_t> blob) {
  if (!sodium_ready()) return fail(std::string("libsodium could not be initialised"));
  // The shortest valid blob is 25 + 16 = 41 bytes, sealing an empty input. Anything shorter would
  // make the size computed for `plain` wrap around.
  if (blob.size() < kHeaderBytes + kTagBytes) {
    return fail(std::string("the sealed data is too short (") + std::to_string(blob.size()) +
                " bytes)");
  }
  // The version is checked before the key file is read, so a blob in an unknown format never
  // touches the key.
  if (blob[0] != kBlobVersion) {
    return fail("the sealed data has an unknown format version " + std::to_string(blob[0]));
  }
  Expected<MasterKey, KeyFileError> key = read_master_key(key_file_);
  if (!key) return fail(key.error().text);

  std::vector<std::uint8_t> plain(blob.size() - kHeaderBytes - kTagBytes);
  const std::vector<std::uint8_t> ad = associated_data(blob[0]);
  unsigned long long plain_size = 0;
  // The length passed is the ciphertext plus its tag. Decryption returns nonzero when
  // authentication fails.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &plain_size, nullptr,
                                                 blob.data() + kHeaderBytes,
                                                 blob.size() - kHeaderBytes, ad.data(), ad.size(),
                                                 blob.data() + 1, key->bytes.data()) != 0) {
    return fail(std::string(
        "the sealed data failed its authenticity check: it is damaged or was sealed under "
        "another user's master key"));
  }
  plain.resize(static_cast<std::size_t>(plain_size));
  return plain;
}

}  // namespace zelkor
