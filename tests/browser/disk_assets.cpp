/*
 * Loads the built front end from a folder into memory, keyed by the paths the embedded table
 * lists, and computes the policy's SHA-256 source expressions for the script files from the bytes
 * read. load fills files_ first, then digests_ in kScriptPaths order, then the views that
 * script_digests hands out. serve and find only read the map afterwards.
 */
#include "disk_assets.h"

#include <sodium.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "core/base64.h"

namespace zelkor::browser_test {
namespace {

// Returns none when the file cannot be opened or a read error occurs; an empty file gives an empty
// string, not none.
std::optional<std::string> read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The policy's source expression for a script file, as the embedded table carries it.
std::string script_digest(std::string_view content) {
  std::uint8_t hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(hash, reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
  return "'sha256-" + base64_encode(std::span<const std::uint8_t>(hash)) + "'";
}

}  // namespace

Expected<std::unique_ptr<DiskAssets>, std::string> DiskAssets::load(
    const std::filesystem::path& dist, const AssetTable& layout) {
  std::unique_ptr<DiskAssets> out(new DiskAssets());
  for (const AssetFile& file : layout.files()) {
    // Skipped because substr(1) below needs at least one character.
    if (file.path.empty()) continue;
    // Table paths begin with '/'. Dropping it keeps operator/ appending below dist instead of
    // replacing dist with an absolute path: "/js/vesk-icons.js" becomes dist/js/vesk-icons.js.
    const std::filesystem::path on_disk = dist / std::filesystem::path(file.path.substr(1));
    auto bytes = read_whole(on_disk);
    if (!bytes) return fail("cannot read " + on_disk.string());
    out->files_.emplace(std::string(file.path), std::move(*bytes));
  }
  for (const std::string_view script : kScriptPaths) {
    const auto* file = out->find(script);
    if (file == nullptr) return fail("the front end has no " + std::string(script));
    out->digests_.push_back(script_digest(file->second));
  }
  // The views are taken only once digests_ has stopped growing, since a reallocating push_back
  // would leave earlier views dangling.
  for (const std::string& digest : out->digests_) out->digest_views_.emplace_back(digest);
  return out;
}

const std::pair<const std::string, std::string>* DiskAssets::find(std::string_view path) const {
  const auto found = files_.find(path);
  return found == files_.end() ? nullptr : &*found;
}

Result<ServedAsset> DiskAssets::serve(std::string_view request_path) const {
  const auto* file = find(request_path);
  // For "/about" the lookups are "/about", "/about.html", "/about/index.html", then the page path.
  if (file == nullptr) file = find(std::string(request_path) + ".html");
  if (file == nullptr) file = find(std::string(request_path) + "/index.html");
  if (file == nullptr) file = find(AssetTable::kPagePath);
  if (file == nullptr) return fail(AppError::internal("page missing from the front-end folder"));
  // The last field is true whenever the page itself is served, including when it is reached by
  // fallback.
  return ServedAsset{file->first, AssetTable::media_type(file->first), file->second,
                     file->first == AssetTable::kPagePath};
}

}  // namespace zelkor::browser_test
