#include "app/assets/asset_table.h"

#include <brotli/decode.h>

#include <memory>
#include <string>

namespace zelkor {

namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

// The page has no inline script, so its own digest list is empty.
constexpr std::span<const std::string_view> kNoDigests{};

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

// AssetTable::embedded() is defined in the generated embedded_assets.cpp.

std::uint64_t AssetTable::hash_path(std::string_view path, std::uint64_t key) {
  std::uint64_t hash = key;
  for (const char c : path) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= kFnvPrime;
  }
  // The low bits of a product depend only on the low bits of its factors: fold the high half
  // in so that a slot taken modulo a small power of two depends on every byte.
  return hash ^ (hash >> 32);
}

const AssetFile* AssetTable::entry(std::string_view path) const {
  if (data_.files.empty()) return nullptr;
  const auto slot = hash_path(path, data_.hash_key) % data_.files.size();
  const AssetFile& file = data_.files[slot];
  return file.path == path ? &file : nullptr;
}

std::optional<std::span<const std::uint8_t>> AssetTable::find(std::string_view path) const {
  const AssetFile* file = entry(path);
  if (file == nullptr) return std::nullopt;
  return file->stored;
}

std::optional<std::span<const std::string_view>> AssetTable::page_digests(
    std::string_view page) const {
  if (page == kPagePath) return kNoDigests;
  return std::nullopt;
}

const AssetFile* AssetTable::resolve(std::string_view request_path) const {
  if (const AssetFile* file = entry(request_path)) return file;
  std::string candidate(request_path);
  candidate += ".html";
  if (const AssetFile* file = entry(candidate)) return file;
  candidate.assign(request_path);
  candidate += "/index.html";
  if (const AssetFile* file = entry(candidate)) return file;
  return entry(kPagePath);
}

Result<ServedAsset> AssetTable::serve(std::string_view request_path) const {
  const AssetFile* file = resolve(request_path);
  if (file == nullptr) return fail(AppError::internal("embedded page missing"));
  std::string body = ZELKOR_TRY(brotli_decode(file->stored, file->decoded_size));
  return ServedAsset{file->path, media_type(file->path), std::move(body), file->path == kPagePath};
}

std::string_view AssetTable::media_type(std::string_view path) {
  if (ends_with(path, ".html")) return "text/html; charset=utf-8";
  if (ends_with(path, ".js")) return "text/javascript; charset=utf-8";
  if (ends_with(path, ".css")) return "text/css; charset=utf-8";
  if (ends_with(path, ".svg")) return "image/svg+xml";
  if (ends_with(path, ".woff2")) return "font/woff2";
  return "application/octet-stream";
}

Result<std::string> brotli_decode(std::span<const std::uint8_t> stored, std::size_t expected_size) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return fail(AppError::internal("brotli decoder unavailable"));

  // One byte of room beyond the expected size shows a stream that decodes to more.
  std::string out(expected_size + 1, '\0');
  std::size_t available_in = stored.size();
  const std::uint8_t* next_in = stored.data();
  std::size_t available_out = out.size();
  auto* next_out = reinterpret_cast<std::uint8_t*>(out.data());
  const BrotliDecoderResult result = BrotliDecoderDecompressStream(
      state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
  const std::size_t produced = out.size() - available_out;
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0 || produced != expected_size) {
    return fail(AppError::internal("embedded file damaged"));
  }
  out.resize(produced);
  return out;
}

}  // namespace zelkor
