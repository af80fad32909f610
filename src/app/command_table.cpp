#include "app/command_table.h"

#include "app/command_routines.h"

namespace zelkor {
namespace {

// Every command of the page's script interface, one row each with the lane it runs on; the
// compiler counts the rows.
constexpr CommandEntry kCommandTable[] = {
    // Status, clock, sync, sign-in, unlock, lock and logout.
    {"status", commands::status, CommandLane::local},
    {"tick", commands::tick, CommandLane::local},
    {"heartbeat", commands::heartbeat, CommandLane::server_heartbeat},
    {"sync_now", commands::sync_now, CommandLane::server_sync},
    {"login", commands::login, CommandLane::server},
    {"unlock", commands::unlock, CommandLane::local},
    {"unlock_user", commands::unlock_user, CommandLane::local},
    {"lock", commands::lock, CommandLane::local},
    {"logout", commands::logout, CommandLane::local},
    // Documents, menu, sales, receipts, reports, bootstrap and sync issues.
    {"create_order", commands::create_order, CommandLane::local},
    {"update_order", commands::update_order, CommandLane::local},
    {"settle_order", commands::settle_order, CommandLane::local},
    {"set_order_status", commands::set_order_status, CommandLane::local},
    {"keep_server_order", commands::keep_server_order, CommandLane::local},
    {"create_expense", commands::create_expense, CommandLane::local},
    {"menu", commands::menu, CommandLane::local},
    {"toggle_menu_item", commands::toggle_menu_item, CommandLane::local},
    {"update_menu_price", commands::update_menu_price, CommandLane::local},
    {"create_invoice", commands::create_invoice, CommandLane::local},
    {"receipt", commands::receipt, CommandLane::local},
    {"today", commands::today, CommandLane::local},
    {"offline_report", commands::offline_report, CommandLane::local},
    {"bootstrap", commands::bootstrap, CommandLane::local},
    {"sync_issues", commands::sync_issues, CommandLane::local},
    {"retry_issue", commands::retry_issue, CommandLane::local},
    // Local backups, the server data passed through and the panel relay.
    {"create_backup", commands::create_backup, CommandLane::device},
    {"backup_directory", commands::backup_directory, CommandLane::device},
    {"set_backup_directory", commands::set_backup_directory, CommandLane::device},
    {"backup_exit_preference", commands::backup_exit_preference, CommandLane::local},
    {"set_backup_exit_preference", commands::set_backup_exit_preference, CommandLane::local},
    {"open_backup_folder", commands::open_backup_folder, CommandLane::device},
    {"backup_status", commands::backup_status, CommandLane::server},
    {"server_snapshot", commands::server_snapshot, CommandLane::server},
    {"panel_bootstrap", commands::panel_bootstrap, CommandLane::server},
    // Reads the store only: a panel that lost its server gets its copy without queueing behind
    // the server's calls.
    {"panel_stored_copy", commands::panel_stored_copy, CommandLane::local},
    {"panel_request", commands::panel_request, CommandLane::server},
    {"panel_form_request", commands::panel_form_request, CommandLane::server},
    // A store that refused to open: what the refusal allows, the copy of its files and going on
    // without a lost log; every other command answers the refusal.
    {"refused_store", commands::refused_store, CommandLane::device,
     commands::refused_store_while_refused},
    {"copy_store_files", commands::copy_store_files, CommandLane::device,
     commands::copy_store_files_while_refused},
    {"go_on_without_log", commands::go_on_without_log, CommandLane::device,
     commands::go_on_without_log_while_refused},
    // Print settings and printing.
    {"print_settings", commands::print_settings, CommandLane::local},
    {"save_print_settings", commands::save_print_settings, CommandLane::local},
    {"set_printer_name", commands::set_printer_name, CommandLane::local},
    {"list_printers", commands::list_printers, CommandLane::device},
    {"print_raster", commands::print_raster, CommandLane::device},
    {"print_receipt", commands::print_receipt, CommandLane::device},
    {"render_receipt", commands::render_receipt, CommandLane::device},
};

}  // namespace

std::span<const CommandEntry> command_table() { return kCommandTable; }

}  // namespace zelkor
