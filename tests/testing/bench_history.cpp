/*
 * Fills a store with synthetic history, inserting rows straight through prepared statements in one
 * transaction, and saves a signed-in session for the sample register. For each document,
 * write_rows writes a synced local document, its synced creating outbox operation and an audit
 * row. It then creates menu items if changes are asked for, and writes one synced outbox operation
 * per change. Each statement is reset before it is rebound and run again.
 */
#include "testing/bench_history.h"

#include <limits>
#include <utility>

#include "core/lease.h"
#include "storage/connection.h"
#include "storage/session_store.h"
#include "storage/statement.h"

namespace zelkor::test_support {
namespace {

constexpr std::string_view kDocumentInsert =
    "INSERT INTO local_documents (client_uuid, business_id, device_id, user_id, kind, "
    "local_number, payload, total, server_id, state, local_date, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'synced', ?10, ?11)";
// ?7 fills both client_created_at and processed_at, so each operation is processed the moment it
// was created, after one attempt.
constexpr std::string_view kOperationInsert =
    "INSERT INTO outbox (client_uuid, business_id, device_id, user_id, kind, payload, "
    "client_created_at, status, attempts, server_id, server_version, processed_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'synced', 1, ?8, ?9, ?7)";
constexpr std::string_view kAuditInsert =
    "INSERT INTO audit (business_id, user_id, event, payload, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";
// OR IGNORE leaves a clashing existing row untouched. New items get version '1', the base_version
// every menu change names.
constexpr std::string_view kItemInsert =
    "INSERT OR IGNORE INTO menu_items (business_id, id, name, category, price, is_active, "
    "version, updated_at) VALUES (?1, ?2, ?3, 'bench', 1000, 1, '1', '2025-01-01T00:00:00Z')";

// Indexed together by i % 3, so a document's kind, creating operation and audit event always
// match.
const char* const kKinds[] = {"order", "invoice", "expense"};
const char* const kCreations[] = {"order.create", "invoice.create", "expense.create"};
const char* const kAudits[] = {"offline_order", "offline_invoice", "offline_expense"};

// Left-pads with zeros to seven digits, so 42 gives "0000042". Longer numbers are returned
// unchanged.
std::string padded(int n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 7) digits.insert(0, 7 - digits.size(), '0');
  return digits;
}

DbResult<void> write_rows(Connection& c, const HistoryShape& shape) {
  auto doc = ZELKOR_TRY(Statement::prepare(c, kDocumentInsert));
  auto op = ZELKOR_TRY(Statement::prepare(c, kOperationInsert));
  auto audit = ZELKOR_TRY(Statement::prepare(c, kAuditInsert));
  auto item = ZELKOR_TRY(Statement::prepare(c, kItemInsert));
  const std::string payload =
      R"({"items":[{"discount":0,"name":"Tea","qty":1.0,"unit_price":1000}],"total":1000})";
  for (int i = 0; i < shape.documents; ++i) {
    const std::string uuid = shape.uuid_prefix + "-doc-" + padded(i);
    // Older documents fall on the twenty days before 2025-02-28; today's are the last ones.
    const bool today = i >= shape.documents - shape.today_documents;
    // Older days cycle through day 8 + i % 20, that is 8 to 27, and i = 20 comes back to day 8.
    const std::string date = today ? shape.today : "2025-02-" + std::to_string(8 + i % 20);
    const std::string created = date + "T10:00:00Z";
    doc.reset();
    // server_id is i + 1, so the ids run 1, 2, 3 in insertion order.
    doc.bind(1, uuid)
        .bind(2, shape.business_id)
        .bind(3, shape.device_id)
        .bind(4, kSampleCashier)
        .bind(5, kKinds[i % 3])
        .bind(6, "H-" + padded(i))
        .bind(7, payload)
        .bind(8, std::int64_t{1000})
        .bind(9, static_cast<std::int64_t>(i + 1))
        .bind(10, date)
        .bind(11, created);
    ZELKOR_TRY_VOID(doc.run());
    op.reset();
    op.bind(1, uuid)
        .bind(2, shape.business_id)
        .bind(3, shape.device_id)
        .bind(4, kSampleCashier)
        .bind(5, kCreations[i % 3])
        .bind(6, payload)
        .bind(7, created)
        .bind(8, static_cast<std::int64_t>(i + 1))
        .bind(9, "1");
    ZELKOR_TRY_VOID(op.run());
    audit.reset();
    audit.bind(1, shape.business_id)
        .bind(2, kSampleCashier)
        .bind(3, kAudits[i % 3])
        .bind(4, R"({"client_uuid":")" + uuid + R"(","total":1000})")
        .bind(5, created);
    ZELKOR_TRY_VOID(audit.run());
  }
  for (int id = 1; shape.menu_changes > 0 && id <= shape.menu_items; ++id) {
    item.reset();
    item.bind(1, shape.business_id).bind(2, std::int64_t{id}).bind(3, "item " + std::to_string(id));
    ZELKOR_TRY_VOID(item.run());
  }
  for (int i = 0; i < shape.menu_changes; ++i) {
    // Changes go round the items: with 50 items, i = 4 sets item 5's price to 1004 and i = 53
    // activates item 4.
    const int id = 1 + i % shape.menu_items;
    const std::string uuid = shape.uuid_prefix + "-menu-" + padded(i);
    const bool price = i % 2 == 0;
    const std::string change =
        price ? R"(,"price":)" + std::to_string(1000 + i % 100) + "}" : R"(,"is_active":true})";
    op.reset();
    // Menu operations have a null server_id. server_version rises by one per full pass over the
    // items: with 50 items, changes 0–49 get "2" and 50–99 get "3".
    op.bind(1, uuid)
        .bind(2, shape.business_id)
        .bind(3, shape.device_id)
        .bind(4, kSampleCashier)
        .bind(5, price ? "menu.price" : "menu.toggle")
        .bind(6, R"({"base_version":"1","item_id":)" + std::to_string(id) + change)
        .bind(7, "2025-02-01T10:00:00Z")
        .bind_null(8)
        .bind(9, std::to_string(2 + i / shape.menu_items));
    ZELKOR_TRY_VOID(op.run());
  }
  return {};
}

}  // namespace

Result<void> write_history(Storage& store, const HistoryShape& shape) {
  // Everything runs on one connection inside one transaction, which is committed only after
  // write_rows succeeds.
  return to_result(store.with_connection([&](Connection& c) -> DbResult<void> {
    auto tx = ZELKOR_TRY(Transaction::begin(c));
    ZELKOR_TRY_VOID(write_rows(c, shape));
    return tx.commit();
  }));
}

Result<DeviceSession> save_sample_session(Storage& store, std::string_view offline_profile) {
  Lease lease;
  lease.lease_id = "sample";
  lease.business_id = kSampleBusiness;
  lease.device_id = kSampleDevice;
  lease.user_id = kSampleCashier;
  lease.role = "cashier";
  lease.offline_profile = std::string(offline_profile);
  lease.offline_allowlist = {"order.create",   "order.update",   "order.settle", "order.status",
                             "invoice.create", "expense.create", "menu.price",   "menu.toggle"};
  lease.limits = LeaseLimits{50, std::numeric_limits<std::int64_t>::max()};
  lease.issued_at = "2025-03-01T10:00:00Z";
  lease.lease_expires_at = "2025-03-04T10:00:00Z";
  lease.absolute_offline_until = "2025-03-08T10:00:00Z";
  lease.counter = 1;
  lease.nonce = "n";
  lease.signature = "not checked once stored";
  DeviceSession session;
  session.business_id = kSampleBusiness;
  session.device_uuid = kSampleDevice;
  session.user_id = kSampleCashier;
  session.user_name = kSampleCashierName;
  session.token = "t";
  // The session holds the lease as converted by lease_to_value, and its last server time is the
  // lease's issue time.
  session.lease_json = lease_to_value(lease);
  session.last_server_time = lease.issued_at;
  ZELKOR_TRY_VOID(save_device_session(store, session));
  return session;
}

}  // namespace zelkor::test_support
