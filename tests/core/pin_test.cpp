#include "core/pin.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <string>

namespace zelkor {
namespace {

using namespace std::string_literals;

// Reference strings made with the Argon2 reference command-line tool, e.g.
//   echo -n 1234 | argon2 'zelkor-salt-16b!' -id -t 2 -k 19456 -p 1 -l 32 -e
constexpr const char* kAsciiVector =
    "$argon2id$v=19$m=19456,t=2,p=1$emVsa29yLXNhbHQtMTZiIQ$"
    "EkZDZX3TCkKxrWzc2BDf0AqWCM67Nk6ov77LpOMpvx4";  // "1234"
constexpr const char* kPersianVector =
    "$argon2id$v=19$m=19456,t=2,p=1$emVsa29yLXNhbHQtMTZiIQ$"
    "+HE/EVSRMEtv/wNXyHb/JPAHjZ2MJ7EjUytdye6c6og";  // "۱۲۳۴" as typed
constexpr const char* kSixDigitVector =
    "$argon2id$v=19$m=19456,t=2,p=1$YW5vdGhlcjE2Ynl0ZXNhbA$"
    "WeccmEY7obZRidNJJYNgdxslgLZrGSoEFdJLb4kT/aw";  // "042917"
constexpr const char* kOtherParamsVector =          // t=3, m=8192 KiB, 24-byte hash, PIN "1234"
    "$argon2id$v=19$m=8192,t=3,p=1$emVsa29yLXNhbHQtMTZiIQ$ctNPhTLuvQxxVN0Ek9kQfLwmh6Bvg4i6";

constexpr const char* kPersian1234 = "\u06f1\u06f2\u06f3\u06f4";
constexpr const char* kArabic1234 = "\u0661\u0662\u0663\u0664";

TEST(PinRule, ValidityAndNormalisation) {
  struct Case {
    std::string text;
    bool valid;
    std::string normalized;
  };
  const Case cases[] = {
      {"1234", true, "1234"},
      {"12345", true, "12345"},
      {"123456", true, "123456"},
      {kPersian1234, true, "1234"},
      {"12\u06f3\u06f4", true, "1234"},  // mixed keyboards
      {kArabic1234, false, "1234"},      // Arabic-Indic: only after normalising
      {"12 34", false, "1234"},
      {"12-34", false, "1234"},
      {" 1234", false, "1234"},
      {"+98 912", false, "98912"},
      {"123", false, "123"},
      {"1234567", false, "1234567"},
      {"\u06f1\u06f2\u06f3", false, "123"},  // three characters, six bytes
      {"", false, ""},
      {"\uff11\uff12\uff13\uff14", false, ""},  // full-width digits are not digits here
      {"\xff"s + "1234", false, "1234"},        // stray byte dropped
      {"\xdb"s + "1234", false, "1234"},        // cut-off sequence before an ASCII digit
      {"\xc0\xb0"s + "123", false, "123"},      // overlong form of "0" is not a digit
      {"12\0"s + "34", false, "1234"},          // NUL inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_valid_pin(c.text), c.valid);
    EXPECT_EQ(normalize_digits(c.text), c.normalized);
  }
  EXPECT_TRUE(is_valid_pin(normalize_digits(kArabic1234)));
}

TEST(PinHash, WritesArgon2idPhcStringThatVerifies) {
  const std::regex shape(
      R"(^\$argon2id\$v=19\$m=19456,t=2,p=1\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43}$)");
  auto first = hash_pin("1234", SystemRandom::instance());
  auto second = hash_pin("1234", SystemRandom::instance());
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(std::regex_match(*first, shape)) << *first;
  EXPECT_TRUE(std::regex_match(*second, shape)) << *second;
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(verify_pin("1234", *first));
  EXPECT_TRUE(verify_pin("1234", *second));
  EXPECT_FALSE(verify_pin("1235", *first));
}

TEST(PinHash, MatchesReferenceImplementationForSameSalt) {
  // SequenceRandom(0x41) yields the salt "ABCDEFGHIJKLMNOP".
  SequenceRandom random(0x41);
  auto hashed = hash_pin("1234", random);
  ASSERT_TRUE(hashed.has_value());
  EXPECT_EQ(*hashed,
            "$argon2id$v=19$m=19456,t=2,p=1$QUJDREVGR0hJSktMTU5PUA$"
            "+CIkJlPt1xl1FZYc8kGjIWBdvtuey+Bb2nDnfoOdXkE");
}

TEST(PinHash, RefusesTextsThatAreNotPins) {
  for (const char* text : {"123", "1234567", "", "12 34", kArabic1234}) {
    SCOPED_TRACE(text);
    auto hashed = hash_pin(text, SystemRandom::instance());
    ASSERT_FALSE(hashed.has_value());
    EXPECT_EQ(hashed.error(), PinError::rule);
  }
  EXPECT_EQ(pin_error_text(PinError::rule), "PIN must be 4 to 6 digits");
  EXPECT_EQ(pin_error_text(PinError::hashing), "PIN hashing failed");
}

TEST(PinVerify, AcceptsStringsMadeElsewhere) {
  EXPECT_TRUE(verify_pin("1234", kAsciiVector));
  EXPECT_TRUE(verify_pin(kPersian1234, kPersianVector));
  EXPECT_TRUE(verify_pin("042917", kSixDigitVector));
  EXPECT_TRUE(verify_pin("1234", kOtherParamsVector));  // uses the parameters the string names
  EXPECT_FALSE(verify_pin("4321", kAsciiVector));
  EXPECT_FALSE(verify_pin("42917", kSixDigitVector));
  EXPECT_FALSE(verify_pin("1235", kOtherParamsVector));
}

TEST(PinVerify, DigitFormsDoNotCrossMatch) {
  EXPECT_FALSE(verify_pin(kPersian1234, kAsciiVector));
  EXPECT_FALSE(verify_pin("1234", kPersianVector));
  EXPECT_FALSE(verify_pin(kArabic1234, kAsciiVector));
  EXPECT_TRUE(verify_pin(normalize_digits(kPersian1234), kAsciiVector));
}

TEST(PinVerify, MalformedOrUnsupportedStringsAreFalse) {
  const std::string salt = "emVsa29yLXNhbHQtMTZiIQ";
  const std::string hash = "EkZDZX3TCkKxrWzc2BDf0AqWCM67Nk6ov77LpOMpvx4";
  const auto with = [&](const std::string& params) {
    return "$argon2id$v=19$" + params + "$" + salt + "$" + hash;
  };
  const std::string cases[] = {
      "",
      "1234",
      "$2b$12$R9h/cIPz0gi.URNNX3kh2OPST9/PgBkqquzi.Ss7KIUgO2t0jWMUW",  // bcrypt
      "$argon2id$",
      // other algorithm and version (both real outputs of the reference tool)
      "$argon2i$v=19$m=19456,t=2,p=1$emVsa29yLXNhbHQtMTZiIQ$"
      "GFHANGTK+mQUj+8tUm35pcFynVJF1moa761SpGnH8tc",
      "$argon2id$v=16$m=19456,t=2,p=1$emVsa29yLXNhbHQtMTZiIQ$"
      "Le3dKku1EIMGpKwxOTtywNor0hMX5okllx0OvxWTtrY",
      // two lanes: a valid string this register neither writes nor computes
      "$argon2id$v=19$m=19456,t=2,p=2$emVsa29yLXNhbHQtMTZiIQ$"
      "wd6w0jjF0Afjn66qkIIUBuDgak4q4Rlpr27uzBKDjko",
      "$argon2id$m=19456,t=2,p=1$" + salt + "$" + hash,  // version missing
      "$ARGON2ID$v=19$m=19456,t=2,p=1$" + salt + "$" + hash,
      with("t=2,m=19456,p=1"),   // parameters out of order
      with("m=019456,t=2,p=1"),  // leading zero
      with("m=+19456,t=2,p=1"),
      with("m=19456,t=2"),
      with("m=19456,t=2,p=1,x=1"),
      with("m=19456, t=2,p=1"),
      with("m=4294967295,t=2,p=1"),  // 4 TiB: refused, never allocated
      with("m=99999999999999999999999,t=2,p=1"),
      with("m=19456,t=100000,p=1"),  // minutes of hashing
      with("m=19456,t=0,p=1"),
      with("m=7,t=2,p=1"),
      "$argon2id$v=19$m=19456,t=2,p=1$" + salt + "==$" + hash,  // padding
      "$argon2id$v=19$m=19456,t=2,p=1$" + salt + "$" + hash + "=",
      "$argon2id$v=19$m=19456,t=2,p=1$" + salt + "$" + hash + "$",
      "$argon2id$v=19$m=19456,t=2,p=1$" + salt + "$" + hash.substr(0, 42) + "5",  // stray bits
      "$argon2id$v=19$m=19456,t=2,p=1$" + salt + "$" + hash.substr(0, 20),        // 15-byte hash
      "$argon2id$v=19$m=19456,t=2,p=1$" + salt.substr(0, 11) + "$" + hash,        // 8-byte salt
      "$argon2id$v=19$m=19456,t=2,p=1$$" + hash,
      "$argon2id$v=19$m=19456,t=2,p=1$" + salt + "$",
      "$argon2id$v=19$m=19456,t=2,p=1$" + salt + "$" + hash.substr(0, 20) + "-" +
          hash.substr(21),  // URL-safe alphabet
      std::string(kAsciiVector) + "\n",
      " " + std::string(kAsciiVector),
  };
  for (const std::string& stored : cases) {
    SCOPED_TRACE(stored);
    EXPECT_FALSE(verify_pin("1234", stored));
  }
}

WallTime at(std::int64_t seconds) { return from_unix_seconds(seconds); }

TEST(PinLock, FifthFailureLocksAndLaterFailuresRelock) {
  constexpr std::int64_t t0 = 1'800'000'000;
  PinLockState state;
  EXPECT_FALSE(pin_lock_in_force(state, at(t0)));
  for (int i = 1; i <= 4; ++i) {
    EXPECT_FALSE(record_pin_failure(state, at(t0 + i)));
  }
  EXPECT_EQ(state, (PinLockState{std::nullopt, 4}));

  EXPECT_TRUE(record_pin_failure(state, at(t0 + 10)));
  EXPECT_EQ(state, (PinLockState{t0 + 310, 5}));
  EXPECT_TRUE(pin_lock_in_force(state, at(t0 + 309)));
  EXPECT_FALSE(pin_lock_in_force(state, at(t0 + 310)));  // over at exactly locked_until

  // The sixth failure, inside the lock, locks again from its own moment.
  EXPECT_TRUE(record_pin_failure(state, at(t0 + 100)));
  EXPECT_EQ(state, (PinLockState{t0 + 400, 6}));
  // And after the lock ran out, a further failure locks at once.
  EXPECT_TRUE(record_pin_failure(state, at(t0 + 1000)));
  EXPECT_EQ(state, (PinLockState{t0 + 1300, 7}));
}

TEST(PinLock, CounterSaturatesAndLockFollowsLockedUntilOnly) {
  constexpr auto kMax32 = std::numeric_limits<std::uint32_t>::max();
  PinLockState state{std::nullopt, kMax32};
  EXPECT_TRUE(record_pin_failure(state, at(1000)));
  EXPECT_EQ(state, (PinLockState{1300, kMax32}));

  // Whether a lock is in force depends on locked_until alone.
  EXPECT_FALSE(pin_lock_in_force(PinLockState{1300, 5}, at(2000)));
  EXPECT_TRUE(pin_lock_in_force(PinLockState{1300, 0}, at(1299)));
}

// A lock-out ending further than its own length after now was set on a reading ahead of now: it
// is cut to its length from now, and nothing else changes.
TEST(PinLock, ALockOutNeverEndsLaterThanItsLengthFromNow) {
  struct Case {
    const char* name;
    PinLockState before;
    std::int64_t now;
    PinLockState after;
    bool changed;
  };
  const Case cases[] = {
      {"no lock", {std::nullopt, 3}, 1000, {std::nullopt, 3}, false},
      {"ended", {900, 5}, 1000, {900, 5}, false},
      {"full length left", {1300, 5}, 1000, {1300, 5}, false},
      {"one second too long", {1301, 5}, 1000, {1300, 5}, true},
      {"clock set ten days back", {1000 + 864'000, 6}, 1000, {1300, 6}, true},
      {"ends now", {1000, 5}, 1000, {1000, 5}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PinLockState state = c.before;
    EXPECT_EQ(bound_pin_lock(state, at(c.now)), c.changed);
    EXPECT_EQ(state, c.after);
  }
}

}  // namespace
}  // namespace zelkor
