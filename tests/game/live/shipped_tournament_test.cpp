// The shipped tournament headless: the home button locked below level 3 and following the state
// once unlocked, the screen ready with its join panel, the join popup, an ongoing race with the
// player's kills on the podium, a win claimed twice through the test ad (the double claim covered
// while the ad is requested), and a loss moved on to the next tournament; with the ad fill off the
// double claim gives nothing and the single one still works. ARENA_SCREENSHOT_DIR keeps the
// pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "kit/progression/ProgressManager.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "kit/ui/widgets/QButton.h"
#include "live/tournaments/TournamentPanel.h"
#include "live/tournaments/TournamentPanelBtn.h"
#include "meta/items/Currency.h"
#include "services/ads/OrlumAdsManager.h"
#include "support/ShippedGame.h"

namespace {

using S = TournamentStates;
// Must stay above kWindow, which is built from it: strings at namespace scope in one file are
// constructed in the order they are defined.
const std::string kCanvas = "GlobalManagers/Tournament/Canvas";
const std::string kWindow = kCanvas + "/Window";

using test::RunUntil;

// A new game is launched for each test, since gtest builds a fresh fixture every time. The helpers
// reach the screen by object path, so a renamed object in the shipped scene shows up here as a
// failed lookup.
class ShippedTournament : public ::testing::Test {
protected:
    // A fatal failure in here keeps the test body from running, so the tests use handler and panel
    // without checking them again.
    void SetUp() override {
        // The home's tutorials, done: a tutorial started by the level set below would darken the screen.
        for (const char* id : {"homeHeroesTutorial", "homeWeaponsTutorial", "homeArenasTutorial"})
            engine::PlayerPrefs::SetInt(std::string(id) + "_completed", 1);
        // The launch comes before the lookups below: the handler, its panel and the two assets are
        // taken from the running game, and the home button must exist before a test presses it.
        ASSERT_TRUE(test::LaunchToHome(rt()));
        handler = TournamentHandler::Instance.Get();
        ASSERT_NE(handler, nullptr);
        panel = handler->GetGameObject()->GetComponent<TournamentPanel>();
        ASSERT_NE(panel, nullptr);
        kills = engine::Resources::Load<NorvoKit::ScriptableFloat>("Stats/TotalMonstersKilled");
        coins = engine::Resources::Load<Currency>("Currencies/Coins");
    }
    // The overrides outlive a single test, so they go back to their defaults here; otherwise the
    // missing ad fill set by the no-fill fixture would carry over into the next test of the same
    // process. gtest calls this even after SetUp failed.
    void TearDown() override { engine::PlatformOverrides::Current() = {}; }
    engine::Runtime& rt() { return game.Rt(); }
    // A missing object is recorded as a failure with its path and gives null, while an object
    // without the component gives null silently. That silence lets Visible try one type and then
    // another; other callers have to check the result.
    template <class T>
    T* At(const std::string& path) {
        engine::GameObject* o = rt().GetWorld().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<T>() : nullptr;
    }
    // Gives an empty string when the text is missing, so the comparison at the caller fails
    // instead of crashing.
    std::string TextAt(const std::string& path) {
        auto* t = At<engine::Text>(path);
        return t ? t->text : "";
    }
    // Calls the button directly and sends no touch at a screen position. The assertion leaves only
    // this helper: after a failed press the test itself goes on.
    void Press(const std::string& path) {
        auto* b = At<NorvoKit::UI::QButton>(path);
        ASSERT_NE(b, nullptr) << path;
        b->Press();
    }
    // A group decides alone when the object has one; the single element is asked only when there
    // is no group.
    bool Visible(const std::string& path) {
        if (auto* g = At<engine::UIElementGroup>(path)) return g->IsVisible();
        auto* e = At<engine::UIElement>(path);
        return e && e->IsVisible();
    }
    // Draws the world as it stands, without running a frame, so the caller first runs enough
    // frames for animations to settle. Only the drawing and saving are checked, the picture is
    // compared with nothing. Without the environment variable it lands in the temporary folder.
    void Shot(const char* name) {
        std::string reason, error;
        auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
        ASSERT_NE(presenter, nullptr) << reason;
        presenter->Sprites().LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/sprites");
        presenter->Draw(rt().GetWorld());
        const char* keep = std::getenv("ARENA_SCREENSHOT_DIR");
        EXPECT_TRUE(presenter->SaveScreenshot(std::string(keep ? keep : shots.Path().string()) + "/" + name, error)) << error;
    }
    // Needs the home button unlocked, that is a player level of at least 3.
    void Open() {
        Press("HomeCanvas/Main/TournamentButton");
        rt().RunFrames(30);
        ASSERT_TRUE(Visible(kCanvas));
    }
    // Needs the tournament screen open and the state Ready. The 20 frames give the popup time to
    // appear before its confirm button is pressed.
    void Join() {
        Press(kWindow + "/Status/Join/JoinButton");
        rt().RunFrames(20);
        Press("InfoPopup/Window/Confirm");
        rt().RunFrames(2);
        ASSERT_EQ(handler->GetState(), S::OnGoing);
    }
    // Adds the kills one by one, so listeners see n separate changes and not one jump.
    void Kill(int n) {
        for (int i = 0; i < n; ++i) kills->Add(1);
    }
    // The index must belong to a bot in the race, 1 to 4 here, because the result is dereferenced
    // unchecked.
    TournamentPlayer& Bot(int i) { return *handler->FindPlayer("BOT-" + std::to_string(i)); }
    // The rows' player ids in their order on the podium, left to right.
    std::string PodiumOrder() {
        // The order is read from the child positions, not from the row names: the panel moves the
        // rows about while Row0 remains the player's. A row without a player is written as "-".
        engine::Transform* rows = rt().GetWorld().Find(kWindow + "/Podium/Rows")->GetTransform();
        std::string out;
        for (size_t i = 0; i < rows->ChildCount(); ++i) {
            auto* row = rows->GetChild(i)->GetGameObject()->GetComponent<TournamentPlayerUI>();
            out += (out.empty() ? "" : " ") + (row && row->player ? row->player->Id : std::string("-"));
        }
        return out;
    }
    // Wins the current tournament in first place: the target reached first, two bots after.
    void Win() {
        const int target = handler->GetTournamentData().GetTargetKills();
        // Adds the whole target on top of earlier kills, so it is reached whatever the player had
        // before.
        Kill(target);
        // Level with the player, who got there first: they do not pass.
        Bot(1).AddProgress(static_cast<float>(target) - Bot(1).Score, false);
        // Only the missing part is added: a bot at 20 with a target of 150 would get 130. No frame
        // runs before the check below, so the race has to complete within these calls.
        Bot(2).AddProgress(static_cast<float>(target) - Bot(2).Score, false);
        ASSERT_EQ(handler->GetState(), S::Complete);
        rt().RunFrames(30);
    }

    test::ShippedGame game;
    test::TempDir shots;
    // Borrowed from the running game and null until SetUp has found them; not to be deleted here.
    TournamentHandler* handler = nullptr;
    TournamentPanel* panel = nullptr;
    NorvoKit::ScriptableFloat* kills = nullptr;
    Currency* coins = nullptr;
};

}  // namespace

// One continuous story in which every stage starts from the state the last one left: the 30 kills
// of the race, for instance, still count when Win is called.
TEST_F(ShippedTournament, JoinRaceWinAndClaimTwiceThroughTheTestAd) {
    auto* playerLevel = engine::Resources::Load<NorvoKit::ScriptableFloat>("Player/Player Level");
    auto* button = At<TournamentPanelBtn>("HomeCanvas/Main/TournamentButton");
    ASSERT_NE(button, nullptr);
    playerLevel->Set(2);
    rt().RunFrames(2);
    EXPECT_TRUE(button->isLocked);
    EXPECT_FALSE(At<NorvoKit::UI::QButton>("HomeCanvas/Main/TournamentButton")->interactable);
    playerLevel->Set(3);  // the unlock level itself
    rt().RunFrames(30);
    EXPECT_FALSE(button->isLocked);
    EXPECT_EQ(TextAt("HomeCanvas/Main/TournamentButton/Unlocked/Info"), "Join!");
    Shot("tournament_button.png");

    Open();
    // Kept from before the win, because the handler moves on by itself. It sets the expected
    // goals: 150 kills at level 0, 200 at level 1.
    const int level = handler->difficultyLvl;
    EXPECT_EQ(handler->GetState(), S::Ready);
    EXPECT_TRUE(Visible(kWindow + "/Status/Join"));
    EXPECT_EQ(TextAt(kWindow + "/Goal"),
              "Kill <color=white>" + std::to_string(150 + 50 * level) + "</color> monsters before the time runs out");
    EXPECT_EQ(TextAt(kWindow + "/Clock"),
              "01<size=75%><color=#8b9bfa>D</color></size> : 00<size=75%><color=#8b9bfa>H</color></size> : "
              "00<size=75%><color=#8b9bfa>M</color></size> : 00<size=75%><color=#8b9bfa>S</color></size>");
    EXPECT_FALSE(panel->IsInvoking("UpdateTimer")) << "no clock updates before joining";
    EXPECT_EQ(TextAt(kWindow + "/Podium/Rows/Row0/Name"), "You");
    Shot("tournament_ready.png");

    // The steps of Join are written out here so that the popup can be checked and pictured before
    // it is confirmed.
    Press(kWindow + "/Status/Join/JoinButton");
    rt().RunFrames(20);
    EXPECT_EQ(TextAt("InfoPopup/Window/Title"), "Tournament");
    Shot("tournament_join_popup.png");
    Press("InfoPopup/Window/Confirm");
    rt().RunFrames(30);
    ASSERT_EQ(handler->GetState(), S::OnGoing);
    EXPECT_FALSE(Visible(kWindow + "/Status/Join"));
    EXPECT_TRUE(panel->IsInvoking("UpdateTimer"));
    EXPECT_EQ(TextAt("HomeCanvas/Main/TournamentButton/Unlocked/Info"), "01:00:00:00");
    rt().RunFrames(60);
    // Only the days, hours and minutes are compared, as the seconds depend on the exact frame.
    // Half a second after joining the text still showed the full day; one more second takes it
    // below.
    EXPECT_EQ(TextAt("HomeCanvas/Main/TournamentButton/Unlocked/Info").substr(0, 9), "00:23:59:") << "the button counts down";

    // Ranks 1st to 5th: BOT-3, PLAYER, BOT-1, BOT-4, BOT-2; the podium reads 4th 2nd 1st 3rd 5th.
    Bot(3).AddProgress(40, false);
    // The scores are 40, 30, 20 and 10 with none added for BOT-2. They all differ, so no rank
    // rests on a tie, and they stay far below the lowest target of 150, so the race goes on.
    Kill(30);
    Bot(1).AddProgress(20, false);
    Bot(4).AddProgress(10, false);
    Press(kWindow + "/Close");  // the podium is arranged when the screen opens or the state changes
    rt().RunFrames(30);
    Open();
    rt().RunFrames(120);  // the bars' animations
    EXPECT_EQ(PodiumOrder(), "BOT-4 PLAYER BOT-3 BOT-1 BOT-2");
    engine::Transform* second = rt().GetWorld().Find(kWindow + "/Podium/Rows")->GetTransform()->GetChild(1);
    EXPECT_EQ(second->GetGameObject()->Name(), "Row0") << "the player's row, second from the left";
    EXPECT_EQ(TextAt(kWindow + "/Podium/Rows/Row0/Number"), "30");
    EXPECT_EQ(TextAt(kWindow + "/Podium/Rows/Row1/Number"), "20") << "the bars end on their values";
    Shot("tournament_ongoing.png");

    Win();
    EXPECT_TRUE(Visible(kWindow + "/Status/Win"));
    EXPECT_FALSE(Visible(kWindow + "/Status/Ongoing"));
    EXPECT_EQ(TextAt(kWindow + "/Status/Win/Place"), "You finished <size=150%>1st</size>!");
    EXPECT_EQ(TextAt("HomeCanvas/Main/TournamentButton/Unlocked/Info"), "Finished");
    Shot("tournament_won.png");

    Press(kWindow + "/Status/Win/Claim");
    rt().RunFrames(30);
    ASSERT_TRUE(Visible(kCanvas + "/Claim"));
    EXPECT_EQ(At<engine::UiImage>(kCanvas + "/Claim/Box/Chest")->sprite, "ChestGoldOpen");
    EXPECT_EQ(panel->rewardSlots.size(), 3u);
    Shot("tournament_claim.png");

    // The double claim's loading cover follows the ad service's rewarded request, whoever made it.
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    ASSERT_NE(ads, nullptr);
    auto* loading = At<engine::UIElement>(kCanvas + "/Claim/Box/ClaimTwice/Loading");
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->IsVisible());
    ads->AttemptingToDisplayRV(true);
    rt().RunFrames(10);
    // Being visible and being fully shown are different: the cover counts as visible from the
    // moment it is asked for, but needs some frames to reach Shown.
    EXPECT_EQ(loading->GetState(), engine::UIElement::State::Shown);
    EXPECT_EQ(TextAt(kCanvas + "/Claim/Box/ClaimTwice/Loading/T"), "Loading...");
    Shot("tournament_claim_loading.png");
    // Hiding is checked without a frame in between, so the cover has to go at once.
    ads->AttemptingToDisplayRV(false);
    EXPECT_FALSE(loading->IsVisible());

    const float before = coins->GetValue();
    // Read before the claim, because claiming replaces the tournament data with that of the next
    // level, whose prizes may differ. The first prize is the one paid in coins.
    const float prize = handler->GetTournamentData().GetPrizesForRank(1)->at(0).Value;
    Press(kCanvas + "/Claim/Box/ClaimTwice");
    EXPECT_TRUE(loading->IsVisible()) << "covered while the ad is requested";
    // Waits at most 1200 frames, 20 seconds at 60 frames a second. The coins are already added
    // when granting starts, which is why they are compared before it ends.
    ASSERT_TRUE(RunUntil(rt(), [&] { return panel->IsGranting(); }, 20 * 60)) << "the test ad closes itself";
    EXPECT_FALSE(loading->IsVisible()) << "uncovered once the ad showed";
    Press(kCanvas + "/Claim/Box/ClaimOnce");  // behind the touch blocker: nothing more
    EXPECT_FLOAT_EQ(coins->GetValue(), before + 2 * prize);
    EXPECT_EQ(handler->GetState(), S::Ready) << "the next tournament";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Tour_lvl"), level + 1);
    ASSERT_TRUE(RunUntil(rt(), [&] { return !panel->IsGranting(); }, 300));
    rt().RunFrames(30);
    EXPECT_FALSE(Visible(kCanvas + "/Claim"));
    EXPECT_TRUE(panel->rewardSlots.empty());
    EXPECT_TRUE(Visible(kWindow + "/Status/Join")) << "refreshed on the new tournament";
    EXPECT_EQ(TextAt(kWindow + "/Goal"),
              "Kill <color=white>" + std::to_string(150 + 50 * (level + 1)) + "</color> monsters before the time runs out");
}

// The same game with no ad to show.
class ShippedTournamentNoFill : public ShippedTournament {
protected:
    // The fill is switched off before the launch, so the ad service meets it from its first
    // request. The base TearDown restores it.
    void SetUp() override {
        engine::PlatformOverrides::Current().adFill = false;
        ShippedTournament::SetUp();
    }
};

TEST_F(ShippedTournamentNoFill, ALossMovesOnAndTheDoubleClaimGivesNothingWithoutAnAd) {
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Player/Player Level")->Set(5);
    const int level = handler->difficultyLvl;
    Open();
    Join();
    // Less than one frame at 60 a second, so the time runs out almost at once while the player has
    // no kills.
    handler->timer = 0.01f;
    rt().RunFrames(30);
    ASSERT_EQ(handler->GetState(), S::Complete);
    EXPECT_TRUE(Visible(kWindow + "/Status/Lose"));
    EXPECT_EQ(TextAt(kWindow + "/Clock"), "<color=#febd2b>Finished</color>");
    Shot("tournament_lost.png");
    Press(kWindow + "/Status/Lose/Next");
    rt().RunFrames(60);
    // The two checks enclose the delay: after 60 frames, one second, there is no popup yet, and
    // after 120 there is.
    EXPECT_FALSE(At<engine::UIElementGroup>("InfoPopup")->IsVisible()) << "after a second and a half";
    rt().RunFrames(60);
    ASSERT_TRUE(At<engine::UIElementGroup>("InfoPopup")->IsVisible());
    EXPECT_EQ(TextAt("InfoPopup/Window/Description"), "The tournament is over. Better luck in the next one!");
    Press("InfoPopup/Window/Confirm");
    EXPECT_EQ(handler->GetState(), S::Ready);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Tour_lvl"), level) << "a loss raises nothing";

    rt().RunFrames(30);
    // The screen is still open after the loss, so no Open is needed. The race is at the same level
    // as the lost one.
    Join();
    Win();
    Press(kWindow + "/Status/Win/Claim");
    rt().RunFrames(30);
    const float before = coins->GetValue();
    const float prize = handler->GetTournamentData().GetPrizesForRank(1)->at(0).Value;
    Press(kCanvas + "/Claim/Box/ClaimTwice");
    rt().RunFrames(60);
    EXPECT_FLOAT_EQ(coins->GetValue(), before) << "no ad, no prize";
    EXPECT_TRUE(Visible(kCanvas + "/Claim")) << "the claim view stays open";
    rt().RunFrames(300);  // the not-ready panel's time
    // The refused double claim must not use up the prize: the single claim still pays it, exactly
    // once.
    Press(kCanvas + "/Claim/Box/ClaimOnce");
    EXPECT_FLOAT_EQ(coins->GetValue(), before + prize);
}
