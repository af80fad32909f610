#include "core/base64.h"

#include <gtest/gtest.h>

namespace zelkor {
namespace {

std::string as_text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(Base64Test, EncodesBothFormsOfTheRfcVectors) {
  const std::tuple<std::string, std::string, std::string> vectors[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"foob", "Zm9vYg==", "Zm9vYg"},
      {"fooba", "Zm9vYmE=", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
      {"\xfb\xff", "+/8=", "+/8"},
  };
  for (const auto& [plain, padded, unpadded] : vectors) {
    EXPECT_EQ(base64_encode(plain), padded);
    EXPECT_EQ(base64_encode_unpadded(plain), unpadded);
    auto back = base64_decode(padded);
    ASSERT_TRUE(back) << padded;
    EXPECT_EQ(as_text(*back), plain);
    auto back_unpadded = base64_decode_unpadded(unpadded);
    ASSERT_TRUE(back_unpadded) << unpadded;
    EXPECT_EQ(as_text(*back_unpadded), plain);
  }
}

TEST(Base64Test, PaddedDecodingRefusesEveryNonCanonicalText) {
  const char* refused[] = {
      "Zg",          // padding missing
      "Zg=",         // padding short
      "Zg===",       // padding long
      "Zm9v=",       // padding where none belongs
      "Zh==",        // leftover bits not zero
      "Zm9=",        // leftover bits not zero
      "Z===",        // a lone character carries no whole byte
      "Zm9v\nYmFy",  // inner line break
      "Zm9v YmFy",   // inner space
      " Zm9v",       // surrounding white space is the caller's to trim
      "Zm9v\n",
      "Zm9-",  // URL-safe alphabet
      "Zm9_",
      "Zg==Zg==",  // data after the padding
  };
  for (const char* text : refused) EXPECT_FALSE(base64_decode(text)) << text;
  EXPECT_FALSE(base64_decode(std::string_view("Zm\0v", 4)));
}

TEST(Base64Test, UnpaddedDecodingRefusesPaddingAndLooseBits) {
  for (const char* text : {"Zg==", "Zm8=", "Zh", "Z", "Zm9vY", "Zm 9v", "Zm9v-"}) {
    EXPECT_FALSE(base64_decode_unpadded(text)) << text;
  }
}

TEST(Base64Test, AllByteValuesRoundTrip) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  for (std::size_t len : {0u, 1u, 31u, 32u, 64u, 255u, 256u}) {
    const std::span part(all.data(), len);
    EXPECT_EQ(base64_decode(base64_encode(part)), Bytes(part.begin(), part.end()));
    EXPECT_EQ(base64_decode_unpadded(base64_encode_unpadded(part)),
              Bytes(part.begin(), part.end()));
  }
}

}  // namespace
}  // namespace zelkor
