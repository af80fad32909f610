/*
 * These tests cover sealing secrets under a per-user 32-byte master key kept in a file. The first
 * protect creates the key file with mode 0600 in 0700 folders. Each blob is a version byte, a
 * 24-byte nonce, the ciphertext and a 16-byte tag. Unprotect opens a blob with the same key file
 * and fails, without creating one, when the key is missing. Each fixture test works in its own
 * temporary folder and checks failures by a substring of the error text. The last test checks the
 * fake protection with its injected failures.
 */
#include "platform/user_key_protection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "testing/fake_data_protection.h"
#include "testing/file_modes.h"
#include "testing/temp_folder.h"

namespace zelkor {
namespace {

using test_support::mode_of;
using test_support::TempFolder;
using ::testing::HasSubstr;

const std::vector<std::uint8_t> kSecret = [] {
  std::vector<std::uint8_t> bytes(32);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}();

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // An unopenable file yields an empty vector, since the iterators start at end of stream.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UserKeyProtectionTest : public ::testing::Test {
 protected:
  TempFolder temp{"platform"};
  std::filesystem::path key_file = temp.path() / "config" / "app.zelkor.pos" / "master.key";
};

TEST_F(UserKeyProtectionTest, MakesThePrivateKeyOnceAndReusesItOnTheNextOpen) {
  auto blob = UserKeyProtection(key_file).protect(kSecret);
  ASSERT_TRUE(blob) << blob.error();
  EXPECT_EQ(mode_of(key_file), 0600u);
  EXPECT_EQ(mode_of(key_file.parent_path()), 0700u);
  EXPECT_EQ(mode_of(key_file.parent_path().parent_path()), 0700u);
  const std::vector<std::uint8_t> master = read_bytes(key_file);
  // The key file holds the 32 raw key bytes and nothing else.
  EXPECT_EQ(master.size(), 32u);
  // Only the key file is left in its folder: the temporary it was written under is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(key_file.parent_path()),
                          std::filesystem::directory_iterator()),
            1);

  // A new object over the same file (the next start) unseals it and leaves the key alone.
  UserKeyProtection next_start(key_file);
  auto plain = next_start.unprotect(*blob);
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(*plain, kSecret);
  auto second = next_start.protect(kSecret);
  ASSERT_TRUE(second);
  EXPECT_EQ(read_bytes(key_file), master);

  // Version byte, a fresh nonce per blob, ciphertext and tag.
  EXPECT_EQ(blob->size(), 1 + 24 + kSecret.size() + 16);
  EXPECT_EQ((*blob)[0], UserKeyProtection::kBlobVersion);
  // The same secret sealed twice gives different blobs, because each blob has its own nonce.
  EXPECT_NE(*blob, *second);
  EXPECT_EQ(std::search(blob->begin(), blob->end(), kSecret.begin(), kSecret.end()), blob->end());
}

TEST_F(UserKeyProtectionTest, EmptySecretRoundTrips) {
  UserKeyProtection protection(key_file);
  // An empty secret seals to 1+24+0+16 = 41 bytes, the shortest blob unprotect accepts.
  auto blob = protection.protect({});
  ASSERT_TRUE(blob);
  auto plain = protection.unprotect(*blob);
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_TRUE(plain->empty());
}

TEST_F(UserKeyProtectionTest, RefusesDamagedBlobsWithAClearText) {
  UserKeyProtection protection(key_file);
  const std::vector<std::uint8_t> blob = *protection.protect(kSecret);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> blob;
    const char* text;
  };
  // Each case flips the lowest bit of one byte in its own copy, so every case starts from the
  // intact blob.
  auto flipped = [&](std::size_t at) {
    std::vector<std::uint8_t> copy = blob;
    copy[at] ^= 0x01;
    return copy;
  };
  // Index 5 lies in the nonce (bytes 1 to 24), 28 in the ciphertext and the last byte in the tag.
  // Cutting one byte leaves 72, long enough to reach authentication. 40 bytes is under the 41-byte
  // minimum. A flipped version byte gets its own text, so the version is checked before
  // authentication.
  const std::vector<Case> cases = {
      {"version", flipped(0), "unknown format version"},
      {"nonce", flipped(5), "authenticity"},
      {"ciphertext", flipped(1 + 24 + 3), "authenticity"},
      {"tag", flipped(blob.size() - 1), "authenticity"},
      {"truncated", std::vector<std::uint8_t>(blob.begin(), blob.end() - 1), "authenticity"},
      {"too short", std::vector<std::uint8_t>(blob.begin(), blob.begin() + 40), "too short"},
      {"empty", {}, "too short"},
  };
  for (const Case& c : cases) {
    auto plain = protection.unprotect(c.blob);
    ASSERT_FALSE(plain) << c.what;
    EXPECT_THAT(plain.error(), HasSubstr(c.text)) << c.what;
  }
}

TEST_F(UserKeyProtectionTest, BlobOfAnotherMasterKeyIsRefused) {
  const auto blob = UserKeyProtection(key_file).protect(kSecret);
  ASSERT_TRUE(blob);
  UserKeyProtection other(temp.path() / "other-user" / "master.key");
  // The other key must exist first, since unprotect never creates one. The failure then comes from
  // the mismatched key, not a missing file.
  ASSERT_TRUE(other.protect(kSecret));  // makes the other master key
  auto plain = other.unprotect(*blob);
  ASSERT_FALSE(plain);
  EXPECT_THAT(plain.error(), HasSubstr("another user's master key"));
}

TEST_F(UserKeyProtectionTest, UnsealingNeverMakesAMasterKey) {
  UserKeyProtection fresh(key_file);
  // Sixty bytes pass the length check, so the failure text comes from the missing key file
  // (ENOENT).
  auto plain = fresh.unprotect(std::vector<std::uint8_t>(60, 1));
  ASSERT_FALSE(plain);
  EXPECT_THAT(plain.error(), HasSubstr(std::strerror(ENOENT)));
  EXPECT_FALSE(std::filesystem::exists(key_file));
}

// A key file left open to others is narrowed to its owner and used, as the README promises of
// every key; one another user owns is refused by both directions and never replaced.
TEST_F(UserKeyProtectionTest, NarrowsAKeyFileOthersCanReadAndRefusesOneAnotherUserOwns) {
  UserKeyProtection protection(key_file);
  const std::vector<std::uint8_t> blob = *protection.protect(kSecret);
  // The key is created and saved first, so each case only changes the mode or owner of a file that
  // already exists.
  const std::vector<std::uint8_t> master = read_bytes(key_file);

  struct Case {
    const char* what;
    unsigned mode;
    bool other_owner;
    const char* refusal;  // null: narrowed to 0600 and used
  };
  // Loose modes are narrowed to 0600 and used, while owner 4242 is refused by both protect and
  // unprotect.
  const std::vector<Case> cases = {
      {"group readable", 0640, false, nullptr},
      {"other readable", 0644, false, nullptr},
      {"group writable", 0620, false, nullptr},
      {"another owner", 0600, true, "belongs to another user (uid 4242)"},
  };
  for (const Case& c : cases) {
    // The mode is set again in each case because the case before may have narrowed it.
    ASSERT_EQ(::chmod(key_file.c_str(), c.mode), 0);
    if (c.other_owner) {
      // Changing a file's owner needs root, so without root this case is reported as failed and
      // skipped.
      if (::geteuid() != 0) {
        ADD_FAILURE() << "changing a file's owner needs root";
        continue;
      }
      ASSERT_EQ(::chown(key_file.c_str(), 4242, 4242), 0);
    }
    auto plain = protection.unprotect(blob);
    auto sealed = protection.protect(kSecret);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(plain) << c.what << ": " << plain.error();
      EXPECT_TRUE(sealed) << c.what;
      EXPECT_EQ(std::filesystem::status(key_file).permissions(),
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
          << c.what;
    } else {
      ASSERT_FALSE(plain) << c.what;
      EXPECT_THAT(plain.error(), HasSubstr(c.refusal)) << c.what;
      ASSERT_FALSE(sealed) << c.what;
      EXPECT_THAT(sealed.error(), HasSubstr(c.refusal)) << c.what;
    }
    // The key bytes never change, whether the file was narrowed or refused.
    EXPECT_EQ(read_bytes(key_file), master) << c.what;
    // Ownership is handed back so the next case and the folder's removal run as the test user.
    ASSERT_EQ(::chown(key_file.c_str(), ::geteuid(), ::getegid()), 0);
  }
  // Once the mode is back to 0600 and the owner is the test user again, the blob sealed at the
  // start still opens.
  ASSERT_EQ(::chmod(key_file.c_str(), 0600), 0);
  EXPECT_TRUE(protection.unprotect(blob));
}

TEST_F(UserKeyProtectionTest, RefusesAKeyFileOfTheWrongShape) {
  std::filesystem::create_directories(key_file.parent_path());
  {
    std::ofstream out(key_file, std::ios::binary);
    out << std::string(31, 'k');
  }
  ::chmod(key_file.c_str(), 0600);
  auto sealed = UserKeyProtection(key_file).protect(kSecret);
  ASSERT_FALSE(sealed);
  EXPECT_THAT(sealed.error(), HasSubstr("not 32 bytes long"));

  std::filesystem::remove(key_file);
  const std::filesystem::path real = temp.path() / "real.key";
  ASSERT_TRUE(UserKeyProtection(real).protect(kSecret));
  // The link's target is a valid key, yet the key path is refused with the ELOOP text, so a link
  // in the key's place is not followed.
  std::filesystem::create_symlink(real, key_file);
  sealed = UserKeyProtection(key_file).protect(kSecret);
  ASSERT_FALSE(sealed);
  EXPECT_THAT(sealed.error(), HasSubstr(std::strerror(ELOOP)));
}

// Several first uses at once end with one master key that opens every blob.
TEST_F(UserKeyProtectionTest, ConcurrentFirstUsesAgreeOnOneKey) {
  constexpr int kThreads = 8;
  std::vector<std::vector<std::uint8_t>> blobs(kThreads);
  std::vector<std::string> errors(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // Each thread writes only its own slot, and the vectors are sized before any thread starts, so
    // no lock is needed.
    threads.emplace_back([&, i] {
      auto blob = UserKeyProtection(key_file).protect(kSecret);
      if (blob) {
        blobs[i] = *blob;
      } else {
        errors[i] = blob.error();
      }
    });
  }
  // Threads are joined before the slots are read.
  for (std::thread& t : threads) t.join();
  UserKeyProtection reader(key_file);
  for (int i = 0; i < kThreads; ++i) {
    // Every thread succeeded, and one reader opens every blob. So no blob was sealed under a key
    // that another thread later replaced.
    ASSERT_EQ(errors[i], "");
    auto plain = reader.unprotect(blobs[i]);
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(*plain, kSecret);
  }
}

TEST(FakeDataProtectionTest, RoundTripsAndRefusesAnotherOwnersBlob) {
  FakeDataProtection mine(1);
  FakeDataProtection theirs(2);
  auto blob = mine.protect(kSecret);
  ASSERT_TRUE(blob);
  EXPECT_EQ(*mine.unprotect(*blob), kSecret);
  // A blob made for owner 1 is refused by owner 2. A raw secret that was never sealed is refused
  // too.
  EXPECT_FALSE(theirs.unprotect(*blob));
  EXPECT_FALSE(mine.unprotect(kSecret));

  // Injected failures replace the results with their texts. Passing nullopt removes the unprotect
  // failure, so the real result comes back.
  mine.fail_protect("Access denied");
  mine.fail_unprotect("Bad data");
  EXPECT_EQ(mine.protect(kSecret).error(), "Access denied");
  EXPECT_EQ(mine.unprotect(*blob).error(), "Bad data");
  mine.fail_unprotect(std::nullopt);
  EXPECT_TRUE(mine.unprotect(*blob));
}

}  // namespace
}  // namespace zelkor
