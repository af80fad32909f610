#include <curl/curl.h>

#include "test_server_fixture.h"

namespace zelkor::test_support::fixture {
namespace {

// The default login answers with token, device, user, business, offline profile and a signed
// lease, and starts a per-device permit counter.
TEST_F(TestServerTest, LoginIssuesTokenEchoesDeviceAndSignsPermit) {
  // Called with no device, login uses kDevice, which the echoed device uuid below confirms.
  const json data = login();
  ASSERT_TRUE(data.is_object());
  EXPECT_TRUE(data["token"].is_string());
  EXPECT_EQ(data["device"], (json{{"uuid", kDevice}, {"business_id", 42}}));
  EXPECT_EQ(data["user"], (json{{"id", 7}, {"name", "Test Cashier"}}));
  EXPECT_EQ(data["business"]["service"], "cafe");
  EXPECT_EQ(data["offline_profile"], "food_full");

  const json& permit = data["lease"];
  // permit_verifies checks the lease signature against the server's base64 public key.
  EXPECT_TRUE(permit_verifies(permit, server_->public_key_base64()));
  EXPECT_EQ(permit["device_id"], kDevice);
  EXPECT_EQ(permit["issued_at"], "2026-01-01T00:00:00Z");
  // The first permit for a device has counter 1.
  EXPECT_EQ(permit["counter"], 1);

  // Refreshes count up per device; another device has its own counter.
  const std::string token = data["token"];
  // A refresh for the same device issues counter 2, still signed by the same key.
  const json refreshed = data_of(call("POST", "/lease/refresh", json::object(), token));
  EXPECT_EQ(refreshed["lease"]["counter"], 2);
  EXPECT_TRUE(permit_verifies(refreshed["lease"], server_->public_key_base64()));
  // A second device starts its own counter at 1 and leaves kDevice's counter at 2.
  EXPECT_EQ(login("11111111-2222-4333-8444-555555555555")["lease"]["counter"], 1);
  EXPECT_EQ(server_->last_permit_counter(kDevice), 2);

  // The login request is recorded as sent, without a bearer token.
  const auto logins = server_->requests_to(Endpoint::login);
  // Two logins were logged: kDevice's and the second device's, in that order.
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[0].request.target, "/api/v1/pos/auth/login");
  // The login request carries no Authorization header, since the token does not exist yet.
  EXPECT_FALSE(logins[0].request.header("Authorization"));
  EXPECT_EQ(json::parse(logins[0].request.body)["device_uuid"], kDevice);
}

// Each permit setting is copied into the issued lease as set, and the lease still verifies.
TEST_F(TestServerTest, PermitSettingsApplyToIssuedPermits) {
  // settings() gives a copy; nothing changes until set_settings.
  auto settings = server_->settings();
  settings.permit.offline_profile = "universal_min";
  settings.permit.offline_allowlist = {"invoice.create"};
  // The permit's device_id is taken from the settings, not from the device that logged in.
  settings.permit.device_id = "someone-else";
  settings.permit.send_public_key = false;
  // The expiry text is passed through unchanged, even without a time zone offset.
  settings.permit.lease_expires_at = "2026-01-01T10:00:00";  // no offset
  settings.business.sent_at_login = false;
  server_->set_settings(settings);

  const json data = login();
  // With sent_at_login false the login answer's business is null.
  EXPECT_TRUE(data["business"].is_null());
  EXPECT_EQ(data["offline_profile"], "universal_min");
  const json& permit = data["lease"];
  EXPECT_EQ(permit["device_id"], "someone-else");
  EXPECT_EQ(permit["offline_allowlist"], json::array({"invoice.create"}));
  EXPECT_EQ(permit["lease_expires_at"], "2026-01-01T10:00:00");
  // Leaving public_key out of the lease does not break its signature check against the server's
  // key.
  EXPECT_FALSE(permit.contains("public_key"));
  EXPECT_TRUE(permit_verifies(permit, server_->public_key_base64()));
}

// Each refusal keeps the envelope: success false and a message text under data.
TEST_F(TestServerTest, RefusalsOfLoginAndTokens) {
  struct Case {
    std::string path;
    json body;
    std::optional<std::string> token;
    int status;
  };
  // Wrong password 401, unknown business_id 404, missing fields 422, no token or a bad token 401,
  // unknown path 404.
  const Case cases[] = {
      {"/auth/login",
       {{"username", "cashier"},
        {"password", "wrong"},
        {"device_uuid", kDevice},
        {"business_id", nullptr}},
       std::nullopt,
       401},
      {"/auth/login",
       {{"username", "cashier"},
        {"password", "secret"},
        {"device_uuid", kDevice},
        {"business_id", 99}},
       std::nullopt,
       404},
      {"/auth/login", {{"username", "cashier"}}, std::nullopt, 422},
      {"/devices/heartbeat", json::object(), std::nullopt, 401},
      {"/devices/heartbeat", json::object(), std::string("not-a-token"), 401},
      {"/no/such/endpoint", json::object(), std::nullopt, 404},
  };
  for (const auto& c : cases) {
    const auto answer = call("POST", c.path, c.body, c.token);
    EXPECT_EQ(answer.status, c.status) << c.path << " " << c.body.dump();
    const json body = answer.json();
    EXPECT_EQ(body["success"], false) << answer.body;
    EXPECT_TRUE(body["data"]["message"].is_string());
  }
  // A body that is not JSON.
  const auto bad = raw_http_exchange(server_->port(),
                                     http_request_text("POST", "/api/v1/pos/auth/login", "{nope"));
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  EXPECT_EQ(bad->json()["data"]["code"], "invalid_json");
}

// Heartbeat data reflects the fixture clock and the min_app_version setting, and carries a lease
// only when heartbeat_offers_permit is set.
TEST_F(TestServerTest, HeartbeatCarriesServerTimeMinimumVersionAndOfferedPermit) {
  const std::string token = login()["token"];
  // Ninety seconds on, the server time ends in 00:01:30; min_app_version defaults to an empty
  // text.
  clock_.advance(std::chrono::seconds(90));
  json data = data_of(call("POST", "/devices/heartbeat", json::object(), token));
  EXPECT_EQ(data, (json{{"server_time", "2026-01-01T00:01:30Z"}, {"min_app_version", ""}}));

  auto settings = server_->settings();
  // A reset min_app_version leaves the key out of the answer instead of sending null.
  settings.min_app_version.reset();
  settings.server_time_text = "not a time";
  settings.heartbeat_offers_permit = true;
  server_->set_settings(settings);
  data = data_of(call("POST", "/devices/heartbeat", json::object(), token));
  EXPECT_FALSE(data.contains("min_app_version"));
  EXPECT_EQ(data["server_time"], "not a time");
  // The offered permit is the device's second, login having issued counter 1.
  EXPECT_EQ(data["lease"]["counter"], 2);
}

// Push results come back in request order; versions are texts, and an edit must name the current
// version as base_version.
TEST_F(TestServerTest, PushedOrdersCarryVersionsDuplicatesAndConflicts) {
  const std::string token = login()["token"];
  const json order_payload = {{"items", json::array()},
                              {"local_number", "ORD-0b7e3f7a-000001"},
                              {"note", ""},
                              {"settled", false},
                              {"status", "pending"},
                              {"table", "5"},
                              {"total", 90000}};
  // Both operations are new, so both are synced and the order starts at version "1".
  json results = push(token, {operation("o-1", "order.create", order_payload),
                              operation("i-1", "invoice.create", {{"total", 1000}})})["results"];
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]["status"], "synced");
  EXPECT_EQ(results[0]["server_version"], "1");
  const json order_id = results[0]["server_id"];
  EXPECT_EQ(results[1]["status"], "synced");

  // The same client_uuid again answers duplicate with the first outcome; an edit based on the
  // current version goes through and moves the version on; one based on the old version now
  // conflicts; a status edit on an unknown order fails.
  results = push(
      token,
      {operation("o-1", "order.create", order_payload),
       operation("i-1", "invoice.create", {{"total", 1000}}),
       operation("e-1", "order.status",
                 {{"base_version", "1"}, {"local_uuid", "o-1"}, {"status", "ready"}}),
       operation("e-2", "order.settle",
                 {{"base_version", "1"}, {"local_uuid", "o-1"}, {"payment_method", "cash"}}),
       operation(
           "e-3", "order.status",
           {{"base_version", nullptr}, {"local_uuid", "o-x"}, {"status", "ready"}})})["results"];
  // o-1 and i-1 repeat earlier client_uuids and answer duplicate with the first server_id; e-1
  // names version "1" and moves the order to "2"; e-2 still names "1" and conflicts; e-3 names
  // unknown local_uuid "o-x" and fails.
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[0]["status"], "duplicate");
  EXPECT_EQ(results[0]["server_id"], order_id);
  EXPECT_EQ(results[1]["status"], "duplicate");
  EXPECT_EQ(results[2]["status"], "synced");
  EXPECT_EQ(results[2]["server_version"], "2");
  EXPECT_EQ(results[3]["status"], "conflict");
  EXPECT_EQ(results[3]["conflict"]["type"], "version_mismatch");
  EXPECT_EQ(results[4]["status"], "failed");
  EXPECT_TRUE(results[4]["message"].is_string());

  // The duplicate, conflicting and failed operations created no second order.
  const auto orders = server_->orders();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].status, "ready");
  EXPECT_EQ(orders[0].version, 2);
  // All 7 operations sent (2 in the first push, 5 in the second) are logged, duplicates and
  // refusals included.
  EXPECT_EQ(server_->pushed_operations().size(), 7u);
}

// An empty cursor starts from the first change; a pull with a given cursor always returns the same
// page, and ack only records the cursor.
TEST_F(TestServerTest, PullServesChangesFromTheClientsCursorAndAcksAreRecorded) {
  const std::string token = login()["token"];
  // The seeded menu is the first page of changes.
  json first = data_of(call("POST", "/sync/pull", json{{"cursor", ""}}, token));
  EXPECT_EQ(first["menu"].size(), 4u);
  EXPECT_EQ(first["profile"], "food_full");
  EXPECT_TRUE(first["orders"].empty());
  const std::string cursor = first["cursor"];

  push(token, {operation("o-1", "order.create", {{"status", "pending"}, {"total", 5}}),
               operation("x-1", "expense.create", {{"amount", 300}, {"category", "rent"}}),
               operation("m-1", "menu.price",
                         {{"base_version", "1"}, {"item_id", 101}, {"price", 50000}}, "1")});
  // This server-side status change moves the order to version 2, and the pull below shows that
  // newest state once.
  server_->set_order_status("o-1", "trashed", false);

  // From the client's cursor: the order once, in its newest state; asking again with the same
  // cursor (a client that lost its save) gives the same page.
  json page = data_of(call("POST", "/sync/pull", json{{"cursor", cursor}}, token));
  // The order appears once, with its latest status and version, and keyed by the client's uuid.
  ASSERT_EQ(page["orders"].size(), 1u);
  EXPECT_EQ(page["orders"][0]["status"], "trashed");
  EXPECT_EQ(page["orders"][0]["version"], "2");
  EXPECT_EQ(page["orders"][0]["client_uuid"], "o-1");
  // Only the repriced menu item changed after the cursor, now at version "2".
  ASSERT_EQ(page["menu"].size(), 1u);
  EXPECT_EQ(page["menu"][0]["price"], 50000);
  EXPECT_EQ(page["menu"][0]["version"], "2");
  EXPECT_EQ(page["expenses"].size(), 1u);
  // Repeating the cursor gives an identical page, so pulling does not advance any server-side
  // position.
  EXPECT_EQ(data_of(call("POST", "/sync/pull", json{{"cursor", cursor}}, token)), page);

  const std::string next = page["cursor"];
  // The page's own cursor is past every change, so nothing is left.
  EXPECT_TRUE(data_of(call("POST", "/sync/pull", json{{"cursor", next}}, token))["orders"].empty());
  // A cursor the server never issued is refused with 400.
  EXPECT_EQ(call("POST", "/sync/pull", json{{"cursor", "bogus"}}, token).status, 400);

  // Ack echoes the cursor and logs it with the device from the token.
  EXPECT_EQ(data_of(call("POST", "/sync/ack", json{{"cursor", next}}, token))["cursor"], next);
  const auto acks = server_->acknowledgements();
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(acks[0].device_uuid, kDevice);
  EXPECT_EQ(acks[0].cursor, next);

  // The catalog snapshot carries the whole menu and no cursor.
  const json snapshot = data_of(call("GET", "/catalog/snapshot", std::nullopt, token));
  // The snapshot holds all 4 menu items regardless of any cursor.
  EXPECT_EQ(snapshot["menu"].size(), 4u);
  EXPECT_FALSE(snapshot.contains("cursor"));
}

// With pages of 3, the 4 seeded items take two pulls: 3 items with cursor "3", then 1 item with
// cursor "4", the position after the last change served.
TEST_F(TestServerTest, SmallPagesLetTheCursorWalk) {
  auto settings = server_->settings();
  settings.pull_page_size = 3;
  server_->set_settings(settings);
  const std::string token = login()["token"];
  const json first = data_of(call("POST", "/sync/pull", json{{"cursor", ""}}, token));
  EXPECT_EQ(first["menu"].size(), 3u);
  EXPECT_EQ(first["cursor"], "3");
  const json second = data_of(call("POST", "/sync/pull", json{{"cursor", "3"}}, token));
  EXPECT_EQ(second["menu"].size(), 1u);
  EXPECT_EQ(second["cursor"], "4");
}

// A queued job is given out by one claim only, then completed by id through the path.
TEST_F(TestServerTest, PrintJobsAreClaimedOnceAndCompleted) {
  const std::string token = login()["token"];
  // queue_print_job returns the new job's id; the payload text is handed back unchanged on claim.
  const std::int64_t id = server_->queue_print_job("G0A=");
  json claim = data_of(call("POST", "/print/jobs/claim", json::object(), token));
  EXPECT_EQ(claim["job"], (json{{"id", id}, {"payload_base64", "G0A="}}));
  // The only job is already claimed, so a second claim gets a null job.
  EXPECT_TRUE(data_of(call("POST", "/print/jobs/claim", json::object(), token))["job"].is_null());

  const std::string path = "/print/jobs/" + std::to_string(id) + "/complete";
  // The completion answer echoes only id and status.
  EXPECT_EQ(data_of(call("POST", path, json{{"error", nullptr}, {"status", "printed"}}, token)),
            (json{{"id", id}, {"status", "printed"}}));
  const auto jobs = server_->print_jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].state, PrintJob::State::completed);
  EXPECT_EQ(jobs[0].completion_status, "printed");
  // A null error leaves completion_error empty; claimed_by comes from the token's device.
  EXPECT_FALSE(jobs[0].completion_error);
  EXPECT_EQ(jobs[0].claimed_by, kDevice);

  // An id with no job answers 404.
  EXPECT_EQ(
      call("POST", "/print/jobs/-5/complete", json{{"error", "x"}, {"status", "failed"}}, token)
          .status,
      404);
}

// Bootstrap describes the business; any other path under the business is relayed by echoing
// method, path, content type and body.
TEST_F(TestServerTest, PanelBootstrapAndRelayedPathsEchoWhatTheyReceived) {
  const std::string token = login()["token"];
  const json description = data_of(call("GET", "/panel/cafe/bootstrap", std::nullopt, token));
  EXPECT_EQ(description["business"]["id"], 42);
  EXPECT_EQ(description["offline"]["profile"], "food_full");
  EXPECT_TRUE(description["permissions"].is_array());

  // The echoed path drops the /panel/cafe prefix and keeps the query string still encoded.
  const json get =
      data_of(call("GET", "/panel/cafe/orders/open?page=2&q=%20x", std::nullopt, token));
  EXPECT_EQ(get["method"], "GET");
  EXPECT_EQ(get["path"], "/orders/open?page=2&q=%20x");
  EXPECT_TRUE(get["body"].is_null());

  // json(nullptr) goes out as the four bytes null, so body_size is 4 and the parsed body is null.
  const json post = data_of(call("POST", "/panel/cafe/orders/note", json(nullptr), token));
  EXPECT_EQ(post["method"], "POST");
  EXPECT_EQ(post["content_type"], "application/json");
  EXPECT_EQ(post["body_size"], 4);  // the text null
  EXPECT_TRUE(post["body"].is_null());

  // Another business gets 404; the panel log below holds two entries, the GET and the POST.
  EXPECT_EQ(call("GET", "/panel/other/bootstrap", std::nullopt, token).status, 404);
  const auto relayed = server_->requests_to(Endpoint::panel);
  ASSERT_EQ(relayed.size(), 2u);
  EXPECT_EQ(relayed[0].request.target, "/api/v1/pos/panel/cafe/orders/open?page=2&q=%20x");
}

// The business's server backups as the server keeps them: the status tells the day's allowance
// (the relay posts the body null), each snapshot spends one, and none is left after the last.
TEST_F(TestServerTest, BackupStatusTellsTheAllowanceThatEachSnapshotSpends) {
  // The quota starts at 3 of 3; each snapshot lowers remaining by one, and a snapshot at 0 is
  // refused.
  const std::string token = login()["token"];
  const json quota = data_of(call("POST", "/panel/cafe/backup/status", json(nullptr), token));
  EXPECT_EQ(quota, (json{{"quota", {{"unlimited", false}, {"remaining", 3}, {"limit", 3}}}}));
  // Three snapshots leave 2, 1 and 0.
  for (int left : {2, 1, 0}) {
    const json taken = data_of(call("POST", "/panel/cafe/backup/snapshot", json(nullptr), token));
    EXPECT_EQ(taken["quota"]["remaining"], left);
    EXPECT_TRUE(taken["snapshot"]["created_at"].is_string());
  }
  // The fourth snapshot is refused with 429, and the status still reports 0 remaining.
  const auto refused = call("POST", "/panel/cafe/backup/snapshot", json(nullptr), token);
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(data_of(call("POST", "/panel/cafe/backup/status", json(nullptr),
                         token))["quota"]["remaining"],
            0);
  // The backup status path takes POST only, so GET gets 405.
  EXPECT_EQ(call("GET", "/panel/cafe/backup/status", std::nullopt, token).status, 405);

  auto settings = server_->settings();
  // The quota setting replaces the whole object, and snapshots then answer with it as given.
  settings.backup_quota = {{"unlimited", true}};
  server_->set_settings(settings);
  EXPECT_EQ(data_of(call("POST", "/panel/cafe/backup/snapshot", json(nullptr), token))["quota"],
            (json{{"unlimited", true}}));
}

// libcurl's mime form, sent after an "Expect: 100-continue", against the server's own parser.
TEST_F(TestServerTest, MultipartFormFromLibcurlIsEchoedPartByPart) {
  // libcurl builds the multipart body; the server must answer "100 Continue" before libcurl sends
  // it, then echo each part.
  const std::string token = login()["token"];
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  curl_mime* mime = curl_mime_init(curl);
  curl_mimepart* part = curl_mime_addpart(mime);
  curl_mime_name(part, "name");
  // A short non-ASCII text value; CURL_ZERO_TERMINATED makes libcurl measure it with strlen.
  curl_mime_data(part, "\xda\xa9\xdb\x8c\xda\xa9", CURL_ZERO_TERMINATED);
  // 300 * 1024 = 307200 bytes of one repeated byte, checked as the part size at 561.
  const std::string image(300 * 1024, '\x89');
  part = curl_mime_addpart(mime);
  curl_mime_name(part, "image");
  curl_mime_data(part, image.data(), image.size());
  curl_mime_filename(part, "cake.png");
  curl_mime_type(part, "image/png");
  const std::string url = server_->base_url() + "/api/v1/pos/panel/cafe/menu/items";
  const std::string bearer = "Authorization: Bearer " + token;
  curl_slist* headers = curl_slist_append(nullptr, bearer.c_str());
  // Sets Expect explicitly so the wait for "100 Continue" happens whatever the body size.
  headers = curl_slist_append(headers, "Expect: 100-continue");
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  // Longer than the whole time-out: without the server's "100 Continue" the upload never starts.
  curl_easy_setopt(curl, CURLOPT_EXPECT_100_TIMEOUT_MS, 60000L);
  // The unary + turns the captureless lambda into a plain function pointer, the form the variadic
  // curl_easy_setopt needs; returning size * count tells libcurl all bytes were taken.
  curl_easy_setopt(
      curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
        static_cast<std::string*>(out)->append(data, size * count);
        return size * count;
      });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(curl);
  // The status is read before cleanup, and every libcurl object is freed before the asserts so a
  // failed assert leaks nothing.
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_mime_free(mime);
  curl_easy_cleanup(curl);
  ASSERT_EQ(code, CURLE_OK) << curl_easy_strerror(code);
  EXPECT_EQ(status, 200);

  // Parsing without exceptions turns a non-JSON body into a discarded value, so the assert below
  // fails with the body's start printed instead of throwing.
  const json echo = json::parse(body, nullptr, false)["data"];
  ASSERT_TRUE(echo["parts"].is_array()) << body.substr(0, 300);
  ASSERT_EQ(echo["parts"].size(), 2u);
  EXPECT_EQ(echo["parts"][0]["name"], "name");
  EXPECT_EQ(echo["parts"][0]["value"], "\xda\xa9\xdb\x8c\xda\xa9");
  // A part with no filename is echoed with a null filename.
  EXPECT_TRUE(echo["parts"][0]["filename"].is_null());
  EXPECT_EQ(echo["parts"][1]["filename"], "cake.png");
  EXPECT_EQ(echo["parts"][1]["content_type"], "image/png");
  EXPECT_EQ(echo["parts"][1]["size"], image.size());
  // libcurl waited for the interim "100 Continue" before sending the body.
  const auto forms = server_->requests_to(Endpoint::panel);
  ASSERT_EQ(forms.size(), 1u);
  // The logged request kept libcurl's Expect header, so the upload went through the continue step.
  EXPECT_EQ(forms[0].request.header("Expect"), "100-continue");
}

}  // namespace
}  // namespace zelkor::test_support::fixture
