// The command table: every command of the page's script interface as one row of its exact name
// and its routine, in one list whose length the compiler counts (command_table.cpp). The table is
// constant and lives for the whole program; any thread may read it.
#pragma once

#include <span>
#include <string_view>

#include "app/command_lane.h"
#include "app/command_services.h"
#include "surface/command_answer.h"
#include "surface/command_arguments.h"

namespace zelkor {

using CommandRoutine = CommandAnswer (*)(CommandServices& services, CommandArguments& args);

// A command still answered while the store refused to open (every other answers the refusal).
using RefusedStoreRoutine = CommandAnswer (*)(const RefusedStore& store, CommandArguments& args);

struct CommandEntry {
  std::string_view name;
  CommandRoutine routine;
  CommandLane lane = CommandLane::local;
  RefusedStoreRoutine while_refused = nullptr;
};

// Every row of the table, in a fixed order.
std::span<const CommandEntry> command_table();

}  // namespace zelkor
