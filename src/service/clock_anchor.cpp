#include "service/clock_anchor.h"

#include <charconv>
#include <limits>
#include <string>

#include "storage/cashier_session_store.h"
#include "storage/session_store.h"

namespace zelkor {

namespace {

// The first second of the year -9999 and the last second of the year 9999.
constexpr std::int64_t kFirstDateTime = -377'705'116'800;
constexpr std::int64_t kLastDateTime = 253'402'300'799;

// What the integer form of a stored text reads as.
enum class IntegerForm : std::uint8_t { not_integer, out_of_range, value };

struct ParsedInteger {
  IntegerForm form = IntegerForm::not_integer;
  std::int64_t value = 0;
};

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

ParsedInteger parse_integer(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (!all_digits(digits)) return {};
  // from_chars takes "-" but not "+": parse the sign ourselves.
  std::string normalised = negative ? "-" + std::string(digits) : std::string(digits);
  std::int64_t value = 0;
  const auto [end, ec] =
      std::from_chars(normalised.data(), normalised.data() + normalised.size(), value);
  if (ec == std::errc::result_out_of_range) return {IntegerForm::out_of_range, 0};
  if (ec != std::errc() || end != normalised.data() + normalised.size()) return {};
  return {IntegerForm::value, value};
}

std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text) {
  if (!all_digits(text)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::string> read_meta(Storage& store, std::string_view key) {
  auto value = get_meta(store, key);
  if (!value) return std::nullopt;
  return std::move(*value);
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

}  // namespace

std::optional<std::int64_t> parse_signed_decimal(std::string_view text) {
  const ParsedInteger parsed = parse_integer(text);
  if (parsed.form != IntegerForm::value) return std::nullopt;
  return parsed.value;
}

TrustedClock restore_trusted_clock(Storage& store, WallTime now) {
  const std::int64_t now_seconds = unix_seconds(now);
  const DateTime now_time = utc_from_unix(now_seconds);

  const auto server_text = read_meta(store, kClockServerKey);
  const ParsedInteger server =
      server_text ? parse_integer(*server_text) : ParsedInteger{IntegerForm::not_integer, 0};
  if (server.form == IntegerForm::not_integer) return wall_started_clock(now_time);

  const bool in_range = server.form == IntegerForm::value && server.value >= kFirstDateTime &&
                        server.value <= kLastDateTime;
  if (!in_range) {
    // A base that names no real instant must never stand for some fixed one (such as the epoch,
    // which would put every expired permit back in force): count every permit expired until
    // the next server time re-anchors the clock. It stands for no server time, so the first
    // one replaces it.
    TrustedClock failed = new_trusted_clock(utc_from_unix(kFailedClosedBase), now_time);
    failed.from_server = false;
    return failed;
  }

  TrustedClock clock = new_trusted_clock(utc_from_unix(server.value), now_time);
  const auto source = read_meta(store, kClockSourceKey);
  clock.from_server = !(source && *source == kClockFromWall);
  if (const auto elapsed_text = read_meta(store, kClockElapsedKey)) {
    clock.elapsed = parse_unsigned_decimal(*elapsed_text).value_or(0);
  }
  if (const auto wall_text = read_meta(store, kClockWallKey)) {
    if (const auto wall = parse_signed_decimal(*wall_text)) {
      // The wall-clock seconds that passed while the register was closed; none when the wall
      // clock now reads earlier than the stored reading.
      __extension__ using Wide = __int128;
      const Wide passed = static_cast<Wide>(now_seconds) - *wall;
      if (passed > 0) {
        const auto max = static_cast<Wide>(std::numeric_limits<std::uint64_t>::max());
        clock.elapsed =
            saturating_add(clock.elapsed, static_cast<std::uint64_t>(passed > max ? max : passed));
      }
    }
  }
  return clock;
}

Result<void> store_clock_anchor(Storage& store, const TrustedClock& clock) {
  const std::string server = std::to_string(clock.base);
  const std::string elapsed = std::to_string(clock.elapsed);
  const std::string wall = std::to_string(clock.last_wall);
  const std::string_view source = clock.from_server ? kClockFromServer : kClockFromWall;
  const std::pair<std::string_view, std::string_view> values[] = {{kClockServerKey, server},
                                                                  {kClockElapsedKey, elapsed},
                                                                  {kClockWallKey, wall},
                                                                  {kClockSourceKey, source}};
  return set_meta_values(store, values);
}

}  // namespace zelkor
