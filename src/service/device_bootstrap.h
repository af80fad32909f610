// The device bootstrap: what the front end starts from — the device identifier (made on the
// very first start), the register's status, the cashiers registered on this device for the
// session's business with their lock-out flags, and the receipt printer's name (the print
// settings in force, stored with their defaults on first use). Also the receipt command's
// operation: the printable receipt of one local document.
// Thread contract: the command thread; the print settings are read through the shared Storage,
// whose lock orders the print threads' accesses.
#pragma once

#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "printing/printable_receipt.h"
#include "service/app_state.h"
#include "service/view_records.h"

namespace zelkor {

// Every failing step ends the bootstrap with its error; no partial answer.
Result<DeviceBootstrap> build_device_bootstrap(AppState& state);

// The cashiers of the business, by user name in the database's text order; locked while the
// row's lock-out end lies after now (the wall clock).
Result<std::vector<CashierView>> list_cashiers(AppState& state, std::int64_t business_id);

// The printable receipt of the local invoice or order with that client uuid, as
// build_printable_receipt gives it (its errors unchanged).
Result<PrintableReceipt> document_receipt(AppState& state, std::string_view client_uuid);

}  // namespace zelkor
