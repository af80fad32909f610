// The JSON form of the view records (service/view_records.h) and of the store's records the
// commands answer with: each record is written as one compact JSON object with every member
// present, in declaration order; an absent optional value is written as null.
// Each record has an appending writer (write_view) and a whole-text writer (view_json); a text
// that is not valid UTF-8 makes the whole-text writer fail with AppError internal.
// Thread contract: pure functions; safe from any thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/app_error.h"
#include "core/json_writer.h"
#include "service/view_records.h"
#include "storage/backup.h"

namespace zelkor {

// Appending writers, one per record.
void write_view(JsonWriter& out, const CurrentUser& value);
void write_view(JsonWriter& out, const StatusWarning& value);
void write_view(JsonWriter& out, const LeaseView& value);
void write_view(JsonWriter& out, const StatusView& value);
void write_view(JsonWriter& out, const CashierView& value);
void write_view(JsonWriter& out, const DeviceBootstrap& value);
void write_view(JsonWriter& out, const LocalDocument& value);
void write_view(JsonWriter& out, const MenuItem& value);
void write_view(JsonWriter& out, const InvoiceResult& value);
void write_view(JsonWriter& out, const DocumentLineView& value);
void write_view(JsonWriter& out, const DocumentSummary& value);
void write_view(JsonWriter& out, const DailyReport& value);
void write_view(JsonWriter& out, const AuditEntryView& value);
void write_view(JsonWriter& out, const OfflineReport& value);
void write_view(JsonWriter& out, const SyncIssue& value);
void write_view(JsonWriter& out, const BackupInfo& value);
void write_view(JsonWriter& out, const BackupDirectory& value);

// A list of records as a JSON array, in the given order.
template <class T>
void write_view(JsonWriter& out, const std::vector<T>& values) {
  out.begin_array();
  for (const T& value : values) write_view(out, value);
  out.end_array();
}

// The complete JSON text of a command's answer (a record or a list of records).
template <class T>
Result<std::string> view_json(const T& value) {
  JsonWriter out;
  write_view(out, value);
  return std::move(out).finish();
}

}  // namespace zelkor
