/*
 * Turns the fault typed_text_fault finds in a text, measured against a rule's length and line
 * bounds, into a validation refusal that begins with the rule's label.
 */
#include "service/typed_text.h"

#include <string>

#include "core/text.h"
#include "service/service_texts.h"
#include "time_util/time_util.h"

namespace zelkor {

Result<void> check_typed_text(std::string_view text, const TypedTextRule& rule) {
  switch (typed_text_fault(text, rule.max_chars, rule.multiline)) {
    case TypedTextFault::none:
      return {};
    case TypedTextFault::too_long: {
      std::string refusal(rule.label);
      refusal += kTypedTextTooLongMiddle;
      refusal += count_label(rule.max_chars);
      refusal += kTypedTextTooLongSuffix;
      return fail(AppError::validation(std::move(refusal)));
    }
    case TypedTextFault::control_character:
      return fail(
          AppError::validation(std::string(rule.label) + std::string(kTypedTextControlSuffix)));
  }
  // Reached only by a fault value outside the three cases, and then the text passes.
  return {};
}

}  // namespace zelkor
