#include "app/command_table.h"

#include "app/command_routines.h"

namespace zelkor {
namespace {

// Every command of the page's script interface, one row each; the compiler counts the rows.
constexpr CommandEntry kCommandTable[] = {
    // Status, clock, sync, sign-in, unlock, lock and logout.
    {"status", commands::status},
    {"tick", commands::tick},
    {"heartbeat", commands::heartbeat},
    {"sync_now", commands::sync_now},
    {"login", commands::login},
    {"unlock", commands::unlock},
    {"unlock_user", commands::unlock_user},
    {"lock", commands::lock},
    {"logout", commands::logout},
    // Documents, menu, sales, receipts, reports, bootstrap and sync issues.
    {"create_order", commands::create_order},
    {"update_order", commands::update_order},
    {"settle_order", commands::settle_order},
    {"set_order_status", commands::set_order_status},
    {"create_expense", commands::create_expense},
    {"menu", commands::menu},
    {"toggle_menu_item", commands::toggle_menu_item},
    {"update_menu_price", commands::update_menu_price},
    {"create_invoice", commands::create_invoice},
    {"receipt", commands::receipt},
    {"today", commands::today},
    {"offline_report", commands::offline_report},
    {"bootstrap", commands::bootstrap},
    {"sync_issues", commands::sync_issues},
    {"retry_issue", commands::retry_issue},
    // Local backups, the server data passed through and the panel relay.
    {"create_backup", commands::create_backup},
    {"backup_directory", commands::backup_directory},
    {"set_backup_directory", commands::set_backup_directory},
    {"backup_exit_preference", commands::backup_exit_preference},
    {"set_backup_exit_preference", commands::set_backup_exit_preference},
    {"open_backup_folder", commands::open_backup_folder},
    {"backup_status", commands::backup_status},
    {"server_snapshot", commands::server_snapshot},
    {"panel_bootstrap", commands::panel_bootstrap},
    {"panel_request", commands::panel_request},
    {"panel_form_request", commands::panel_form_request},
    // Print settings and printing.
    {"print_settings", commands::print_settings},
    {"save_print_settings", commands::save_print_settings},
    {"set_printer_name", commands::set_printer_name},
    {"list_printers", commands::list_printers},
    {"print_raster", commands::print_raster},
    {"print_receipt", commands::print_receipt},
    {"render_receipt", commands::render_receipt},
};

}  // namespace

std::span<const CommandEntry> command_table() { return kCommandTable; }

}  // namespace zelkor
