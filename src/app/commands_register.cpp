// The register's status, clock, sync, login, unlock, lock and logout commands.

#include "app/command_routines.h"
#include "service/clock_tick.h"
#include "service/heartbeat.h"
#include "service/register_lock.h"
#include "service/sign_in.h"
#include "service/status_builder.h"
#include "service/sync_run.h"
#include "surface/answers_from_results.h"

namespace zelkor {
namespace {

// What was recorded is copied from the store's write-ahead log into its main file after each sync
// (the page's heartbeat comes every few seconds while the register is in use) and when the
// register is left locked, so a log lost with the machine loses minutes, not the day. A failed
// copy loses nothing and is tried again at the next one; the command's own answer stands.
void settle_store(CommandServices& services) { (void)services.state->store().checkpoint(); }

}  // namespace

namespace commands {

CommandAnswer status(CommandServices& services, CommandArguments&) {
  return answer_view(build_status_view(*services.state));
}

CommandAnswer tick(CommandServices& services, CommandArguments&) {
  return answer_view(check_clock(*services.state));
}

CommandAnswer heartbeat(CommandServices& services, CommandArguments&) {
  auto status = send_heartbeat(*services.state);
  settle_store(services);
  return answer_view(std::move(status));
}

CommandAnswer sync_now(CommandServices& services, CommandArguments&) {
  // A heartbeat's run may be going: this one starts after it, so it sends what waits now.
  const auto turn = services.state->sync_turn();
  auto status = run_sync(*services.state);
  settle_store(services);
  return answer_view(std::move(status));
}

CommandAnswer login(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto username = read.text("username");
  auto password = read.text("password");
  auto pin = read.text("pin");
  auto business_id = read.optional_integer("businessId");
  if (read.refused()) return refused(read);
  SignInRequest request{username, password, pin, business_id};
  return answer_view(sign_in_online(*services.state, request));
}

CommandAnswer unlock(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto pin = read.text("pin");
  if (read.refused()) return refused(read);
  return answer_view(unlock_session_user(*services.state, pin));
}

CommandAnswer unlock_user(CommandServices& services, CommandArguments& args) {
  ArgumentReader read(args);
  auto user_id = read.integer("userId");
  auto pin = read.text("pin");
  if (read.refused()) return refused(read);
  return answer_view(unlock_other_user(*services.state, user_id, pin));
}

CommandAnswer lock(CommandServices& services, CommandArguments&) {
  lock_register(*services.state);
  settle_store(services);
  return answer_null();
}

CommandAnswer logout(CommandServices& services, CommandArguments&) {
  auto done = logout_device(*services.state);
  settle_store(services);
  return answer_done(std::move(done));
}

}  // namespace commands

}  // namespace zelkor
