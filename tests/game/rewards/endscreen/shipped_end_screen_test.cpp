// The shipped end screen, played headless from a fresh install: a wave level lost, revived through
// the test ad, lost again with no offer and continued home; a loss whose offer is declined, which
// concludes the run; a win and a quit announced on the banner; a won wave run whose kills become
// player experience, a level-up and the first secondary weapon, opening the home's weapons cell. Set ARENA_SCREENSHOT_DIR to keep
// the pictures. A timed level survived to its end shows its time, turns the run's kills into a
// player level-up, plays the next hero's intro and fills the medal bar. An endless loss with the
// second hero affordable ends on the older screen's next-hero tutorial.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "combat/health/Healthy.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/platform/CrossPromoView.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiResources.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/ui/widgets/QButton.h"
#include "kit/progression/ProgressManager.h"
#include "kit/core/ScriptableFloatsEquationLink.h"
#include "kit/ui/widgets/game/HighlighterCellChain.h"
#include "kit/tutorial/GuideBox.h"
#include "kit/tutorial/TutorialCycle.h"
#include "engine/ui/Canvas.h"
#include "level/modes/TimedEnemiesManager.h"
#include "level/modes/WavesHandler.h"
#include "level/run/LevelManager.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/core/ScriptableFloat.h"
#include "engine/data/Resources.h"
#include "rewards/endscreen/LevelEndScreen.h"
#include "rewards/endscreen/LevelEndScreenNew.h"
#include "secondary/framework/SecondaryWeaponData.h"
#include "rewards/endscreen/RevivePartition.h"
#include "services/ads/OrlumAdsManager.h"
#include "support/ShippedGame.h"

namespace {

constexpr const char* kScreen = "EndScreen/EndScreenCanvas/Screen/";

class ShippedEndScreen : public ::testing::Test {
protected:
    ShippedEndScreen() {
        engine::PlatformSwitches switches;
        switches.consent = "accept";
        std::string error;
        EXPECT_TRUE(engine::ApplyPlatformSwitches(switches, error)) << error;
    }
    ~ShippedEndScreen() override { engine::PlatformOverrides::Current() = {}; }

    // A fresh install opens the first arena; the ad service is ready a little later.
    void EnterLevel() {
        game.Rt().Launch();
        // The home comes first once an earlier run in this process has opened levels.
        ASSERT_TRUE(Until([] { return Active() == "Level1" || Active() == "Home"; }, 20 * 60));
        if (Active() == "Home") NorvoKit::ProgressManager::LoadLevel(1);
        ASSERT_TRUE(Until([] { return Active() == "Level1" && Screen(); }, 20 * 60));
        OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
        ASSERT_NE(ads, nullptr);
        ASSERT_TRUE(Until([&] { return ads->remoteConfigsInitialized && ads->adSdkInitialized; }, 20 * 60));
        game.Frames(120);
        ASSERT_NE(Screen(), nullptr);
    }
    static std::string Active() { return engine::SceneManager::GetActiveScene().name; }
    bool Until(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames && !done(); ++i) game.Frames(1);
        return done();
    }
    static LevelEndScreenNew* Screen() { return engine::World::Current()->FindObjectOfType<LevelEndScreenNew>(); }
    // An object of the partitioned screen by its path under the screen's root ("EndScreen/..." as
    // the older tests name it; the screen sits under the waves director in the first arena).
    static engine::GameObject* Find(const std::string& path) {
        const std::string prefix = "EndScreen/";
        if (path.rfind(prefix, 0) != 0 || !Screen()) return engine::World::Current()->Find(path);
        engine::Transform* t = Screen()->GetTransform()->Find(path.substr(prefix.size()));
        return t ? t->GetGameObject() : nullptr;
    }
    static engine::UIElement* Element(const std::string& path) {
        engine::GameObject* o = Find(path.empty() ? "EndScreen/EndScreenCanvas/Screen" : kScreen + path);
        return o ? o->GetComponent<engine::UIElement>() : nullptr;
    }
    // The partition of that name shows in this showing.
    static bool Displayed(const std::string& name) {
        for (const auto& p : Screen()->displayedPartitions)
            if (p.Get() && p->GetGameObject()->Name() == name) return true;
        return false;
    }
    static bool Shown(const std::string& path) {
        engine::UIElement* e = Element(path);
        return e && e->GetState() == engine::UIElement::State::Shown;
    }
    static void Press(const std::string& path) {
        engine::GameObject* o = Find(kScreen + path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<NorvoKit::UI::QButton>()->Press();
    }
    static std::string Banner() { return Find(std::string(kScreen) + "Banner/Panel/Label")->GetComponent<engine::Text>()->text; }
    static void KillHero() {
        NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
        ASSERT_NE(hero, nullptr);
        hero->RemoveImmunity("scriptedRun");
        hero->TakeDamage(100000000, false, false);
    }
    void Shot(const std::string& name) {
        const char* dir = std::getenv("ARENA_SCREENSHOT_DIR");
        std::string reason, error;
        auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
        ASSERT_NE(presenter, nullptr) << reason;
        engine::UiResources::Sprites().LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/sprites");
        presenter->Draw(game.Rt().GetWorld());
        EXPECT_TRUE(presenter->SaveScreenshot((dir ? std::string(dir) : shots.Path().string()) + "/" + name, error)) << error;
    }

    test::ShippedGame game;
    test::TempDir shots;
    engine::LogCapture log;
};

TEST_F(ShippedEndScreen, ALossIsRevivedThroughTheTestAdThenASecondLossGoesHome) {
    EnterLevel();
    KillHero();
    ASSERT_TRUE(Until([] { return Shown("NoThanks"); }, 15 * 60)) << "the revive offer with its decline";
    EXPECT_EQ(Banner(), "You Died");
    EXPECT_EQ(LevelManager::Instance->revivesRemaining, 0) << "offering the revive spends it";
    Shot("end_loss_revive.png");

    Press("Revive/Window/ReviveButton");
    ASSERT_TRUE(Until([] { return engine::AdMediationSdk::Current()->FullScreenAd().showing; }, 5 * 60));
    EXPECT_EQ(engine::AdMediationSdk::Current()->FullScreenAd().placement, "rewarded-revive_loseScreen");
    ASSERT_TRUE(Until([] { return !LevelManager::PlayerHealthy()->IsDead(); }, 30 * 60)) << "the watched ad revives";
    EXPECT_EQ(LevelManager::Instance->GetRunState(), RunState::Active);
    EXPECT_FALSE(Screen()->IsShowing());
    ASSERT_TRUE(Until([] { return Element("")->GetState() == engine::UIElement::State::Hidden; }, 60)) << "the screen closed";
    game.Frames(6 * 60);  // the revive's immunity runs out

    KillHero();
    ASSERT_TRUE(Until([] { return Shown("Continue"); }, 20 * 60));
    EXPECT_FALSE(Displayed("Revive")) << "no revive left: no offer";
    Shot("end_loss_final.png");
    Press("Continue/Button");
    EXPECT_TRUE(Until([] { return engine::SceneManager::GetActiveScene().name == "Home"; }, 20 * 60));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ShippedEndScreen, ADeclinedReviveConcludesTheRun) {
    EnterLevel();
    int concluded = 0;
    const auto id = LevelManager::OnLevelConcluded.AddListener([&] { ++concluded; });
    KillHero();
    EXPECT_EQ(concluded, 0) << "a revive is left";
    ASSERT_TRUE(Until([] { return Shown("NoThanks"); }, 15 * 60));
    // A tap on the screen does not skip the offer.
    game.script.Tap(game.Rt().FramesRun() + 1, {270, 900});
    game.Frames(10);
    EXPECT_TRUE(Shown("Revive/Window"));
    Press("NoThanks/Button");
    EXPECT_EQ(concluded, 1);
    EXPECT_TRUE(Until([] { return Shown("Continue"); }, 10 * 60));
    LevelManager::OnLevelConcluded.RemoveListener(id);
}

TEST_F(ShippedEndScreen, AWinAndAQuitAreAnnouncedAndEndOnTheContinueButton) {
    EnterLevel();
    LevelManager::Instance->CompleteLevel();
    ASSERT_TRUE(Until([] { return Shown("Banner/Panel"); }, 5 * 60));
    EXPECT_EQ(Banner(), "Area Cleared");
    ASSERT_TRUE(Until([] { return Shown("Continue"); }, 15 * 60));
    EXPECT_FALSE(Displayed("Revive"));
    EXPECT_FALSE(Displayed("Time")) << "a wave level has no survived time";
    EXPECT_TRUE(engine::CrossPromoView::Current()->View().visible) << "ads are on: the cross-promotion shows";
    Shot("end_win.png");
    Press("Continue/Button");
    EXPECT_FALSE(engine::CrossPromoView::Current()->View().visible) << "closing hides it";
    ASSERT_TRUE(Until([] { return engine::SceneManager::GetActiveScene().name == "Home"; }, 20 * 60));

    // Back into the arena, and out by the pause menu's quit.
    NorvoKit::ProgressManager::LoadLevel(1);
    ASSERT_TRUE(Until([] { return engine::SceneManager::GetActiveScene().name == "Level1" && Screen(); }, 20 * 60));
    game.Frames(60);
    LevelManager::Instance->QuitLevel();
    ASSERT_TRUE(Until([] { return Shown("Continue"); }, 15 * 60));
    EXPECT_EQ(Banner(), "You Quit");
    Shot("end_quit.png");
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// The first arena cut to its first wave and won by killing every unit: the level's kill counter
// holds exactly the run's kills, the end screen adds them to the player's experience (the
// remainder carried past the level-up), the level-up and the first secondary weapon are
// presented, and the home opens the weapons cell.
TEST_F(ShippedEndScreen, AWonWaveRunsKillsBecomePlayerExperienceAndALevelUp) {
    EnterLevel();
    WavesHandler* waves = WavesHandler::Instance.Get();
    ASSERT_NE(waves, nullptr);
    waves->spawnWaves.resize(1);
    waves->wavesCount = 1;
    EnemiesManager* counter = EnemiesManager::BaseInstance.Get();
    ASSERT_NE(counter, nullptr) << "a wave level carries a kill counter";
    EXPECT_EQ(dynamic_cast<TimedEnemiesManager*>(counter), nullptr);
    auto* link = engine::Resources::Load<ScriptableFloatsEquationLink>("Player/playerLvlLink");
    auto* exp = engine::Resources::Load<NorvoKit::ScriptableFloat>("Player/Player Experience");
    auto* level = engine::Resources::Load<NorvoKit::ScriptableFloat>("Player/Player Level");
    auto* lifetime = engine::Resources::Load<NorvoKit::ScriptableFloat>("Stats/TotalMonstersKilled");
    ASSERT_EQ(level->GetValue(), 1);
    const int need = link->GetRequiredExp();
    exp->Set(static_cast<float>(need - 3));  // the first wave's kills are more than 3
    const float killsBefore = lifetime->GetValue();

    LevelManager::PlayerHealthy()->SetImmune("scriptedRun", true);
    ASSERT_TRUE(Until([&] {
        for (auto& [unit, data] : waves->spawnedPools)
            if (unit.Get() && !unit->IsDead()) unit->GetHealthyTarget()->TakeDamage(100000000, true, false);
        return LevelManager::Instance->GetRunState() == RunState::Won;
    }, 90 * 60)) << "every unit of the wave killed";
    const int kills = static_cast<int>(lifetime->GetValue() - killsBefore);
    EXPECT_GT(kills, 3);

    ASSERT_TRUE(Until([] { return Shown("LevelUp/Window"); }, 20 * 60)) << "the kills raise the player level";
    EXPECT_EQ(level->GetValue(), 2);
    EXPECT_EQ(exp->GetValue(), static_cast<float>(kills - 3)) << "every kill counted, the ones past the need carried over";
    EXPECT_EQ(counter->GetKillsCount(), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SESSION_KILLS_COUNT", -1), 0);
    Shot("end_wave_level_up.png");
    Press("LevelUp/Window/Ok");
    ASSERT_TRUE(Until([&] {
        if (Shown("NewWeapon/Window")) Press("NewWeapon/Window/Ok");
        return Shown("Continue");
    }, 60 * 60));
    EXPECT_TRUE(engine::Resources::Load<SecondaryWeaponData>("Secondary/FanBlades/FanBlades")->IsUnlocked())
        << "player level 2 opens the first secondary weapon";
    Press("Continue/Button");
    ASSERT_TRUE(Until([] { return Active() == "Home"; }, 20 * 60));
    game.Frames(30);
    engine::GameObject* cellObject = engine::World::Current()->Find("HomeCanvas/NavBar/Weapons");
    ASSERT_NE(cellObject, nullptr);
    EXPECT_FALSE(cellObject->GetComponent<NorvoKit::ChainCell>()->IsLocked()) << "the weapons cell is open at home";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ShippedEndScreen, ATimedLevelSurvivedToItsEndShowsTimeLevelUpAndTheNextHero) {
    EnterLevel();
    NorvoKit::ProgressManager::LatestLevelNumber(6);
    NorvoKit::ProgressManager::LoadLevel(4);
    ASSERT_TRUE(Until([] { return Active() == "Level4" && Screen() && TimedEnemiesManager::Instance.Get(); }, 20 * 60));
    game.Frames(2);
    TimedEnemiesManager* timed = TimedEnemiesManager::Instance.Get();
    LevelManager::PlayerHealthy()->SetImmune("scriptedRun", false);
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Currencies/HeroMedals")->Set(60);
    const float levelBefore = engine::Resources::Load<NorvoKit::ScriptableFloat>("Player/Player Level")->GetValue();
    const float coinsBefore = engine::Resources::Load<NorvoKit::ScriptableFloat>("Currencies/Coins")->GetValue();

    // The last boss, due at the limit, beaten.
    const auto& bosses = timed->GetBossesProperties();
    ASSERT_FALSE(bosses.empty());
    timed->nextBossIndex = static_cast<int>(bosses.size()) - 1;
    timed->nextBossTime = bosses.back().ApperanceTime;
    timed->GetTimer()->SetTime(timed->GetTimeLimit() - 0.5);
    ASSERT_TRUE(Until([&] { return timed->IsBossAlive(); }, 5 * 60));
    EXPECT_EQ(EnemiesManager::BaseInstance.Get(), timed) << "a timed level counts its kills itself";
    // The run's kills, spent as player experience: enough for the next player level.
    timed->killsCount = engine::Resources::Load<ScriptableFloatsEquationLink>("Player/playerLvlLink")->GetRequiredExp() + 10;
    for (auto& [unit, pool] : timed->spawnedPools)
        if (unit.Get() && !unit->IsDead()) unit->GetHealthyTarget()->TakeDamage(100000000, true, false);
    ASSERT_TRUE(Until([] { return Displayed("Time") && Shown("Time"); }, 20 * 60));
    EXPECT_TRUE(Displayed("BestTime"));
    EXPECT_EQ(Banner(), "Area Cleared");
    ASSERT_TRUE(Until([] { return Shown("LevelUp/Window"); }, 20 * 60)) << "the kills raise the player level";
    EXPECT_GT(engine::Resources::Load<NorvoKit::ScriptableFloat>("Player/Player Level")->GetValue(), levelBefore);
    EXPECT_GT(engine::Resources::Load<NorvoKit::ScriptableFloat>("Currencies/Coins")->GetValue(), coinsBefore)
        << "the level's rewards are granted";
    EXPECT_EQ(timed->GetKillsCount(), 0);
    game.Frames(30);
    Shot("end_level_up.png");
    Press("LevelUp/Window/Ok");

    // The next hero's intro, once; then its medal bar.
    ASSERT_TRUE(Until([] { return !LevelManager::MainCamera() || !LevelManager::MainCamera()->GetGameObject()->ActiveSelf(); }, 10 * 60))
        << "the intro takes the camera; playing "
        << (Screen()->currentlyPlayingPartition.Get() ? Screen()->currentlyPlayingPartition->GetGameObject()->Name() : "none")
        << " displayed " << Displayed("NextHeroIntro") << Displayed("NextHero");
    game.Frames(40);
    Shot("end_next_hero_intro.png");
    ASSERT_TRUE(Until([] { return Shown("NextHero"); }, 20 * 60));
    EXPECT_TRUE(LevelManager::MainCamera()->GetGameObject()->ActiveSelf());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CHARACTER_INTRO_DISPLAYED_Hunter"), 1);

    // The secondary weapons the new player level reached, each presented until its OK.
    ASSERT_TRUE(Until([] { return Shown("NewWeapon/Window"); }, 20 * 60)) << "the level reached a weapon's unlock level";
    EXPECT_TRUE(Displayed("NextWeapon"));
    game.Frames(30);
    Shot("end_new_weapon.png");
    int presented = 0;
    ASSERT_TRUE(Until([&] {
        if (Shown("NewWeapon/Window")) {
            Press("NewWeapon/Window/Ok");
            ++presented;
        }
        return Shown("Continue");
    }, 60 * 60));
    EXPECT_GE(presented, 1);
    EXPECT_TRUE(engine::Resources::Load<SecondaryWeaponData>("Secondary/FanBlades/FanBlades")->IsUnlocked())
        << "the first weapon's card is enabled";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CHARACTER_PROGRESS_CURRENCY"), 60);
    Shot("end_next_hero.png");
    Press("NextHero/Go");
    EXPECT_EQ(engine::Resources::Load<NorvoKit::ScriptableFloat>("Hero/Roster/DirectedCharacter")->GetValue(), 1);
    EXPECT_TRUE(Until([] { return Active() == "Home"; }, 20 * 60));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ShippedEndScreen, AnEndlessRunLostEndsOnTheOlderScreenWhoseDeclinedReviveConcludesTheRun) {
    EnterLevel();
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Stats/GameMode")->Set(1);
    NorvoKit::ProgressManager::LoadLevel(1);
    ASSERT_TRUE(Until([] { return Active() == "Level1" && engine::World::Current()->FindObjectOfType<LevelEndScreen>(); }, 20 * 60));
    game.Frames(60);
    LevelEndScreen* older = engine::World::Current()->FindObjectOfType<LevelEndScreen>();
    EXPECT_EQ(Screen(), nullptr) << "the endless mode ends on the older screen only";
    int concluded = 0;
    const auto id = LevelManager::OnLevelConcluded.AddListener([&] { ++concluded; });
    KillHero();
    ASSERT_TRUE(Until([&] { return older->skipReviveUIE->GetState() == engine::UIElement::State::Shown; }, 15 * 60));
    EXPECT_EQ(older->bannerTXT->text.rfind("Wave 1", 0), 0u) << older->bannerTXT->text;
    EXPECT_EQ(LevelManager::Instance->revivesRemaining, 0);
    Shot("end_older_revive.png");
    older->skipReviveBTN->Press();
    EXPECT_EQ(concluded, 1) << "declining concludes the run";
    ASSERT_TRUE(Until([&] { return older->homeButtonUIE->GetState() == engine::UIElement::State::Shown; }, 20 * 60));
    EXPECT_FALSE(older->nextUIE->IsVisible()) << "a loss has no next button";
    Shot("end_older.png");
    LevelManager::OnLevelConcluded.RemoveListener(id);
    older->homeBTN->Press();
    EXPECT_TRUE(Until([] { return Active() == "Home"; }, 20 * 60));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// An endless run lost with the medals for the second hero and no hero tutorial seen yet: the
// older screen ends on the next-hero tutorial, which lifts the hero's Go button over the dimmed
// screen, leaves out the home button, and is done once Go takes the player to that hero at home.
TEST_F(ShippedEndScreen, TheOlderScreensHeroTutorialLeadsToTheAffordableSecondHeroAtHome) {
    EnterLevel();
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Stats/GameMode")->Set(1);
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Currencies/HeroMedals")->Set(150);
    NorvoKit::ProgressManager::LoadLevel(1);
    ASSERT_TRUE(Until([] { return Active() == "Level1" && engine::World::Current()->FindObjectOfType<LevelEndScreen>(); }, 20 * 60));
    game.Frames(60);
    LevelEndScreen* older = engine::World::Current()->FindObjectOfType<LevelEndScreen>();
    QCasualGameKit::TutorialCycle* cycle = older->nextCharacterTutorialCycle.Get();
    ASSERT_NE(cycle, nullptr);
    EXPECT_EQ(cycle->GetCycleID(), "levelEndHeroesTutorial") << "the id the home's hero tutorial closes";
    EXPECT_FALSE(cycle->IsCompleted());
    KillHero();
    ASSERT_TRUE(Until([&] { return older->skipReviveUIE->GetState() == engine::UIElement::State::Shown; }, 15 * 60));
    older->skipReviveBTN->Press();
    ASSERT_TRUE(Until([&] { return cycle->curStepIndex == 0; }, 30 * 60)) << "the tutorial runs at the end of the showing";
    game.Frames(60);
    EXPECT_TRUE(older->nextCharacterUnlockedUIE->IsVisible()) << "the hero is ready";
    EXPECT_FALSE(older->homeButtonUIE->IsVisible()) << "the tutorial's way out is the hero";
    auto* guide = QCasualGameKit::GuideBox::Instance.Get();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->boxUIE->IsVisible());
    EXPECT_EQ(guide->guideTXT->text, "A new hero is ready for you! Tap Go to meet it.");
    const auto* lifted = older->unlockNewCharacterBTN->GetGameObject()->GetComponent<engine::Canvas>();
    ASSERT_NE(lifted, nullptr) << "the Go button is lifted over the backdrop";
    EXPECT_GT(lifted->sortingOrder, older->GetGameObject()->GetComponentInChildren<engine::Canvas>()->sortingOrder)
        << "above the end screen itself";
    Shot("end_older_hero_tutorial.png");

    older->unlockNewCharacterBTN->Press();
    EXPECT_EQ(engine::Resources::Load<NorvoKit::ScriptableFloat>("Hero/Roster/DirectedCharacter")->GetValue(), 1);
    ASSERT_TRUE(Until([] { return Active() == "Home"; }, 20 * 60));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("levelEndHeroesTutorial_completed", 0), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
