// The panel model's drawer overview (the shift drawers of the business across its staff, with
// their details and handovers under review) and its activity log (entries across log groups,
// filtered and paged). Internal to the panel model's sources: the actions are routed by
// panel_model_accounting.cpp and read and change the records of one request (`Books`).
#pragma once

#include <nlohmann/json.hpp>

#include "panel_model_books.h"

namespace zelkor::test_support::panel {

// The drawers of the business as a fresh server starts with them, and its activity log.
json seed_business_drawers();
json seed_activity_log();
json seed_activity_catalog();

PanelReply overview_of_drawers(Books& books);
PanelReply detail_of_drawer(Books& books);
PanelReply receivers_of_drawers(Books& books);
PanelReply resolve_handover(Books& books);
PanelReply reassign_handover(Books& books);
PanelReply activity_page(Books& books);

}  // namespace zelkor::test_support::panel
