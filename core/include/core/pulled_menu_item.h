// A catalogue item as the server sends it with a pull or the catalogue snapshot, read for what it
// is. The register sells at the price it holds, so a value it cannot take for what the server
// meant is never turned into some other value (a price of "45000" or 45000.5 into 0, a flag of
// "yes" into true): each such member is refused, one by one, and the caller keeps what it held
// for that member and tells the cashier (storage/menu_store.h).
//
// - price: a whole number from 0 to kLargestPrice (2^53 - 1, the largest the page's numbers hold
//   apart from the next one), written as a JSON integer or as a whole real (45000.0); a missing
//   price, a string, a fraction, a negative number or one past kLargestPrice is refused, since the
//   page would show and sell it as another number;
// - id: a JSON integer from 1 to 2^53 (the largest the page's numbers hold exactly); any other
//   id is refused, and such an item is never stored or sold;
// - name: a string, trimmed of White_Space; refused when nothing visible is left, it holds a
//   control character (a line break, NUL) or is longer than kPulledLabelMaxChars characters;
// - category: a string read like the name but allowed to be empty; missing or null reads as
//   empty; any other value is refused;
// - is_active: a JSON boolean; missing reads as true; anything else is refused;
// - version: a string, else empty (an opaque text of the server).
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zelkor {

// A member of a pulled item that was not taken.
enum class PulledItemField : std::uint8_t { price, name, category, is_active, id };

struct PulledItemRefusal {
  PulledItemField field = PulledItemField::price;
  std::string sent;  // the server's value as compact JSON text; empty when it was missing
  bool operator==(const PulledItemRefusal&) const = default;
};

struct PulledMenuItem {
  std::int64_t id = 0;  // 0 when the id was refused (the first refusal then says so)
  // Each member none when it was refused (see refusals).
  std::optional<std::string> name;
  std::optional<std::string> category;
  std::optional<std::int64_t> price;
  std::optional<bool> is_active;
  std::string version;
  std::vector<PulledItemRefusal> refusals;  // in the order id, price, name, category, is_active
};

// The largest whole number a JSON real may stand for and still be read as that one number.
inline constexpr std::int64_t kLargestExactReal = std::int64_t{1} << 53;
// The largest price taken: past it the page's numbers no longer tell one whole number from the
// next.
inline constexpr std::int64_t kLargestPrice = kLargestExactReal - 1;
// The longest name or category a pulled item may have, in characters.
inline constexpr std::size_t kPulledLabelMaxChars = 200;

// The item id: the member "id" when it is a JSON integer from 1 to kLargestExactReal; none
// otherwise (also for a value that is not an object).
std::optional<std::int64_t> pulled_menu_item_id(const nlohmann::json& item);

// The item read member by member; none for a value that is not an object. An item whose id is
// refused has id 0 and that refusal first.
std::optional<PulledMenuItem> pulled_menu_item_from_value(const nlohmann::json& item);

}  // namespace zelkor
