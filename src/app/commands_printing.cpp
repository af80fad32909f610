// The print settings and printing commands.

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/command_routines.h"
#include "app/print_operations.h"
#include "app/print_server_status.h"
#include "printing/print_settings_storage.h"
#include "printing/raster_print.h"
#include "surface/answers_from_results.h"

namespace zelkor {
namespace {

// The settings as stored, their members in their own order, and after them
// "local_print_failure": null while the local print server serves (or has not started), else
// {"port": the port it could not bind, "detail": the failure line}, so that the printer
// settings can say the port is taken.
CommandAnswer answer_settings(const Result<PrintSettings>& settings,
                              const PrintServerStatus* status) {
  if (!settings) return answer_error(settings.error());
  auto text = print_settings_json_text(*settings);
  if (!text) return CommandAnswer::reject_text(text.error());
  nlohmann::ordered_json answer = nlohmann::ordered_json::parse(*text, nullptr, false);
  if (!answer.is_object()) return CommandAnswer::resolve(std::move(*text));
  const std::optional<PrintServerFailure> failure =
      status != nullptr ? status->failure() : std::nullopt;
  answer["local_print_failure"] =
      failure ? nlohmann::ordered_json{{"port", failure->port}, {"detail", failure->detail}}
              : nlohmann::ordered_json();
  return CommandAnswer::resolve(
      answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// Where a cashier's print goes. The saved printer when the print service knows it. A saved name
// it does not know (the default name on a register whose queue is called otherwise, a printer
// since removed) gives way to the service's default destination, and `unknown` keeps the saved
// name so that the answer can say so. Without a default destination the saved name is tried,
// and its failure is the cashier's answer as before.
struct Destination {
  std::string printer;
  std::optional<std::string> unknown;
};

Destination destination_for(RawPrinter& printer, const std::string& saved) {
  const PrinterList list = printer.enumerate_printers();
  const bool known =
      std::find(list.printers.begin(), list.printers.end(), saved) != list.printers.end();
  if (known || !list.default_printer || *list.default_printer == saved) return {saved, {}};
  return {*list.default_printer, saved};
}

// Null after a print on the saved printer; after one on the default destination,
// {"fallback_printer": the destination, "unknown_printer": the saved name}.
CommandAnswer answer_printed(const Result<void>& printed, const Destination& destination) {
  if (!printed) return answer_error(printed.error());
  if (!destination.unknown) return answer_null();
  return answer_json_value(
      {{"fallback_printer", destination.printer}, {"unknown_printer", *destination.unknown}});
}

}  // namespace

namespace commands {

CommandAnswer print_settings(CommandServices& services, CommandArguments&) {
  AppState& state = *services.state;
  return answer_settings(load_print_settings(state.store(), state.random()),
                         services.print_server.get());
}

CommandAnswer save_print_settings(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto settings = read.print_settings("settings");
  if (read.refused()) return refused(read);
  AppState& state = *services.state;
  Result<PrintSettings> saved =
      apply_print_settings(state.store(), std::move(settings), state.random());
  // A print server that could not bind its port is started on the port just saved; one that
  // serves keeps its port until the next start.
  if (saved && services.print_server) services.print_server->retry(saved->local_print_port);
  return answer_settings(saved, services.print_server.get());
}

CommandAnswer set_printer_name(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto name = read.text("name");
  if (read.refused()) return refused(read);
  return answer_done(change_printer_name(*services.state, name));
}

CommandAnswer list_printers(CommandServices& services, CommandArguments&) {
  return CommandAnswer::resolve(printer_list_json(services.printer->enumerate_printers()));
}

CommandAnswer print_raster(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto width_bytes = read.u16("widthBytes");
  auto height = read.u16("height");
  auto data = read.bytes("data");
  auto copies = read.u8("copies");
  if (read.refused()) return refused(read);
  // The image is checked before the settings are read or the printer is asked anything.
  auto job = RasterJob::build(width_bytes, height, data, copies);
  if (!job) return answer_error(job.error());
  AppState& state = *services.state;
  auto settings = load_print_settings(state.store(), state.random());
  if (!settings) return answer_error(settings.error());
  const Destination destination = destination_for(*services.printer, settings->printer_name);
  return answer_printed(print_raster_job(*services.printer, destination.printer, *job),
                        destination);
}

CommandAnswer print_receipt(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto client_uuid = read.text("clientUuid");
  if (read.refused()) return refused(read);
  AppState& state = *services.state;
  auto bytes = render_document_receipt(state, client_uuid);
  if (!bytes) return answer_error(bytes.error());
  auto settings = load_print_settings(state.store(), state.random());
  if (!settings) return answer_error(settings.error());
  const Destination destination = destination_for(*services.printer, settings->printer_name);
  return answer_printed(services.printer->print_raw(destination.printer, *bytes), destination);
}

CommandAnswer render_receipt(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto client_uuid = read.text("clientUuid");
  if (read.refused()) return refused(read);
  auto bytes = render_document_receipt(*services.state, client_uuid);
  if (!bytes) return answer_error(bytes.error());
  return answer_bytes(*bytes);
}

}  // namespace commands

}  // namespace zelkor
