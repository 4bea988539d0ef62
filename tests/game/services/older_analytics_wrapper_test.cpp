// The older analytics wrapper, the ad tester and the publisher debugger switch: the totals' text
// form both ways (empty, ordered, malformed entries), the level totals kept under the key they are
// saved under, the level reports, the tester's logged lines, and the debugger entry by build.

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/platform/LocalPublisherSdk.h"
#include "engine/platform/PublisherSdk.h"
#include "services/ads/OrlumAnalyticsManager.h"
#include "tests/game/services/AdsFixture.h"

using adstest::AdsTest;
using Totals = OrlumAnalyticsManager::Totals;

namespace {

// The text form is name:number entries joined by commas, with no comma at the end. Comparing whole
// Totals values checks order as well as content, so gems must stay ahead of coins in both
// directions.
TEST(OrlumTotals, TheTextFormKeepsTheOrderNamesCameInAndSkipsMalformedEntries) {
    engine::LogCapture log;
    EXPECT_EQ(OrlumAnalyticsManager::ToText({}), "");
    EXPECT_EQ(OrlumAnalyticsManager::ToText({{"gems", 1}, {"coins", 3}}), "gems:1,coins:3");
    EXPECT_EQ(OrlumAnalyticsManager::FromText(""), Totals{});
    EXPECT_EQ(OrlumAnalyticsManager::FromText("gems:1,coins:-3"), (Totals{{"gems", 1}, {"coins", -3}}));
    // Only the first and fifth entries survive: "broken" has no colon, "gems:x" has no number
    // after it and ":4" has no name before it. The comma at the end adds no entry.
    EXPECT_EQ(OrlumAnalyticsManager::FromText("coins:3,broken,gems:x,:4,keys:2,"), (Totals{{"coins", 3}, {"keys", 2}}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "OrlumAnalyticsManager: the saved total \"broken\" is not name:number; skipped"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "OrlumAnalyticsManager: the saved total \"gems:x\" is not name:number; skipped"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "OrlumAnalyticsManager: the saved total \":4\" is not name:number; skipped"));
}

class OlderWrapper : public AdsTest {
protected:
    // Puts the manager, the ad tester and the debugger control on one object, so a test can reach
    // the other two through the manager's GameObject. The template must be written before
    // LoadTemplate asks for it. The result is null when nothing could be instantiated.
    OrlumAnalyticsManager* Make() {
        rt.WriteResource("Tests/Older.template.json",
                         R"({"root": {"name": "Older", "components": [{"type": "OrlumAnalyticsManager"}, {"type": "OrlumAdsTester"},
                            {"type": "OrlumDebuggerControl"}]}})");
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate("Tests/Older"));
        return o ? o->GetComponent<OrlumAnalyticsManager>() : nullptr;
    }
};

TEST_F(OlderWrapper, TotalsRoundTripThroughTheStoreAndLevelTotalsKeepAddingUp) {
    Boot();
    OrlumAnalyticsManager* older = Make();
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(OrlumAnalyticsManager::Instance.Get(), older);
    older->LoadTotals();
    EXPECT_TRUE(older->totals.empty());
    EXPECT_TRUE(older->totalsLvl.empty());

    // The second coins amount is added to the existing entry, 3 + 2 = 5, and coins keeps its place
    // ahead of gems.
    older->AddTotal("coins", 3);
    older->AddTotal("gems", 1);
    older->AddTotal("coins", 2);
    older->AddTotal(1, "kills", 4);
    // The "absent" fallback tells a key saved as empty text from one never saved. The first level
    // total writes the empty text, while its own 4 is so far held only in memory.
    EXPECT_EQ(engine::PlayerPrefs::GetString("Analytics_Lvl_totals", "absent"), "") << "started afresh and saved";
    older->AddTotal(1, "kills", 5);
    // Only now does the store show the level total, 4 + 5 = 9.
    older->SaveTotals();
    EXPECT_EQ(engine::PlayerPrefs::GetString("Analytics_Totals"), "coins:5,gems:1");
    EXPECT_EQ(engine::PlayerPrefs::GetString("Analytics_Lvl_totals"), "kills:9") << "the level totals add up";

    // Emptying both lists in memory means the values checked below can only have come from the
    // saved text.
    older->totals.clear();
    older->totalsLvl.clear();
    older->LoadTotals();
    EXPECT_EQ(older->totals, (Totals{{"coins", 5}, {"gems", 1}}));
    EXPECT_EQ(older->totalsLvl, (Totals{{"kills", 9}}));
}

TEST_F(OlderWrapper, LevelReportsGoToThePublisherWithTheOpenedLevelAndAttemptOne) {
    Boot();
    OrlumAnalyticsManager* older = Make();
    EnterLevel();
    older->OnLevelStarted();
    older->OnLevelFailed();
    std::vector<nlohmann::json> levels;
    for (const std::string& line : LinesOf("publisher.jsonl")) {
        nlohmann::json r = nlohmann::json::parse(line);
        // Indexing a key that a record lacks yields a null, which equals none of these values, so
        // records of other shapes drop out here.
        if (r["kind"] == "level" && r["missionName"] == "Level" && r["attempt"] == 1) levels.push_back(r);
    }
    // This has to stop the test when there are fewer than two records, because the unsigned size()
    // - 2 below would wrap around. Only the last two are examined, so earlier matching records do
    // no harm.
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(levels[levels.size() - 2]["event"], "start");
    EXPECT_EQ(levels.back()["event"], "fail");
    EXPECT_EQ(levels.back()["level"], 1);
    EXPECT_EQ(levels.back()["missionType"], "Level");
}

TEST_F(OlderWrapper, TheAdTesterLogsHowItsAdEndedAndTheDebuggerEntryFollowsTheBuild) {
    Boot();
    ASSERT_TRUE(Ready());
    engine::GameObject* o = Make()->GetGameObject();
    rt.Frames(1);
    // The debugger's visibility is read from the local SDK class, so the cast must succeed before
    // anything else is checked.
    auto* publisher = dynamic_cast<engine::LocalPublisherSdk*>(engine::PublisherSdk::Current());
    ASSERT_NE(publisher, nullptr);
    EXPECT_EQ(publisher->IsDebuggerVisible(), engine::Application::IsDebugBuild());

    o->GetComponent<OrlumAdsTester>()->ShowVideo();
    // Outside a debug build ShowVideo opens no ad, so waiting for one below would fail; the test
    // ends after checking that nothing was logged.
    if (!engine::Application::IsDebugBuild()) {
        EXPECT_EQ(CountLines("AD TEST - "), 0) << "no tester outside developer builds";
        return;
    }
    ASSERT_TRUE(rt.RunUntil([&] { return Sdk()->FullScreenAd().showing; }));
    // The ad is closed once its close button shows, which is why the reward and the hidden line
    // are both expected below, once each and without a failure.
    rt.RunUntil([&] { return Sdk()->FullScreenAd().closeButtonVisible; });
    Sdk()->CloseFullScreenAd();
    rt.Frames(3);
    EXPECT_EQ(CountLines("AD TEST - Reward Received"), 1);
    EXPECT_EQ(CountLines("AD TEST - Video Hidden"), 1);
    EXPECT_EQ(CountLines("AD TEST - Video Failed"), 0);
}

}  // namespace
