// The strict reading of records out of JSON values, one rule for every record the system reads
// (server answers, the permit, command arguments, stored payloads):
// - a record is read from an object by exact member name (other names skipped unread, members
//   taken in the byte order of their names) or from an array by position;
// - member types are strict: an integer member takes only a JSON integer in its range (12.0 and
//   1e3 are not integers), a text only a string, and so on;
// - the first failure ends the reading with one English message, in these forms:
//     invalid type: floating point `12.0`, expected i64
//     invalid value: integer `9223372036854775808`, expected i64
//     missing field `token`
//     invalid length 3, expected struct LoginResponse with 6 elements
//     invalid length 7, expected fewer elements in array
//
// A record reader is declared once, usually as a function-local static:
//
//   const RecordReader<DeviceInfo>& device_info_reader() {
//     static const auto reader = RecordReader<DeviceInfo>("DeviceInfo")
//                                    .required("uuid", &DeviceInfo::uuid, json_read::text)
//                                    .required("business_id", &DeviceInfo::business_id,
//                                              json_read::i64);
//     return reader;
//   }
//
// Members declared with_default keep the value a default-constructed record gives them when they
// are absent, so a record's member initialisers are its absent values.
//
// Readers consume the value they are given and move texts and nested values out of it.
// A RecordReader is immutable once built; reading with it is safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/result.h"

namespace zelkor {

// A reading outcome: the value, or the reader's one message.
template <class T>
using ReadResult = Expected<T, std::string>;

namespace json_read {

// The description of a value found, as the messages quote it: "null", "boolean `true`",
// "integer `-5`", "floating point `12.0`", "string \"abc\"", "sequence", "map".
std::string describe(const nlohmann::json& value);

// "invalid type: " + describe(found) + ", expected " + expected.
std::string invalid_type(const nlohmann::json& found, std::string_view expected);
// "invalid value: " + describe(found) + ", expected " + expected.
std::string invalid_value(const nlohmann::json& found, std::string_view expected);
// "missing field `name`".
std::string missing_field(std::string_view name);
// "invalid length " + length + ", expected " + expected.
std::string invalid_length(std::size_t length, std::string_view expected);

// The shortest decimal text that reads back as the same double, in plain notation and always
// with a fractional part ("12.0", "0.1", "1000.0"); "NaN", "inf" and "-inf" otherwise.
std::string float_text(double value);

// Member-type readers. Each takes the member's value and gives the member or a message.
ReadResult<std::string> text(nlohmann::json& value);         // expected "a string"
ReadResult<std::int64_t> i64(const nlohmann::json& value);   // expected "i64"
ReadResult<std::uint64_t> u64(const nlohmann::json& value);  // expected "u64"
ReadResult<double> f64(const nlohmann::json& value);         // any number; expected "f64"
ReadResult<bool> boolean(const nlohmann::json& value);       // expected "a boolean"
ReadResult<std::vector<std::string>> text_list(nlohmann::json& value);      // "a sequence"
ReadResult<std::vector<nlohmann::json>> value_list(nlohmann::json& value);  // "a sequence"
ReadResult<nlohmann::json> any_value(nlohmann::json& value);  // anything, null included

namespace detail {
template <class Int>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<Int, std::uint8_t>) return "u8";
  if constexpr (std::is_same_v<Int, std::uint16_t>) return "u16";
  if constexpr (std::is_same_v<Int, std::uint32_t>) return "u32";
  if constexpr (std::is_same_v<Int, std::uint64_t>) return "u64";
  if constexpr (std::is_same_v<Int, std::int8_t>) return "i8";
  if constexpr (std::is_same_v<Int, std::int16_t>) return "i16";
  if constexpr (std::is_same_v<Int, std::int32_t>) return "i32";
  if constexpr (std::is_same_v<Int, std::int64_t>) return "i64";
}
// The JSON integer as a signed or unsigned 64-bit value; none when it is not a JSON integer.
std::optional<std::int64_t> as_signed(const nlohmann::json& value);
std::optional<std::uint64_t> as_unsigned(const nlohmann::json& value);
}  // namespace detail

// Any fixed-width integer: a JSON integer within the type's range. Outside the range:
// "invalid value: integer `300`, expected u8"; not an integer: "invalid type: ..., expected u8".
template <class Int>
ReadResult<Int> integer(const nlohmann::json& value) {
  static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
  constexpr std::string_view name = detail::integer_name<Int>();
  if (!value.is_number_integer()) return fail(invalid_type(value, name));
  if (auto s = detail::as_signed(value)) {
    if (std::in_range<Int>(*s)) return static_cast<Int>(*s);
  } else if (auto u = detail::as_unsigned(value)) {
    if (std::in_range<Int>(*u)) return static_cast<Int>(*u);
  }
  return fail(invalid_value(value, name));
}

// optional X: null gives none; any other value is read as X.
template <class ReadFn>
auto optional(ReadFn read) {
  using Inner = typename std::invoke_result_t<ReadFn&, nlohmann::json&>::value_type;
  return [read](nlohmann::json& value) -> ReadResult<std::optional<Inner>> {
    if (value.is_null()) return std::optional<Inner>();
    return std::optional<Inner>(ZELKOR_TRY(read(value)));
  };
}

// A list whose every element is read by `read`; not an array: expected "a sequence".
template <class ReadFn>
auto list_of(ReadFn read) {
  using Inner = typename std::invoke_result_t<ReadFn&, nlohmann::json&>::value_type;
  return [read](nlohmann::json& value) -> ReadResult<std::vector<Inner>> {
    if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
    std::vector<Inner> out;
    out.reserve(value.size());
    for (auto& element : value) {
      out.push_back(ZELKOR_TRY(read(element)));
    }
    return out;
  };
}

}  // namespace json_read

// The reader of one record type T, built from its members in declaration order.
template <class T>
class RecordReader {
 public:
  // `name` is the record's name: a value that is neither object nor array fails with
  // expected "struct <name>", and the array form counts "struct <name> with N elements".
  explicit RecordReader(std::string_view name) : name_(name) {}

  // A member whose absence fails the record.
  template <class M, class ReadFn>
  RecordReader& required(std::string_view name, M T::*field, ReadFn read_fn) {
    return add(name, field, std::move(read_fn), true);
  }
  // A member that keeps its default-constructed value when absent.
  template <class M, class ReadFn>
  RecordReader& with_default(std::string_view name, M T::*field, ReadFn read_fn) {
    return add(name, field, std::move(read_fn), false);
  }

  // How many members the record has: the most elements its array form may give.
  std::size_t member_count() const { return members_.size(); }

  // "struct <name>": the expected description of this record.
  std::string expected() const { return "struct " + name_; }
  // "struct <name> with N elements" (or "1 element").
  std::string count_text() const {
    return expected() + " with " + std::to_string(members_.size()) +
           (members_.size() == 1 ? " element" : " elements");
  }

  // Reads the record from `value`, consuming it.
  ReadResult<T> read(nlohmann::json value) const {
    if (value.is_object()) return read_object(value.get_ref<nlohmann::json::object_t&>());
    if (value.is_array()) return read_array(value.get_ref<nlohmann::json::array_t&>());
    return fail(json_read::invalid_type(value, expected()));
  }

 private:
  struct Member {
    std::string name;
    bool required = false;
    std::function<Expected<void, std::string>(nlohmann::json&, T&)> read_into;
  };

  template <class M, class ReadFn>
  RecordReader& add(std::string_view name, M T::*field, ReadFn read_fn, bool is_required) {
    Member member{std::string(name), is_required, {}};
    member.read_into = [field, read_fn = std::move(read_fn)](
                           nlohmann::json& value, T& record) -> Expected<void, std::string> {
      record.*field = ZELKOR_TRY(read_fn(value));
      return {};
    };
    members_.push_back(std::move(member));
    return *this;
  }

  ReadResult<T> read_object(nlohmann::json::object_t& object) const {
    T record{};
    std::vector<bool> seen(members_.size(), false);
    // The object holds its members in the byte order of their names.
    for (auto& [name, value] : object) {
      for (std::size_t i = 0; i < members_.size(); ++i) {
        if (members_[i].name != name) continue;
        ZELKOR_TRY_VOID(members_[i].read_into(value, record));
        seen[i] = true;
        break;
      }
    }
    for (std::size_t i = 0; i < members_.size(); ++i) {
      if (!seen[i] && members_[i].required) return fail(json_read::missing_field(members_[i].name));
    }
    return record;
  }

  ReadResult<T> read_array(nlohmann::json::array_t& array) const {
    T record{};
    for (std::size_t i = 0; i < members_.size(); ++i) {
      if (i < array.size()) {
        ZELKOR_TRY_VOID(members_[i].read_into(array[i], record));
        continue;
      }
      // Out of elements: the first required member left names its position.
      for (std::size_t k = i; k < members_.size(); ++k) {
        if (members_[k].required) return fail(json_read::invalid_length(k, count_text()));
      }
      return record;
    }
    if (array.size() > members_.size()) {
      return fail(json_read::invalid_length(array.size(), "fewer elements in array"));
    }
    return record;
  }

  std::string name_;
  std::vector<Member> members_;
};

namespace json_read {

// A nested record member, read by its own reader; its failure passes on unchanged. The reader
// must outlive the returned function (readers are normally function-local statics).
template <class M>
auto record(const RecordReader<M>& reader) {
  return
      [&reader](nlohmann::json& value) -> ReadResult<M> { return reader.read(std::move(value)); };
}

}  // namespace json_read

}  // namespace zelkor
