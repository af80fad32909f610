// The print settings and printing commands.

#include "app/command_routines.h"
#include "app/print_operations.h"
#include "printing/storage_print_settings.h"
#include "surface/command_answers.h"

namespace zelkor {
namespace {

CommandAnswer answer_settings(const Result<PrintSettings>& settings) {
  if (!settings) return answer_error(settings.error());
  auto text = print_settings_json_text(*settings);
  if (!text) return CommandAnswer::reject_text(text.error());
  return CommandAnswer::resolve(std::move(*text));
}

}  // namespace

namespace commands {

CommandAnswer print_settings(CommandServices& services, CommandArguments&) {
  AppState& state = *services.state;
  return answer_settings(load_print_settings(state.store(), state.random()));
}

CommandAnswer save_print_settings(CommandServices& services, CommandArguments& args) {
  auto settings = args.print_settings("settings");
  if (!settings) return refused(settings);
  AppState& state = *services.state;
  return answer_settings(apply_print_settings(state.store(), std::move(*settings), state.random()));
}

CommandAnswer set_printer_name(CommandServices& services, CommandArguments& args) {
  auto name = args.text("name");
  if (!name) return refused(name);
  return answer_done(change_printer_name(*services.state, *name));
}

CommandAnswer list_printers(CommandServices& services, CommandArguments&) {
  return CommandAnswer::resolve(printer_list_json(services.printer->enumerate_printers()));
}

CommandAnswer print_raster(CommandServices& services, CommandArguments& args) {
  auto width_bytes = args.u16("widthBytes");
  if (!width_bytes) return refused(width_bytes);
  auto height = args.u16("height");
  if (!height) return refused(height);
  auto data = args.bytes("data");
  if (!data) return refused(data);
  auto copies = args.u8("copies");
  if (!copies) return refused(copies);
  return answer_done(print_raster_image(*services.state, *services.printer, *width_bytes, *height,
                                        *data, *copies));
}

CommandAnswer print_receipt(CommandServices& services, CommandArguments& args) {
  auto client_uuid = args.text("clientUuid");
  if (!client_uuid) return refused(client_uuid);
  return answer_done(print_document_receipt(*services.state, *services.printer, *client_uuid));
}

CommandAnswer render_receipt(CommandServices& services, CommandArguments& args) {
  auto client_uuid = args.text("clientUuid");
  if (!client_uuid) return refused(client_uuid);
  auto bytes = render_document_receipt(*services.state, *client_uuid);
  if (!bytes) return answer_error(bytes.error());
  return answer_bytes(*bytes);
}

}  // namespace commands

}  // namespace zelkor
