// The local backup commands, the server data passed through and the management panel relay.

#include "app/command_routines.h"
#include "service/panel_commands.h"
#include "storage/backup.h"
#include "surface/answers_from_results.h"

namespace zelkor {
namespace {

// The panel relay borrows the store, the server client and the unlocked-cashier check.
PanelLink panel_link(AppState& state) {
  // Both lambdas capture state by reference, so a link must not outlive the AppState; each command
  // here builds one and drops it within its own call.
  return PanelLink{state.store(), state.api(),
                   [&state] { return state.unlocked_user().has_value(); },
                   [&state] { return state.writer_turn(); }};
}

// A relayed POST to the business's panel that needs a device session and the business service
// but no unlocked cashier: the backup status and the server snapshot.
Result<nlohmann::json> backup_relay(AppState& state, std::string_view path) {
  // The only difference from panel_link is the cashier check: it is a constant true in place of a
  // look at state.unlocked_user().
  PanelLink link{state.store(), state.api(), [] { return true; },
                 [&state] { return state.writer_turn(); }};
  // Both relays send a default nlohmann::json, that is a JSON null, as the body.
  return handle_panel_request(link, "POST", path, nlohmann::json());
}

// Turns a relay result into the page's answer: an error becomes a rejection, and a value is sent
// as that JSON value.
CommandAnswer answer_value(const Result<nlohmann::json>& result) {
  if (!result) return answer_error(result.error());
  return answer_json_value(*result);
}

}  // namespace

namespace commands {

CommandAnswer create_backup(CommandServices& services, CommandArguments&) {
  return answer_view(backup_database(services.state->store(), *services.folders));
}

CommandAnswer backup_directory(CommandServices& services, CommandArguments&) {
  return answer_view(resolve_backup_directory(services.state->store(), *services.folders));
}

CommandAnswer set_backup_directory(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto directory = read.text("directory");
  // Every argument is read before refused() is checked once, so when any read failed the command
  // answers that refusal and the store is not touched.
  if (read.refused()) return refused(read);
  return answer_view(change_backup_directory(services.state->store(), directory));
}

CommandAnswer backup_exit_preference(CommandServices& services, CommandArguments&) {
  auto preference = load_backup_exit_preference(services.state->store());
  // A failed load is answered as its error; otherwise the answer is the stored preference as text.
  if (!preference) return answer_error(preference.error());
  return answer_text(*preference);
}

CommandAnswer set_backup_exit_preference(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto preference = read.text("preference");
  if (read.refused()) return refused(read);
  auto stored = store_backup_exit_preference(services.state->store(), preference);
  // The answer is the preference as the store returns it, which may differ from the text the page
  // sent.
  if (!stored) return answer_error(stored.error());
  return answer_text(*stored);
}

CommandAnswer open_backup_folder(CommandServices& services, CommandArguments&) {
  return answer_done(
      show_backup_folder(services.state->store(), *services.folders, *services.folder_opener));
}

CommandAnswer backup_status(CommandServices& services, CommandArguments&) {
  return answer_value(backup_relay(*services.state, "/backup/status"));
}

CommandAnswer server_snapshot(CommandServices& services, CommandArguments&) {
  return answer_value(backup_relay(*services.state, "/backup/snapshot"));
}

CommandAnswer panel_bootstrap(CommandServices& services, CommandArguments&) {
  PanelLink link = panel_link(*services.state);
  return answer_value(handle_panel_bootstrap(link));
}

CommandAnswer panel_stored_copy(CommandServices& services, CommandArguments&) {
  PanelLink link = panel_link(*services.state);
  return answer_value(handle_panel_stored_copy(link));
}

CommandAnswer panel_request(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto method = read.text("method");
  auto path = read.text("path");
  // body is optional; when it is absent the relay gets a JSON null, as the backup relays do.
  auto body = read.optional_value("body");
  if (read.refused()) return refused(read);
  PanelLink link = panel_link(*services.state);
  return answer_value(handle_panel_request(link, method, path, body.value_or(nlohmann::json())));
}

CommandAnswer panel_form_request(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto path = read.text("path");
  // The form body is read as ordered JSON, so its fields keep the order the page gave them.
  auto body = read.optional_ordered_value("body");
  auto image_base64 = read.optional_text("imageBase64");
  auto image_name = read.optional_text("imageName");
  auto image_mime = read.optional_text("imageMime");
  if (read.refused()) return refused(read);
  PanelLink link = panel_link(*services.state);
  // The three image parts are passed on as read, each possibly absent; nothing here checks that
  // all three or none are given.
  PanelPicture picture{std::move(image_base64), std::move(image_name), std::move(image_mime)};
  return answer_value(
      handle_panel_form_request(link, path, body.value_or(nlohmann::ordered_json()), picture));
}

}  // namespace commands

}  // namespace zelkor
