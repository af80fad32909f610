/*
 * Checks an offline expense's amount, category and description, then passes the document to
 * write_new_offline_document. The grant that call needs comes from enter_offline_frame, which runs
 * first, so a refused frame stops the command before any field is checked.
 */
#include "service/local_expenses.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "core/text.h"
#include "service/operation_frame.h"
#include "service/service_texts.h"
#include "service/typed_text.h"

namespace zelkor {

Result<LocalDocument> create_local_expense(AppState& state, std::int64_t amount,
                                           std::string_view category,
                                           std::string_view description) {
  auto grant = ZELKOR_TRY(
      enter_offline_frame(state, OfflineOperation::expense_create, ProfileRule::any_profile));
  // An amount of 0 or less is refused before either text is looked at.
  if (amount < 1) return fail(AppError::validation(std::string(kExpenseAmountInvalidText)));
  const std::string category_text = trimmed(category);
  if (!has_visible_character(category_text)) {
    return fail(AppError::validation(std::string(kExpenseCategoryRequiredText)));
  }
  // The category is trimmed before its rule is checked, so white space around it neither counts
  // against the rule nor is stored.
  ZELKOR_TRY_VOID(check_typed_text(category_text, kExpenseCategoryRule));
  // A description that draws nothing is kept as none, as the cashier sees it.
  std::string description_text = trimmed(description);
  ZELKOR_TRY_VOID(check_typed_text(description_text, kExpenseDescriptionRule));
  // The description is cleared only after its rule check, so one made of invisible characters must
  // still pass the rule before it is dropped.
  if (!has_visible_character(description_text)) description_text.clear();
  NewOfflineDocument document;
  document.kind = DocumentKind::expense;
  document.total = amount;
  document.payload["amount"] = amount;
  document.payload["category"] = category_text;
  document.payload["description"] = std::move(description_text);
  document.daily_limit_text = kExpenseDailyLimitText;
  document.audit_event = "offline_expense";
  document.audit_members["amount"] = amount;
  return write_new_offline_document(state, grant, std::move(document));
}

}  // namespace zelkor
