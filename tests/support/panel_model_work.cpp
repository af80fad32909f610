// The panel model's attendance (work sessions with roles, presence by position, heartbeats with
// the idle time the test sets) and the user's notifications with their channel preferences.
#include <utility>

#include "panel_model.h"
#include "panel_model_support.h"

namespace zelkor::test_support {

using nlohmann::json;
using namespace panel;

namespace {

// The members of the work record a relayed answer carries, null ones left out.
json work_answer(const json& work, std::initializer_list<const char*> names) {
  // Absent members and members holding null are both left out, so the reply carries a member only
  // when the state holds a value for it.
  json out = json::object();
  for (const char* name : names) {
    const auto found = work.find(name);
    if (found != work.end() && !found->is_null()) out[name] = *found;
  }
  return out;
}

}  // namespace

// Relays the work state as stored. The reply holds only the members that are set, so the session
// is missing before work starts and after it ends.
PanelReply PanelModel::work_panel(const Call&) {
  return PanelReply::ok(work_answer(
      state_["work"], {"session", "available_roles", "attendance_config", "presence_gps_required",
                       "presence_confirmed_today", "wallet_warning"}));
}

PanelReply PanelModel::work_heartbeat(const Call& call) {
  json& work = state_["work"];
  // Only an "active" of exactly 1 counts as activity. A missing or other value leaves the
  // heartbeat inactive.
  const bool active = whole(call.body, "active").value_or(0) == 1;
  // Each heartbeat is logged with the flag and the caller's clock, so a test can read back how
  // many were sent.
  list_member(work, "heartbeats").push_back({{"active", active ? 1 : 0}, {"at", call.caller.now}});
  // Activity since the last heartbeat ends the idle time; else the idle time the test set stays.
  if (active) work["idle_seconds"] = 0;
  // Through operator[], a missing session becomes null and is skipped here. With no running
  // session, the heartbeat only updates the work-level values.
  json& session = work["session"];
  if (session.is_object()) {
    // Copies the work-level idle time into the session. For example, if the test set 120 and an
    // inactive heartbeat arrives, both the session and the reply show 120; an active one makes
    // both 0.
    session["idle_seconds"] = work.value("idle_seconds", 0);
    if (active) session["last_activity_at"] = call.caller.now;
  }
  json out = work_answer(work, {"session", "attendance_config", "warn"});
  out["idle_seconds"] = work.value("idle_seconds", 0);
  // Whether to pause is not computed here; it is whatever the test stored, and false by default.
  out["should_pause"] = work.value("should_pause", false);
  return PanelReply::ok(std::move(out));
}

PanelReply PanelModel::work_start(const Call& call) {
  json& work = state_["work"];
  // Only one session can exist at a time. It must be ended, not just paused, before another can
  // start.
  if (work["session"].is_object()) return conflict("work has started already");
  const std::string role = text(call.body, "role").value_or("");
  std::string role_label;
  if (!role.empty()) {
    bool known = false;
    // Every entry is scanned without stopping. If two entries share the value, the label of the
    // last one wins. An empty role skips this check and starts with an empty label.
    for (const json& entry : list_member(work, "available_roles")) {
      if (entry.value("value", "") == role) {
        known = true;
        role_label = entry.value("label", "");
      }
    }
    if (!known) return PanelReply::refused(422, "validation_error", "unknown role " + role);
  }
  // A position is demanded only while presence is required and not yet confirmed. Because
  // confirmation is then stored, a later start in the same state needs no position.
  if (work.value("presence_gps_required", false) &&
      !work.value("presence_confirmed_today", false)) {
    const auto lat = decimal(call.body, "lat");
    const auto lng = decimal(call.body, "lng");
    if (!lat || !lng) {
      return PanelReply::refused(422, "presence_required", "the position is required to start");
    }
    list_member(work, "positions")
        .push_back({{"lat", *lat},
                    {"lng", *lng},
                    {"accuracy", decimal(call.body, "accuracy").value_or(0)}});
    work["presence_confirmed_today"] = true;
  }
  // Resets the work-level idle time as well, so the first heartbeat reports no leftover idle time
  // from before the start.
  work["idle_seconds"] = 0;
  work["session"] = {{"id", next_id()},
                     {"status", "active"},
                     {"role", role},
                     {"role_label", role_label},
                     {"active_seconds", 0},
                     {"paused_seconds", 0},
                     {"idle_seconds", 0},
                     {"started_at", call.caller.now},
                     {"last_activity_at", call.caller.now}};
  return PanelReply::ok({{"session", work["session"]}});
}

PanelReply PanelModel::work_pause(const Call&) {
  json& session = state_["work"]["session"];
  if (!session.is_object() || session.value("status", "") != "active") {
    return conflict("no active work to pause");
  }
  session["status"] = "paused";
  return PanelReply::ok({{"session", session}});
}

PanelReply PanelModel::work_resume(const Call& call) {
  json& session = state_["work"]["session"];
  // Any session that is not "active" can be resumed. Resuming also counts as activity and moves
  // last_activity_at to the caller's clock.
  if (!session.is_object() || session.value("status", "") == "active") {
    return conflict("no paused work to resume");
  }
  session["status"] = "active";
  session["last_activity_at"] = call.caller.now;
  return PanelReply::ok({{"session", session}});
}

PanelReply PanelModel::work_end(const Call& call) {
  json& work = state_["work"];
  if (!work["session"].is_object()) return conflict("no work to end");
  // A copy is archived, so the summary below reads the session's totals as stored; an absent total
  // reads as 0.
  json ended = work["session"];
  ended["status"] = "ended";
  ended["ended_at"] = call.caller.now;
  list_member(work, "ended").push_back(ended);
  work["session"] = nullptr;
  return PanelReply::ok({{"summary",
                          {{"active_seconds", ended.value("active_seconds", 0)},
                           {"paused_seconds", ended.value("paused_seconds", 0)}}},
                         {"message", work.value("end_message", json("Work ended."))}});
}

namespace {

std::int64_t unread_count(const json& notifications) {
  std::int64_t count = 0;
  // An entry without a "read" member counts as unread.
  for (const json& entry : notifications) count += entry.value("read", false) ? 0 : 1;
  return count;
}

}  // namespace

PanelReply PanelModel::notifications_unread(const Call&) {
  return PanelReply::ok({{"unread_count", unread_count(list_member(state_, "notifications"))}});
}

PanelReply PanelModel::notifications_list(const Call& call) {
  const json& all = list_member(state_, "notifications");
  // The default is 30, and a negative limit becomes 0, which returns no items. The first entries
  // are taken in stored order.
  const std::int64_t limit = std::max<std::int64_t>(0, whole(call.body, "limit").value_or(30));
  json items = json::array();
  for (const json& entry : all) {
    if (static_cast<std::int64_t>(items.size()) >= limit) break;
    items.push_back(entry);
  }
  // The count covers all notifications, not only the returned ones. With 40 stored and 5 unread
  // past the 30th, 30 items come back and the count still includes those 5.
  return PanelReply::ok({{"items", std::move(items)}, {"unread_count", unread_count(all)}});
}

PanelReply PanelModel::notifications_read(const Call& call) {
  const auto uuid = text(call.body, "uuid");
  if (!uuid) return missing("uuid");
  json* entry = find_by("notifications", "uuid", *uuid);
  if (entry == nullptr) return not_found("notification");
  (*entry)["read"] = true;
  return PanelReply::ok({{"unread_count", unread_count(state_["notifications"])}});
}

PanelReply PanelModel::notifications_read_all(const Call&) {
  for (json& entry : list_member(state_, "notifications")) entry["read"] = true;
  // Every entry is now read, so 0 is returned without counting.
  return PanelReply::ok({{"unread_count", 0}});
}

PanelReply PanelModel::notification_preferences(const Call&) {
  return PanelReply::ok({{"items", list_member(state_, "notification_preferences")}});
}

PanelReply PanelModel::notification_preferences_save(const Call& call) {
  const auto channel = text(call.body, "channel");
  const json* enabled = member(call.body, "enabled");
  if (!channel) return missing("channel");
  if (enabled == nullptr || !enabled->is_boolean()) return missing("enabled");
  // The checks run in order: missing fields first, then an unknown channel (not found), and only
  // then the refusal for in-app. So "inapp" is refused only when it is among the stored
  // preferences.
  json* preference = find_by("notification_preferences", "channel", *channel);
  if (preference == nullptr) return not_found("channel");
  if (*channel == "inapp") {
    return PanelReply::refused(422, "validation_error", "the in-app channel cannot be switched");
  }
  (*preference)["enabled"] = *enabled;
  return PanelReply::ok(*preference);
}

}  // namespace zelkor::test_support
