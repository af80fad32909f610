// The today report: counts and totals of today's invoices and expenses, the amount of all of
// today's documents, and every document of the day (newest first) with its lines and labels,
// for the device session's business. "Today" is the Gregorian date at +03:30 on the wall clock.
// Reads only; needs no unlocked cashier and no permit. A payload that does not read, or a
// member of another type, shows its default and never fails the report.
// Thread contract: the command thread; each of the two statements takes the store's lock by itself.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "core/app_error.h"
#include "core/clock.h"
#include "service/app_state.h"
#include "service/view_records.h"
#include "storage/records.h"
#include "storage/storage.h"

namespace zelkor {

// Without a device session: the empty report (labels "", counts 0, no documents).
Result<DailyReport> build_daily_report(AppState& state);
Result<DailyReport> build_daily_report(Storage& store, const Clock& clock);

// One summary per document, in the given order; the orders named in `edit_refused` are marked
// as showing the server's order after a refused edit of lines.
std::vector<DocumentSummary> daily_document_views(const std::vector<LocalDocument>& documents,
                                                  std::span<const std::string> edit_refused = {});
// One view per element of a payload's items array (empty for anything else). The price is the
// item's "price" when that member is present, otherwise its "unit_price".
std::vector<DocumentLineView> daily_line_views(const nlohmann::json& items);

// A quantity as the shortest decimal text that reads back as the same number, without an
// exponent and without a fraction for a whole number, in Persian digits: 2.0 -> "۲",
// 1.5 -> "۱.۵".
std::string quantity_label(double qty);

}  // namespace zelkor
