// AssetTable: the embedded front end, eight files each stored as one complete Brotli stream and
// found by their exact path, together with the policy digests of the page's two script files.
// The shell serves the window's page from it: a request path falls back to the page when it
// names no file, and each answer is decoded only when it is served.
// Ownership: a small value pointing at constant data of the executable (the generated table);
// copying it copies spans, never file bytes.
// Thread contract: immutable; every member is safe from any thread at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/app_error.h"

namespace zelkor {

// One embedded file: its path below the page's origin and its stored (compressed) bytes.
struct AssetFile {
  std::string_view path;
  std::span<const std::uint8_t> stored;
  std::size_t decoded_size = 0;
};

// The constant data behind a table. `files` is indexed by slot: a path's slot is
// hash_path(path, hash_key) % files.size(), so a lookup hashes once and compares one key.
struct AssetTableData {
  std::span<const AssetFile> files;
  std::uint64_t hash_key = 0;
  // "'sha256-<padded base64>'" of the script bundle first, then of the icon script.
  std::span<const std::string_view> script_digests;
};

// One answer of the serving path.
struct ServedAsset {
  std::string_view path;        // the entry that answered (after the fallbacks)
  std::string_view media_type;  // Content-Type of the answer
  std::string body;             // decoded bytes
  bool is_page = false;         // the page "/index.html": its answer carries the policy
};

class AssetTable {
 public:
  static constexpr std::string_view kPagePath = "/index.html";

  // The table compiled into this program from ui/dist.
  static AssetTable embedded();

  explicit AssetTable(const AssetTableData& data) : data_(data) {}

  // The entry whose key equals `path` byte for byte; nothing is normalised.
  const AssetFile* entry(std::string_view path) const;
  std::optional<std::span<const std::uint8_t>> find(std::string_view path) const;

  std::span<const AssetFile> files() const { return data_.files; }
  std::span<const std::string_view> script_digests() const { return data_.script_digests; }

  // The inline-script digests of a page: an empty list for "/index.html", none otherwise.
  std::optional<std::span<const std::string_view>> page_digests(std::string_view page) const;

  // The entry that serves a request path: the path itself, then the path with ".html", then
  // with "/index.html", then the page. Null only when the table has no page at all.
  const AssetFile* resolve(std::string_view request_path) const;

  // Resolves, decodes and types one request. Fails only when a stored stream is damaged.
  Result<ServedAsset> serve(std::string_view request_path) const;

  // 64-bit FNV-1a over the path's bytes, starting from `key`, its high half folded into the low.
  static std::uint64_t hash_path(std::string_view path, std::uint64_t key);

  // The Content-Type of a path by its extension; "application/octet-stream" for others.
  static std::string_view media_type(std::string_view path);

 private:
  AssetTableData data_;
};

// Decodes one complete Brotli stream that must give exactly `expected_size` bytes.
Result<std::string> brotli_decode(std::span<const std::uint8_t> stored, std::size_t expected_size);

}  // namespace zelkor
