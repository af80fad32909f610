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
namespace commands {

CommandAnswer status(CommandServices& services, CommandArguments&) {
  return answer_view(build_status_view(*services.state));
}

CommandAnswer tick(CommandServices& services, CommandArguments&) {
  return answer_view(check_clock(*services.state));
}

CommandAnswer heartbeat(CommandServices& services, CommandArguments&) {
  return answer_view(send_heartbeat(*services.state));
}

CommandAnswer sync_now(CommandServices& services, CommandArguments&) {
  // A heartbeat's run may be going: this one starts after it, so it sends what waits now.
  const auto turn = services.state->sync_turn();
  return answer_view(run_sync(*services.state));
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
  return answer_null();
}

CommandAnswer logout(CommandServices& services, CommandArguments&) {
  return answer_done(logout_device(*services.state));
}

}  // namespace commands

}  // namespace zelkor
