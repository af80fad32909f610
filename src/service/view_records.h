// The view records: the values the cashier operations give back for the front end to show (the
// register's status, the device bootstrap, the invoice result, the today and offline reports,
// sync issues). Plain values; the command surface writes each as one JSON object
// (surface/view_json.h). The records filled by the store (LocalDocument, MenuItem, BackupInfo,
// BackupDirectory) and by printing (PrintableReceipt) are declared there.
// Thread contract: plain values; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "printing/printable_receipt.h"
#include "service/current_user.h"
#include "service/sync_state.h"
#include "storage/records.h"

namespace zelkor {

struct StatusWarning {
  std::string level;  // "warning" or "danger"
  std::string code;
  std::string text;  // Persian
  bool operator==(const StatusWarning&) const = default;
};

// The stored offline permit as shown.
struct LeaseView {
  std::string profile;
  std::vector<std::string> allowlist;
  std::string offline_until;     // date-time label
  std::string lease_expires_at;  // date-time label
  bool operator==(const LeaseView&) const = default;
};

// What one sync run did with the operations it pushed: accepted (synced or already known),
// refused and found in conflict.
struct SyncRunView {
  std::uint64_t sent = 0;
  std::uint64_t refused = 0;
  std::uint64_t conflicts = 0;
  bool operator==(const SyncRunView&) const = default;
};

struct StatusView {
  SyncState state = SyncState::online_synced;
  std::string state_label;
  bool red = false;
  std::uint64_t pending_operations = 0;
  std::uint64_t conflicts = 0;
  bool unlocked = false;
  std::optional<CurrentUser> current_user;
  std::optional<std::int64_t> business_id;
  std::optional<std::string> device_uuid;
  std::optional<std::string> last_sync_at;
  std::string server_now;
  std::optional<LeaseView> lease;
  bool offline_blocked = false;
  bool update_required = false;
  std::optional<std::string> min_app_version;
  std::optional<std::string> deadline_label;
  std::string business_name;
  std::vector<StatusWarning> warnings;
  std::optional<SyncRunView> run;  // only in the answer of a sync run
  bool operator==(const StatusView&) const = default;
};

// A cashier registered on this device.
struct CashierView {
  std::int64_t user_id = 0;
  std::string user_name;
  bool locked = false;  // while the PIN lock-out lasts
  bool operator==(const CashierView&) const = default;
};

struct DeviceBootstrap {
  std::string device_uuid;
  StatusView status;
  std::vector<CashierView> cashiers;
  std::string printer_name;
  bool operator==(const DeviceBootstrap&) const = default;
};

struct InvoiceResult {
  LocalDocument document;
  PrintableReceipt receipt;
  bool operator==(const InvoiceResult&) const = default;
};

// One line of a document in the today report.
struct DocumentLineView {
  std::optional<std::int64_t> menu_item_id;
  std::string name;
  double qty = 0.0;  // null in JSON when not finite
  std::string qty_label;
  std::int64_t price = 0;
  std::string price_label;
  std::int64_t discount = 0;
  bool operator==(const DocumentLineView&) const = default;
};

struct DocumentSummary {
  std::string client_uuid;
  std::string local_number;
  std::string kind;
  std::optional<std::string> table_number;
  std::string total_label;
  std::string state;
  std::string time_label;
  std::optional<std::int64_t> server_id;
  std::string status;
  std::string status_label;
  bool settled = false;
  bool pending_settlement = false;
  // An order whose newest edit of lines the server refused: it shows the server's order.
  bool edit_refused = false;
  std::vector<DocumentLineView> lines;
  // An order's version (order_revision), which its editor sends back with a save; "" otherwise.
  std::string revision;
  // An order settled here at a figure the server refused: what was taken and what the server
  // holds (charged_note); "" otherwise.
  std::string charged_note;
  // The document's total, as total_label shows it: what a settlement of the order carries back.
  std::int64_t total = 0;
  // An order whose copy here is not the server's newest in full: the server changed it while a
  // change of this register's own waits (it may be refused), or it sent a new total without its
  // lines; "" otherwise.
  std::string server_note;
  // An order whose total the server sent without its lines: its lines are not edited until they
  // come.
  bool lines_missing = false;
  // An order whose edit of lines the server keeps answering "failed": what waits behind it (its
  // settlement) and why (stuck_edit_note); the cashier may end the edit, keeping the server's
  // order. "" otherwise.
  std::string stuck_note;
  // For such an order, what keeping the server's order gives up, asked before it is kept
  // (keep_server_order_question); "" otherwise.
  std::string keep_question;
  // An order whose edits the cashier ended herself, keeping the server's order: what she set
  // aside (edit_ended_note), her own choice and no refusal; "" otherwise.
  std::string ended_note;
  bool operator==(const DocumentSummary&) const = default;
};

struct DailyReport {
  std::string date_label;
  std::int64_t invoice_count = 0;
  std::int64_t invoice_total = 0;
  std::string invoice_total_label;
  std::int64_t expense_count = 0;
  std::int64_t expense_total = 0;
  std::string expense_total_label;
  std::string offline_amount_label;
  std::vector<DocumentSummary> documents;
  // Today's orders settled here at totals the server then refused: what was taken beside what the
  // server holds, which the figures above count (charged_report_note); "" otherwise.
  std::string charged_note;
  bool operator==(const DailyReport&) const = default;
};

struct AuditEntryView {
  std::string event;
  std::string event_label;
  std::string detail;
  std::string time_label;
  bool operator==(const AuditEntryView&) const = default;
};

struct OfflineReport {
  std::int64_t documents_total = 0;
  std::string documents_amount_label;
  std::int64_t orders_total = 0;
  std::int64_t invoices_total = 0;
  std::int64_t expenses_total = 0;
  std::int64_t documents_pending = 0;
  std::int64_t documents_synced = 0;
  std::int64_t documents_failed = 0;
  std::int64_t documents_conflict = 0;
  std::int64_t menu_changes_total = 0;
  std::int64_t menu_changes_pending = 0;
  std::vector<AuditEntryView> audits;
  // The same for every order of the business (charged_report_note); "" otherwise.
  std::string charged_note;
  bool operator==(const OfflineReport&) const = default;
};

// A queued operation that failed or is in conflict.
struct SyncIssue {
  std::string client_uuid;
  std::string kind;
  std::string kind_label;
  std::string status;
  std::string status_label;
  std::string message;  // Persian
  std::uint32_t attempts = 0;
  std::string created_at_label;
  std::string detail;  // the server's code or own words, for support; empty when none
  // The document or menu item it is about, and what the register holds now (issue_subjects.h).
  std::string subject;
  std::string now_holds;
  bool operator==(const SyncIssue&) const = default;
};

}  // namespace zelkor
