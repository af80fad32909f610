// What a sync issue is about, in the cashier's words: the document an operation belongs to (its
// kind, local number and amount), or the menu item a change touched and what it asked for; and,
// for a change the server refused, what the register holds now (the order's amount, the item's
// price or availability), so the cashier can tell which record to look at and what stands.
// Thread contract: any thread; each read holds the store's lock for its one statement.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/app_error.h"
#include "core/order_payload.h"
#include "core/outbox.h"
#include "storage/records.h"
#include "storage/storage.h"

namespace zelkor {

struct IssueSubject {
  std::string subject;    // empty when the document or item is no longer known
  std::string now_holds;  // empty for a document's creation and when nothing is known
};

// "سفارش ORD-…-000012، ۴۵,۰۰۰ تومان": the document's noun, local number (isolated left to
// right) and the amount given.
std::string document_subject(const LocalDocument& document, std::int64_t amount);

// Order lines as the cashier reads them: "کیک × ۱، قهوه × ۲" (each name isolated, a fraction
// with the Persian decimal mark).
std::string order_lines_text(const std::vector<OrderLine>& lines);

// The subject of one queued operation of the business.
Result<IssueSubject> issue_subject(Storage& store, std::int64_t business_id,
                                   const OutboxEntry& entry);

}  // namespace zelkor
