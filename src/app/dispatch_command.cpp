#include "app/dispatch_command.h"

#include <exception>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "app/app_texts.h"
#include "surface/answers_from_results.h"

namespace zelkor {
namespace {

using CommandMap = std::unordered_map<std::string_view, const CommandEntry*>;

CommandMap build_command_map() {
  CommandMap map;
  for (const CommandEntry& entry : command_table()) map.emplace(entry.name, &entry);
  return map;
}

const CommandEntry* find_entry(std::string_view name) {
  static const CommandMap map = build_command_map();
  auto found = map.find(name);
  return found == map.end() ? nullptr : found->second;
}

}  // namespace

CommandRoutine find_command(std::string_view name) {
  const CommandEntry* entry = find_entry(name);
  return entry == nullptr ? nullptr : entry->routine;
}

CommandLane command_lane(std::string_view name) {
  const CommandEntry* entry = find_entry(name);
  return entry == nullptr ? CommandLane::device : entry->lane;
}

std::string unknown_command_text(std::string_view name) {
  return "command " + std::string(name) + " not found";
}

std::string state_missing_text(std::string_view name) {
  return "state not managed for command `" + std::string(name) +
         "`: the application is not set up yet";
}

namespace {

// Selects the command, takes the services and only then reads the arguments (`make_arguments`),
// so a name that is not a command or a call before setup reads nothing.
template <class MakeArguments>
std::optional<CommandAnswer> dispatch(StateRegistry& registry, std::string_view name,
                                      MakeArguments make_arguments) {
  const CommandEntry* entry = find_entry(name);
  if (entry == nullptr) return std::nullopt;
  // The command boundary: an operation that throws (a library's exception, memory exhausted)
  // answers an internal error instead of ending the command thread and the cashier with it.
  auto guarded = [&](auto run) -> CommandAnswer {
    try {
      CommandArguments arguments = make_arguments();
      return run(arguments);
    } catch (const std::exception& error) {
      return answer_error(
          AppError::internal(std::string(kCommandBrokeText)).with_detail(error.what()));
    }
  };
  CommandServices* services = registry.services();
  if (services == nullptr || !services->state) {
    // A register whose store refused to open answers every call with that refusal: the page
    // shows it in place of the register. The few commands made for it work on its files.
    if (auto refusal = registry.start_refusal()) {
      std::optional<RefusedStore> store = registry.refused_store();
      if (entry->while_refused == nullptr || !store || store->db_path.empty()) {
        return answer_error(*refusal);
      }
      return guarded(
          [&](CommandArguments& arguments) { return entry->while_refused(*store, arguments); });
    }
    return CommandAnswer::reject_text(state_missing_text(name));
  }
  // A local call reads and writes the store as one unit: the server lane's writes wait for it.
  std::unique_lock<std::mutex> turn;
  if (entry->lane == CommandLane::local) turn = services->state->writer_turn();
  return guarded([&](CommandArguments& arguments) { return entry->routine(*services, arguments); });
}

}  // namespace

std::optional<CommandAnswer> dispatch_command_text(StateRegistry& registry, std::string_view name,
                                                   std::string_view args_json) {
  return dispatch(registry, name, [&] { return CommandArguments::from_text(name, args_json); });
}

std::optional<CommandAnswer> dispatch_command(StateRegistry& registry, std::string_view name,
                                              nlohmann::json args) {
  return dispatch(registry, name, [&] { return CommandArguments(name, std::move(args)); });
}

}  // namespace zelkor
