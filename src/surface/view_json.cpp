/*
 * Writes each view record that the commands return as one JSON object through JsonWriter, with one
 * write_view overload per record type. Each member is a name and a callback that writes its value,
 * and members come out in the order of the calls here, not sorted by name. Nested records reuse
 * their own overload, so a record has the same JSON shape wherever it appears. Enumerated fields
 * go out as their texts, and absent nested records (current user, lease, run) go out as null.
 */
#include "surface/view_json.h"

namespace zelkor {

// The signed-in user as nested in the status: the same two members a cashier has, without the lock
// flag.
void write_view(JsonWriter& out, const CurrentUser& v) {
  out.begin_object();
  out.member("user_id", [&] { out.integer(v.user_id); });
  out.member("user_name", [&] { out.text(v.user_name); });
  out.end_object();
}

// A warning is three texts; level and code are written as held, with no mapping here.
void write_view(JsonWriter& out, const StatusWarning& v) {
  out.begin_object();
  out.member("level", [&] { out.text(v.level); });
  out.member("code", [&] { out.text(v.code); });
  out.member("text", [&] { out.text(v.text); });
  out.end_object();
}

// The allowlist is a list of texts; both times are written as the texts held, with no date
// conversion here.
void write_view(JsonWriter& out, const LeaseView& v) {
  out.begin_object();
  out.member("profile", [&] { out.text(v.profile); });
  out.member("allowlist", [&] { out.text_list(v.allowlist); });
  out.member("offline_until", [&] { out.text(v.offline_until); });
  out.member("lease_expires_at", [&] { out.text(v.lease_expires_at); });
  out.end_object();
}

// The state goes out as its text through sync_state_text, with state_label beside it. The two
// counts use the unsigned writer.
void write_view(JsonWriter& out, const StatusView& v) {
  out.begin_object();
  out.member("state", [&] { out.text(sync_state_text(v.state)); });
  out.member("state_label", [&] { out.text(v.state_label); });
  out.member("red", [&] { out.boolean(v.red); });
  out.member("pending_operations", [&] { out.unsigned_integer(v.pending_operations); });
  out.member("conflicts", [&] { out.unsigned_integer(v.conflicts); });
  out.member("unlocked", [&] { out.boolean(v.unlocked); });
  // A missing user is written as an explicit null, so the member is present in every status
  // object.
  out.member("current_user", [&] {
    if (v.current_user) {
      write_view(out, *v.current_user);
    } else {
      out.null();
    }
  });
  out.member("business_id", [&] { out.optional_integer(v.business_id); });
  out.member("device_uuid", [&] { out.optional_text(v.device_uuid); });
  out.member("last_sync_at", [&] { out.optional_text(v.last_sync_at); });
  out.member("server_now", [&] { out.text(v.server_now); });
  // Same pattern as the current user: the LeaseView object, or null.
  out.member("lease", [&] {
    if (v.lease) {
      write_view(out, *v.lease);
    } else {
      out.null();
    }
  });
  out.member("offline_blocked", [&] { out.boolean(v.offline_blocked); });
  out.member("update_required", [&] { out.boolean(v.update_required); });
  out.member("min_app_version", [&] { out.optional_text(v.min_app_version); });
  out.member("deadline_label", [&] { out.optional_text(v.deadline_label); });
  out.member("business_name", [&] { out.text(v.business_name); });
  out.member("warnings", [&] { write_view(out, v.warnings); });
  // The run's three counts are written inline as an object of unsigned members; a run that is not
  // set is null.
  out.member("run", [&] {
    if (!v.run) {
      out.null();
      return;
    }
    out.begin_object();
    out.member("sent", [&] { out.unsigned_integer(v.run->sent); });
    out.member("refused", [&] { out.unsigned_integer(v.run->refused); });
    out.member("conflicts", [&] { out.unsigned_integer(v.run->conflicts); });
    out.end_object();
  });
  out.end_object();
}

// One cashier for the bootstrap's list, with locked as a plain flag.
void write_view(JsonWriter& out, const CashierView& v) {
  out.begin_object();
  out.member("user_id", [&] { out.integer(v.user_id); });
  out.member("user_name", [&] { out.text(v.user_name); });
  out.member("locked", [&] { out.boolean(v.locked); });
  out.end_object();
}

// The bootstrap nests a whole status object through the StatusView overload, so the page gets the
// same status shape it gets on its own.
void write_view(JsonWriter& out, const DeviceBootstrap& v) {
  out.begin_object();
  out.member("device_uuid", [&] { out.text(v.device_uuid); });
  out.member("status", [&] { write_view(out, v.status); });
  out.member("cashiers", [&] { write_view(out, v.cashiers); });
  out.member("printer_name", [&] { out.text(v.printer_name); });
  out.end_object();
}

// kind comes from stored_kind_text, which takes the whole document rather than one field, and
// state comes from document_state_text.
void write_view(JsonWriter& out, const LocalDocument& v) {
  out.begin_object();
  out.member("client_uuid", [&] { out.text(v.client_uuid); });
  out.member("business_id", [&] { out.integer(v.business_id); });
  out.member("device_id", [&] { out.text(v.device_id); });
  out.member("user_id", [&] { out.integer(v.user_id); });
  out.member("kind", [&] { out.text(stored_kind_text(v)); });
  out.member("local_number", [&] { out.text(v.local_number); });
  // The payload is written with the text writer, so the page receives it as a JSON string, not as
  // a nested object.
  out.member("payload", [&] { out.text(v.payload); });
  out.member("total", [&] { out.integer(v.total); });
  out.member("base_version", [&] { out.optional_text(v.base_version); });
  out.member("server_id", [&] { out.optional_integer(v.server_id); });
  out.member("state", [&] { out.text(document_state_text(v.state)); });
  out.member("local_date", [&] { out.text(v.local_date); });
  out.member("created_at", [&] { out.text(v.created_at); });
  out.end_object();
}

// price is the integer amount with no formatting, and version is written as a text.
void write_view(JsonWriter& out, const MenuItem& v) {
  out.begin_object();
  out.member("id", [&] { out.integer(v.id); });
  out.member("name", [&] { out.text(v.name); });
  out.member("category", [&] { out.text(v.category); });
  out.member("price", [&] { out.integer(v.price); });
  out.member("is_active", [&] { out.boolean(v.is_active); });
  out.member("version", [&] { out.text(v.version); });
  out.end_object();
}

void write_view(JsonWriter& out, const InvoiceResult& v) {
  out.begin_object();
  out.member("document", [&] { write_view(out, v.document); });
  // The receipt is one JSON object made by printing's own writer.
  out.member("receipt", [&] { out.raw(printable_receipt_json(v.receipt)); });
  out.end_object();
}

// qty is written as a floating number, since a line's quantity may be fractional, with qty_label
// beside it for display. menu_item_id may be absent.
void write_view(JsonWriter& out, const DocumentLineView& v) {
  out.begin_object();
  out.member("menu_item_id", [&] { out.optional_integer(v.menu_item_id); });
  out.member("name", [&] { out.text(v.name); });
  out.member("qty", [&] { out.real(v.qty); });
  out.member("qty_label", [&] { out.text(v.qty_label); });
  out.member("price", [&] { out.integer(v.price); });
  out.member("price_label", [&] { out.text(v.price_label); });
  out.member("discount", [&] { out.integer(v.discount); });
  out.end_object();
}

// Unlike LocalDocument, kind and state are already texts here and go out as they are.
void write_view(JsonWriter& out, const DocumentSummary& v) {
  out.begin_object();
  out.member("client_uuid", [&] { out.text(v.client_uuid); });
  out.member("local_number", [&] { out.text(v.local_number); });
  out.member("kind", [&] { out.text(v.kind); });
  out.member("table_number", [&] { out.optional_text(v.table_number); });
  out.member("total_label", [&] { out.text(v.total_label); });
  out.member("state", [&] { out.text(v.state); });
  out.member("time_label", [&] { out.text(v.time_label); });
  out.member("server_id", [&] { out.optional_integer(v.server_id); });
  out.member("status", [&] { out.text(v.status); });
  out.member("status_label", [&] { out.text(v.status_label); });
  out.member("settled", [&] { out.boolean(v.settled); });
  out.member("pending_settlement", [&] { out.boolean(v.pending_settlement); });
  out.member("edit_refused", [&] { out.boolean(v.edit_refused); });
  out.member("lines", [&] { write_view(out, v.lines); });
  out.member("revision", [&] { out.text(v.revision); });
  out.member("charged_note", [&] { out.text(v.charged_note); });
  // total is the integer amount behind total_label's display text.
  out.member("total", [&] { out.integer(v.total); });
  out.member("server_note", [&] { out.text(v.server_note); });
  out.member("lines_missing", [&] { out.boolean(v.lines_missing); });
  out.member("stuck_note", [&] { out.text(v.stuck_note); });
  out.member("keep_question", [&] { out.text(v.keep_question); });
  out.member("ended_note", [&] { out.text(v.ended_note); });
  out.end_object();
}

// Counts and totals are signed integers, and each total is paired with its display label.
void write_view(JsonWriter& out, const DailyReport& v) {
  out.begin_object();
  out.member("date_label", [&] { out.text(v.date_label); });
  out.member("invoice_count", [&] { out.integer(v.invoice_count); });
  out.member("invoice_total", [&] { out.integer(v.invoice_total); });
  out.member("invoice_total_label", [&] { out.text(v.invoice_total_label); });
  out.member("expense_count", [&] { out.integer(v.expense_count); });
  out.member("expense_total", [&] { out.integer(v.expense_total); });
  out.member("expense_total_label", [&] { out.text(v.expense_total_label); });
  out.member("offline_amount_label", [&] { out.text(v.offline_amount_label); });
  out.member("documents", [&] { write_view(out, v.documents); });
  out.member("charged_note", [&] { out.text(v.charged_note); });
  out.end_object();
}

// One audit entry for the offline report's audits list, with event beside its label.
void write_view(JsonWriter& out, const AuditEntryView& v) {
  out.begin_object();
  out.member("event", [&] { out.text(v.event); });
  out.member("event_label", [&] { out.text(v.event_label); });
  out.member("detail", [&] { out.text(v.detail); });
  out.member("time_label", [&] { out.text(v.time_label); });
  out.end_object();
}

// Every count here uses the signed writer, unlike the status's unsigned counts.
void write_view(JsonWriter& out, const OfflineReport& v) {
  out.begin_object();
  out.member("documents_total", [&] { out.integer(v.documents_total); });
  out.member("documents_amount_label", [&] { out.text(v.documents_amount_label); });
  out.member("orders_total", [&] { out.integer(v.orders_total); });
  out.member("invoices_total", [&] { out.integer(v.invoices_total); });
  out.member("expenses_total", [&] { out.integer(v.expenses_total); });
  out.member("documents_pending", [&] { out.integer(v.documents_pending); });
  out.member("documents_synced", [&] { out.integer(v.documents_synced); });
  out.member("documents_failed", [&] { out.integer(v.documents_failed); });
  out.member("documents_conflict", [&] { out.integer(v.documents_conflict); });
  out.member("menu_changes_total", [&] { out.integer(v.menu_changes_total); });
  out.member("menu_changes_pending", [&] { out.integer(v.menu_changes_pending); });
  out.member("audits", [&] { write_view(out, v.audits); });
  out.member("charged_note", [&] { out.text(v.charged_note); });
  out.end_object();
}

// attempts is the one unsigned count; every other member is a text.
void write_view(JsonWriter& out, const SyncIssue& v) {
  out.begin_object();
  out.member("client_uuid", [&] { out.text(v.client_uuid); });
  out.member("kind", [&] { out.text(v.kind); });
  out.member("kind_label", [&] { out.text(v.kind_label); });
  out.member("status", [&] { out.text(v.status); });
  out.member("status_label", [&] { out.text(v.status_label); });
  out.member("message", [&] { out.text(v.message); });
  out.member("attempts", [&] { out.unsigned_integer(v.attempts); });
  out.member("created_at_label", [&] { out.text(v.created_at_label); });
  out.member("detail", [&] { out.text(v.detail); });
  out.member("subject", [&] { out.text(v.subject); });
  out.member("now_holds", [&] { out.text(v.now_holds); });
  out.end_object();
}

// documents and pending are integer counts, and integrity is written as the text held.
void write_view(JsonWriter& out, const BackupInfo& v) {
  out.begin_object();
  out.member("file_name", [&] { out.text(v.file_name); });
  out.member("documents", [&] { out.integer(v.documents); });
  out.member("pending", [&] { out.integer(v.pending); });
  out.member("integrity", [&] { out.text(v.integrity); });
  out.member("directory", [&] { out.text(v.directory); });
  out.end_object();
}

// A directory path and whether it is the default one.
void write_view(JsonWriter& out, const BackupDirectory& v) {
  out.begin_object();
  out.member("path", [&] { out.text(v.path); });
  out.member("is_default", [&] { out.boolean(v.is_default); });
  out.end_object();
}

}  // namespace zelkor
