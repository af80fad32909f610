// The routines of the command table, one per command, each named as its command. They live in
// the commands_*.cpp files by area; the table (command_table.cpp) is the only caller, through
// dispatch_command. Each reads its arguments in the order of its row through one ArgumentReader,
// answers the first refused one or runs its one operation and answers. Thread contract: the lane of
// its row (see command_lane.h and dispatch_command.h).
#pragma once

#include "app/command_services.h"
#include "surface/argument_reader.h"
#include "surface/command_answer.h"
#include "surface/command_arguments.h"

namespace zelkor::commands {

// commands_register.cpp: status, clock, sync, sign-in, unlock, lock and logout.
CommandAnswer status(CommandServices& services, CommandArguments& args);
CommandAnswer tick(CommandServices& services, CommandArguments& args);
CommandAnswer heartbeat(CommandServices& services, CommandArguments& args);
CommandAnswer sync_now(CommandServices& services, CommandArguments& args);
CommandAnswer login(CommandServices& services, CommandArguments& args);
CommandAnswer unlock(CommandServices& services, CommandArguments& args);
CommandAnswer unlock_user(CommandServices& services, CommandArguments& args);
CommandAnswer lock(CommandServices& services, CommandArguments& args);
CommandAnswer logout(CommandServices& services, CommandArguments& args);

// commands_documents.cpp: documents, menu, sales, receipts, reports, bootstrap and sync issues.
CommandAnswer create_order(CommandServices& services, CommandArguments& args);
CommandAnswer update_order(CommandServices& services, CommandArguments& args);
CommandAnswer settle_order(CommandServices& services, CommandArguments& args);
CommandAnswer keep_server_order(CommandServices& services, CommandArguments& args);
CommandAnswer set_order_status(CommandServices& services, CommandArguments& args);
CommandAnswer create_expense(CommandServices& services, CommandArguments& args);
CommandAnswer menu(CommandServices& services, CommandArguments& args);
CommandAnswer toggle_menu_item(CommandServices& services, CommandArguments& args);
CommandAnswer update_menu_price(CommandServices& services, CommandArguments& args);
CommandAnswer create_invoice(CommandServices& services, CommandArguments& args);
CommandAnswer receipt(CommandServices& services, CommandArguments& args);
CommandAnswer today(CommandServices& services, CommandArguments& args);
CommandAnswer offline_report(CommandServices& services, CommandArguments& args);
CommandAnswer bootstrap(CommandServices& services, CommandArguments& args);
CommandAnswer sync_issues(CommandServices& services, CommandArguments& args);
CommandAnswer retry_issue(CommandServices& services, CommandArguments& args);

// commands_backup.cpp: local backups, the server data passed through and the panel relay.
CommandAnswer create_backup(CommandServices& services, CommandArguments& args);
CommandAnswer backup_directory(CommandServices& services, CommandArguments& args);
CommandAnswer set_backup_directory(CommandServices& services, CommandArguments& args);
CommandAnswer backup_exit_preference(CommandServices& services, CommandArguments& args);
CommandAnswer set_backup_exit_preference(CommandServices& services, CommandArguments& args);
CommandAnswer open_backup_folder(CommandServices& services, CommandArguments& args);
CommandAnswer backup_status(CommandServices& services, CommandArguments& args);
CommandAnswer server_snapshot(CommandServices& services, CommandArguments& args);
CommandAnswer panel_bootstrap(CommandServices& services, CommandArguments& args);
CommandAnswer panel_stored_copy(CommandServices& services, CommandArguments& args);
CommandAnswer panel_request(CommandServices& services, CommandArguments& args);
CommandAnswer panel_form_request(CommandServices& services, CommandArguments& args);

// commands_printing.cpp: print settings and printing.
CommandAnswer print_settings(CommandServices& services, CommandArguments& args);
CommandAnswer save_print_settings(CommandServices& services, CommandArguments& args);
CommandAnswer set_printer_name(CommandServices& services, CommandArguments& args);
CommandAnswer list_printers(CommandServices& services, CommandArguments& args);
CommandAnswer print_raster(CommandServices& services, CommandArguments& args);
CommandAnswer print_receipt(CommandServices& services, CommandArguments& args);
CommandAnswer render_receipt(CommandServices& services, CommandArguments& args);

// commands_refused_store.cpp: what a register whose store refused to open can still do. Each has a
// routine for a store that opened and one for the refusal (`_while_refused`).
CommandAnswer refused_store(CommandServices& services, CommandArguments& args);
CommandAnswer copy_store_files(CommandServices& services, CommandArguments& args);
CommandAnswer go_on_without_log(CommandServices& services, CommandArguments& args);
CommandAnswer refused_store_while_refused(const RefusedStore& store, CommandArguments& args);
CommandAnswer copy_store_files_while_refused(const RefusedStore& store, CommandArguments& args);
CommandAnswer go_on_without_log_while_refused(const RefusedStore& store, CommandArguments& args);

}  // namespace zelkor::commands
