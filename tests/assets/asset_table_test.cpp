/*
 * Checks the embedded asset table against the built UI files on disk: every stored entry must
 * Brotli-decode to the byte-identical file under ZELKOR_UI_DIST, lookups must match paths exactly,
 * and serving must fall back to the page for paths it does not hold. Helpers read a built file,
 * turn content into a CSP hash source with libsodium, and compress text with Brotli so damaged
 * streams can be made. Further tests pin media types, the order of the script digests, the page's
 * lack of inline script, and brotli_decode's refusal of streams that are damaged or decode to a
 * size other than the one expected.
 */
#include "app/assets/asset_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/base64.h"

namespace zelkor {
namespace {

// The exact set the table must hold. Each key starts with "/", which dist_file strips to form a
// path relative to the build directory.
const std::vector<std::string> kKeys = {
    "/index.html",
    "/assets/index-BBSwbEJj.js",
    "/assets/index-l_xRevh9.css",
    "/js/vesk-icons.js",
    "/assets/quvra-app-icon.svg",
    "/fonts/Vazir-Regular.woff2",
    "/fonts/Vazir-Medium.woff2",
    "/fonts/Vazir-Bold.woff2",
};

std::string dist_file(const std::string& key) {
  // substr(1) drops the leading slash, because joining an absolute path with operator/ would
  // replace the ZELKOR_UI_DIST root. A missing file yields an empty string, which the first test
  // rejects.
  std::ifstream in(std::filesystem::path(ZELKOR_UI_DIST) / key.substr(1), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::span<const std::uint8_t> bytes_of(const std::string& s) {
  // A view over the string's own bytes, valid only while s lives and is unchanged.
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string sha256_source(const std::string& content) {
  std::uint8_t hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(hash, bytes_of(content).data(), content.size());
  // A 32-byte SHA-256 encodes to 44 base64 characters. Adding the 8 characters of "'sha256-" and
  // the closing quote gives 53, the length the digest test checks.
  return "'sha256-" + base64_encode(std::span<const std::uint8_t>(hash)) + "'";
}

std::string compress(const std::string& content) {
  // The library's worst-case bound plus a margin. Brotli writes the real size back into size, and
  // the resize below trims the output to it.
  std::size_t size = BrotliEncoderMaxCompressedSize(content.size()) + 16;
  std::string out(size, '\0');
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void.
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                                    bytes_of(content).data(), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

TEST(AssetTable, HoldsExactlyTheEightFilesEachDecodingToItsBuiltBytes) {
  const AssetTable table = AssetTable::embedded();
  // Comparing the count as well as the set catches duplicate paths, which the set would collapse.
  ASSERT_EQ(table.files().size(), kKeys.size());
  std::set<std::string> seen;
  for (const AssetFile& file : table.files()) seen.emplace(file.path);
  EXPECT_EQ(seen, std::set<std::string>(kKeys.begin(), kKeys.end()));

  for (const std::string& key : kKeys) {
    SCOPED_TRACE(key);
    const auto stored = table.find(key);
    ASSERT_TRUE(stored.has_value());
    const AssetFile* file = table.entry(key);
    ASSERT_NE(file, nullptr);
    // The entry's decoded_size is the exact length brotli_decode must produce, so a stored stream
    // and its recorded size must agree.
    const auto decoded = brotli_decode(*stored, file->decoded_size);
    ASSERT_TRUE(decoded.has_value());
    const std::string built = dist_file(key);
    // Without this guard, a missing built file and a failed decode could both be empty and compare
    // equal.
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(*decoded, built);
  }
}

TEST(AssetTable, LookupIsExactByteForByte) {
  const AssetTable table = AssetTable::embedded();
  // Case, leading or trailing "/", escapes and near names find nothing.
  for (const char* path : {"index.html", "/Index.html", "/INDEX.HTML", "/index.html/",
                           "//index.html", "/index.htm", "/index.html ", "/%69ndex.html",
                           "/js/vesk-icons.js?x=1", "/fonts/vazir-regular.woff2", "", "/"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(table.find(path).has_value());
    // find and entry must agree on every miss.
    EXPECT_EQ(table.entry(path), nullptr);
  }
  EXPECT_TRUE(table.find("/index.html").has_value());
}

TEST(AssetTable, ServingFallsBackToThePage) {
  const AssetTable table = AssetTable::embedded();
  struct Case {
    const char* request;
    const char* answered_by;
  };
  const Case cases[] = {
      {"/assets/index-l_xRevh9.css", "/assets/index-l_xRevh9.css"},
      {"/fonts/Vazir-Bold.woff2", "/fonts/Vazir-Bold.woff2"},
      {"/index.html", "/index.html"},
      {"/index", "/index.html"},  // + ".html"
      {"", "/index.html"},        // + "/index.html"
      {"/", "/index.html"},       // the page
      {"/favicon.ico", "/index.html"},
      {"/INDEX.HTML", "/index.html"},
      {"/assets", "/index.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const auto served = table.serve(c.request);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->path, c.answered_by);
    // is_page must be true exactly when the answer came from "/index.html", fallbacks included.
    // The body is compared with the built file itself.
    EXPECT_EQ(served->is_page, std::string_view(c.answered_by) == "/index.html");
    EXPECT_EQ(served->body, dist_file(c.answered_by));
  }
}

TEST(AssetTable, EachKindHasItsMediaType) {
  const AssetTable table = AssetTable::embedded();
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-BBSwbEJj.js", "text/javascript; charset=utf-8"},
      {"/js/vesk-icons.js", "text/javascript; charset=utf-8"},
      {"/assets/index-l_xRevh9.css", "text/css; charset=utf-8"},
      {"/assets/quvra-app-icon.svg", "image/svg+xml"},
      {"/fonts/Vazir-Regular.woff2", "font/woff2"},
      {"/fonts/Vazir-Medium.woff2", "font/woff2"},
  };
  for (const auto& [path, type] : cases) {
    SCOPED_TRACE(path);
    const auto served = table.serve(path);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->media_type, type);
  }
}

TEST(AssetTable, ScriptDigestsAreTheBundleThenTheIconScript) {
  // libsodium must be initialised before hashing.
  ASSERT_GE(sodium_init(), 0);
  const AssetTable table = AssetTable::embedded();
  const auto digests = table.script_digests();
  ASSERT_EQ(digests.size(), 2u);
  const std::string bundle = table.serve("/assets/index-BBSwbEJj.js")->body;
  const std::string icons = table.serve("/js/vesk-icons.js")->body;
  EXPECT_EQ(digests[0], sha256_source(bundle));
  EXPECT_EQ(digests[1], sha256_source(icons));
  for (const auto d : digests) EXPECT_EQ(d.size(), 53u);

  // For the page path, the test expects an empty digest list. For any other path, including
  // "index.html" without its slash, it expects no value.
  const auto page = table.page_digests("/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->empty());
  EXPECT_FALSE(table.page_digests("/assets/index-BBSwbEJj.js").has_value());
  EXPECT_FALSE(table.page_digests("index.html").has_value());
}

TEST(AssetTable, TheStoredPageHasNoInlineScript) {
  const std::string page = AssetTable::embedded().serve("/index.html")->body;
  std::size_t at = 0;
  int scripts = 0;
  // Each "<script" opening tag must carry a src attribute starting with "/", so it loads a served
  // file rather than inline code. The ++at moves past the current match so find does not hit it
  // again. The expected count of two matches the two script digests.
  while ((at = page.find("<script", at)) != std::string::npos) {
    const std::string tag = page.substr(at, page.find('>', at) - at);
    EXPECT_NE(tag.find(" src=\"/"), std::string::npos) << tag;
    ++scripts;
    ++at;
  }
  EXPECT_EQ(scripts, 2);
}

TEST(BrotliDecode, RefusesDamagedOrMismatchedStreams) {
  // The stream decodes to 5004 bytes: 5000 'z' plus "tail".
  const std::string content(5000, 'z');
  const std::string stream = compress(content + "tail");
  ASSERT_TRUE(brotli_decode(bytes_of(stream), content.size() + 4).has_value());

  const std::string garbage = "not a brotli stream at all";
  const std::string truncated = stream.substr(0, stream.size() / 2);
  const std::string trailing = stream + "x";
  struct Case {
    const char* name;
    const std::string* bytes;
    std::size_t expected;
  };
  // The expected sizes of 5000 and 5005 sit one below and one above the true 5004, so
  // brotli_decode must check the exact length. Every case must fail with ErrorKind::internal.
  const Case cases[] = {
      {"garbage", &garbage, 10},
      {"truncated", &truncated, content.size() + 4},
      {"bytes after the stream", &trailing, content.size() + 4},
      {"decodes to more", &stream, content.size()},
      {"decodes to less", &stream, content.size() + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = brotli_decode(bytes_of(*c.bytes), c.expected);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().kind(), ErrorKind::internal);
  }
}

TEST(AssetTable, ServingADamagedEntryFailsInsteadOfSendingBadBytes) {
  // A one-entry table whose stored stream is cut short.
  const std::string good = compress("<!doctype html><p>page</p>");
  // Dropping the last two bytes leaves an incomplete stream. The 26 below is the length of the
  // page text.
  const std::string cut = good.substr(0, good.size() - 2);
  const AssetFile files[] = {
      {"/index.html", {reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size()}, 26}};
  const AssetTable table(AssetTableData{files, 0, {}});
  ASSERT_NE(table.entry("/index.html"), nullptr);
  // "/anything" is not stored, so serving falls back to the page. Its stream cannot decode, so
  // serve returns no value rather than partial bytes.
  EXPECT_FALSE(table.serve("/anything").has_value());
}

}  // namespace
}  // namespace zelkor
