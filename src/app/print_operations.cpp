#include "app/print_operations.h"

#include <string>
#include <utility>

#include "core/receipt_text.h"
#include "printing/raster_print.h"
#include "printing/storage_print_settings.h"
#include "service/printable_receipt_builder.h"

namespace zelkor {

Result<void> change_printer_name(AppState& state, std::string_view name) {
  auto settings = load_print_settings(state.store(), state.random());
  if (!settings) return fail(settings.error());
  settings->printer_name = std::string(name);
  auto stored = apply_print_settings(state.store(), std::move(*settings), state.random());
  if (!stored) return fail(stored.error());
  return {};
}

Result<void> print_raster_image(AppState& state, RawPrinter& printer, std::uint16_t width_bytes,
                                std::uint16_t height, std::span<const std::uint8_t> data,
                                std::uint8_t copies) {
  auto job = RasterJob::build(width_bytes, height, data, copies);
  if (!job) return fail(std::move(job.error()));
  auto settings = load_print_settings(state.store(), state.random());
  if (!settings) return fail(settings.error());
  return print_raster_job(printer, settings->printer_name, *job);
}

std::vector<std::uint8_t> render_receipt_bytes(const PrintableReceipt& receipt) {
  return render_escpos_receipt(to_receipt_text(receipt));
}

Result<std::vector<std::uint8_t>> render_document_receipt(AppState& state,
                                                          std::string_view client_uuid) {
  auto receipt = build_printable_receipt(state, client_uuid);
  if (!receipt) return fail(receipt.error());
  return render_receipt_bytes(*receipt);
}

Result<void> print_document_receipt(AppState& state, RawPrinter& printer,
                                    std::string_view client_uuid) {
  auto bytes = render_document_receipt(state, client_uuid);
  if (!bytes) return fail(bytes.error());
  auto settings = load_print_settings(state.store(), state.random());
  if (!settings) return fail(settings.error());
  return printer.print_raw(settings->printer_name, *bytes);
}

}  // namespace zelkor
