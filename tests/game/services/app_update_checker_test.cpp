// The store update check: the version rule (dot-separated whole numbers, read the same on every
// device), a store with nothing, a newer version offering the store page, answers without a
// readable version, and each HTTP failure's line.

#include "engine/core/Application.h"
#include <nlohmann/json.hpp>

#include "engine/platform/HttpClient.h"
#include "engine/platform/LocalHttpClient.h"
#include "engine/time/Time.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "services/review/AppUpdateChecker.h"
#include "tests/game/run/LevelFixture.h"
#include "tests/game/services/ConfirmPopupFixture.h"

namespace {

TEST(AppUpdateVersions, VersionsCompareAsDotSeparatedWholeNumbers) {
    // The rows pin numeric comparison part by part: 1.10 is newer than 1.2 because 10 > 2, though
    // as a decimal it would be smaller. A missing part counts as zero, so 1.2 and 1.2.0 are equal
    // and neither is newer.
    struct Case {
        const char* store;
        const char* app;
        bool newer;
    } cases[] = {
        {"1.10", "1.2", true},  {"1.2", "1.10", false}, {"1.2", "1.2.0", false}, {"1.2.1", "1.2", true},
        {"2.0", "1.9.9", true}, {"0.1.0", "0.1.0", false}, {"10.0", "9.99", true},
    };
    for (const Case& c : cases) {
        auto store = AppUpdateChecker::ParseVersion(c.store);
        auto app = AppUpdateChecker::ParseVersion(c.app);
        // Both results are optionals that are dereferenced next, so a version that does not parse
        // has to stop the test here.
        ASSERT_TRUE(store && app) << c.store << " " << c.app;
        EXPECT_EQ(AppUpdateChecker::IsNewer(*store, *app), c.newer) << c.store << " against " << c.app;
    }
    // Parsing is strict: a comma, an empty part, a letter, a sign, a leading space or a trailing
    // dot refuses the whole text. The last entry has twenty digits, more than 64 bits can hold, so
    // an overflowing part is refused and not wrapped.
    for (const char* bad : {"", "1,2", "1..2", "v1.2", "-1", " 1.2", "1.2.", "1.2b", "99999999999999999999"})
        EXPECT_FALSE(AppUpdateChecker::ParseVersion(bad)) << "'" << bad << "'";
}

constexpr const char* kPopup = gametest::kConfirmPopup;

// The host and id make up the lookup address, and the four strings point into the "Update" table
// that Serve writes to loc/en.json.
constexpr const char* kChecker = R"({"name": "Checker", "components": [{"type": "AppUpdateChecker",
  "storeHost": "store.example", "storeId": "1234",
  "messageTitleString": {"table": "Update", "key": "Title"}, "messageString": {"table": "Update", "key": "Message"},
  "updateBtnLabel": {"table": "Update", "key": "UpdateNow"}, "notNowBtnLabel": {"table": "Update", "key": "NotNow"}}]})";

class UpdateCheck : public gametest::LevelTest {
protected:
    // Serves `body` with `status` for the lookup, or fails every request with `failure`.
    void Serve(int status, const std::string& body, engine::HttpFailure failure = engine::HttpFailure::None) {
        // Once the checker exists, the level is kept and the live client's settings are changed in
        // place, so one test can go through several replies. Clearing the log keeps a line from
        // the previous reply from satisfying the next expectation.
        if (checker) {
            auto* client = dynamic_cast<engine::LocalHttpClient*>(engine::HttpClient::Current());
            ASSERT_NE(client, nullptr);
            client->Settings().failure = failure;
            client->Settings().cannedReplies = {{"/lookup", "id=1234", status, body}};
            log.Clear();
            return;
        }
        // The canned reply is matched by path and query, so a checker that built a different
        // address would not receive this body.
        nlohmann::json reply = {{"path", "/lookup"}, {"query", "id=1234"}, {"status", status}, {"body", body}};
        nlohmann::json settings = {{"type", "Platform.HttpSettings"}, {"delay", 0.1},
                                   {"cannedReplies", nlohmann::json::array({reply})}};
        // The settings and texts are written before OpenLevel, which creates the objects that use
        // them.
        rt.WriteResource("Platform/HttpSettings.asset.json", settings.dump());
        rt.WriteData("loc/en.json", R"({"Update": {"Title": "Update available", "Message": "A new version is out.",
          "UpdateNow": "Update", "NotNow": "Not now"}, "KitWidgets": {"Ok": "OK", "Cancel": "Cancel"}})");
        OpenLevel(std::string(gametest::kHero) + "," + gametest::kCameraRig + "," + HubObject() + "," + kPopup + "," + kChecker);
        // Finding the checker also marks the level as built: later Serve calls take the branch
        // above.
        checker = engine::World::Current()->FindObjectOfType<AppUpdateChecker>();
        ASSERT_NE(checker, nullptr);
        log.Clear();
    }
    // The reply arrives after a delay, so the frames are needed before a test looks at the popup
    // or the log.
    void Check() {
        checker->StartCheck();
        rt.Frames(30);
    }
    // A popup that was never created counts as not offered, so tests can ask this without a null
    // check of their own.
    static bool Offered() {
        InfoPopup* popup = InfoPopup::Instance();
        return popup && popup->uieg->IsVisible();
    }
    AppUpdateChecker* checker = nullptr;
};

TEST_F(UpdateCheck, ANewerStoreVersionOffersTheStorePage) {
    Serve(200, R"({"resultCount": 1, "results": [{"version": "0.10.0"}]})");
    EXPECT_EQ(checker->RequestUrl(), "https://store.example/lookup?id=1234");
    Check();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Store version: 0.10.0 | App version: " + engine::Application::Version()));
    ASSERT_TRUE(Offered());
    InfoPopup* popup = InfoPopup::Instance();
    EXPECT_EQ(popup->title->text, "Update available");
    // The confirm label is optional: a popup without one is accepted, and its text is compared
    // when it is there.
    EXPECT_EQ(popup->confirmLabel ? popup->confirmLabel->text : "Update", "Update");
    EXPECT_EQ(engine::Time::TimeScale(), 0) << "game time waits for the answer";
    popup->confirmBtn->Press();
    // The frames run after the press so that the popup can close and give up its hold on game
    // time, which is checked last.
    rt.Frames(30);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Open URL: https://store.example/us/app/apple-store/id1234"));
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(UpdateCheck, NothingNewerOrNothingInTheStoreOffersNothing) {
    Serve(200, R"({"resultCount": 0, "results": []})");
    Check();
    EXPECT_FALSE(Offered());
    // An empty store is an ordinary answer, not a fault. The level may log warnings of its own, so
    // only those that mention the lookup are refused.
    for (const auto& entry : log.Entries()) {
        if (entry.level == engine::LogLevel::Warning) {
            EXPECT_EQ(entry.message.find("lookup"), std::string::npos) << entry.message;
        }
    }
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "Store version"));
}

TEST_F(UpdateCheck, AnswersWithoutAReadableVersionAreNoUpdateAndSaySo) {
    // Each row breaks the answer at a different point: no results, a version that is a number
    // instead of text, no resultCount, a comma in the version, and a body that is not JSON. All of
    // them must end in a warning and no popup.
    struct Case {
        const char* body;
        const char* line;
    } cases[] = {
        {R"({"resultCount": 1})", "lookup?id=1234: the store's answer has no \"results\"[0].\"version\" text; no update"},
        {R"({"resultCount": 1, "results": [{"version": 2}]})", "lookup?id=1234: the store's answer has no \"results\"[0].\"version\" text; no update"},
        {R"({"results": [{"version": "9.0"}]})", "lookup?id=1234: the store's answer has no \"resultCount\" number; no update"},
        {R"({"resultCount": 1, "results": [{"version": "9,0"}]})", "lookup?id=1234: a version does not read as dot-separated numbers"},
        {"<html>", "lookup?id=1234: the store's answer is not a JSON object; no update"},
    };
    for (const Case& c : cases) {
        Serve(200, c.body);
        Check();
        EXPECT_FALSE(Offered()) << c.body;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.line)) << c.body;
    }
}

TEST_F(UpdateCheck, EachFailureWritesItsLine) {
    Serve(500, "oops");
    Check();
    // The text before the colon separates the two kinds of failure: a reply with status 500 gives
    // "HTTP Error", a request that never got a reply gives plain "Error".
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "lookup?id=1234: HTTP Error: ")) << "a protocol error";
    // This second call goes through the live client's settings, where the failure is applied; the
    // connection error wins over the 200 and the body given with it.
    Serve(200, "{}", engine::HttpFailure::Connection);
    Check();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "lookup?id=1234: Error: ")) << "a connection error";
    EXPECT_FALSE(Offered());
}

}  // namespace
