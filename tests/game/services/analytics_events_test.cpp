// The analytics facade's game events: first and later launches, attempts, the level events with
// their two-digit names, parameter order and types, the minute with and without a source, the ad
// milestones with their attribution tokens, custom events only with the flag, and records made
// before the back end's check passed.

#include <nlohmann/json.hpp>

#include "engine/platform/AttributionSdk.h"
#include "engine/prefs/PlayerPrefs.h"
#include "tests/game/services/AdsFixture.h"

using adstest::AdsTest;

namespace {

// Starts with a comma because it is appended to fields already there. An entry's place decides
// what it stands for: levels 1 to 5, interstitial counts 5 to 30 in steps of five, rewarded counts
// 3, 5, 10, 15 and 20. The numbered tokens end in that level or count, so one picked from the
// wrong place shows up in the comparison.
const char* kTokens = R"(, "levelCompleteToken": "lvlall",
  "levelCompleteTokens": ["lvl001", "lvl002", "lvl003", "lvl004", "lvl005"],
  "interstitialToken": "intall",
  "interstitialMilestoneTokens": ["int005", "int010", "int015", "int020", "int025", "int030"],
  "rewardedMilestoneTokens": ["rew003", "rew005", "rew010", "rew015", "rew020"])";

class AnalyticsEvents : public AdsTest {
protected:
    // Runs frames until the dependency check is complete and attribution is enabled, so that
    // events a test sends afterwards are not lost to start-up.
    void Start(const std::string& fields = kTokens, const std::map<std::string, std::string>& platform = {}) {
        Boot({}, platform, "", fields);
        analytics = AnalyticsManager::Instance.Get();
        ASSERT_NE(analytics, nullptr);
        rt.RunUntil([&] { return analytics->IsDepCheckComplete() && engine::AttributionSdk::Current()->IsEnabled(); });
    }
    // The back end's records: event name and parameters (order kept).
    std::vector<nlohmann::ordered_json> BackEnd() const {
        // ordered_json keeps the keys as written, which lets the dump() comparisons prove the
        // parameter order. Plain json would sort them and put Character before Minute.
        std::vector<nlohmann::ordered_json> out;
        for (auto& line : LinesOf("analytics.jsonl")) out.push_back(nlohmann::ordered_json::parse(line));
        return out;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& r : BackEnd()) out.push_back(r["event"]);
        return out;
    }
    std::vector<std::string> Tokens() const {
        std::vector<std::string> out;
        for (auto& line : LinesOf("attribution.jsonl")) {
            auto r = nlohmann::json::parse(line);
            // Records of other kinds are skipped, so only the tokens of sent events are compared.
            if (r["kind"] == "event") out.push_back(r["token"]);
        }
        return out;
    }
    // What came after the first `from` entries.
    static std::vector<std::string> After(const std::vector<std::string>& all, size_t from) {
        // The clamp keeps the start iterator in range: with one entry and from = 3 the result is
        // empty instead of undefined behaviour.
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
    }
    std::vector<nlohmann::json> Publisher() const {
        std::vector<nlohmann::json> out;
        for (auto& line : LinesOf("publisher.jsonl")) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    AnalyticsManager* analytics = nullptr;
};

}  // namespace

TEST_F(AnalyticsEvents, TheFirstLaunchCountsAnAttemptAndALaterLaunchOnlyStarts) {
    // The first frame ran before the check passed: those two back-end records are dropped.
    Start();
    EXPECT_TRUE(Names().empty());
    // The preferences are written even though the back-end records were dropped, so the next
    // launch does not count as a first one.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("User_Reg", 0), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("1_attempts", 0), 1);
    EXPECT_EQ(Publisher().at(0)["kind"], "gameStart") << "publisher records go out before the check";
    EXPECT_EQ(Publisher().size(), 1u) << "no custom events without the flag";

    // Called again once the back end runs, as a launch with the check passed would.
    analytics->GameStarted();
    // User_Reg is already 1, so this call adds neither a record nor an attempt.
    analytics->GameFirstLaunch();
    EXPECT_EQ(Names(), std::vector<std::string>{"game_start"}) << "a registered player's launch";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("1_attempts", 0), 1);

    // Without the key the player counts as new again: the attempts go from 1 to 2 and first_launch
    // follows game_start.
    engine::PlayerPrefs::DeleteKey("User_Reg");
    analytics->logOrlumAnalyticsCustomEvents = true;
    analytics->GameFirstLaunch();
    EXPECT_EQ(Names(), (std::vector<std::string>{"game_start", "first_launch"}));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("1_attempts", 0), 2);
    EXPECT_EQ(Publisher().back()["name"], "First_launch");
}

TEST_F(AnalyticsEvents, LevelEventsCarryTwoDigitNamesAndTypedParametersInOrder) {
    Start();
    // Raises level 1 from the launch's one attempt to 2, the number that the start, fail and quit
    // records carry.
    analytics->AddAttempt(1);  // the home screen's play button
    EnterLevel();
    analytics->LevelFailed();  // no director registered a survived time: minute 0
    engine::GameObject* director = engine::GameObject::Create("Director");
    float survived = 61;
    // The lambda refers to the local variable, so that variable has to outlive the director that
    // owns the source.
    AnalyticsManager::RegisterSurvivedTimeSource(director, [&] { return survived; });
    analytics->LevelQuit();
    analytics->LevelReplayed();
    engine::World::Current()->Destroy(director);
    rt.Frames(1);
    EXPECT_EQ(AnalyticsManager::Minute(), 0) << "a source whose owner is gone counts as none";

    auto records = BackEnd();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0]["event"], "level_start_01");
    EXPECT_EQ(records[0]["parameters"].dump(), R"({"Attempt":2,"Character":0})") << "first launch's attempt plus the play button";
    EXPECT_EQ(records[1]["event"], "level_fail_01");
    EXPECT_EQ(records[1]["parameters"].dump(), R"({"Attempt":2,"Minute":0,"Character":0})");
    EXPECT_EQ(records[2]["event"], "level_quit_01");
    EXPECT_EQ(records[2]["parameters"].dump(), R"({"Attempt":2,"Minute":2})") << "61 s is the 2nd minute";
    EXPECT_EQ(records[3]["event"], "level_restart_01");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("1_attempts", 0), 3) << "a replay counts an attempt";
    EXPECT_TRUE(records[0]["parameters"]["Attempt"].is_number_integer());

    auto publisher = Publisher();
    ASSERT_GE(publisher.size(), 4u);
    // Entry 0 is the launch's gameStart, so the level's records begin at 1; the quit comes third
    // among them, as abandon.
    EXPECT_EQ(publisher[1]["event"], "start");
    EXPECT_EQ(publisher[1]["level"], 1);
    EXPECT_EQ(publisher[1]["missionType"], "Level");
    EXPECT_EQ(publisher[3]["event"], "abandon");
    EXPECT_EQ(publisher[3]["data"]["Minute"], 2);
}

TEST_F(AnalyticsEvents, CompletedLevelsOneToFiveHaveTheirOwnRecordAndToken) {
    Start();
    // Level 3 takes the third entry of the token list on top of the common token. Level 6 is the
    // first past the five and gets the common record and token alone.
    struct Case {
        int opened;
        std::vector<std::string> names;
        std::vector<std::string> tokens;
    } cases[] = {
        {3, {"level_complete", "level_complete_03"}, {"lvlall", "lvl003"}},
        {6, {"level_complete"}, {"lvlall"}},
    };
    for (const Case& c : cases) {
        // The logs grow through the loop, so the sizes are taken before the call and After cuts
        // out what this case added.
        const size_t names = Names().size(), tokens = Tokens().size();
        NorvoKit::ProgressManager::openedLevelNumber = c.opened;
        analytics->LevelCompleted();
        EXPECT_EQ(After(Names(), names), c.names) << c.opened;
        EXPECT_EQ(After(Tokens(), tokens), c.tokens) << c.opened;
    }
    // The first record is the level 3 case. Its attempt is 0 because the launch counted its
    // attempt for level 1.
    EXPECT_EQ(BackEnd()[0]["parameters"].dump(), R"({"Level":3,"Attempt":0,"Character":0})");
}

TEST_F(AnalyticsEvents, AdMilestonesSendTheirNumberedRecordAndToken) {
    Start();
    // The count including this ad decides: 4 becomes 5, a milestone, and 5 becomes 6, which is
    // none. 30 is the last interstitial milestone, so 35 sends no numbered record although it is a
    // multiple of five. Rewarded ads have no common token, so between milestones they send
    // attribution nothing.
    struct Case {
        bool interstitial;
        int countBefore;
        std::vector<std::string> names;
        std::vector<std::string> tokens;
    } cases[] = {
        {true, 4, {"watch_interstitial", "watch_interstitial_05"}, {"intall", "int005"}},
        {true, 5, {"watch_interstitial"}, {"intall"}},
        {true, 29, {"watch_interstitial", "watch_interstitial_30"}, {"intall", "int030"}},
        {true, 34, {"watch_interstitial"}, {"intall"}},
        {false, 0, {"watch_rewarded"}, {}},
        {false, 1, {"watch_rewarded"}, {}},
        {false, 2, {"watch_rewarded", "watch_rewarded_03"}, {"rew003"}},
        {false, 19, {"watch_rewarded", "watch_rewarded_20"}, {"rew020"}},
    };
    for (const Case& c : cases) {
        const char* key = c.interstitial ? "IntAdCount" : "RewAdCount";
        // Setting the stored count puts each case one ad before the number it tests, without
        // playing up to 34 ads first.
        engine::PlayerPrefs::SetInt(key, c.countBefore);
        const size_t names = Names().size(), tokens = Tokens().size();
        if (c.interstitial) analytics->InterstitialAdEvent("alerted", adstest::kInterUnit);
        else analytics->RewardedAdEvent("extra_upgrade", adstest::kRewardedUnit);
        EXPECT_EQ(After(Names(), names), c.names) << key << " " << c.countBefore;
        EXPECT_EQ(After(Tokens(), tokens), c.tokens) << key << " " << c.countBefore;
        EXPECT_EQ(engine::PlayerPrefs::GetInt(key, 0), c.countBefore + 1);
    }
    EXPECT_EQ(BackEnd()[0]["parameters"].dump(),
              "{\"Level\":" + std::to_string(AnalyticsManager::CurrentLevelNumber()) + ",\"Source\":\"alerted\"}");
}

// The facade hears the ad service: a displayed interstitial and a granted reward each count.
TEST_F(AnalyticsEvents, TheAdServiceEventsReachTheFacade) {
    Start();
    ASSERT_TRUE(Ready());
    // The events are raised by hand with no ad shown, so this proves that the facade is
    // subscribed, not that ads display.
    ads->RewardedAd.Invoke("collect_all_skulls", adstest::kRewardedUnit);
    ads->InterstitialAd.Invoke("alerted", adstest::kInterUnit);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("RewAdCount", 0), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("IntAdCount", 0), 1);
}

TEST_F(AnalyticsEvents, CustomEventsOnlyWithTheFlagAndTheOptionsReports) {
    Start(std::string(kTokens) + R"(, "logOrlumAnalyticsCustomEvents": true)");
    // The launch has already written publisher records, so the checks below count from here.
    const size_t before = Publisher().size();
    analytics->OnChestCollection(2);
    analytics->OnSettingSwitch("Music", false);
    analytics->OnArenaUnlocked(3);
    analytics->ExtraLevelStartPerkAd("DamageCard");
    auto publisher = Publisher();
    ASSERT_EQ(publisher.size(), before + 4);
    EXPECT_EQ(publisher[before]["name"], "Chest_collcted");
    // The value false becomes OFF, joined by a space for the publisher and by an underscore in the
    // back end's event name.
    EXPECT_EQ(publisher[before + 1]["action"], "Music OFF");
    EXPECT_EQ(publisher[before + 1]["option"], "Settings");
    EXPECT_EQ(publisher[before + 2]["name"], "arena_unlocked");
    EXPECT_EQ(publisher[before + 3]["name"], "Level_start_perk");
    // This is the whole list: the launch's own records were made before the check passed and do
    // not appear.
    EXPECT_EQ(Names(), (std::vector<std::string>{"chest_collected", "setting_Music_OFF", "arena_unlocked", "level_start_perk"}));
    EXPECT_EQ(BackEnd()[3]["parameters"].dump(),
              "{\"Level\":" + std::to_string(AnalyticsManager::CurrentLevelNumber()) + ",\"Attempt\":0,\"Upgrade\":\"DamageCard\"}");

    analytics->logOrlumAnalyticsCustomEvents = false;
    analytics->OnChestCollection(3);
    analytics->OnSettingSwitch("Music", true);
    // The four from above and one more: the switch still reports, the chest no longer does.
    EXPECT_EQ(Publisher().size(), before + 5) << "only the options report, which is always sent";
}

TEST_F(AnalyticsEvents, RecordsBeforeAFailedCheckAreLostForTheBackEndOnly) {
    // With this status the check never passes, so the back end stays closed for the level events
    // too, not just for the first frame.
    Start(kTokens, {{"AnalyticsSettings", "\"dependencyStatus\": \"UnavailableMissing\""}});
    EnterLevel();
    analytics->LevelCompleted();
    EXPECT_TRUE(Names().empty());
    EXPECT_FALSE(Publisher().empty());
    // The completed level's tokens still go out, since attribution does not wait for the back
    // end's check.
    EXPECT_FALSE(Tokens().empty());
}
