// JsonEventTree: the value a parse of the JSON library builds from its events (the SAX
// interface), one value at a time. A value takes its place at the end of the innermost open
// array, under the pending member name of the innermost open object, or as the root when no
// container is open. The strict readers that build their own value (the server's answer envelope,
// the command arguments) keep one each and apply their own rules around it.
// Ownership: owns the value under construction. The open containers are pointers into it; each
// is only ever added to while it is the innermost, so the pointers to its ancestors stay valid.
// Thread contract: one parse on one thread.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelkor {

template <class Json>
class JsonEventTree {
 public:
  // Puts the value in its place and answers where it now is. A repeated member name replaces the
  // earlier value, in the member's first place.
  Json* place(Json&& incoming) {
    if (open_.empty()) {
      root_ = std::move(incoming);
      return &root_;
    }
    Json* top = open_.back();
    if (top->is_array()) {
      auto& elements = top->template get_ref<typename Json::array_t&>();
      elements.push_back(std::move(incoming));
      return &elements.back();
    }
    Json& slot = (*top)[keys_.back()];
    slot = std::move(incoming);
    return &slot;
  }

  // Places the container and opens it: the values that follow go into it until close().
  void open(Json&& container) {
    open_.push_back(place(std::move(container)));
    keys_.emplace_back();
  }

  // Closes the innermost open container.
  void close() {
    open_.pop_back();
    keys_.pop_back();
  }

  // The member name the next value of the innermost open object takes.
  void set_key(std::string name) { keys_.back() = std::move(name); }

  // How many containers are open: 0 before the root and once it is complete.
  std::size_t depth() const { return open_.size(); }

  Json& root() { return root_; }
  const Json& root() const { return root_; }

 private:
  Json root_;
  std::vector<Json*> open_;        // the containers being filled, outermost first
  std::vector<std::string> keys_;  // per open container: the member name being filled
};

// The parser's message without the JSON library's "[json.exception.<kind>.<id>] " lead.
inline std::string_view json_parser_message(const nlohmann::detail::exception& error) {
  std::string_view text = error.what();
  if (text.starts_with("[")) {
    if (auto end = text.find("] "); end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  return text;
}

}  // namespace zelkor
