// The panel relay on a real store against the test server: its guards, the relayed requests
// and forms as the server receives them, and the panel description with its offline copy.
#include "service/panel_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "api/api_texts.h"
#include "api_fixture.h"
#include "storage/cashier_session_store.h"
#include "storage/session_store.h"
#include "storage/storage.h"
#include "testing/temp_store.h"

namespace zelkor::api_test {
namespace {

using nlohmann::json;

class PanelRelay : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    auto made = ts::TempStore::create({.prefix = "api-panel"});
    ASSERT_TRUE(made) << made.error().payload();
    temp_ = std::move(*made);
    store_ = temp_->shared_store();
    // The lambda captures this and reads unlocked_ on each call, so a test changes the lock state
    // the link sees simply by assigning unlocked_, without rebuilding the link.
    link_ = std::make_unique<PanelLink>(PanelLink{*store_, client(), [this] { return unlocked_; }});
  }
  // Teardown runs in reverse of construction: the link was built from *store_, so it is dropped
  // before the shared store, and the store before the temporary store that backs it.
  void TearDown() override {
    link_.reset();
    store_.reset();
    temp_.reset();
  }

  // A signed-in device with a cashier unlocked and the business service "cafe".
  void sign_in(json lease = json::object(), std::int64_t business_id = 42,
               std::int64_t user_id = 7) {
    // The token is issued by the test server for this device and user, so relayed calls carry a
    // session it knows; the business and user ids default to 42 and 7, and the stored-copy tests
    // sign in with other pairs.
    DeviceSession session;
    session.business_id = business_id;
    session.device_uuid = "dev-1";
    session.user_id = user_id;
    session.user_name = "Test Cashier";
    session.token = server().add_session("dev-1", user_id);
    session.lease_json = std::move(lease);
    ASSERT_TRUE(save_device_session(*store_, session));
    // The service is saved with surrounding spaces, yet the relayed targets read /cafe/, so the
    // relay trims it; set_service below stores values unchanged to feed the guard.
    ASSERT_TRUE(set_meta(*store_, kBusinessServiceKey, " cafe "));
    // Set last, so every test starts past the lock guard; tests that need a locked cashier reset
    // unlocked_ afterwards.
    unlocked_ = true;
  }
  void set_service(const std::string& service) {
    ASSERT_TRUE(set_meta(*store_, kBusinessServiceKey, service));
  }
  PanelLink& link() { return *link_; }
  // Returns the relayed JSON on success; on failure it records a non-fatal failure with the error
  // text and returns null JSON, so the test goes on and its later expectations fail on content.
  json echo(Result<json> answer) {
    EXPECT_TRUE(answer) << (answer ? "" : app_error_text(answer.error()));
    return answer ? *answer : json();
  }

  std::unique_ptr<ts::TempStore> temp_;
  std::shared_ptr<Storage> store_;
  std::unique_ptr<PanelLink> link_;
  bool unlocked_ = false;
};

TEST_F(PanelRelay, GuardsRunInOrderBeforeAnyServerCall) {
  const AppError no_session = AppError::validation(std::string(kNoSessionText));
  const AppError no_service = AppError::validation(std::string(kNoBusinessServiceText));
  auto request = [&] { return handle_panel_request(link(), "GET", "/orders", json()); };
  auto form = [&] { return handle_panel_form_request(link(), "/orders", json(), {}); };
  auto bootstrap = [&] { return handle_panel_bootstrap(link()); };

  // Wrapping the three entry points in std::function lets one loop show that each reports the
  // missing session first, even with a cashier unlocked.
  for (auto& call : {std::function<Result<json>()>(request), std::function<Result<json>()>(form),
                     std::function<Result<json>()>(bootstrap)}) {
    unlocked_ = true;  // a cashier alone is not enough without a session
    EXPECT_EQ(call().error(), no_session);
  }
  sign_in();
  // With a session but no unlocked cashier, the request and the description are refused as
  // unauthorized before the service is looked at.
  unlocked_ = false;
  EXPECT_EQ(request().error(), AppError::unauthorized());
  EXPECT_EQ(bootstrap().error(), AppError::unauthorized());
  unlocked_ = true;
  // Blank values and values with slashes, dot segments, an inner space or percent escapes all draw
  // the same no-service error from all three calls.
  for (const std::string service : {"", "  \t", "../admin", "cafe/../x", "a b", "%2e%2e"}) {
    SCOPED_TRACE(service);
    set_service(service);
    EXPECT_EQ(request().error(), no_service);
    EXPECT_EQ(form().error(), no_service);
    EXPECT_EQ(bootstrap().error(), no_service);
  }
  // Not one of the refused calls above reached the test server.
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(PanelRelay, RelaysGetAndPostUnderTheBusinessService) {
  sign_in();
  // A GET drops the body it was given (body_size 0, no content type), and a path without a leading
  // slash is joined under the service prefix with its query kept.
  json got = echo(handle_panel_request(link(), "GET", "orders?status=open", json{{"dropped", 1}}));
  EXPECT_EQ(got["method"], "GET");
  EXPECT_EQ(got["target"], "/api/v1/pos/panel/cafe/orders?status=open");
  EXPECT_EQ(got["body_size"], 0);
  EXPECT_TRUE(got["content_type"].is_null());

  // The method is matched without regard to case and sent upper-case; the body goes out as compact
  // JSON with sorted keys, as nlohmann's default object keeps its keys ordered.
  got = echo(handle_panel_request(link(), "pOsT", "/orders/5", json{{"z", 1}, {"a", 2}}));
  EXPECT_EQ(got["method"], "POST");
  EXPECT_EQ(got["target"], "/api/v1/pos/panel/cafe/orders/5");
  EXPECT_EQ(got["body"], json({{"a", 2}, {"z", 1}}));
  EXPECT_EQ(server().requests().back().request.body, R"({"a":2,"z":1})");

  // An empty path targets the service root with its trailing slash, and a null body is sent as the
  // text null.
  got = echo(handle_panel_request(link(), "post", "", json()));
  EXPECT_EQ(got["target"], "/api/v1/pos/panel/cafe/");
  EXPECT_EQ(server().requests().back().request.body, "null");

  // Cleared so the empty check at the end covers only the three refused calls below.
  server().clear_requests();
  auto put = handle_panel_request(link(), "put", "/orders", json());
  ASSERT_FALSE(put);
  EXPECT_EQ(put.error(), AppError::validation(std::string(kPanelMethodPrefix) + "PUT" +
                                              std::string(kPanelMethodSuffix)));
  // With both the method and the path bad, the path error is the one reported.
  auto both_bad = handle_panel_request(link(), "put", "/a/../b", json());
  ASSERT_FALSE(both_bad);
  EXPECT_EQ(both_bad.error(), AppError::validation(std::string(kPanelPathInvalidText)));
  // Percent-encoded dot segments are refused like plain ones, before anything is sent.
  auto encoded = handle_panel_request(link(), "GET", "/%2e%2e/%2e%2e/auth/login", json());
  ASSERT_FALSE(encoded);
  EXPECT_EQ(encoded.error(), AppError::validation(std::string(kPanelPathInvalidText)));
  EXPECT_TRUE(server().requests().empty());

  // A refusal from the server comes back as an error carrying the server's own code.
  server().script(ts::EndpointScript::refusal(ts::Endpoint::panel, 403, "forbidden", "نه"));
  auto refused = handle_panel_request(link(), "GET", "/orders", json());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().server_code(), "forbidden");
}

TEST_F(PanelRelay, FormSendsTextPartsByNameThenThePicture) {
  sign_in();
  // Text parts come out in key order: strings as they are, numbers and objects as their JSON text,
  // the null member left out; the picture follows last under the name image.
  const json body = {{"b", 1}, {"a", "متن \"x\""}, {"c", nullptr}, {"d", {{"y", true}}}};
  json got = echo(
      handle_panel_form_request(link(), "/menu/items", body, {"AAEC/w==", "tea.png", "image/png"}));
  EXPECT_EQ(got["target"], "/api/v1/pos/panel/cafe/menu/items");
  ASSERT_TRUE(got.contains("parts")) << got.dump();
  const json& parts = got["parts"];
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0]["name"], "a");
  EXPECT_EQ(parts[0]["value"], "متن \"x\"");
  EXPECT_EQ(parts[1]["name"], "b");
  EXPECT_EQ(parts[1]["value"], "1");
  EXPECT_EQ(parts[2]["name"], "d");
  EXPECT_EQ(parts[2]["value"], R"({"y":true})");
  EXPECT_EQ(parts[3]["name"], "image");
  EXPECT_EQ(parts[3]["data_base64"], "AAEC/w==");
  EXPECT_EQ(parts[3]["filename"], "tea.png");
  EXPECT_EQ(parts[3]["content_type"], "image/png");

  // Name and type without a picture send no picture; a picture alone has neither.
  got = echo(handle_panel_form_request(link(), "/x", json::array({1}), {"", "a.png", "image/png"}));
  EXPECT_EQ(got["parts"], json::array());
  // A picture without a file name still makes its part, with the file name left null.
  got = echo(handle_panel_form_request(link(), "/x", json(), {"AAEC", std::nullopt, ""}));
  ASSERT_EQ(got["parts"].size(), 1u);
  EXPECT_EQ(got["parts"][0]["name"], "image");
  EXPECT_TRUE(got["parts"][0]["filename"].is_null());

  // Cleared so the final check covers only the refused forms below.
  server().clear_requests();
  // A base64 payload of invalid length is refused as a bad image, with the decoder's message kept
  // as detail.
  auto bad_picture =
      handle_panel_form_request(link(), "/x", json(), {"AAE", std::nullopt, std::nullopt});
  ASSERT_FALSE(bad_picture);
  EXPECT_EQ(bad_picture.error(),
            AppError::validation(std::string(kBadImageText)).with_detail("Invalid input length"));
  // A content type holding a line break is refused as a bad image type, with a non-empty detail.
  auto bad_type = handle_panel_form_request(link(), "/x", json(), {"AAEC", "a", "image\r\nX: 1"});
  ASSERT_FALSE(bad_type);
  EXPECT_EQ(bad_type.error().kind(), ErrorKind::validation);
  EXPECT_EQ(bad_type.error().payload(), kBadImageTypeText);
  EXPECT_FALSE(bad_type.error().detail().empty());
  // Part names and file names become header lines: no control characters in them.
  auto injected_name =
      handle_panel_form_request(link(), "/x", json{{"a\r\nX-Injected: 1", "v"}}, {});
  // Names that would break a header line fail as network errors rather than validation, yet the
  // empty request list below shows nothing was sent.
  ASSERT_FALSE(injected_name);
  EXPECT_EQ(injected_name.error().kind(), ErrorKind::network);
  auto injected_file =
      handle_panel_form_request(link(), "/x", json(), {"AAEC", "a\nb.png", std::nullopt});
  ASSERT_FALSE(injected_file);
  EXPECT_EQ(injected_file.error().kind(), ErrorKind::network);
  EXPECT_TRUE(server().requests().empty());
}

// Indexes a description's controls by key; a repeated key keeps the last control, and at() throws
// when controls or a key is missing.
json controls_by_key(const json& description) {
  json out = json::object();
  for (const json& control : description.at("controls"))
    out[control.at("key").get<std::string>()] = control;
  return out;
}

TEST_F(PanelRelay, DescriptionIsCachedAndServedOfflineForTheSameServiceOnly) {
  // The permit allows only order.create offline under food_full, while the description's own
  // offline allowlist is empty.
  sign_in(json{{"offline_allowlist", {"order.create"}}, {"offline_profile", "food_full"}});
  auto settings = server().settings();
  settings.panel_description = {{"permissions", {"order_create", "order_view"}},
                                {"offline", {{"allowlist", json::array()}}},
                                {"title", "پنل"}};
  server().set_settings(settings);

  json online = echo(handle_panel_bootstrap(link()));
  EXPECT_EQ(online["online"], true);
  EXPECT_EQ(online["cached"], false);
  EXPECT_EQ(online["title"], "پنل");
  ASSERT_EQ(online["controls"].size(), 32u);
  EXPECT_EQ(online["controls"][0], json({{"key", "header.logout"}, {"state", "active"}}));
  EXPECT_EQ(controls_by_key(online)["order.create"],
            json({{"key", "order.create"}, {"permission", "order_create"}, {"state", "active"}}));
  // A successful fetch stores the description exactly as the server sent it, without the online,
  // cached and controls members added to the answer.
  auto stored = get_meta(*store_, kPanelCacheKey);
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ(**stored, settings.panel_description.dump());

  // The server refuses: the stored copy answers, with controls computed offline from the
  // stored permit's allowlist.
  server().script(
      ts::EndpointScript::refusal(ts::Endpoint::panel_bootstrap, 500, "down", "x").always());
  // With the server failing every time, the stored copy answers, marked online false and cached
  // true.
  json offline = echo(handle_panel_bootstrap(link()));
  EXPECT_EQ(offline["online"], false);
  EXPECT_EQ(offline["cached"], true);
  json controls = controls_by_key(offline);
  EXPECT_EQ(controls["order.create"]["state"], "active");
  EXPECT_EQ(controls["order.update"]["state"], "disabled");
  EXPECT_EQ(controls["order.update"]["reason"], std::string(kNotInPermitReason));
  EXPECT_EQ(controls["menu.view"]["state"], "hidden");

  // Another business service never sees this copy: the request's own error answers.
  auto server_settings = server().settings();
  // The server is switched to bistro too, so the request goes out and its failure, the server's
  // down code, is returned instead of the cafe copy.
  server_settings.business.service = "bistro";
  server().set_settings(server_settings);
  set_service("bistro");
  auto other = handle_panel_bootstrap(link());
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().server_code(), "down");

  // A stored copy that does not parse.
  set_service("cafe");
  // A stored copy that is not valid JSON yields the dedicated unreadable error, not the server's
  // failure.
  ASSERT_TRUE(set_meta(*store_, kPanelCacheKey, "{\"unclosed\":"));
  auto unreadable = handle_panel_bootstrap(link());
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), panel_cache_unreadable());
}

TEST_F(PanelRelay, StoredCopyAloneIsAnsweredWithoutAskingTheServer) {
  sign_in();
  const AppError missing = AppError::validation(std::string(kPanelCacheMissingText));
  // Before any fetch nothing is stored, so the stored-copy call reports the copy missing.
  auto before_any = handle_panel_stored_copy(link());
  ASSERT_FALSE(before_any);
  EXPECT_EQ(before_any.error(), missing);

  json online = echo(handle_panel_bootstrap(link()));
  ASSERT_EQ(online["online"], true);
  // Bootstrap requests counted so far, to show the stored-copy call adds none while the server
  // hangs.
  const std::size_t asked = server().requests_to(ts::Endpoint::panel_bootstrap).size();
  // A server that has stopped answering is not asked: the copy comes from the store at once.
  server().hang();
  json stored = echo(handle_panel_stored_copy(link()));
  server().resume();
  EXPECT_EQ(server().requests_to(ts::Endpoint::panel_bootstrap).size(), asked);
  EXPECT_EQ(stored["online"], false);
  EXPECT_EQ(stored["cached"], true);
  // Apart from the online, cached and controls members, the stored answer equals the online one.
  for (const char* name : {"online", "cached", "controls"}) {
    online.erase(name);
    stored.erase(name);
  }
  EXPECT_EQ(stored, online);

  // The guards and the business service as for the description itself.
  set_service("bistro");
  // Under another service the copy counts as missing, the same error as before any fetch.
  auto other = handle_panel_stored_copy(link());
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), missing);
  set_service("cafe");
  ASSERT_TRUE(set_meta(*store_, kPanelCacheKey, "{\"unclosed\":"));
  auto unreadable = handle_panel_stored_copy(link());
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), panel_cache_unreadable());
  unlocked_ = false;
  auto locked = handle_panel_stored_copy(link());
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error(), AppError::unauthorized());
}

TEST_F(PanelRelay, TheStoredCopyIsTheBusinessAndCashiersItWasFetchedFor) {
  sign_in();
  auto settings = server().settings();
  settings.panel_description = {{"permissions", {"order_create"}}, {"title", "business 42"}};
  server().set_settings(settings);
  ASSERT_EQ(echo(handle_panel_bootstrap(link()))["title"], "business 42");
  const AppError missing = AppError::validation(std::string(kPanelCacheMissingText));

  // Another business of the same service, or another cashier, signed in where it was fetched:
  // with the server unreachable neither is shown the first sign-in's description.
  struct Case {
    std::int64_t business_id;
    std::int64_t user_id;
  };
  // Business 43 with cashier 7, then business 42 with cashier 8, each signs in where business 42's
  // cashier 7 fetched the copy; neither is given it.
  for (const Case c : {Case{43, 7}, Case{42, 8}}) {
    SCOPED_TRACE(std::to_string(c.business_id) + "/" + std::to_string(c.user_id));
    ASSERT_TRUE(delete_device_session(*store_));
    sign_in(json::object(), c.business_id, c.user_id);
    // The dropped bootstrap fails as a network error, showing no stored copy stood in for it.
    server().script(ts::EndpointScript::dropped(ts::Endpoint::panel_bootstrap));
    auto offline = handle_panel_bootstrap(link());
    ASSERT_FALSE(offline);
    EXPECT_EQ(offline.error().kind(), ErrorKind::network);
    auto stored = handle_panel_stored_copy(link());
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error(), missing);
  }
  // Its own sign-in again: the copy is there.
  ASSERT_TRUE(delete_device_session(*store_));
  sign_in();
  EXPECT_EQ(echo(handle_panel_stored_copy(link()))["title"], "business 42");
}

TEST_F(PanelRelay, AnAnswerArrivingAfterTheSignInEndedIsNotStored) {
  sign_in();
  auto settings = server().settings();
  settings.panel_description = {{"title", "business 42"}};
  server().set_settings(settings);
  const std::string path = "/panel/cafe/bootstrap";
  // The bootstrap answer is held at the server; waiting up to twenty seconds for it confirms the
  // request arrived before the session is swapped.
  server().hold_path(path);
  auto fetch = std::async(std::launch::async, [this] { return handle_panel_bootstrap(link()); });
  ASSERT_TRUE(server().wait_for_held_at(path, 1, std::chrono::seconds(20)));

  // The device logs out and business 43 of the same service signs in while the answer waits.
  ASSERT_TRUE(delete_device_session(*store_));
  sign_in(json::object(), 43, 7);
  // Released only after business 43 signed in; the fetch's own result is discarded, as the check
  // is on the store.
  server().release_path(path);
  static_cast<void>(fetch.get());

  // Nothing was written under the cache key, so an answer for the ended sign-in is never kept for
  // the new one, and the dropped fetch below finds no copy.
  EXPECT_EQ(*get_meta(*store_, kPanelCacheKey), std::nullopt);
  server().script(ts::EndpointScript::dropped(ts::Endpoint::panel_bootstrap));
  auto offline = handle_panel_bootstrap(link());
  ASSERT_FALSE(offline);
  EXPECT_EQ(offline.error().kind(), ErrorKind::network);
}

// A failed fetch with no stored copy returns the network error itself.
TEST_F(PanelRelay, WithoutACopyTheFailureAnswers) {
  sign_in();
  server().script(ts::EndpointScript::dropped(ts::Endpoint::panel_bootstrap));
  auto got = handle_panel_bootstrap(link());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind(), ErrorKind::network);
}

// A description that is not an object comes back unchanged, with no members added, and is still
// stored: the second fetch is dropped yet answers the same array.
TEST_F(PanelRelay, ArrayDescriptionIsAnsweredUnchangedAndStillCached) {
  sign_in();
  auto settings = server().settings();
  settings.panel_description = json::array({1, "two"});
  server().set_settings(settings);
  EXPECT_EQ(echo(handle_panel_bootstrap(link())), json::array({1, "two"}));
  server().script(ts::EndpointScript::dropped(ts::Endpoint::panel_bootstrap));
  EXPECT_EQ(echo(handle_panel_bootstrap(link())), json::array({1, "two"}));
}

// Builds descriptions directly, with no server or store, to trace which offline allowlist and
// profile are used: the description's or the stored permit's.
TEST(PanelDescription, AllowlistAndProfileFallBackToTheStoredPermit) {
  DeviceSession session;
  // The permit names invoice.create but not order.create, so order.create's state shows whether
  // the permit decided.
  session.lease_json = {{"offline_allowlist", {"invoice.create", 5}},
                        {"offline_profile", "universal_min"}};
  const json permissions = {"order_create"};
  struct Case {
    json offline;
    bool online;
    std::string invoice_state;
    std::string order_state;
  };
  const std::vector<Case> cases = {
      // Online without an offline member: the permit's allowlist and profile.
      {json(), true, "active", "active"},
      // An allowlist without a string element does not count; the permit's stands in.
      {json{{"allowlist", {1, 2}}}, true, "active", "active"},
      // Online the description's own profile wins, even when empty.
      {json{{"profile", ""}}, true, "hidden", "active"},
      // Offline the stored permit alone decides: what the description allows but the permit
      // refuses is not offered, and the permit's profile stands.
      {json(), false, "active", "disabled"},
      {json{{"profile", "food_full"}, {"allowlist", {"order.create"}}}, false, "active",
       "disabled"},
      {json{{"profile", ""}}, false, "active", "disabled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offline.dump() + (c.online ? " online" : " offline"));
    json description = {{"permissions", permissions}};
    // A null offline entry in a case means the description has no offline member at all.
    if (!c.offline.is_null()) description["offline"] = c.offline;
    auto built = build_panel_bootstrap(description, session, c.online);
    ASSERT_TRUE(built);
    EXPECT_EQ(controls_by_key(*built)["invoice.create"]["state"], c.invoice_state);
    EXPECT_EQ(controls_by_key(*built)["order.create"]["state"], c.order_state);
  }
  // Offline with a "food_full" permit that names the invoice: hidden, as the register refuses
  // every invoice under that profile; the orders it names are offered.
  session.lease_json = {{"offline_allowlist", {"invoice.create", "order.create"}},
                        {"offline_profile", "food_full"}};
  // What the register does not run through its offline operations (printing) keeps the
  // description's word.
  auto food = build_panel_bootstrap(
      json{{"permissions", permissions},
           {"offline",
            {{"profile", "universal_min"}, {"allowlist", {"invoice.create", "receipt.print"}}}}},
      session, false);
  // Under food_full the invoice is hidden though both lists name it, while receipt.print, named
  // only by the description, stays active.
  ASSERT_TRUE(food);
  EXPECT_EQ(controls_by_key(*food)["invoice.create"]["state"], "hidden");
  EXPECT_EQ(controls_by_key(*food)["order.create"]["state"], "active");
  EXPECT_EQ(controls_by_key(*food)["receipt.print"]["state"], "active");
  // A description that is not an object is returned as it is, even online.
  auto text = build_panel_bootstrap(json("plain"), session, true);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, json("plain"));
}

}  // namespace
}  // namespace zelkor::api_test
