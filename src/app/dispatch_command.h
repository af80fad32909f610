// dispatch_command: the single command handler of the page's script interface. It selects the
// command by its exact name, takes the registered services, reads the command's arguments in
// the order of its row, runs its one operation to completion and answers with the serialised
// result or the serialised AppError. It keeps no state of its own.
// The command table (command_table.h) holds the commands, one routine each.
// A call of a local command holds the store's writer turn while it runs (see command_lane.h).
// Thread contract: any thread. The application runs the calls that talk to the server on the
// threads of the server lane (one line each for the heartbeat, the sync and the relayed calls,
// server_lane.h) and every other call on its one command thread, each in arrival order (see
// command_lane.h). GTK is never touched here, so the browser test host and the tests call it
// directly.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "app/command_services.h"
#include "app/command_table.h"
#include "surface/command_answer.h"
#include "surface/command_arguments.h"

namespace zelkor {

// The routine of a command name compared byte for byte; none for any other name.
CommandRoutine find_command(std::string_view name);
// The lane a command runs on (see command_lane.h); device for a name that is not a command, which
// runs nothing and is refused at once.
CommandLane command_lane(std::string_view name);

// None when the name is not a command: nothing was read or run, and the shell refuses the call
// with its own text (unknown_command_text). Otherwise the call's answer: a rejection with the
// shell's own text when no services are registered yet (nothing read or run), or with the
// invalid-argument text of the first refused argument (the operation did not run), or the
// operation's result or error.
// `args_json` is the argument object's JSON text as the page sent it, read strictly (a repeated
// member name is refused, members keep the order of the text; see CommandArguments).
std::optional<CommandAnswer> dispatch_command_text(StateRegistry& registry, std::string_view name,
                                                   std::string_view args_json);
// The same for an argument object already parsed: its repeated names are settled and its
// members sorted by name before it gets here (the browser test host and tests call this one).
std::optional<CommandAnswer> dispatch_command(StateRegistry& registry, std::string_view name,
                                              nlohmann::json args);

// The shell's refusal of a name that is not a command.
std::string unknown_command_text(std::string_view name);
// The shell's refusal of a call that arrives before the application state is registered.
std::string state_missing_text(std::string_view name);

}  // namespace zelkor
