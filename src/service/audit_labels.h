// Readable forms of the audit trail: the Persian label of an audit event and the short detail
// drawn from its JSON payload (a document reference with its amount, a status or method text, a
// menu item, a failure count), and the rows of the offline report's audit list.
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/view_records.h"
#include "storage/records.h"

namespace zelkor {

// What the rows name by id, as the cashier knows it: the menu's items by id and the register's
// documents' local numbers by client uuid. A reference not found here is shown by its id.
struct AuditReferences {
  std::map<std::int64_t, std::string> item_names;
  std::map<std::string, std::string, std::less<>> local_numbers;
};

// The client uuid a payload names ("local_uuid", else "client_uuid"), when it is a non-empty
// text: the document whose local number the detail shows.
std::optional<std::string> audit_document_reference(std::string_view payload_text);

// The label of an event name, matched exactly; kAuditLabelOther for an event without a label of its
// own.
std::string_view audit_event_label(std::string_view event);

// The detail of a payload text, by the first rule that applies:
//  - not JSON: "";
//  - "total" (or "amount" when there is no "total" member) is a whole number n: the document's
//    local number from `references` for "local_uuid" (or "client_uuid" when there is no
//    "local_uuid" member), else that uuid's first eight characters, as written, isolated left to
//    right (U+2066 ... U+2069), " · " and the money label of n;
//    the money label alone when that reference is not a non-empty text;
//  - the first of "status", "name", "method", "profile" that is a text, non-blank after
//    trimming: a name as stored; an order status, a payment method or an offline profile by
//    its Persian label (the stored code when it has none);
//  - "item_id" as a whole number: kAuditItemPrefix and the item's name from `references`,
//    isolated (U+2068 ... U+2069), or its id in Persian digits when the name is not known;
//  - "failures" as a whole number: kAuditFailuresPrefix and the count in Persian digits, after
//    the refused cashier's "user_name" (isolated, U+2068 ... U+2069) and " · " when it is a
//    non-blank text;
//  - otherwise "".
std::string audit_detail_text(std::string_view payload_text,
                              const AuditReferences& references = {});

// One view per audit row, in the given order: the event as stored, its label, its detail and
// the Jalali label of its creation time.
std::vector<AuditEntryView> audit_entry_views(const std::vector<AuditRecord>& rows,
                                              const AuditReferences& references = {});

}  // namespace zelkor
