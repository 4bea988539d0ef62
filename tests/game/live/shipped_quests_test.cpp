// The shipped quest system headless: kept from the home through a run, a kill quest counting the
// run's kills and completing there with its hint, then at home the button's highlight, the
// screen opened on that tab with the game paused, the claim paying once and flying to the bar.
// The screens are drawn too (each tab, both hints, the button's countdown and highlight); set
// ARENA_SCREENSHOT_DIR to keep the pictures.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/UiResources.h"
#include "kit/progression/ProgressManager.h"
#include "live/quests/EventTrigger.h"
#include "live/quests/QuestKinds.h"
#include "live/quests/QuestsManager.h"
#include "live/quests/QuestsPanelButton.h"
#include "live/quests/ui/QuestsPanel.h"
#include "meta/presentation/ConsumableAnimationHandler.h"
#include "support/ShippedGame.h"

using namespace NorvoKit::Quests;

namespace {

std::string Active() { return engine::SceneManager::GetActiveScene().name; }

// Fixture that starts the shipped game and waits for the home before each test. The manager and
// its panel live through scene loads, so their pointers are kept; the home's button belongs to its
// scene and is looked up again through Button(). Picks are shuffled, so tests that need a certain
// quest put it in the active set themselves.
class ShippedQuests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::LaunchToHome(rt()));
        manager = QuestsManager::Instance.Get();
        ASSERT_NE(manager, nullptr);
        panel = manager->GetGameObject()->GetComponent<UI::QuestsPanel>();
        ASSERT_NE(panel, nullptr);
    }
    // Checks the condition before each frame and once more at the end, so it runs no frame when
    // the condition already holds, and a condition met by the last frame still counts. The limit
    // is in frames: 20 * 60 is 20 seconds.
    bool RunUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) rt().RunFrames(1);
        return done();
    }
    engine::Runtime& rt() { return game.Rt(); }
    Norvokit::Quests::QuestsPanelButton* Button() {
        return rt().GetWorld().FindObjectOfType<Norvokit::Quests::QuestsPanelButton>();
    }
    QuestsCategory* Daily() { return manager->GetCategories().front().Get(); }
    Quest* DailyQuest(const std::string& id) {
        auto it = Daily()->questsDic.find(id);
        return it == Daily()->questsDic.end() ? nullptr : it->second;
    }
    // Makes the daily kill quest one of the active ones (the picks are shuffled).
    QuestSFChange* ActivateKillQuest() {
        auto* kills = dynamic_cast<QuestSFChange*>(DailyQuest("DailyKills"));
        // When the shuffle has already picked it, the other active quests stay. Otherwise the set
        // is emptied and the kill quest is its only member, so callers can't count on three quests
        // afterwards.
        if (kills && !kills->IsActivated()) {
            QuestsCategory* daily = Daily();
            // The loop runs over a copy, because DeactivateQuest takes the quest out of the very
            // list GetActiveQuests returns.
            for (Quest* q : std::vector<Quest*>(daily->GetActiveQuests())) daily->DeactivateQuest(q);
            daily->ActivateQuest(kills);
        }
        return kills;
    }
    test::ShippedGame game;
    QuestsManager* manager = nullptr;
    UI::QuestsPanel* panel = nullptr;
};

TEST_F(ShippedQuests, ARunCompletesAKillQuestAndTheHomeClaimsIt) {
    EXPECT_EQ(manager->GetCategories().size(), 3u);
    EXPECT_EQ(Daily()->GetActiveQuestsCount(), 3) << "the daily set is picked at the first home";
    QuestSFChange* kills = ActivateKillQuest();
    ASSERT_NE(kills, nullptr);
    const int need = kills->RequiredChange();
    EXPECT_EQ(need, 50) << "40 + 10 x the player's level 1";

    NorvoKit::ProgressManager::LoadLevel(1);
    ASSERT_TRUE(RunUntil([] { return Active() == "Level1"; }, 20 * 60));
    EXPECT_EQ(QuestsManager::Instance.Get(), manager) << "the quest system lives through the load";
    auto* lifetime = engine::Resources::Load<NorvoKit::ScriptableFloat>("Stats/TotalMonstersKilled");
    const float before = lifetime->GetValue();
    // The result is not used: the check on killed below reports a run that was too slow. Several
    // monsters can fall in one frame, so killed may be more than 3, and the quest's count is
    // compared with the real number, capped at need.
    RunUntil([&] { return lifetime->GetValue() >= before + 3; }, 90 * 60);
    const int killed = static_cast<int>(lifetime->GetValue() - before);
    ASSERT_GE(killed, 3) << "the hero fights the first wave";
    EXPECT_EQ(kills->CurrentChange(), std::min(killed, need)) << "every kill of the run counts";
    while (!kills->IsCompleted()) lifetime->Add(1);  // the rest of the run, as the director adds them
    EXPECT_TRUE(panel->questCompletedUIEG->IsVisible()) << "the hint shows in the level";
    EXPECT_EQ(panel->notifyQuestDesTxt->text, "\"Defeat 50 monsters\"");
    rt().RunFrames(4 * 60);
    EXPECT_FALSE(panel->questCompletedUIEG->IsVisible()) << "gone after 3 seconds";

    NorvoKit::ProgressManager::GoToHome();
    ASSERT_TRUE(RunUntil([] { return Active() == "Home"; }, 30 * 60));
    // The home brings its own copy of the quest system; these frames let it retire and be removed,
    // and let the button take up its state.
    rt().RunFrames(10);
    EXPECT_EQ(rt().GetWorld().FindObjectsOfType<QuestsManager>().size(), 1u) << "the home's second copy removed itself";
    auto* button = Button();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsHighlighted());
    EXPECT_TRUE(button->readyUIE->IsVisible());
    EXPECT_TRUE(button->claimTxtGO->ActiveSelf());
    EXPECT_FALSE(button->timerTxtGO->ActiveSelf());

    button->OpenPanel();
    rt().RunFrames(20);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0) << "the screen pauses the game";
    UI::CategoryViewer* tab = panel->ViewerOf("Daily");
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->IsOpen());
    UI::QuestSlot* row = tab->SlotOf(kills);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->claimBtn->interactable);
    auto* coins = engine::Resources::Load<NorvoKit::ScriptableFloat>("Currencies/Coins");
    const float coinsBefore = coins->GetValue();
    // Flights are summed over all the consumables, so the check below fails both when none starts
    // and when the second press starts another.
    int flownBefore = 0;
    auto* flights = ConsumableAnimationHandler::Instance.Get();
    ASSERT_NE(flights, nullptr);
    for (auto& d : flights->consumableAnimationData) flownBefore += d.animationsPlayed;
    row->claimBtn->Press();
    // Pressed again before a frame runs, while the row is still there, as a fast double tap would
    // do.
    row->claimBtn->Press();
    EXPECT_FLOAT_EQ(coins->GetValue(), coinsBefore + 150) << "one pay for a double tap";
    int flown = 0;
    for (auto& d : flights->consumableAnimationData) flown += d.animationsPlayed;
    EXPECT_EQ(flown, flownBefore + 1) << "the coins fly to their bar";
    EXPECT_FALSE(button->IsHighlighted()) << "nothing else waits";
    // The row waits a second and then collapses. The game's time scale is still 0 here, so this
    // part of the screen has to run on real time.
    rt().RunFrames(90);
    EXPECT_EQ(tab->SlotOf(kills), nullptr) << "the claimed row collapsed and left";
    panel->CloseQuestsPanel();
    rt().RunFrames(20);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(ShippedQuests, TheHintCutsLongDescriptionsAndStaysAwayWhileTheScreenIsOpen) {
    QuestsCategory* daily = Daily();
    for (Quest* q : std::vector<Quest*>(daily->GetActiveQuests())) daily->DeactivateQuest(q);
    Quest* weapon = DailyQuest("DailyWeaponUpgrade");
    Quest* hero = DailyQuest("DailyHeroUpgrade");
    // Both are completed by a single trigger event, and weapon stands before hero in the list,
    // which makes hero's later move to the top visible.
    daily->ActivateQuest(weapon);
    daily->ActivateQuest(hero);
    engine::Resources::Load<EventTrigger>("Quests/Triggers/WeaponLevelUp")->TriggerEvent();
    ASSERT_TRUE(weapon->IsCompleted());
    EXPECT_TRUE(panel->questCompletedUIEG->IsVisible());
    // The description is cut after its 21st character, the w, and three dots are added; the quotes
    // are not counted. The 18 characters of "Defeat 50 monsters" stay whole.
    EXPECT_EQ(panel->notifyQuestDesTxt->text, "\"Upgrade a secondary w...\"") << "26 characters cut to 21";

    Button()->OpenPanel();
    EXPECT_FALSE(panel->questCompletedUIEG->IsVisible()) << "opening hides the hint";
    rt().RunFrames(20);
    UI::CategoryViewer* tab = panel->ViewerOf("Daily");
    engine::Resources::Load<EventTrigger>("Quests/Triggers/HeroLevelUp")->TriggerEvent();
    ASSERT_TRUE(hero->IsCompleted());
    rt().RunFrames(20);
    EXPECT_FALSE(panel->questCompletedUIEG->IsVisible()) << "no hint over the open screen";
    ASSERT_NE(tab->SlotOf(hero), nullptr);
    EXPECT_EQ(tab->SlotOf(hero)->GetTransform()->SiblingIndex(), 0) << "the completed quest's row moves to the top";
    EXPECT_TRUE(tab->SlotOf(hero)->claimBtn->interactable);
}

TEST_F(ShippedQuests, TheHighlightStaysWhileAClaimWaitsAndClosingMidCollapseGivesTheRowBack) {
    QuestsCategory* daily = Daily();
    for (Quest* q : std::vector<Quest*>(daily->GetActiveQuests())) daily->DeactivateQuest(q);
    Quest* weapon = DailyQuest("DailyWeaponUpgrade");
    Quest* hero = DailyQuest("DailyHeroUpgrade");
    daily->ActivateQuest(weapon);
    daily->ActivateQuest(hero);
    engine::Resources::Load<EventTrigger>("Quests/Triggers/WeaponLevelUp")->TriggerEvent();
    engine::Resources::Load<EventTrigger>("Quests/Triggers/HeroLevelUp")->TriggerEvent();
    auto* button = Button();
    EXPECT_TRUE(button->IsHighlighted());
    button->OpenPanel();
    rt().RunFrames(20);
    UI::CategoryViewer* tab = panel->ViewerOf("Daily");
    // Counted while the screen is open, when the rows in use are out of the pool. One more after
    // the close means that the claimed row alone went back and the other quest's row stayed with
    // its tab.
    const size_t pooled = panel->questSlotsPool.pool.size();
    UI::QuestSlot* row = tab->SlotOf(weapon);
    ASSERT_NE(row, nullptr);
    row->claimBtn->Press();
    EXPECT_TRUE(button->IsHighlighted()) << "the other quest still waits";
    // Half a second is less than the wait and collapse need, so the screen closes while the row is
    // still on its way out.
    rt().RunFrames(30);  // collapsing after its second
    EXPECT_TRUE(row->GetGameObject()->ActiveSelf());
    panel->CloseQuestsPanel();
    ASSERT_TRUE(RunUntil([&] { return !panel->IsOpen(); }, 60));
    rt().RunFrames(30);
    EXPECT_FALSE(row->GetGameObject()->ActiveSelf()) << "the hidden screen gave the row back";
    EXPECT_EQ(panel->questSlotsPool.pool.size(), pooled + 1);
    // A pooled row is handed out again later, so it must not keep the height it had when the
    // collapse was cut short.
    EXPECT_EQ(row->GetComponent<engine::RectTransform>()->sizeDelta.y, 112) << "at its full height again";

    button->OpenPanel();
    rt().RunFrames(20);
    tab->SlotOf(hero)->claimBtn->Press();
    EXPECT_FALSE(button->IsHighlighted()) << "the last claim turns it off";
}

TEST_F(ShippedQuests, AFrozenPeriodStopsTheButtonsTimerAndHidesItsCountdown) {
    auto* daily = dynamic_cast<TimingQuestsCategory*>(Daily());
    ASSERT_NE(daily, nullptr);
    rt().RunFrames(90);
    auto* button = Button();
    EXPECT_TRUE(button->timer->IsActive()) << "started a second after the button";
    // True freezes the period. The button follows at once, with no frame between, and false below
    // starts a whole new period rather than going on with the rest of the old one.
    daily->SetTimerState(true);
    EXPECT_FALSE(button->timer->IsActive());
    const double frozen = button->timer->GetTime();
    rt().RunFrames(120);
    EXPECT_DOUBLE_EQ(button->timer->GetTime(), frozen);
    button->OpenPanel();
    rt().RunFrames(5);
    EXPECT_FALSE(panel->ViewerOf("Daily")->CategoryTxt()->GetGameObject()->ActiveSelf());
    daily->SetTimerState(false);
    EXPECT_TRUE(button->timer->IsActive());
    EXPECT_DOUBLE_EQ(button->timer->GetTime(), 86400) << "a new full period";
    rt().RunFrames(5);
    EXPECT_TRUE(panel->ViewerOf("Daily")->CategoryTxt()->GetGameObject()->ActiveSelf());
}

TEST_F(ShippedQuests, EveryScreenDraws) {
    std::string reason;
    auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
    ASSERT_NE(presenter, nullptr) << reason;
    engine::UiResources::Sprites().LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/sprites");
    engine::LogCapture log;
    test::TempDir shots;
    const char* env = std::getenv("ARENA_SCREENSHOT_DIR");
    const std::string dir = env ? env : shots.Path().string();
    auto shot = [&](const std::string& name) {
        presenter->Draw(rt().GetWorld());
        std::string error;
        EXPECT_TRUE(presenter->SaveScreenshot(dir + "/quests_" + name + ".png", error)) << error;
    };
    rt().RunFrames(90);
    shot("button_countdown");
    QuestSFChange* kills = ActivateKillQuest();
    // 20 of the needed 50 kills leave the quest partly done in the picture.
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Stats/TotalMonstersKilled")->Add(20);
    auto* button = Button();
    ASSERT_NE(button, nullptr);
    button->OpenPanel();
    rt().RunFrames(30);
    shot("tab_daily");
    panel->ViewerOf("Achievements")->ChangeTabVisibility(true);
    panel->ViewerOf("Daily")->ChangeTabVisibility(false);
    rt().RunFrames(30);
    shot("tab_achievements");
    panel->ViewerOf("ArenaTrials")->ChangeTabVisibility(true);
    panel->ViewerOf("Achievements")->ChangeTabVisibility(false);
    rt().RunFrames(30);
    shot("tab_trials");
    panel->CloseQuestsPanel();
    rt().RunFrames(30);
    // With the 20 from before this passes the requirement, 70 against 50, and the quest completes
    // while the screen is closed, which is when the hint may show.
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Stats/TotalMonstersKilled")->Add(static_cast<float>(kills->RequiredChange()));
    rt().RunFrames(20);
    shot("hint_quest_and_highlight");
    // Called by hand to show the arena hint without completing a trial.
    panel->OnArenaQuestCompleted(nullptr);
    rt().RunFrames(20);
    shot("hint_arena");
    // Time for both hints to go before the screen opens. The kill quest is still unclaimed, so its
    // row can be claimed in the last picture.
    rt().RunFrames(4 * 60);
    button->OpenPanel();
    rt().RunFrames(30);
    shot("tab_daily_claimable");
    // The pictures are not compared with anything: the test asks only that drawing and saving work
    // and that no error is logged.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
