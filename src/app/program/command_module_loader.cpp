// The program's side of the command module: finding and loading zelkor-pos-commands.so.
#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "program/command_module.h"
#include "project/version.h"

namespace zelkor {

namespace {

// The folders the loader searches for the program's own libraries, in its order (run path with
// $ORIGIN expanded, then the system's). The module is opened by its full path from one of them:
// a name alone would be searched from whichever library calls dlopen (a sanitizer's runtime
// intercepts it), not from the program.
std::vector<std::string> program_search_folders() {
  std::vector<std::string> folders;
  void* program = ::dlopen(nullptr, RTLD_NOW);
  Dl_serinfo size{};
  if (program == nullptr || ::dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0) return folders;
  std::unique_ptr<Dl_serinfo, decltype(&std::free)> info(
      static_cast<Dl_serinfo*>(std::malloc(size.dls_size)), &std::free);
  if (!info || ::dlinfo(program, RTLD_DI_SERINFOSIZE, info.get()) != 0 ||
      ::dlinfo(program, RTLD_DI_SERINFO, info.get()) != 0) {
    return folders;
  }
  for (unsigned i = 0; i < info->dls_cnt; ++i) folders.emplace_back(info->dls_serpath[i].dls_name);
  return folders;
}

}  // namespace

Expected<const CommandModule*, std::string> load_command_module() {
  // Every symbol is bound now, on the command thread, rather than on first use by a command;
  // the module's names stay its own.
  void* handle = nullptr;
  for (const std::string& folder : program_search_folders()) {
    const std::string path = folder + "/" + kCommandModuleFile;
    handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) break;
  }
  if (handle == nullptr) handle = ::dlopen(kCommandModuleFile, RTLD_NOW | RTLD_LOCAL);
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
