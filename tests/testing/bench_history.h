// Shared setup of the benchmarks (and of tests that need a long history): a store filled with a
// history of a given size in one transaction, and the device session of a register signed in
// with a permit in force. The history is written behind the store's statements, the way an old
// register would hold it: every document with its accepted creating operation and its audit row,
// dated before today unless it is one of the few documents of today, and accepted menu changes
// spread over the items.
// Thread contract: the caller's thread; each function takes the store's lock for its one
// transaction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "storage/records.h"
#include "storage/storage.h"

namespace zelkor::test_support {

inline constexpr std::int64_t kSampleBusiness = 42;
inline constexpr std::int64_t kSampleCashier = 7;
inline constexpr const char* kSampleCashierName = "Sara";
inline constexpr const char* kSampleDevice = "d3b07384-d9a0-4c9b-8f3e-1a2b3c4d5e6f";

struct HistoryShape {
  std::int64_t business_id = kSampleBusiness;
  std::string device_id = kSampleDevice;
  int documents = 0;        // orders, invoices and expenses in turn, all accepted
  int today_documents = 0;  // of those, how many are dated `today` (the rest are older)
  std::string today = "2025-03-01";
  int menu_changes = 0;  // accepted price and availability changes
  int menu_items = 50;   // the items the changes are spread over (made when missing)
  std::string uuid_prefix = "hist";
};

// Writes the history in one transaction; the store's triggers keep their tallies as it goes.
Result<void> write_history(Storage& store, const HistoryShape& shape);

// The device session of the sample register (business, device and cashier above) holding a
// permit issued at the temporary stores' start time (2025-03-01T10:00:00Z, temp_store.h) and in
// force for three days, under `offline_profile`, allowing every offline operation, with at most
// 50 invoice lines and no daily amount limit.
Result<DeviceSession> save_sample_session(Storage& store, std::string_view offline_profile);

}  // namespace zelkor::test_support
