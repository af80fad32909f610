// The program's side of the command module: finding and loading zelkor-pos-commands.so.
#include <dlfcn.h>

#include <string>

#include "program/command_module.h"
#include "project/version.h"

namespace zelkor {

Expected<const CommandModule*, std::string> load_command_module() {
  // Every symbol is bound now, on the command thread, rather than on first use by a command;
  // the module's names stay its own.
  void* handle = ::dlopen(kCommandModuleFile, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    return fail(std::string(kRunFailedPrefix) + "the command module could not be loaded: " +
                (why != nullptr ? why : kCommandModuleFile));
  }
  // The module is never unloaded: its threads and state live until the process ends.
  auto entry = reinterpret_cast<CommandModuleEntry>(::dlsym(handle, kCommandModuleEntry));
  const CommandModule* module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr) {
    return fail(std::string(kRunFailedPrefix) + "the command module " + kCommandModuleFile +
                " has no entry " + kCommandModuleEntry);
  }
  if (module->version != kProjectVersion) {
    return fail(std::string(kRunFailedPrefix) + "the command module " + kCommandModuleFile +
                " is of version " + std::string(module->version) + ", the program of " +
                std::string(kProjectVersion));
  }
  return module;
}

}  // namespace zelkor
