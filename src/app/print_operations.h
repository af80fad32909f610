// The print operations behind the printing commands: changing only the printer name, printing
// a one-bit raster image drawn by the page, and printing or rendering the native text receipt
// of a local invoice or order. Each runs to completion inside one command; a print returns once
// the printer service has taken the whole document.
// Thread contract: the command thread; the store and the settings lock are taken by the
// functions called, never held across a print.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "printing/printable_receipt.h"
#include "printing/raw_printer.h"
#include "service/app_state.h"

namespace zelkor {

// Loads the settings in force, replaces the printer name with `name` as given (the
// normalisation trims and cuts it) and saves them as the settings command does.
Result<void> change_printer_name(AppState& state, std::string_view name);

// Wraps the raster into a print job (its refusal is a validation error, and then the settings
// are not read), then prints it once, copies included, on the settings' printer.
Result<void> print_raster_image(AppState& state, RawPrinter& printer, std::uint16_t width_bytes,
                                std::uint16_t height, std::span<const std::uint8_t> data,
                                std::uint8_t copies);

// The ESC/POS text receipt of a printable receipt; the receipt is left as it was.
std::vector<std::uint8_t> render_receipt_bytes(const PrintableReceipt& receipt);

// The document's text receipt as printer bytes; no printer is touched, no setting read.
Result<std::vector<std::uint8_t>> render_document_receipt(AppState& state,
                                                          std::string_view client_uuid);

// The document's text receipt printed once on the settings' printer.
Result<void> print_document_receipt(AppState& state, RawPrinter& printer,
                                    std::string_view client_uuid);

}  // namespace zelkor
