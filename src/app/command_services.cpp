/*
 * Keeps the command services and the start refusal behind one mutex; each is set once by its first
 * caller and read afterwards by pointer or by copy.
 */
#include "app/command_services.h"

#include <utility>

namespace zelkor {

bool StateRegistry::manage(CommandServices services) {
  std::lock_guard lock(mutex_);
  // A second registration returns false, and the services passed to it are destroyed when this
  // call returns.
  if (services_) return false;
  services_ = std::make_unique<CommandServices>(std::move(services));
  return true;
}

CommandServices* StateRegistry::services() {
  std::lock_guard lock(mutex_);
  return services_.get();
}

void StateRegistry::refuse_start(AppError refusal, RefusedStore store) {
  std::lock_guard lock(mutex_);
  if (refusal_) return;
  refusal_ = std::move(refusal);
  refused_store_ = std::move(store);
}

std::optional<AppError> StateRegistry::start_refusal() {
  std::lock_guard lock(mutex_);
  return refusal_;
}

std::optional<RefusedStore> StateRegistry::refused_store() {
  std::lock_guard lock(mutex_);
  return refused_store_;
}

}  // namespace zelkor
