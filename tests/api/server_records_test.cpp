// The strict reading of the server's records: required and defaulted members, nulls, the array
// form and its counts, strict member types, and which failure wins.
#include "api/server_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zelkor {
namespace {

using nlohmann::json;

// Every reader under one name, giving only its failure message ("" on success).
using Probe = std::function<std::string(json)>;

// Turns one reader into a Probe: a result that tests true gives "", a failure gives its error
// text, so readers of different record types share one map and every case compares plain strings.
template <class F>
Probe probe(F reader) {
  return [reader](json value) {
    auto got = reader(std::move(value));
    return got ? std::string() : got.error();
  };
}

// Built once on first use; at() throws for a record name missing from the map, so a mistyped case
// fails instead of being skipped.
const std::map<std::string, Probe>& readers() {
  static const std::map<std::string, Probe> all = {
      {"LoginResponse", probe(login_response_from_value)},
      {"BusinessInfo", probe(business_info_from_value)},
      {"DeviceInfo", probe(device_info_from_value)},
      {"LoginUser", probe(login_user_from_value)},
      {"HeartbeatResponse", probe(heartbeat_response_from_value)},
      {"LeaseResponse", probe(lease_response_from_value)},
      {"PushResponse", probe(push_response_from_value)},
      {"ClaimPrintJobResponse", probe(claim_print_job_response_from_value)},
      {"PrintJobPayload", probe(print_job_payload_from_value)},
  };
  return all;
}

// One expectation; input is run through json::parse before reading, so it must be valid JSON text
// even when the record should be refused.
struct ReadCase {
  std::string record;
  std::string input;    // JSON text
  std::string message;  // "" when the record reads
};

TEST(ServerRecords, ReadOrFailWithTheFirstMessage) {
  // Smallest accepted object form: business is left out and lease is an empty object, as lease
  // takes any JSON value in these cases.
  const std::string login_ok =
      R"({"token":"t","offline_profile":"food_full","device":{"uuid":"d","business_id":1},)"
      R"("user":{"id":7},"lease":{}})";
  // Besides missing members, the cases pin which failure is reported when several apply: with
  // device and user both null only device is named, and with business_id true before uuid 5 the
  // boolean is named. The array form takes members by position (token, offline_profile, business,
  // device, user, lease), and a seventh element is refused. Integers are strict: 12.0, 1e3 (shown
  // as 1000.0) and "12" are refused, and 9223372036854775808, one above the largest i64, is an
  // invalid value. An absent optional member defaults, but an explicit null is refused except for
  // business, lease and job.
  const std::vector<ReadCase> cases = {
      {"LoginResponse", login_ok, ""},
      {"LoginResponse", "{}", "missing field `token`"},
      // A token goes into every later request's header: empty or with a line break it is none.
      {"LoginResponse",
       R"({"token":"","offline_profile":"p","device":{"uuid":"d","business_id":1},)"
       R"("user":{"id":7},"lease":{}})",
       "invalid value: string \"\", expected a token"},
      {"LoginResponse",
       R"({"token":"t\r\nX-Evil: 1","offline_profile":"p","device":{"uuid":"d","business_id":1},)"
       R"("user":{"id":7},"lease":{}})",
       "invalid value: string \"t\\r\\nX-Evil: 1\", expected a token"},
      {"LoginResponse",
       R"({"token":"t","offline_profile":"p","device":null,"user":null,"lease":1})",
       "invalid type: null, expected struct DeviceInfo"},
      {"LoginResponse",
       R"({"token":"t","offline_profile":"p","device":{"uuid":"d"},"user":{"id":1},"lease":1})",
       "missing field `business_id`"},
      {"LoginResponse",
       R"({"Token":"t","offline_profile":"p","device":["d",1],"user":[1],"lease":1})",
       "missing field `token`"},
      {"LoginResponse", R"({"token":"t","offline_profile":"p","device":["d",1],"user":[1]})",
       "missing field `lease`"},
      {"LoginResponse", R"(["t","p",null,["d",1],[1,"n"],{"any":true}])", ""},
      {"LoginResponse", R"(["t","p"])",
       "invalid length 3, expected struct LoginResponse with 6 elements"},
      {"LoginResponse", R"(["t","p",null,["d",1],[1,"n"],{},7])",
       "invalid length 7, expected fewer elements in array"},
      {"LoginResponse", "null", "invalid type: null, expected struct LoginResponse"},
      {"LoginResponse", R"("text")",
       "invalid type: string \"text\", expected struct LoginResponse"},
      {"BusinessInfo", "{}", ""},
      {"BusinessInfo", R"({"id":null})", "invalid type: null, expected i64"},
      {"DeviceInfo", R"({"uuid":"d","business_id":12.0})",
       "invalid type: floating point `12.0`, expected i64"},
      {"DeviceInfo", R"({"uuid":"d","business_id":"12"})",
       "invalid type: string \"12\", expected i64"},
      {"DeviceInfo", R"({"uuid":"d","business_id":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"DeviceInfo", R"({"uuid":"d","business_id":1e3})",
       "invalid type: floating point `1000.0`, expected i64"},
      {"DeviceInfo", R"({"business_id":true,"uuid":5})",
       "invalid type: boolean `true`, expected i64"},
      {"DeviceInfo", R"(["d"])", "invalid length 1, expected struct DeviceInfo with 2 elements"},
      {"LoginUser", R"({"id":1,"name":null})", "invalid type: null, expected a string"},
      {"HeartbeatResponse", R"({"server_time":"x"})", ""},
      {"HeartbeatResponse", R"({"server_time":"x","min_app_version":null})",
       "invalid type: null, expected a string"},
      {"HeartbeatResponse", "[]",
       "invalid length 0, expected struct HeartbeatResponse with 3 elements"},
      {"LeaseResponse", R"({"lease":null})", ""},
      {"LeaseResponse", "{}", "missing field `lease`"},
      {"LeaseResponse", "[]", "invalid length 0, expected struct LeaseResponse with 1 element"},
      {"PushResponse", R"({"results":[]})", ""},
      {"PushResponse", R"({"results":{}})", "invalid type: map, expected a sequence"},
      {"PushResponse", R"({"results":null})", "invalid type: null, expected a sequence"},
      {"ClaimPrintJobResponse", "{}", ""},
      {"ClaimPrintJobResponse", "[]", ""},
      {"ClaimPrintJobResponse", R"({"job":null})", ""},
      {"ClaimPrintJobResponse", R"({"job":{"payload_base64":"AA=="}})", "missing field `id`"},
      {"ClaimPrintJobResponse", R"({"job":[]})",
       "invalid length 0, expected struct PrintJobPayload with 2 elements"},
      {"PrintJobPayload", R"({"id":-5})", ""},
  };
  // SCOPED_TRACE tags any failure with the record and input, since every case shares the one
  // EXPECT below.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.record + " " + c.input);
    EXPECT_EQ(readers().at(c.record)(json::parse(c.input)), c.message);
  }
}

TEST(ServerRecords, ValuesLandInTheirMembers) {
  // device arrives in array form with a negative business_id, an empty offline_profile is accepted
  // unlike an empty token, and the unknown extra member is ignored.
  auto login = login_response_from_value(
      json::parse(R"({"token":"t","offline_profile":"","business":{},"device":["d",-5],)"
                  R"("user":{"id":7,"name":"علی"},"lease":null,"extra":{"ignored":[1,2]}})"));
  ASSERT_TRUE(login) << login.error();
  // An empty business object reads as a default BusinessInfo, and lease null stays a JSON null
  // rather than an error.
  EXPECT_EQ(login->business, BusinessInfo{});
  EXPECT_EQ(login->device, (DeviceInfo{"d", -5}));
  EXPECT_EQ(login->user, (LoginUser{7, "علی"}));
  EXPECT_TRUE(login->lease.is_null());

  // business null reads as no business at all, and lease takes a plain number.
  auto no_business = login_response_from_value(json::parse(
      R"({"token":"t","offline_profile":"p","business":null,"device":["d",1],"user":[1],"lease":1})"));
  ASSERT_TRUE(no_business);
  EXPECT_FALSE(no_business->business);

  // An absent min_app_version defaults to "", and lease null reads as no lease; the array form
  // below fills server_time, min_app_version and lease by position.
  auto heartbeat =
      heartbeat_response_from_value(json::parse(R"({"server_time":"s","lease":null})"));
  ASSERT_TRUE(heartbeat);
  EXPECT_EQ(heartbeat->min_app_version, "");
  EXPECT_FALSE(heartbeat->lease);
  auto offered = heartbeat_response_from_value(json::parse(R"(["s","1.0.9",{"c":1}])"));
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->min_app_version, "1.0.9");
  EXPECT_EQ(offered->lease, json({{"c", 1}}));

  // payload_base64 defaults to "" when only id is given.
  auto job = print_job_payload_from_value(json::parse(R"({"id":3})"));
  ASSERT_TRUE(job);
  EXPECT_EQ(*job, (PrintJobPayload{3, ""}));

  // results keeps each element as given, in order, null included.
  auto push = push_response_from_value(json::parse(R"({"results":[{"a":1},2,null]})"));
  ASSERT_TRUE(push);
  EXPECT_EQ(push->results, (std::vector<json>{json{{"a", 1}}, json(2), json()}));
}

}  // namespace
}  // namespace zelkor
