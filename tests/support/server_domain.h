// The test server's small domain model: orders created and edited by pushed operations (each
// with a version; an edit based on an older version answers a conflict), menu items, invoices,
// expenses and other accepted operations (a client_uuid seen before answers duplicate), a change
// log served to pulls from the cursor the client sends, acknowledged cursors, and print jobs to
// claim and complete.
// Ownership: the domain owns all its records. Thread contract: none of its own; its owner
// (TestServer) guards every call with its mutex.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace zelkor::test_support {

struct ServerOrder {
  std::int64_t id = 0;
  std::string client_uuid;
  std::string status = "pending";
  bool settled = false;
  std::int64_t total = 0;
  std::int64_t version = 1;
  nlohmann::json payload = nlohmann::json::object();  // as last pushed, status/settled merged in

  // The order as pulls carry it: the payload's members plus client_uuid, id, settled, status,
  // total and version (a text).
  nlohmann::json to_json() const;
};

struct ServerMenuItem {
  std::int64_t id = 0;
  std::string name;
  std::string category;
  std::int64_t price = 0;
  bool is_active = true;
  std::int64_t version = 1;
  // The texts the version numbers are sent as: version N as version_labels[N - 1] when there is
  // one, else its decimal digits. Lets a test give an item opaque versions.
  std::vector<std::string> version_labels = {};

  std::string version_text() const;
  nlohmann::json to_json() const;  // {category, id, is_active, name, price, version (text)}
};

// An accepted invoice, expense or other operation that is not an order or menu change.
struct ServerDocument {
  std::int64_t id = 0;
  std::string client_uuid;
  std::string type;
  nlohmann::json payload;
};

struct PrintJob {
  enum class State { queued, claimed, completed };
  std::int64_t id = 0;
  std::string payload_base64;
  State state = State::queued;
  std::string claimed_by;  // device identifier of the claim
  std::string completion_status;
  std::optional<std::string> completion_error;
};

struct Acknowledgement {
  std::string device_uuid;
  std::string cursor;
};

class ServerDomain {
 public:
  // Applies one pushed operation ({client_uuid, type, payload, base_version, client_created_at})
  // and gives its result object {client_uuid, status, server_id?, server_version?, message?,
  // conflict?}.
  nlohmann::json apply(const nlohmann::json& operation);

  // Changes after `cursor` (empty text: from the start), at most `page_size` of them:
  // {"cursor", "orders", "expenses", "menu"}. A cursor that is not one this server gave fails.
  Expected<nlohmann::json, std::string> pull(const std::string& cursor,
                                             std::size_t page_size) const;
  std::string head_cursor() const { return std::to_string(changes_.size()); }
  std::vector<nlohmann::json> menu_json() const;

  void acknowledge(std::string device_uuid, std::string cursor);

  // Records made on the server side, as the management panel would; each one enters the log.
  void put_menu_item(ServerMenuItem item);
  void seed_menu();
  // Creates or replaces an order by its client_uuid; its version moves on.
  ServerOrder put_order(ServerOrder order);
  // Changes an existing order's status (and settled flag); false when there is none.
  bool set_order_status(const std::string& client_uuid, const std::string& status, bool settled);

  std::int64_t queue_print_job(std::string payload_base64);
  std::optional<PrintJob> claim_print_job(const std::string& device_uuid);
  // False when no job has that id.
  bool complete_print_job(std::int64_t id, std::string status, std::optional<std::string> error);

  std::vector<ServerOrder> orders() const;
  std::vector<ServerMenuItem> menu() const;
  std::vector<ServerDocument> documents() const { return documents_; }
  std::vector<PrintJob> print_jobs() const { return print_jobs_; }
  std::vector<Acknowledgement> acknowledgements() const { return acknowledgements_; }

 private:
  enum class ChangeKind { order, menu, expense };
  struct Change {
    ChangeKind kind;
    std::string key;  // order client_uuid, menu id, expense client_uuid
    nlohmann::json record;
  };
  struct Accepted {
    std::int64_t server_id = 0;
    std::string server_version;
  };

  nlohmann::json apply_order_edit(const std::string& uuid, const std::string& type,
                                  const nlohmann::json& operation);
  nlohmann::json apply_menu_change(const std::string& uuid, const std::string& type,
                                   const nlohmann::json& operation);
  void log_order(const ServerOrder& order);

  std::map<std::string, Accepted> accepted_;  // by client_uuid
  std::vector<ServerOrder> orders_;
  std::map<std::string, std::size_t> order_index_;  // client_uuid to position in orders_
  std::map<std::int64_t, ServerMenuItem> menu_;
  std::vector<ServerDocument> documents_;
  std::vector<Change> changes_;  // cursor N = the first N changes seen
  std::vector<PrintJob> print_jobs_;
  std::vector<Acknowledgement> acknowledgements_;
  std::int64_t next_order_id_ = 1001;
  std::int64_t next_document_id_ = 5001;
  std::int64_t next_print_job_id_ = 1;
};

}  // namespace zelkor::test_support
