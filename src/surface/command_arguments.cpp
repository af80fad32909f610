/*
 * Reads a command call's argument object strictly. from_text parses the page's text through a SAX
 * builder that keeps member order, refuses binary values and nesting past the limit, and notes,
 * per top-level member, the first repeated name inside it. The object, that fault map and any
 * fault of the whole text become one CommandArguments. Every kind's reader goes through take,
 * which checks the text fault, then the member's fault, then moves the member out for a json_read
 * reader. Any failure becomes refusal's invalid-argument text.
 */
#include "surface/command_arguments.h"

#include <cstddef>
#include <set>
#include <utility>

#include "core/json_event_tree.h"
#include "core/json_read.h"

namespace zelkor {

namespace jr = json_read;

namespace {

using ordered = nlohmann::ordered_json;

// Nesting deeper than this is refused: converting and writing values recurse once per level,
// and no command takes arguments anywhere near it.
constexpr std::size_t kDepthLimit = 128;

// Builds the argument object from the parser's events, keeping members in the order of the text
// and noting, per member of the argument object, the first repeated name found inside it.
class StrictArgumentBuilder {
 public:
  using number_integer_t = ordered::number_integer_t;
  using number_unsigned_t = ordered::number_unsigned_t;
  using number_float_t = ordered::number_float_t;
  using string_t = ordered::string_t;
  using binary_t = ordered::binary_t;

  // Each scalar callback places its value and returns true to go on; a false from any callback
  // makes sax_parse stop and return false.
  bool null() { return value(ordered(nullptr)); }
  bool boolean(bool v) { return value(ordered(v)); }
  bool number_integer(number_integer_t v) { return value(ordered(v)); }
  bool number_unsigned(number_unsigned_t v) { return value(ordered(v)); }
  // The number's source text is ignored; only the parsed double is kept.
  bool number_float(number_float_t v, const string_t&) { return value(ordered(v)); }
  bool string(string_t& v) { return value(ordered(std::move(v))); }
  // Plain JSON text yields no binary values; if one arrives, the parse stops with this reason.
  bool binary(binary_t&) { return stop("unexpected binary value"); }

  // The depth check runs before a name set is pushed, so a refused object leaves names_ untouched.
  bool start_object(std::size_t) {
    if (!open(ordered::object())) return false;
    names_.emplace_back();
    return true;
  }
  // Pops in the reverse order of start_object, so names_.back() is always the innermost open
  // object's set.
  bool end_object() {
    names_.pop_back();
    tree_.close();
    return true;
  }
  // Arrays get no name set: a key arrives only inside an object, and that object is then the
  // innermost one.
  bool start_array(std::size_t) { return open(ordered::array()); }
  bool end_array() {
    tree_.close();
    return true;
  }

  // At depth 1 the key names a member of the argument object and becomes member_, and deeper keys
  // are charged to it. emplace leaves an existing entry alone, so each member keeps its first
  // duplicate. For example {"settings":{"paper":1,"paper":2}} gives faults_["settings"] =
  // "duplicate field `paper`", and {"a":1,"a":2} gives faults_["a"].
  bool key(string_t& name) {
    if (tree_.depth() == 1) member_ = name;
    if (!names_.back().insert(name).second) {
      faults_.emplace(member_, "duplicate field `" + name + "`");
    }
    tree_.set_key(std::move(name));
    return true;
  }

  // Only the first reason is kept, so one already set by stop wins. Returning false ends the
  // parse.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    if (text_fault_) return false;
    // The text left reads "parse error at line L, column C: what".
    text_fault_ = std::string(json_parser_message(e));
    return false;
  }

  // Each of these moves its part out; from_text calls them once, after parsing.
  ordered take_root() { return std::move(tree_.root()); }
  std::map<std::string, std::string, std::less<>> take_faults() { return std::move(faults_); }
  std::optional<std::string> take_text_fault() { return std::move(text_fault_); }

 private:
  // Keeps only the first reason and returns false so that the parser stops.
  bool stop(std::string reason) {
    if (!text_fault_) text_fault_ = std::move(reason);
    return false;
  }

  // A repeated name lands on its first place; the member is refused when read anyway.
  bool value(ordered&& incoming) {
    tree_.place(std::move(incoming));
    return true;
  }

  // depth() counts the open containers, so opening one while 128 are already open is refused.
  bool open(ordered&& container) {
    if (tree_.depth() >= kDepthLimit) return stop("recursion limit exceeded");
    tree_.open(std::move(container));
    return true;
  }

  JsonEventTree<ordered> tree_;
  std::vector<std::set<std::string>> names_;  // per open object: the names seen so far
  std::string member_;                        // the argument object's member being read
  std::map<std::string, std::string, std::less<>> faults_;
  std::optional<std::string> text_fault_;
};

// A parsed nlohmann::json already holds its members sorted by name, and the ordered copy keeps
// that sorted order.
ordered ordered_copy(nlohmann::json value) { return ordered(std::move(value)); }

}  // namespace

// A value that is not an object becomes an empty one, so every required key is refused as missing.
// An already parsed value brings no member faults.
CommandArguments::CommandArguments(std::string_view command, nlohmann::json args)
    : command_(command),
      args_(args.is_object() ? ordered_copy(std::move(args)) : ordered::object()) {}

CommandArguments::CommandArguments(std::string_view command, nlohmann::ordered_json args,
                                   std::map<std::string, std::string, std::less<>> faults,
                                   std::optional<std::string> text_fault)
    : command_(command),
      args_(args.is_object() ? std::move(args) : ordered::object()),
      faults_(std::move(faults)),
      text_fault_(std::move(text_fault)) {}

// sax_parse returns false whenever the builder stopped or the parser failed.
CommandArguments CommandArguments::from_text(std::string_view command, std::string_view args_json) {
  StrictArgumentBuilder builder;
  const bool read = ordered::sax_parse(args_json.begin(), args_json.end(), &builder);
  std::optional<std::string> text_fault = builder.take_text_fault();
  if (!read || text_fault) {
    // A failure with no recorded reason still refuses every key, using this fallback text.
    if (!text_fault) text_fault = "the arguments are not JSON";
    return CommandArguments(command, ordered::object(), {}, std::move(text_fault));
  }
  ordered root = builder.take_root();
  // Valid JSON whose root is not an object counts as an empty object: required keys are missing,
  // optional ones give none, and member faults are dropped.
  if (!root.is_object()) return CommandArguments(command, ordered::object(), {}, std::nullopt);
  return CommandArguments(command, std::move(root), builder.take_faults(), std::nullopt);
}

// For example, key "table" with reason "expected a string" for command "open_table" gives: invalid
// args `table` for command `open_table`: expected a string.
std::string CommandArguments::refusal(std::string_view key, std::string_view reason) const {
  std::string text = "invalid args `";
  text.append(key);
  text.append("` for command `");
  text.append(command_);
  text.append("`: ");
  text.append(reason);
  return text;
}

// The order of the checks matters. A fault of the whole text refuses first, then the member's own
// fault, and only then the lookup, so a member holding a duplicate name is refused even though the
// tree holds a value for it. The value is moved out while the key stays, so read each key only
// once.
ArgResult<std::optional<nlohmann::ordered_json>> CommandArguments::take(std::string_view key) {
  if (text_fault_) return fail(refusal(key, *text_fault_));
  if (auto fault = faults_.find(key); fault != faults_.end()) {
    return fail(refusal(key, fault->second));
  }
  auto found = args_.find(key);
  if (found == args_.end()) return std::optional<ordered>();
  return std::optional<ordered>(std::move(*found));
}

// Converting to nlohmann::json for the record readers re-sorts object members by name; readers
// that need the page's order use take directly.
ArgResult<std::optional<nlohmann::json>> CommandArguments::take_value(std::string_view key) {
  std::optional<ordered> taken = ZELKOR_TRY(take(key));
  if (!taken) return std::optional<nlohmann::json>();
  return std::optional<nlohmann::json>(nlohmann::json(std::move(*taken)));
}

// An absent key is refused with json_read's missing-field reason, and a reader's error is wrapped
// into the same refusal text.
template <class T, class ReadFn>
ArgResult<T> CommandArguments::required(std::string_view key, ReadFn read) {
  std::optional<nlohmann::json> value = ZELKOR_TRY(take_value(key));
  if (!value) return fail(refusal(key, jr::missing_field(key)));
  auto got = read(*value);
  if (!got) return fail(refusal(key, got.error()));
  return T(std::move(*got));
}

ArgResult<std::string> CommandArguments::text(std::string_view key) {
  return required<std::string>(key, [](nlohmann::json& v) { return jr::text(v); });
}

ArgResult<std::int64_t> CommandArguments::integer(std::string_view key) {
  return required<std::int64_t>(key,
                                [](nlohmann::json& v) { return jr::integer<std::int64_t>(v); });
}

// jr::integer checks the range of the target type, so 70000 is refused for a u16 rather than
// wrapped.
ArgResult<std::uint16_t> CommandArguments::u16(std::string_view key) {
  return required<std::uint16_t>(key,
                                 [](nlohmann::json& v) { return jr::integer<std::uint16_t>(v); });
}

ArgResult<std::uint8_t> CommandArguments::u8(std::string_view key) {
  return required<std::uint8_t>(key,
                                [](nlohmann::json& v) { return jr::integer<std::uint8_t>(v); });
}

ArgResult<bool> CommandArguments::boolean(std::string_view key) {
  return required<bool>(key, [](nlohmann::json& v) { return jr::boolean(v); });
}

// Absent and null both give none; any other value must be an integer, or the key is refused.
ArgResult<std::optional<std::int64_t>> CommandArguments::optional_integer(std::string_view key) {
  std::optional<nlohmann::json> value = ZELKOR_TRY(take_value(key));
  if (!value || value->is_null()) return std::optional<std::int64_t>();
  auto got = jr::integer<std::int64_t>(*value);
  if (!got) return fail(refusal(key, got.error()));
  return std::optional<std::int64_t>(*got);
}

ArgResult<std::optional<std::string>> CommandArguments::optional_text(std::string_view key) {
  std::optional<nlohmann::json> value = ZELKOR_TRY(take_value(key));
  if (!value || value->is_null()) return std::optional<std::string>();
  auto got = jr::text(*value);
  if (!got) return fail(refusal(key, got.error()));
  return std::optional<std::string>(std::move(*got));
}

// No type check is made: any value that is not null is returned as it stands.
ArgResult<std::optional<nlohmann::json>> CommandArguments::optional_value(std::string_view key) {
  std::optional<nlohmann::json> value = ZELKOR_TRY(take_value(key));
  if (!value || value->is_null()) return std::optional<nlohmann::json>();
  return value;
}

// Uses take directly, so object members keep the order of the text.
ArgResult<std::optional<nlohmann::ordered_json>> CommandArguments::optional_ordered_value(
    std::string_view key) {
  std::optional<ordered> value = ZELKOR_TRY(take(key));
  if (!value || value->is_null()) return std::optional<ordered>();
  return value;
}

// Each element must be an integer from 0 to 255.
ArgResult<std::vector<std::uint8_t>> CommandArguments::bytes(std::string_view key) {
  return required<std::vector<std::uint8_t>>(key, [](nlohmann::json& v) {
    return jr::list_of([](nlohmann::json& e) { return jr::integer<std::uint8_t>(e); })(v);
  });
}

ArgResult<std::vector<InvoiceLine>> CommandArguments::invoice_lines(std::string_view key) {
  return required<std::vector<InvoiceLine>>(
      key, [](nlohmann::json& v) { return read_invoice_lines(std::move(v)); });
}

// Each row is read as a u32 and then widened to size_t. Absent, null and [] all give the same
// empty list.
ArgResult<std::vector<std::size_t>> CommandArguments::optional_rows(std::string_view key) {
  std::optional<nlohmann::json> value = ZELKOR_TRY(take_value(key));
  if (!value || value->is_null()) return std::vector<std::size_t>();
  auto got = jr::list_of([](nlohmann::json& e) { return jr::integer<std::uint32_t>(e); })(*value);
  if (!got) return fail(refusal(key, got.error()));
  return std::vector<std::size_t>(got->begin(), got->end());
}

// The rules for the settings object are read_print_settings'; its errors are wrapped in the usual
// refusal text.
ArgResult<PrintSettings> CommandArguments::print_settings(std::string_view key) {
  return required<PrintSettings>(key, [](nlohmann::json& v) { return read_print_settings(v); });
}

}  // namespace zelkor
