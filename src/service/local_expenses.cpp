#include "service/local_expenses.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "core/text.h"
#include "service/offline_texts.h"
#include "service/operation_frame.h"
#include "storage/document_store.h"
#include "time_util/time_util.h"

namespace zelkor {

Result<LocalDocument> create_local_expense(AppState& state, std::int64_t amount,
                                           std::string_view category,
                                           std::string_view description) {
  auto grant = enter_offline_frame(state, "expense.create", ProfileRule::any_profile);
  if (!grant) return fail(std::move(grant.error()));
  if (amount < 1) return fail(AppError::validation(std::string(kExpenseAmountInvalidText)));
  const std::string category_text = trimmed(category);
  if (category_text.empty()) {
    return fail(AppError::validation(std::string(kExpenseCategoryRequiredText)));
  }
  const std::int64_t business_id = grant->session.business_id;
  const std::string today = today_local_date(state.clock());
  auto within_limit =
      check_daily_offline_amount(state, grant->lease.limits.max_daily_offline_amount, business_id,
                                 amount, today, kExpenseDailyLimitText);
  if (!within_limit) return fail(std::move(within_limit.error()));
  auto user = require_unlocked_cashier(state);
  if (!user) return fail(std::move(user.error()));

  LocalDocument document;
  document.client_uuid = new_uuid_v4(state.random());
  auto number =
      next_local_number(state.store(), business_id, grant->session.device_uuid, "expense");
  if (!number) return fail(std::move(number.error()));
  document.local_number = std::move(*number);

  nlohmann::json payload = nlohmann::json::object();
  payload["amount"] = amount;
  payload["category"] = category_text;
  payload["description"] = trimmed(description);
  payload["local_number"] = document.local_number;
  auto payload_text = payload_json_text(payload);
  if (!payload_text) return fail(std::move(payload_text.error()));

  document.business_id = business_id;
  document.device_id = grant->session.device_uuid;
  document.user_id = user->user_id;
  document.kind = "expense";
  document.payload = std::move(*payload_text);
  document.total = amount;
  document.state = "pending";
  document.local_date = today;
  document.created_at = now_rfc3339(state.clock());
  auto written = insert_document_with_outbox(state.store(), document);
  if (!written) return fail(std::move(written.error()));

  auto closed =
      close_offline_operation(state, business_id, user->user_id, "offline_expense",
                              {{"client_uuid", document.client_uuid}, {"amount", amount}});
  if (!closed) return fail(std::move(closed.error()));
  return document;
}

}  // namespace zelkor
