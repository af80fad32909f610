// DiskAssets: the front end's built files read from a ui/dist folder, served by path with the
// same fallbacks as the embedded table, together with the policy digests of the page's two
// script files computed from the bytes read. It lets the browser test host serve a fresh
// front-end build without relinking; the files are read once, at load.
// Ownership: owns copies of the file bytes and the digest texts; script_digests() views them,
// so the object is handed out behind a unique_ptr and never moved.
// Thread contract: immutable after load; every member is safe from any thread at once.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/asset_table.h"
#include "core/result.h"

namespace zelkor::browser_test {

class DiskAssets {
 public:
  // The page's script files whose digests the policy names, bundle first.
  static constexpr std::string_view kScriptPaths[] = {"/assets/index-BBSwbEJj.js",
                                                      "/js/vesk-icons.js"};

  // Reads every path of `layout` (the embedded table, so both serve the same set of files)
  // below `dist`. Fails naming the first file that cannot be read.
  static Expected<std::unique_ptr<DiskAssets>, std::string> load(const std::filesystem::path& dist,
                                                                 const AssetTable& layout);
  DiskAssets(const DiskAssets&) = delete;
  DiskAssets& operator=(const DiskAssets&) = delete;

  // The request path itself, then with ".html", then with "/index.html", then the page.
  Result<ServedAsset> serve(std::string_view request_path) const;

  // "'sha256-<padded base64>'" of each of kScriptPaths, in that order.
  std::span<const std::string_view> script_digests() const { return digest_views_; }

 private:
  DiskAssets() = default;
  const std::pair<const std::string, std::string>* find(std::string_view path) const;

  std::map<std::string, std::string, std::less<>> files_;  // path below the origin -> bytes
  std::vector<std::string> digests_;
  std::vector<std::string_view> digest_views_;  // views of digests_
};

}  // namespace zelkor::browser_test
