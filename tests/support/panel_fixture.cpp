/*
 * Builds the JSON panel descriptions that the test server serves for each PanelVariant, and reads
 * relayed panel requests into a path and a JSON body. kVariantNames is the one table behind name
 * lookup in both directions and behind the order of panel_variants. classic_description is the
 * base: modelled_description copies it and replaces the permissions, features, flags, accounting
 * tabs and offline block. relayed_panel_body decodes multipart bodies with multipart_form and
 * otherwise parses the body as JSON without throwing.
 */
#include "panel_fixture.h"

#include <utility>

#include "multipart_form.h"
#include "permit_signer.h"

namespace zelkor::test_support {

using nlohmann::json;

namespace {

// The order here is the order panel_variants returns.
constexpr std::pair<PanelVariant, std::string_view> kVariantNames[] = {
    {PanelVariant::classic, "classic"},         {PanelVariant::none, "none"},
    {PanelVariant::all_active, "all_active"},   {PanelVariant::settings_only, "settings_only"},
    {PanelVariant::stored_copy, "stored_copy"}, {PanelVariant::non_object, "non_object"},
};

// Every operation the register can make offline, as an offline allowlist names them.
const std::vector<std::string> kFullAllowlist = {
    "order.create", "order.update",   "order.status", "order.settle",  "menu.price",
    "menu.toggle",  "expense.create", "drawer.open",  "receipt.print", "invoice.create",
};

json classic_description(const PanelIdentity& identity) {
  return {
      {"business",
       {{"id", identity.business_id}, {"name", identity.business_name}, {"vertical_name", "food"}}},
      {"user", {{"id", identity.user_id}, {"name", identity.user_name}, {"is_manager", true}}},
      {"permissions", json::array({"order.view", "order.create", "menu.view", "expense.view",
                                   "expense.create", "settled.view", "drawer.view"})},
      {"features", {{"features", {{"print", true}, {"pager", true}, {"delivery_code", false}}}}},
      {"vocabulary", json::object()},
      {"flags", {{"show_menu_management", true}, {"tables_enabled", false}}},
      {"accounting_subs", json::array()},
      {"finance",
       {{"service_fee_enabled", false},
        {"service_fee_percent", 0},
        {"service_fee_scope", "all"},
        {"vat_enabled", false},
        {"vat_percent", 0}}},
      {"offline",
       {{"allowlist", identity.offline_allowlist}, {"profile", identity.offline_profile}}},
  };
}

// Business, user, vocabulary and finance stay as in the classic description; with everything false
// the permissions and tabs are empty arrays and the profile is "food_full".
json modelled_description(const PanelIdentity& identity, bool everything) {
  json description = classic_description(identity);
  // These names use underscores ("order_view"), unlike the dotted names the classic description
  // grants.
  description["permissions"] = everything ? json(all_panel_permissions()) : json::array();
  description["features"]["features"]["delivery_code"] = everything;
  description["flags"]["show_menu_management"] = everything;
  description["accounting_subs"] =
      everything ? json::array({"summary", "purchases", "inventory", "waste", "suppliers",
                                "pricing", "payroll", "report", "cash", "activity"})
                 : json::array();
  // This replaces the identity's allowlist and profile, which only the classic description keeps.
  description["offline"] = {{"allowlist", everything ? kFullAllowlist : std::vector<std::string>{}},
                            {"profile", everything ? "universal_min" : "food_full"}};
  return description;
}

}  // namespace

std::string_view panel_variant_name(PanelVariant variant) {
  for (const auto& [value, name] : kVariantNames) {
    if (value == variant) return name;
  }
  // Reached only for a value missing from the table, such as one cast from an integer.
  return "classic";
}

std::optional<PanelVariant> panel_variant_from_name(std::string_view name) {
  for (const auto& [value, known] : kVariantNames) {
    // Names match exactly, so "Classic" gives nullopt.
    if (known == name) return value;
  }
  return std::nullopt;
}

std::vector<PanelVariant> panel_variants() {
  std::vector<PanelVariant> out;
  for (const auto& [value, name] : kVariantNames) out.push_back(value);
  return out;
}

const std::vector<std::string>& all_panel_permissions() {
  static const std::vector<std::string> permissions = {
      // operations
      "order_view", "order_create", "order_settle", "order_assign", "order_delete", "menu_view",
      "menu_manage", "expense_view", "expense_manage", "drawer_use", "drawer_receive",
      "report_view",
      // accounting
      "inventory_manage", "inventory_stock", "waste_register", "invoice_manage", "invoice_view",
      "supplier_manage", "payment_manage", "pricing_manage", "recipe_manage", "payroll_manage",
      "payroll_advance", "drawer_report"};
  return permissions;
}

std::optional<json> panel_description(PanelVariant variant, const PanelIdentity& identity) {
  switch (variant) {
    case PanelVariant::classic:
      return classic_description(identity);
    case PanelVariant::none:
      return std::nullopt;
    case PanelVariant::all_active:
    case PanelVariant::stored_copy:
      return modelled_description(identity, true);
    case PanelVariant::settings_only:
      return modelled_description(identity, false);
    case PanelVariant::non_object:
      // This is a JSON string, so a caller receives a value that is not an object.
      return json("panel description unavailable");
  }
  // Reached only for a value outside the enumerators listed above.
  return std::nullopt;
}

std::optional<std::string> relayed_panel_target(std::string_view target) {
  constexpr std::string_view kRoot = "/api/v1/pos/panel/";
  // The comparison is case-sensitive, and a shorter target fails because substr returns fewer
  // bytes.
  if (target.substr(0, kRoot.size()) != kRoot) return std::nullopt;
  const std::string_view after = target.substr(kRoot.size());
  const std::size_t slash = after.find_first_of("/?");
  // For "/api/v1/pos/panel/cafe" the result is an empty string, not nullopt; for
  // "/api/v1/pos/panel/cafe/orders?x=1" it is "/orders?x=1".
  if (slash == std::string_view::npos) return std::string();
  return std::string(after.substr(slash));
}

json relayed_panel_body(const HttpRequest& request) {
  const auto content_type = request.header("Content-Type");
  const auto boundary = content_type ? multipart_boundary(*content_type) : std::nullopt;
  if (!boundary) {
    if (request.body.empty()) return nullptr;
    // With exceptions off, bad JSON comes back discarded and is turned into null, the same as an
    // empty body.
    json body = json::parse(request.body, nullptr, false);
    return body.is_discarded() ? json() : body;
  }
  auto parts = parse_multipart(request.body, *boundary);
  // A multipart body that fails to parse gives null rather than a partial form.
  if (!parts) return nullptr;
  json form = json::object();
  for (const FormPart& part : *parts) {
    if (!part.filename) {
      // Text parts become strings; a later part with the same name replaces an earlier one.
      form[part.name] = part.data;
      continue;
    }
    form[part.name] = {{"filename", *part.filename},
                       {"content_type", part.content_type.value_or("")},
                       {"size", part.data.size()},
                       {"data_base64", base64_encode(part.data)}};
  }
  return form;
}

}  // namespace zelkor::test_support
