// The print operations behind the printing commands: changing only the printer name and
// rendering the native text receipt of a local invoice or order (the commands print it, on the
// printer commands_printing.cpp chooses). Each runs to completion inside one command.
// Thread contract: the command thread; the store and the settings lock are taken by the
// functions called, never held across a print.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "printing/printable_receipt.h"
#include "service/app_state.h"

namespace zelkor {

// Loads the settings in force, replaces the printer name with `name` as given (the
// normalisation trims and cuts it) and saves them as the settings command does.
Result<void> change_printer_name(AppState& state, std::string_view name);

// The ESC/POS text receipt of a printable receipt; the receipt is left as it was.
std::vector<std::uint8_t> render_receipt_bytes(const PrintableReceipt& receipt);

// The document's text receipt as printer bytes; no printer is touched, no setting read.
Result<std::vector<std::uint8_t>> render_document_receipt(AppState& state,
                                                          std::string_view client_uuid);

}  // namespace zelkor
