// The HTTP stand-in: the world clock's answer at the zone offset, canned replies ahead of it,
// error statuses, the failure modes of the settings, the refusal of plain-HTTP and malformed
// addresses, and answers that arrive on a later frame, once, and never after the run is gone.

#include <nlohmann/json.hpp>

#include "PlatformFixture.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/LocalHttpClient.h"

using namespace engine;
using platform_test::PlatformTest;

namespace {

// Requests go through Fetch, which turns the callback interface into a plain return value while
// checking its timing: no answer inside Get, then exactly one over the following frames. A test
// shapes the replies either through httpExtra, which must be set before Start(), or by changing
// Settings() on the live client between requests. The delay test calls Get directly, because it
// needs to look at the time before the answer. The address parser is tested on its own at the end,
// without a run.
class HttpTest : public PlatformTest {
protected:
    HttpResponse Fetch(const std::string& url) {
        std::optional<HttpResponse> got;
        int calls = 0;
        HttpClient::Current()->Get(url, [&](HttpResponse r) { got = std::move(r), ++calls; });
        EXPECT_FALSE(got) << "an answer never comes inside the call";
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void. After a timeout the caller gets a default HttpResponse from value_or.
        EXPECT_TRUE(RunUntil([&] { return got.has_value(); }));
        // The extra frames would expose a second delivery of the same answer.
        run->Frames(10);
        EXPECT_EQ(calls, 1);
        return got.value_or(HttpResponse{});
    }
};

// 2026-12-26 23:30:15.25 UTC
std::chrono::system_clock::time_point Moment() {
    using namespace std::chrono;
    // The whole seconds reappear as unixtime; the 250 ms shows only in datetime, written with six
    // digits as .250000.
    return system_clock::time_point{} + seconds(1798327815) + milliseconds(250);
}

}  // namespace

TEST_F(HttpTest, WorldClockAnswersFromTheDeviceClockAtTheZoneOffset) {
    httpExtra = "\"zoneOffsetMinutes\": 90";
    // The clock is replaced before the first request, so the expected strings can be exact.
    Start().Http().clock = Moment;
    HttpResponse r = Fetch("https://time.example/api/ip");
    EXPECT_EQ(r.result, HttpResult::Success);
    EXPECT_EQ(r.responseCode, 200);
    EXPECT_TRUE(r.error.empty());
    auto body = nlohmann::json::parse(r.body);
    // Past midnight at +01:30: the local date has moved on, the offset says how far.
    EXPECT_EQ(body.at("datetime"), "2026-12-27T01:00:15.250000+01:30");
    EXPECT_EQ(body.at("utc_offset"), "+01:30");
    // The offset changes only the written local time; unixtime stays the UTC count.
    EXPECT_EQ(body.at("unixtime"), 1798327815);

    // Settings are read anew for each request, so no restart is needed. -300 minutes is -05:00,
    // and 23:30:15 less five hours is 18:30:15 on the same day.
    run->Rt().GetService<PlatformServices>().Http().Settings().zoneOffsetMinutes = -300;
    body = nlohmann::json::parse(Fetch("https://time.example/api/ip").body);
    EXPECT_EQ(body.at("datetime"), "2026-12-26T18:30:15.250000-05:00");
}

TEST_F(HttpTest, CannedRepliesComeBeforeTheClockAndUnknownPathsAre404) {
    // Replies are matched by path and, where given, query; the host plays no part. "id=42" fits
    // both /lookup entries and gets the first, while "id=7" fails its query and falls to the
    // second. The /api/ip entry hides the world clock.
    httpExtra = R"("cannedReplies": [
        {"path": "/lookup", "query": "id=42", "status": 200, "body": "{\"resultCount\": 1}"},
        {"path": "/lookup", "status": 503, "body": "busy"},
        {"path": "/api/ip", "body": "{\"datetime\": 5}"}])";
    Start();
    EXPECT_EQ(Fetch("https://store.example/lookup?id=42").body, "{\"resultCount\": 1}");
    HttpResponse busy = Fetch("https://store.example/lookup?id=7");
    EXPECT_EQ(busy.result, HttpResult::ProtocolError);
    EXPECT_EQ(busy.responseCode, 503);
    EXPECT_EQ(busy.error, "HTTP/1.1 503 Service Unavailable");
    // An error status still delivers its body, so callers can read what the server said.
    EXPECT_EQ(busy.body, "busy");
    EXPECT_EQ(Fetch("https://time.example/api/ip").body, "{\"datetime\": 5}");
    HttpResponse missing = Fetch("https://time.example/api/elsewhere");
    EXPECT_EQ(missing.result, HttpResult::ProtocolError);
    EXPECT_EQ(missing.error, "HTTP/1.1 404 Not Found");
}

TEST_F(HttpTest, FailureModesAndRefusedAddresses) {
    struct Case {
        const char* failure;
        const char* url;
        HttpResult result;
        long code;
        const char* error;
    };
    // The first five rows leave the failure mode at None, so the address alone causes the refusal;
    // the last three use a good address, so the mode alone does. Code 0 means no HTTP status was
    // received, whereas DataProcessing reports 200 because the reply arrived and only its handling
    // failed.
    const Case cases[] = {
        {"None", "http://time.example/api/ip", HttpResult::ConnectionError, 0, "Insecure connection not allowed"},
        {"None", "time.example/api/ip", HttpResult::ConnectionError, 0, "Malformed URL"},
        {"None", "https://user@time.example/api/ip", HttpResult::ConnectionError, 0, "Malformed URL"},
        {"None", "https://time.example/api/ip\r\nX: 1", HttpResult::ConnectionError, 0, "Malformed URL"},
        {"None", "ftp://time.example/api/ip", HttpResult::ConnectionError, 0, "Malformed URL"},
        {"Connection", "https://time.example/api/ip", HttpResult::ConnectionError, 0,
         "Cannot connect to destination host"},
        {"Protocol", "https://time.example/api/ip", HttpResult::ProtocolError, 500, "HTTP/1.1 500 Internal Server Error"},
        {"DataProcessing", "https://time.example/api/ip", HttpResult::DataProcessingError, 200,
         "Data Processing Error, see Download Handler error"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.failure) + " " + c.url);
        HttpSettings& settings = run->Rt().GetService<PlatformServices>().Http().Settings();
        // The names are wrapped in std::string because == on two const char* would compare
        // addresses. Any name not listed falls through to DataProcessing, so a row with a new mode
        // needs its own branch.
        settings.failure = c.failure == std::string("None")             ? HttpFailure::None
                           : c.failure == std::string("Connection")     ? HttpFailure::Connection
                           : c.failure == std::string("Protocol")       ? HttpFailure::Protocol
                                                                        : HttpFailure::DataProcessing;
        // Refused addresses are held to the same timing as real answers: Fetch fails if the error
        // comes inside the call.
        HttpResponse r = Fetch(c.url);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.responseCode, c.code);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST_F(HttpTest, AnswersWaitForTheDelayAndAreDroppedWithTheRun) {
    httpExtra = "\"delay\": 0.5";
    Start();
    bool answered = false;
    HttpClient::Current()->Get("https://time.example/api/ip", [&](HttpResponse) { answered = true; });
    run->Frames(20);  // a third of a second of real time in a headless run
    EXPECT_FALSE(answered);
    // Half a second is about thirty frames, so the answer is due roughly ten frames after the
    // check above.
    EXPECT_TRUE(RunUntil([&] { return answered; }));

    // The flag is cleared so that it can only report the second request.
    answered = false;
    HttpClient::Current()->Get("https://time.example/api/ip", [&](HttpResponse) { answered = true; });
    run.reset();  // the stand-ins go with their run; the pending answer never runs
    EXPECT_FALSE(answered);
    EXPECT_EQ(HttpClient::Installed(), nullptr);
    run = std::make_unique<test::TestRuntime>();
}

TEST(HttpUrl, SplitsAbsoluteAddresses) {
    HttpUrl u;
    // The scheme is lower-cased, the host keeps its case and its port, and the fragment is cut
    // from the query.
    ASSERT_TRUE(ParseHttpUrl("HTTPS://Time.example:8443/api/ip?x=1#frag", u));
    EXPECT_EQ(u.scheme, "https");
    EXPECT_EQ(u.host, "Time.example:8443");
    EXPECT_EQ(u.path, "/api/ip");
    EXPECT_EQ(u.query, "x=1");
    // The same u is reused on purpose: the old "/api/ip" and "x=1" must be replaced by "/" and an
    // empty query, not left behind.
    ASSERT_TRUE(ParseHttpUrl("https://time.example", u));
    EXPECT_EQ(u.path, "/");
    EXPECT_EQ(u.query, "");
    // An empty host and an empty scheme are both rejected.
    EXPECT_FALSE(ParseHttpUrl("https:///api/ip", u));
    EXPECT_FALSE(ParseHttpUrl("://x/y", u));
}
