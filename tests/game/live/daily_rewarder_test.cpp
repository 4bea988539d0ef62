// The daily login reward over scripted clocks: a fresh install's first level load, the first
// check, the 24 hours from the last showing, days away, the break option, the cycle's end (day N
// claimed before day 1 comes back), a clock moved back and saved texts that do not read; claims
// with their counters and the reminder (muted or not); the world clock's path and its failures;
// the button's countdown; the back key; the pause in a level.

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/LocalHttpClient.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/platform/PlatformServices.h"
#include "engine/time/Time.h"
#include "kit/core/GameReset.h"
#include "kit/notifications/NotificationsManager.h"
#include "live/daily/DailyRewarder.h"
#include "meta/items/Currency.h"
#include "services/clock/UtcTimeText.h"
#include "tests/kit/progression/ProgressionFixture.h"

namespace {

using engine::PlayerPrefs;
using Clock = std::chrono::system_clock;
using NorvoKit::MobileNotifications::NotificationsManager;

// Three days: 100 coins, 5 gems, 300 coins and 10 gems; a screen with three cards and a claim
// button, a home button's two looks and text.
std::string RewarderObjects(bool useTimeAPI, bool breakStreak) {
    // The card objects and the list of their paths grow in the same loop, so slot, card and reward
    // stay in the same day order.
    std::string cards, slots;
    for (int d = 1; d <= 3; ++d) {
        // References in the JSON are paths from the rewarder's root, such as "Screen/Day2/Title"
        // for the second card's title.
        const std::string p = "Screen/Day" + std::to_string(d);
        // The elements run on unscaled time because the screen sets the time scale to 0 in a
        // level; on scaled time their transitions would stand still.
        auto el = [&](const char* name, bool visible) {
            return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
                {"type": "UI.UIElement", "startVisible": )" + (visible ? "true" : "false") + R"(, "useUnscaledTime": true}]})";
        };
        // Each card starts in its normal look, with the tick, current and claimed looks hidden.
        // The comma goes before every card but the first, to keep the array valid.
        cards += std::string(d > 1 ? "," : "") + R"({"name": "Day)" + std::to_string(d) + R"(", "components": [{"type": "UI.RectTransform"},
            {"type": "DailyRewardSlot", "titleTxt": ")" + p + R"(/Title", "statusTxt": ")" + p + R"(/Status",
             "collectionMarker": ")" + p + R"(/Tick", "currentLook": ")" + p + R"(/Current", "claimedLook": ")" + p +
                 R"(/Claimed", "unClaimedLook": ")" + p + R"(/Normal",
             "dayXLabel": {"table": "Daily", "key": "Day"}, "claimedLabel": {"table": "Daily", "key": "Claimed"}}],
            "children": [{"name": "Title", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
                         {"name": "Status", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},)" +
                 el("Tick", false) + "," + el("Current", false) + "," + el("Claimed", false) + "," + el("Normal", true) + "]}";
        slots += std::string(d > 1 ? "," : "") + "\"" + p + "\"";
    }
    // The two flags choose between the device clock and the world clock, and whether a long
    // absence sends the player back to day 1. The counters, rewards and reminder are the same for
    // all tests.
    return R"({"name": "Rewarder", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"},
        {"type": "DailyRewarder", "useTimeAPI": )" + std::string(useTimeAPI ? "true" : "false") +
           R"(, "breakStreakOnMissedDay": )" + (breakStreak ? "true" : "false") + R"(,
         "worldTimeHost": "https://time.example", "dailyRewardUIEG": "Screen", "claimBtn": "Screen/Claim",
         "claimBtnUIE": "Screen/Claim", "collectedDailyRewardsSF": "Test/Total", "collectedConsecutiveDailyRewardsSF": "Test/Streak",
         "reminderNotification": {"Title": "Back!", "Body": "Your reward waits", "Channel": "reminders", "DeliverAfter": {"Hours": 24}},
         "readyLabel": {"table": "Daily", "key": "Ready"}, "readyTxtColor": [1, 0.8, 0.2, 1], "timerTxtColor": [1, 1, 1, 1],
         "slots": [)" + slots + R"(],
         "dailyRewards": [{"Title": {"table": "Daily", "key": "D1"}, "Rewards": [{"type": "Test/Coins", "amount": 100}]},
                          {"Title": {"table": "Daily", "key": "D2"}, "Rewards": [{"type": "Test/Gems", "amount": 5}]},
                          {"Title": {"table": "Daily", "key": "D3"}, "Rewards": [{"type": "Test/Coins", "amount": 300}, {"type": "Test/Gems", "amount": 10}]}]}],
      "children": [
        {"name": "Screen", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
            {"type": "UI.UIElement", "startVisible": false, "useUnscaledTime": true},
            {"type": "UI.UIElementGroup", "elements": ["Screen"], "startVisible": false}],
         "children": [)" + cards + R"(,
            {"name": "Claim", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
                {"type": "UI.UIElement", "useUnscaledTime": true}, {"type": "UI.Image"}, {"type": "NorvoKit.UI.QButton"}]}]},
        {"name": "Button", "components": [{"type": "UI.RectTransform"},
            {"type": "DailyRewarderButton", "timerTxt": "Button/Text", "normalButton": "Button/Normal",
             "claimableButton": "Button/Claimable"}],
         "children": [{"name": "Text", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
                      {"name": "Normal", "components": [{"type": "UI.RectTransform"}]},
                      {"name": "Claimable", "components": [{"type": "UI.RectTransform"}]}]}]})";
}

class DailyTest : public kittest::ProgressionTest {
protected:
    DailyTest() {
        // A fixed moment in whole seconds, so a saved time text reads back exactly equal to the
        // clock.
        t0 = Clock::time_point{} + std::chrono::seconds(1798300000);
        now = t0;
        // The hook is static and captures this fixture, so the destructor has to clear it before
        // the next test runs.
        DailyRewarder::clock = [this] { return now; };
        rt.WriteData("loc/en.json", R"({"Daily": {"Day": "Day", "Claimed": "Claimed", "Ready": "Claim!", "D1": "100", "D2": "5", "D3": "300 + 10"}})");
        for (const char* c : {"Coins", "Gems"})
            rt.WriteResource(std::string("Test/") + c + ".asset.json",
                             R"({"type": "NorvoKit.ScriptableFloat", "id": ")" + std::string(c) + "\"}");
        for (const char* c : {"Total", "Streak"})
            rt.WriteResource(std::string("Test/") + c + ".asset.json",
                             R"({"type": "NorvoKit.ScriptableFloat", "id": ")" + std::string(c) + "\"}");
        // The delay keeps a request under way for several frames, long enough for a second scene
        // load to meet it. The 90 minutes put the replies in a zone other than UTC.
        rt.WriteResource("Platform/HttpSettings.asset.json", R"({"type": "Platform.HttpSettings", "delay": 0.1, "zoneOffsetMinutes": 90})");
        // Scripted keys are applied in the input phase of each frame, by frame number, so a test
        // schedules a press for FramesRun() + 1.
        rt.Rt().AddFrameHook(engine::FramePhase::Input, [this] { script.ApplyFrame(rt.Rt().FramesRun(), rt.Rt().GetInput()); });
        // These settings are static and would carry over from one test to the next, so they are
        // reset here and in the destructor.
        NotificationsManager::settings.Reset();
        NotificationsManager::muteNotifications = false;
    }
    ~DailyTest() override {
        DailyRewarder::clock = nullptr;
        NotificationsManager::settings.Reset();
    }
    // The rewarder, kept through scene loads as the global managers keep it.
    DailyRewarder* Make(bool useTimeAPI = false, bool breakStreak = false) {
        // The template is written anew for each call because the two flags are part of its JSON.
        rt.WriteResource("RewarderTree.template.json", "{\"root\": " + RewarderObjects(useTimeAPI, breakStreak) + "}");
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate("RewarderTree"));
        EXPECT_NE(o, nullptr);
        // Without this the first scene load would destroy the rewarder, and root would point to a
        // dead object.
        rt.World().SurviveLoads(o);
        root = o;
        // One frame lets the components start before a test uses them.
        rt.Frames(1);
        return o->GetComponent<DailyRewarder>();
    }
    // Stands for a relaunch: the object and its memory go, while the saved preferences and the
    // scripted clock stay. The frame after Destroy lets the old object disappear before the new
    // one is made.
    DailyRewarder* Restart(bool useTimeAPI = false, bool breakStreak = false) {
        if (root) rt.World().Destroy(root);
        rt.Frames(1);
        return Make(useTimeAPI, breakStreak);
    }
    // Hours count from t0, not from the current clock, so At(24) means the same moment whatever
    // came before. A negative value lies before t0.
    void At(double hours) { now = t0 + std::chrono::milliseconds(static_cast<int64_t>(hours * 3600 * 1000)); }
    // Hands the time straight to CheckReward, without a scene load or a request, then runs a frame
    // so that the screen and the button follow.
    void Check(double hours) {
        At(hours);
        R()->CheckReward(now);
        rt.Frames(1);
    }
    // Looked up through root at each call, so it stays right after Restart has replaced the
    // object.
    DailyRewarder* R() { return root->GetComponent<DailyRewarder>(); }
    bool Shown() { return R()->IsVisible(); }
    // Waits for the claim to finish, with a limit of 600 frames, then 30 more for the screen to
    // hide. A failed ASSERT here leaves this helper but not the calling test.
    void ClaimAndWait() {
        R()->Claim();
        ASSERT_TRUE(rt.RunUntil([&] { return !R()->IsClaiming(); }, 600));
        rt.Frames(30);
    }
    // The saved day counts from zero, so 0 is day 1; -1 means that nothing is saved.
    int Day() { return PlayerPrefs::GetInt("DRew_LoginCount", -1); }
    float Value(const char* name) { return engine::Resources::Load<NorvoKit::ScriptableFloat>(std::string("Test/") + name)->GetValue(); }
    std::string ButtonText() { return root->GetTransform()->Find("Button/Text")->GetGameObject()->GetComponent<engine::Text>()->text; }

    Clock::time_point t0, now;
    engine::GameObject* root = nullptr;
    engine::ScriptedInput script;
};

}  // namespace

TEST_F(DailyTest, AFreshInstallsFirstLevelLoadShowsNothingAndTheNextLoadCountsDayOne) {
    Build(4);
    // Scene 0 is the splash, 1 the home and 2 the first level.
    Launch(R"("Level1IndexInBuild": 2)");
    Make();
    engine::SceneManager::LoadScene(0);  // the splash, which opens the first level
    rt.Frames(1);
    EXPECT_FALSE(Shown()) << "the splash";
    ASSERT_TRUE(rt.RunUntil([] { return engine::SceneManager::GetActiveScene().name == "Level1"; }, 60));
    rt.Frames(3);
    EXPECT_FALSE(Shown());
    // The default is 1, so reading 0 proves that the first level load wrote the flag.
    EXPECT_EQ(PlayerPrefs::GetInt("DRew_FirstRun", 1), 0);
    // No start date means that no check was made, not merely that the screen stayed closed. The
    // reward cycle has not begun.
    EXPECT_FALSE(PlayerPrefs::HasKey("DRew_StartDate"));
    NorvoKit::ProgressManager::GoToHome();
    rt.Frames(3);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Day(), 0) << "day 1";
    EXPECT_EQ(UtcTimeText::Read(PlayerPrefs::GetString("DRew_StartDate")), now) << "invariant UTC text";
    // The first check writes both texts from the same moment.
    EXPECT_EQ(PlayerPrefs::GetString("DRew_LastLogin"), PlayerPrefs::GetString("DRew_StartDate"));
    EXPECT_EQ(PlayerPrefs::GetInt("DRew_IsRewardAvailable"), 1);
    EXPECT_EQ(ButtonText(), "Claim!");
}


// A developer's demo scene (opened by its file, outside the build list) is not one of the game's:
// a fresh save opening it sees no daily screen and starts no day; the home after it does.
TEST_F(DailyTest, ADemoSceneOutsideTheBuildListMakesNoCheck) {
    // The build list ends before the demo scene, which is loaded by its file instead.
    Build(3);
    Launch(R"("Level1IndexInBuild": 2)");
    rt.WriteData("scenes/Demo.scene.json", R"({"objects": [{"name": "Demo Root"}]})");
    Make();
    engine::SceneManager::LoadSceneFile("scenes/Demo.scene.json");
    ASSERT_TRUE(rt.RunUntil([] { return engine::SceneManager::GetActiveScene().name == "Demo"; }, 60));
    rt.Frames(3);
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(PlayerPrefs::HasKey("DRew_StartDate"));
    // The flag is still 1, so the demo did not use up the quiet first level load. The home scene
    // below checks all the same.
    EXPECT_EQ(PlayerPrefs::GetInt("DRew_FirstRun", 1), 1) << "the first level of the install is still to come";
    engine::SceneManager::LoadScene(1);
    rt.Frames(3);
    EXPECT_TRUE(Shown()) << "the home checks";
    EXPECT_EQ(Day(), 0);
}
TEST_F(DailyTest, OneDayPer24HoursFromTheLastShowingHoweverLongTheAbsence) {
    Make();
    Check(0);
    ClaimAndWait();
    EXPECT_FLOAT_EQ(Value("Coins"), 100);
    EXPECT_FALSE(Shown());
    // This check shows nothing and must not move the last showing. If it did, the check at 24 h
    // would come half an hour after it and find no day due.
    Check(23.5);
    EXPECT_FALSE(Shown()) << "within 24 hours of the last showing";
    // 1800 s less one frame of about 0.017 s, with the fraction cut off.
    EXPECT_EQ(ButtonText(), "00:29:59") << "half an hour less the frame since";
    Check(24);
    EXPECT_TRUE(Shown()) << "at exactly 24 hours";
    // Two showings 24 hours apart: the saved day goes from 0 to 1.
    EXPECT_EQ(Day(), 1);
    ClaimAndWait();
    EXPECT_FLOAT_EQ(Value("Gems"), 5);
    // 96 h is 72 h after the showing at 24 h.
    Check(24 + 72);  // three days away
    EXPECT_EQ(Day(), 2) << "one day counted, not three";
    // The counter follows claims, and two days are claimed by now; the third is just shown.
    EXPECT_FLOAT_EQ(Value("Streak"), 2);
}

TEST_F(DailyTest, AnUnclaimedRewardShowsAgainAndMovesTheLastShowing) {
    Make();
    Check(0);
    // Closing without claiming leaves the day waiting.
    R()->Hide();
    rt.Frames(30);
    Check(20);
    EXPECT_TRUE(Shown()) << "the waiting day";
    EXPECT_EQ(Day(), 0);
    EXPECT_EQ(UtcTimeText::Read(PlayerPrefs::GetString("DRew_LastLogin")), now);
    R()->Hide();
    rt.Frames(30);
    // Ten hours after the showing at 20 h, so no new day is due. Counted from the first showing it
    // would be 30 hours and one would be.
    Check(30);
    EXPECT_EQ(Day(), 0) << "24 hours count from the last showing (20 h), not from the first";
}

TEST_F(DailyTest, TheCycleStartsAgainOnlyOnceTheLastDayIsClaimedAndANewDayIsDue) {
    Make();
    // Showings at 0, 24 and 48 h count the three days; the last one is left unclaimed.
    for (int d = 0; d < 3; ++d) {
        Check(24.0 * d);
        ASSERT_EQ(Day(), d);
        if (d < 2) ClaimAndWait();
    }
    // Day 3 of 3 counted and not claimed: later checks show it again, never day 1 in its place.
    R()->Hide();
    rt.Frames(30);
    // An hour after the showing at 48 h the waiting day comes back, and this moves the last
    // showing to 49 h.
    Check(49);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Day(), 2);
    // 31 hours after the last showing, enough for a new day, yet the count may not wrap while day
    // 3 is unclaimed.
    Check(80);
    EXPECT_EQ(Day(), 2) << "a new day is due, but day 3 waits";
    ClaimAndWait();
    // The 100 of day 1 and the 300 of day 3. Had the cycle wrapped at 80 h, the claim would have
    // paid 100 again.
    EXPECT_FLOAT_EQ(Value("Coins"), 100 + 300);
    Check(81);
    EXPECT_FALSE(Shown()) << "claimed the same day: day 1 waits its 24 hours";
    EXPECT_EQ(Day(), 2);
    // 24 hours after the showing at 80 h, with day 3 claimed, so both conditions for the wrap
    // hold.
    Check(80 + 24);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Day(), 0) << "day 1 again";
    // Three claims in a row end with the cycle: the consecutive counter is set to 0 when the new
    // day 1 is counted, before its claim.
    EXPECT_FLOAT_EQ(Value("Streak"), 0) << "a new cycle";
}

TEST_F(DailyTest, MissingMoreThanTwoDaysBreaksTheStreakWithTheOption) {
    Make(false, true);
    Check(0);
    ClaimAndWait();
    Check(24);
    ClaimAndWait();
    EXPECT_FLOAT_EQ(Value("Streak"), 2);
    // 49 hours after the last showing, just over the two-day limit. With the option off, the test
    // above goes on to day 3 after 72 hours.
    Check(24 + 49);
    EXPECT_EQ(Day(), 0) << "back to day 1";
    ClaimAndWait();
    // The counter was cleared by the break and this claim makes it 1, while the total still counts
    // all three.
    EXPECT_FLOAT_EQ(Value("Streak"), 1);
    EXPECT_FLOAT_EQ(Value("Total"), 3);
}

TEST_F(DailyTest, AClockMovedBackAndUnreadableTextsNeverStallOrBreakTheCheck) {
    Make();
    Check(0);
    ClaimAndWait();
    Check(-48);  // the device clock set two days back
    EXPECT_FALSE(Shown());
    // Keeping the old text would make the player wait until 24 h after t0, which is 72 hours by
    // the moved clock.
    EXPECT_EQ(UtcTimeText::Read(PlayerPrefs::GetString("DRew_LastLogin")), now) << "the wait starts again from now";
    // 24 hours before t0, and the second day is counted as usual from the rewritten time.
    Check(-48 + 24);
    EXPECT_TRUE(Shown()) << "24 hours later by the moved clock";
    EXPECT_EQ(Day(), 1);
    ClaimAndWait();

    PlayerPrefs::SetString("DRew_LastLogin", "12/27/2026 10:00:00 PM");  // a device-culture text of old
    PlayerPrefs::SetString("DRew_StartDate", "garbage");
    // Captures the log from here on, so it has to exist before the check that writes the warning.
    engine::LogCapture capture;
    // 24 hours after the last showing, so a readable text would have made a day due. The
    // unreadable one must not count as an infinite absence.
    Check(0);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "the saved time \"garbage\" (\"DRew_StartDate\") does not read"));
    EXPECT_EQ(UtcTimeText::Read(PlayerPrefs::GetString("DRew_LastLogin")), now) << "written anew";
    EXPECT_FALSE(Shown()) << "written anew, the wait starts now";
}

TEST_F(DailyTest, ClaimsCountAndTheReminderWaitsForUnmutedNotifications) {
    rt.WriteResource("Norvo Settings/Mobile Notifications.asset.json",
                     R"({"type": "NorvoKit.MobileNotifications.MobileNotificationsSettings", "Enabled": true,
                         "Channels": [{"Id": "reminders", "Name": "Reminders"}]})");
    // The settings asset was just written, so the settings already read and the cached resources
    // are dropped before both initialisations.
    NorvoKit::NorvoSettings::settings.clear();
    engine::Resources::UnloadAll();
    NorvoKit::NorvoSettings::Initialize();
    NotificationsManager::Initialize();
    engine::NotificationCenter* center = engine::NotificationCenter::Current();
    ASSERT_NE(center, nullptr);

    Make();
    // Muted before the claim, because the claim is what schedules the reminder.
    NotificationsManager::muteNotifications = true;
    Check(0);
    ClaimAndWait();
    // 20000 is the number under which the reminder is looked up.
    EXPECT_NE(center->CheckScheduledStatus(20000), engine::NotificationStatus::Scheduled) << "muted: no reminder";
    EXPECT_FLOAT_EQ(Value("Total"), 1);
    EXPECT_FLOAT_EQ(Value("Streak"), 1);

    NotificationsManager::muteNotifications = false;
    // Day 2 is counted and shown but not claimed before the restart below.
    Check(24);
    // A restart with the counted day waiting: its claim still counts as consecutive.
    Restart();
    // One hour after the last showing: the screen opens because a counted day waits, which the new
    // object can know just from the preferences.
    Check(25);
    ASSERT_TRUE(Shown());
    ClaimAndWait();
    EXPECT_FLOAT_EQ(Value("Total"), 2);
    // The fact that day 2 followed day 1 has to survive the restart; kept in memory alone, it
    // would be lost between count and claim.
    EXPECT_FLOAT_EQ(Value("Streak"), 2);
    EXPECT_FLOAT_EQ(Value("Gems"), 5);
    EXPECT_EQ(center->CheckScheduledStatus(20000), engine::NotificationStatus::Scheduled);
    // Turning notifications off cancels the reminder already scheduled.
    NotificationsManager::IsMuted(true);
    EXPECT_NE(center->CheckScheduledStatus(20000), engine::NotificationStatus::Scheduled);
    // Unmuted again, so that muting plays no part in the claim below.
    NotificationsManager::IsMuted(false);
    // Claiming with nothing counted only closes the screen.
    R()->Show();
    rt.Frames(20);
    R()->Claim();
    // The screen was opened by hand with nothing waiting, so the claim must not raise the total
    // from 2.
    EXPECT_FLOAT_EQ(Value("Total"), 2);
}

// The game killed while the claimed day's marker plays: the relaunch finds the day spent with its
// reward, and shows nothing to claim again.
TEST_F(DailyTest, AClaimIsSpentInTheFrameThatGrantsIt) {
    Make();
    Check(0);
    R()->Claim();
    // A single frame, so the claim is still under way when the state is examined.
    rt.Frames(1);
    ASSERT_TRUE(R()->IsClaiming()) << "the marker still plays";
    EXPECT_FLOAT_EQ(Value("Coins"), 100);
    // The default of -1 tells a written 0 from a missing value. The reward is marked as spent
    // together with the grant, not when the marker ends.
    EXPECT_EQ(PlayerPrefs::GetInt("DRew_IsRewardAvailable", -1), 0);
    // Destroys the rewarder in the middle of its claim, so nothing that waits for the end of the
    // animation gets to run.
    Restart();
    Check(1);
    EXPECT_FALSE(Shown());
    EXPECT_FLOAT_EQ(Value("Coins"), 100);
}

TEST_F(DailyTest, TheButtonCountsDownChangingOnlyWithItsSecond) {
    Make();
    Check(0);
    ClaimAndWait();
    // Parts of a second are cut off, so the text drops below 24 hours as soon as the countdown has
    // begun.
    EXPECT_EQ(ButtonText(), "23:59:59");
    // 60 frames make one second, so the text moves by exactly one.
    rt.Frames(60);
    EXPECT_EQ(ButtonText(), "23:59:58");
    // The argument is in seconds: 86400 is one whole day with no hours, minutes or seconds left
    // over.
    R()->UpdateBtnState(86400);
    EXPECT_EQ(ButtonText(), "00:00:00") << "24 hours: whole days are not shown";
    // After one frame 10.48 s remain and show as 10. After 25 more it is 10.07, still 10, and
    // after another 10 it is 9.9, shown as 09.
    R()->timer = 10.5;
    rt.Frames(1);
    EXPECT_EQ(ButtonText(), "00:00:10");
    rt.Frames(25);
    EXPECT_EQ(ButtonText(), "00:00:10");
    rt.Frames(10);
    EXPECT_EQ(ButtonText(), "00:00:09");
    // The countdown's end makes a check by the device clock.
    At(24);
    // Less than one frame of 1/60 s, so the countdown ends in the next frame. The clock already
    // stands at 24 h, which makes that check find a day.
    R()->timer = 0.01;
    rt.Frames(2);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(ButtonText(), "Claim!");
}

TEST_F(DailyTest, TheBackKeyClaimsWhenReadyAndOnlyClosesOtherwise) {
    Make();
    Check(0);
    // Gives the screen time to open before the key arrives.
    rt.Frames(20);
    script.PressKey(rt.Rt().FramesRun() + 1, engine::Key::Escape);
    rt.Frames(3);
    EXPECT_TRUE(R()->IsClaiming());
    ASSERT_TRUE(rt.RunUntil([&] { return !R()->IsClaiming(); }, 600));
    EXPECT_FLOAT_EQ(Value("Coins"), 100);
    // Opened by hand after the claim, so the second press finds nothing to collect.
    R()->Show();
    rt.Frames(20);
    script.PressKey(rt.Rt().FramesRun() + 1, engine::Key::Escape);
    rt.Frames(20);
    EXPECT_FALSE(Shown());
    // One claim from two presses.
    EXPECT_FLOAT_EQ(Value("Total"), 1);
}

TEST_F(DailyTest, TheWorldClockIsReadAsUtcAndItsFailuresMakeNoCheck) {
    Build(2);
    Launch("");
    DailyRewarder* r = Make(true);
    engine::LocalHttpClient& http = rt.Rt().GetService<engine::PlatformServices>().Http();
    // The service answers from the same scripted clock, so the saved time can be compared with
    // now.
    http.clock = [this] { return now; };
    engine::SceneManager::LoadScene(1);
    rt.Frames(1);
    engine::SceneManager::LoadScene(1);  // a second load while the request is on its way
    // The saved start date is the sign that the reply arrived and a check was made with it.
    ASSERT_TRUE(rt.RunUntil([&] { return PlayerPrefs::HasKey("DRew_StartDate"); }, 120));
    EXPECT_EQ(http.Requests(), 1) << "one request at a time";
    // The service answers in its own zone (+01:30); the moment saved is the same UTC moment.
    EXPECT_EQ(UtcTimeText::Read(PlayerPrefs::GetString("DRew_StartDate")),
              std::chrono::time_point_cast<std::chrono::seconds>(now));
    EXPECT_TRUE(r->IsVisible());

    // A transport failure, an optional canned reply and the log line expected from them.
    struct Case {
        engine::HttpFailure failure;
        const char* canned;
        const char* line;
    };
    // Three failures of the request itself, then three replies that arrive but give no time: a
    // number in place of text, a missing "datetime" and a body that is not JSON.
    const Case cases[] = {
        {engine::HttpFailure::Protocol, "", ">> HTTP Error: HTTP/1.1 500 Internal Server Error"},
        {engine::HttpFailure::Connection, "", ">> Error: Cannot connect to destination host"},
        {engine::HttpFailure::DataProcessing, "", ">> Error: Data Processing Error, see Download Handler error"},
        {engine::HttpFailure::None, R"({"datetime": 5})", ">> Error: the world time reply has no readable \"datetime\""},
        {engine::HttpFailure::None, R"({"time": "2026-12-27T10:00:00+01:00"})", ">> Error: the world time reply has no readable \"datetime\""},
        {engine::HttpFailure::None, "not json", ">> Error: the world time reply has no readable \"datetime\""},
    };
    // A check that counts a day would rewrite this text, so an unchanged value shows that none
    // ran.
    const std::string lastLogin = PlayerPrefs::GetString("DRew_LastLogin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        http.Settings().failure = c.failure;
        // Removes the reply of the previous case, which would otherwise still be in the list.
        http.Settings().cannedReplies.clear();
        if (*c.canned) http.Settings().cannedReplies.push_back({"/api/ip", "", 200, c.canned});
        // Added on every pass, so the device clock alone would justify a new day each time. The
        // failures must not fall back on it.
        now += std::chrono::hours(30);  // a day is due: a check would count it
        engine::LogCapture capture;
        engine::SceneManager::LoadScene(1);
        // Longer than the request's delay, so the failure has been handled by the time of the
        // checks.
        rt.Frames(20);
        EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, c.line));
        EXPECT_EQ(PlayerPrefs::GetString("DRew_LastLogin"), lastLogin) << "no check";
        // The flag has to clear after a failure too. With one request at a time, a stuck flag
        // would keep the next scene load from asking.
        EXPECT_FALSE(r->IsRequestInFlight());
    }
}

TEST_F(DailyTest, InALevelTheScreenPausesTheGameUntilItHides) {
    Build(4);
    Launch(R"("Level1IndexInBuild": 2)");
    // Marks the first level load of the install as past; otherwise the level would open without
    // the screen.
    PlayerPrefs::SetInt("DRew_FirstRun", 0);
    Make();
    NorvoKit::ProgressManager::LoadLevel(1);
    rt.Frames(3);
    ASSERT_TRUE(Shown());
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
    R()->Hide();
    // Checked without running a frame: Hide itself restores the time scale and does not wait for
    // the closing transition.
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
    // Shown in a level, hidden at home: the pause goes all the same.
    R()->Show();
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
    // The scene changes while the pause is held. Releasing it must depend on the pause having been
    // taken, not on the current scene being a level.
    NorvoKit::ProgressManager::GoToHome();
    rt.Frames(3);
    R()->Hide();
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(DailyTest, ADeveloperResetMakesTheNextCheckTheFirstOneEver) {
    Make();
    Check(0);
    ClaimAndWait();
    // Leaves day 2 counted and unclaimed, so the reset has an open screen and a waiting reward to
    // clear.
    Check(24);
    ASSERT_EQ(Day(), 1);
    NorvoKit::GameReset::ResetAllSavedData();
    EXPECT_FALSE(Shown());
    // The object outlives the reset, so its fields must be cleared as well as the preferences;
    // otherwise it would go on from the old day.
    EXPECT_FALSE(R()->isRewardAvailable);
    EXPECT_EQ(R()->streak, -1);
    // Six hours after the last showing, which would be too early for a new day on the old save. It
    // opens because no earlier showing is recorded.
    Check(30);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Day(), 0) << "day 1 of a new save";
    EXPECT_EQ(UtcTimeText::Read(PlayerPrefs::GetString("DRew_StartDate")), now);
}
