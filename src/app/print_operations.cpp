/*
 * Implements the print operations: a printer-name change that loads, edits and reapplies the
 * stored print settings, and receipt rendering that turns a built printable receipt into ESC/POS
 * bytes.
 */
#include "app/print_operations.h"

#include <string>
#include <utility>

#include "core/receipt_text.h"
#include "printing/print_settings_storage.h"
#include "service/printable_receipt_builder.h"

namespace zelkor {

Result<void> change_printer_name(AppState& state, std::string_view name) {
  // Edits the settings as loaded, so only the name differs from what was stored; a load or save
  // error returns at once.
  PrintSettings settings = ZELKOR_TRY(load_print_settings(state.store(), state.random()));
  settings.printer_name = std::string(name);
  ZELKOR_TRY_VOID(apply_print_settings(state.store(), std::move(settings), state.random()));
  return {};
}

std::vector<std::uint8_t> render_receipt_bytes(const PrintableReceipt& receipt) {
  return render_escpos_receipt(to_receipt_text(receipt));
}

Result<std::vector<std::uint8_t>> render_document_receipt(AppState& state,
                                                          std::string_view client_uuid) {
  return render_receipt_bytes(ZELKOR_TRY(build_printable_receipt(state, client_uuid)));
}

}  // namespace zelkor
