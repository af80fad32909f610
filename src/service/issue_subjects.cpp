/*
 * Builds the texts that describe an outbox entry in the issues view: what the entry asked for and,
 * where known, what the register holds now. issue_subject maps the entry's kind to an operation.
 * Menu price and toggle changes look up the menu item; every other operation looks up the local
 * document it created or changed. An unknown kind, a missing uuid or item id, or a document or
 * item no longer stored gives an empty IssueSubject, so only storage errors fail. document_subject
 * and order_lines_text are also exposed for other callers.
 */
#include "service/issue_subjects.h"

#include <optional>
#include <string_view>
#include <vector>

#include "core/json_read.h"
#include "core/json_text.h"
#include "core/operation_catalog.h"
#include "service/daily_report.h"
#include "service/menu_changes.h"
#include "service/refused_order_edits.h"
#include "service/service_texts.h"
#include "storage/document_store.h"
#include "storage/menu_store.h"
#include "time_util/time_util.h"

namespace zelkor {

namespace {

// Gives none when the payload is not an object, or when the member is missing or is not a string.
std::optional<std::string> text_member(const nlohmann::json& payload, const char* name) {
  if (!payload.is_object()) return std::nullopt;
  const auto found = payload.find(name);
  if (found == payload.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<std::int64_t> integer_member(const nlohmann::json& payload, const char* name) {
  if (!payload.is_object()) return std::nullopt;
  const auto found = payload.find(name);
  if (found == payload.end()) return std::nullopt;
  // Values that json_read::integer cannot read as a 64-bit integer give none.
  const auto read = json_read::integer<std::int64_t>(*found);
  if (!read) return std::nullopt;
  return *read;
}

std::string_view document_noun(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::invoice:
      return kIssueInvoiceNoun;
    case DocumentKind::expense:
      return kIssueExpenseNoun;
    // Every kind other than invoice and expense, orders included, takes the order noun.
    default:
      return kIssueOrderNoun;
  }
}

// U+066B ARABIC DECIMAL SEPARATOR.
constexpr std::string_view kPersianDecimalMark = "\u066b";

// "اقلام خواسته‌شده: کیک × ۱، قهوه × ۲": the lines an edit of lines
// sent.
std::string asked_lines_text(const std::vector<OrderLine>& lines) {
  return std::string(kIssueAskedLines) + order_lines_text(lines);
}

Result<IssueSubject> document_issue(Storage& store, std::int64_t business_id,
                                    const OutboxEntry& entry, OfflineOperation operation) {
  // A creation's document uuid is the entry's own client_uuid; other operations name the document
  // in the payload's local_uuid.
  const bool creation = operation == OfflineOperation::order_create ||
                        operation == OfflineOperation::invoice_create ||
                        operation == OfflineOperation::expense_create;
  const std::string uuid =
      creation ? entry.client_uuid : text_member(entry.payload, "local_uuid").value_or("");
  // A missing or empty uuid gives the empty subject without reading the store.
  if (uuid.empty()) return IssueSubject{};
  const auto document = ZELKOR_TRY(load_local_document(store, business_id, uuid));
  if (!document) return IssueSubject{};
  IssueSubject out;
  // An edit of lines names what it asked for, its total and lines, beside what the register
  // holds now (the server's order, once the edit was refused); any other change the order's own.
  if (operation == OfflineOperation::order_update) {
    const AcceptedLines asked = accepted_lines_of(entry.payload);
    // The subject shows the total the edit asked for, not the document's current total.
    out.subject = document_subject(*document, asked.total);
    if (!asked.lines.empty()) {
      out.subject += kIssueSeparator;
      out.subject += asked_lines_text(asked.lines);
    }
  } else {
    out.subject = document_subject(*document, document->total);
  }
  // Creations get no now_holds text. Other operations show the document's current total and, when
  // charged_note gives one, its note.
  if (!creation) {
    out.now_holds =
        std::string(kIssueOrderNow) + money_label(document->total) + std::string(kIssueOrderNowEnd);
    // A payload that read_json_text cannot read is treated as an empty object.
    const std::string charged = charged_note(
        read_json_text(document->payload).value_or(nlohmann::json::object()), document->total);
    if (!charged.empty()) out.now_holds += " " + charged;
  }
  return out;
}

Result<IssueSubject> menu_issue(Storage& store, std::int64_t business_id, const OutboxEntry& entry,
                                OfflineOperation operation) {
  // Without a readable integer item_id the entry gets the empty subject.
  const auto item_id = integer_member(entry.payload, "item_id");
  if (!item_id) return IssueSubject{};
  const std::vector<MenuItem> items = ZELKOR_TRY(list_menu_items(store, business_id));
  const MenuItem* item = find_menu_item(items, *item_id);
  if (item == nullptr) return IssueSubject{};
  IssueSubject out;
  out.subject = std::string(kIssueItemOpen) + item->name + std::string(kIssueItemClose) +
                std::string(kIssueSeparator);
  if (operation == OfflineOperation::menu_price) {
    // The asked price appears only when the payload has a readable integer price; the current
    // price is always shown.
    if (const auto price = integer_member(entry.payload, "price")) {
      out.subject += kIssueAskedPrice;
      out.subject += money_label(*price);
    }
    out.now_holds = std::string(kIssueMenuNowPrice) + money_label(item->price) +
                    std::string(kIssueMenuNowPriceEnd);
  } else {
    const auto found =
        entry.payload.is_object() ? entry.payload.find("is_active") : entry.payload.end();
    // Only a boolean true counts as asking for activation. A missing member, a member of another
    // type, or false reads as asking for deactivation.
    const bool asked = found != entry.payload.end() && found->is_boolean() && found->get<bool>();
    out.subject += asked ? kIssueAskedActive : kIssueAskedInactive;
    out.now_holds = std::string(item->is_active ? kIssueMenuNowActive : kIssueMenuNowInactive);
  }
  return out;
}

}  // namespace

// "سفارش ORD-…-000012، ۴۵٬۰۰۰ تومان": the document's noun, number and amount. The number is an
// identifier: written as everywhere else, in Latin digits, isolated left to right.
std::string document_subject(const LocalDocument& document, std::int64_t amount) {
  std::string text(document_noun(document.kind));
  // The left-to-right isolate and the pop directional isolate keep the number's Latin order inside
  // right-to-left text.
  text += "\u2066";
  text += document.local_number;
  text += "\u2069";
  text += kIssueSeparator;
  text += money_label(amount);
  return text;
}

std::string order_lines_text(const std::vector<OrderLine>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += kIssueSeparator;
    // Each name sits in a first-strong isolate, so a name in either script keeps its own direction
    // next to the separators.
    text += "\u2068";
    text += lines[i].name;
    text += "\u2069";
    text += kIssueLineTimes;
    // A fraction is written with the Persian decimal mark, as the page writes quantities.
    std::string qty = quantity_label(lines[i].qty);
    // For example, quantity_label(1.5) gives "۱.۵", which is written here as "۱٫۵"; a whole 2.0
    // gives "۲" and has no dot to replace.
    if (const std::size_t dot = qty.find('.'); dot != std::string::npos) {
      qty.replace(dot, 1, kPersianDecimalMark);
    }
    text += qty;
  }
  return text;
}

Result<IssueSubject> issue_subject(Storage& store, std::int64_t business_id,
                                   const OutboxEntry& entry) {
  const auto operation = offline_operation_from_name(entry.kind);
  // An operation name that is not recognised gives the empty subject.
  if (!operation) return IssueSubject{};
  // Only the two menu operations go to menu_issue; every other operation goes to document_issue.
  if (*operation == OfflineOperation::menu_price || *operation == OfflineOperation::menu_toggle) {
    return menu_issue(store, business_id, entry, *operation);
  }
  return document_issue(store, business_id, entry, *operation);
}

}  // namespace zelkor
