#include "api/envelope.h"

#include <cstddef>
#include <iterator>
#include <utility>

#include "core/json_event_tree.h"
#include "core/json_read.h"
#include "core/text.h"

namespace zelkor {
namespace {

using json = nlohmann::json;

constexpr std::size_t kDepthLimit = 128;  // the envelope itself is level 1; 127 levels read

// Walks the body byte by byte for the parser while counting how far it has read, so a refusal
// raised between tokens can name its place.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, std::size_t* consumed) : at_(at), consumed_(consumed) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    ++*consumed_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  std::size_t* consumed_;
};

// Builds the value from the parser's events and applies the envelope's own rules as the
// events arrive.
class EnvelopeBuilder {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  explicit EnvelopeBuilder(const std::size_t* consumed) : consumed_(consumed) {}

  bool null() { return value(json(nullptr)); }
  bool boolean(bool v) { return value(json(v)); }
  bool number_integer(number_integer_t v) { return value(json(v)); }
  bool number_unsigned(number_unsigned_t v) { return value(json(v)); }
  bool number_float(number_float_t v, const string_t&) { return value(json(v)); }
  bool string(string_t& v) { return value(json(std::move(v))); }
  bool binary(binary_t&) { return refuse("unexpected binary value"); }

  bool start_object(std::size_t) { return open(json::object()); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& name) {
    if (tree_.depth() == 1) {
      if (name == "success" || name == "data") {
        bool& seen = name == "success" ? success_seen_ : data_seen_;
        if (seen) return refuse("duplicate field `" + name + "`");
        seen = true;
      }
      top_key_ = name;
    }
    tree_.set_key(std::move(name));
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    if (failed_) return false;
    failed_ = true;
    if (root_done_) {
      message_ = "trailing characters";
      position_ = position;
      return false;
    }
    // The library's text reads "[json.exception.<id>] parse error at line L, column C: what";
    // keep the "what" and name the place ourselves. The text quotes the bytes last read, which
    // need not be UTF-8, and the message travels on inside error texts that must be.
    std::string_view text = json_parser_message(e);
    if (text.starts_with("parse error")) {
      if (auto colon = text.find(": "); colon != std::string_view::npos) {
        text.remove_prefix(colon + 2);
      }
    }
    message_ = utf8_lossy(text);
    position_ = position;
    return false;
  }

  bool failed() const { return failed_; }
  const std::string& message() const { return message_; }
  std::size_t position() const { return position_; }

  Envelope finish() {
    Envelope envelope;
    json& root = tree_.root();
    if (root.is_object()) {
      envelope.success = root["success"].get<bool>();
      if (auto it = root.find("data"); it != root.end() && !it->is_null()) {
        envelope.data = std::move(*it);
      }
    } else {
      auto& elements = root.get_ref<json::array_t&>();
      envelope.success = elements[0].get<bool>();
      if (elements.size() > 1 && !elements[1].is_null()) envelope.data = std::move(elements[1]);
    }
    return envelope;
  }

 private:
  bool refuse(std::string message) {
    failed_ = true;
    message_ = std::move(message);
    position_ = *consumed_;
    return false;
  }

  // A value is about to take its place; the envelope's rules look at the members of level 1.
  bool check_place(const json& incoming) {
    if (tree_.depth() == 0) {
      if (!incoming.is_object() && !incoming.is_array()) {
        return refuse("invalid type: " + json_read::describe(incoming) +
                      ", expected struct Envelope");
      }
      return true;
    }
    if (tree_.depth() != 1) return true;
    const json& root = tree_.root();
    if (root.is_object()) {
      if (top_key_ == "success" && !incoming.is_boolean()) {
        return refuse("invalid type: " + json_read::describe(incoming) + ", expected a boolean");
      }
      return true;
    }
    const std::size_t index = root.size();
    if (index == 0 && !incoming.is_boolean()) {
      return refuse("invalid type: " + json_read::describe(incoming) + ", expected a boolean");
    }
    if (index >= 2) return refuse("trailing characters");
    return true;
  }

  bool value(json&& incoming) {
    if (!check_place(incoming)) return false;
    tree_.place(std::move(incoming));
    if (tree_.depth() == 0) root_done_ = true;
    return true;
  }

  bool open(json&& container) {
    if (tree_.depth() + 1 >= kDepthLimit) return refuse("recursion limit exceeded");
    if (!check_place(container)) return false;
    tree_.open(std::move(container));
    return true;
  }

  bool close() {
    if (tree_.depth() == 1) {
      const json& root = tree_.root();
      if (root.is_object() && !success_seen_) return refuse("missing field `success`");
      if (root.is_array() && root.empty()) {
        return refuse("invalid length 0, expected struct Envelope with 2 elements");
      }
    }
    tree_.close();
    if (tree_.depth() == 0) root_done_ = true;
    return true;
  }

  const std::size_t* consumed_;
  JsonEventTree<json> tree_;
  std::string top_key_;  // the latest member name of the envelope object
  bool success_seen_ = false;
  bool data_seen_ = false;
  bool root_done_ = false;
  bool failed_ = false;
  std::string message_;
  std::size_t position_ = 0;
};

std::string with_place(std::string message, std::string_view body, std::size_t offset) {
  if (offset > body.size()) offset = body.size();
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (body[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  message += " at line " + std::to_string(line) + " column " + std::to_string(offset - line_start);
  return message;
}

}  // namespace

Expected<Envelope, std::string> read_envelope(std::string_view body) {
  // The JSON library skips a UTF-8 byte order mark silently; the server must not send one.
  if (body.size() >= 3 && body.substr(0, 3) == "\xEF\xBB\xBF") {
    return fail(with_place("expected value", body, 1));
  }
  std::size_t consumed = 0;
  EnvelopeBuilder builder(&consumed);
  const CountingIterator first(body.data(), &consumed);
  const CountingIterator last(body.data() + body.size(), &consumed);
  const bool parsed = json::sax_parse(first, last, &builder);
  if (!parsed || builder.failed()) {
    std::string message = builder.message().empty() ? "invalid JSON" : builder.message();
    return fail(with_place(std::move(message), body, builder.position()));
  }
  return builder.finish();
}

}  // namespace zelkor
