// The commands still answered while the store refused to open: what the refusal is (whether the
// cashier may go on with the main file), the copy of the refused store's files, and going on
// without a lost write-ahead log. Each reads or copies the store's files and changes none, except
// going on, which the page asks only after the cashier confirmed what is lost.

#include "app/app_texts.h"
#include "app/command_routines.h"
#include "core/text.h"
#include "storage/backup.h"
#include "storage/store_check.h"
#include "storage/store_copy.h"
#include "surface/answers_from_results.h"

namespace zelkor {
namespace {

CommandAnswer store_is_open() {
  return answer_error(AppError::validation(std::string(kStoreOpenNothingRefusedText)));
}

}  // namespace

namespace commands {

CommandAnswer refused_store(CommandServices&, CommandArguments&) { return answer_null(); }

CommandAnswer copy_store_files(CommandServices&, CommandArguments&) { return store_is_open(); }

CommandAnswer go_on_without_log(CommandServices&, CommandArguments&) { return store_is_open(); }

CommandAnswer refused_store_while_refused(const RefusedStore& store, CommandArguments&) {
  nlohmann::json answer = nlohmann::json::object();
  answer["dataFolder"] = utf8_lossy(store.db_path.parent_path().native());
  // Going on with the main file is offered when the log alone was lost or damaged.
  answer["logLost"] = store.log_refusal.has_value();
  return answer_json_value(answer);
}

CommandAnswer copy_store_files_while_refused(const RefusedStore& store, CommandArguments&) {
  if (!store.folders || store.clock == nullptr) {
    return answer_error(AppError::internal(std::string(kCommandBrokeText)));
  }
  auto copy =
      zelkor::copy_store_files(store.db_path, store.key_path,
                               default_backup_folder(store.db_path, *store.folders), *store.clock);
  if (!copy) return answer_error(copy.error());
  nlohmann::json answer = nlohmann::json::object();
  answer["folder"] = copy->folder;
  answer["files"] = copy->files;
  return answer_json_value(answer);
}

CommandAnswer go_on_without_log_while_refused(const RefusedStore& store, CommandArguments&) {
  return answer_done(go_on_without_lost_log(store.db_path, store.log_refusal));
}

}  // namespace commands

}  // namespace zelkor
