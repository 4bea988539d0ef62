// The shipped game's less travelled screens as a player sees them, in English and in French: the
// level-start perks, the ad break over a run, the older end screen of an endless run with its
// player level-up, new-weapon window and next-hero tutorial, the partitioned end screen's level-up
// and new-weapon windows, a joined tournament's standings and claim, the rewards screen, the
// consent dialog on a first launch and the home's guided tutorials step by step. Each is drawn at
// 540x960 and audited, and each is left as a player leaves it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "combat/health/Healthy.h"
#include "engine/core/Application.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/platform/ConsentModule.h"
#include "engine/platform/PlatformOverlay.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/core/ScriptableFloatsEquationLink.h"
#include "kit/progression/ProgressManager.h"
#include "kit/tutorial/TutorialCycle.h"
#include "kit/ui/widgets/QButton.h"
#include "level/modes/EnemiesManager.h"
#include "level/modes/TimedEnemiesManager.h"
#include "level/perks/LevelStarterBerksSelector.h"
#include "level/perks/LevelStarterPerksManager.h"
#include "level/run/LevelManager.h"
#include "live/tournaments/TournamentHandler.h"
#include "live/tournaments/TournamentIdGenerator.h"
#include "live/tournaments/TournamentPanel.h"
#include "meta/presentation/RewardsScreen.h"
#include "rewards/endscreen/LevelEndScreen.h"
#include "rewards/endscreen/LevelEndScreenNew.h"
#include "services/ads/OrlumAdsManager.h"
#include "game/ui/LayoutTour.h"

namespace {

NorvoKit::ScriptableFloat* Number(const std::string& path) { return engine::Resources::Load<NorvoKit::ScriptableFloat>(path); }

bool Shown(engine::UIElement* e) { return e && e->GetState() == engine::UIElement::State::Shown; }

class ShippedLayoutRuns : public test::LayoutTour {
protected:
    ~ShippedLayoutRuns() override { engine::PlatformOverrides::Current() = {}; }

    void EnterLevel(int level) {
        if (Active() != "Level" + std::to_string(level)) NorvoKit::ProgressManager::LoadLevel(level);
        ASSERT_TRUE(RunUntil([&] { return Active() == "Level" + std::to_string(level) && LevelManager::PlayerHealthy(); }, 20 * 60));
        rt().RunFrames(60);
    }
    void KillHero() {
        NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
        ASSERT_NE(hero, nullptr);
        hero->RemoveImmunity("scriptedRun");
        hero->TakeDamage(100000000, false, false);
    }
    void TapButton(engine::Component* c, int settle = 60) {
        ASSERT_NE(c, nullptr);
        Tap(test::UiPath(c->GetTransform()), settle);
    }
};

// The perks offered as a level starts, skipped with a tap outside the window.
TEST_P(ShippedLayoutRuns, LevelStartPerks) {
    Launch();
    EnterLevel(1);
    engine::PlayerPrefs::SetInt(LevelStarterPerksManager::kUnlockedKey, 1);
    engine::PlayerPrefs::SetInt(LevelStarterPerksManager::kUsedKey, 0);
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(engine::SceneManager::GetActiveScene().buildIndex));
    auto* selector = rt().GetWorld().FindObjectOfType<LevelStarterBerksSelector>(true);
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(RunUntil([&] { return selector->PerksUIEG->IsVisible(); }, 5 * 60));
    rt().RunFrames(60);
    ExpectClean("perks");
    TapAt({270, static_cast<float>(engine::Screen::Height()) * 0.2f}, 30);
    EXPECT_FALSE(selector->PerksUIEG->IsVisible()) << "a tap outside the window skips the offer";
}

// The paced interstitial of a player long in the game: the ad's countdown over the fight, the
// supply crate's ad break over the stopped game, and the test ad itself.
TEST_P(ShippedLayoutRuns, TheAdBreak) {
    engine::PlatformSwitches switches;
    switches.consent = "accept";
    std::string error;
    ASSERT_TRUE(engine::ApplyPlatformSwitches(switches, error)) << error;
    engine::PlayerPrefs::SetFloat("TotalTimeSinceFirstLaunch", 1000);
    // The server shortens the timer: the alert comes a few seconds into the run.
    std::ofstream(std::filesystem::path(engine::Application::PersistentDataPath()) / "remote-config.json")
        << R"({"interstitialsEnabled": true, "interstitialStartTime": 170, "interstitialTimer": 8, "bannersEnabled": true})";
    Launch();
    EnterLevel(1);
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    ASSERT_NE(ads, nullptr);
    bool alerted = false;
    ads->OnInterstitialAlert.AddListener([&](float) { alerted = true; });
    ASSERT_TRUE(RunUntil([&] { return alerted; }, 30 * 60));
    rt().RunFrames(60);
    ExpectClean("ad_alert");
    ASSERT_TRUE(RunUntil([&] { return ads->adBreakUIEG->IsVisible(); }, 20 * 60));
    rt().RunFrames(30);
    ExpectClean("ad_break");
    ASSERT_TRUE(RunUntil([] { return engine::AdMediationSdk::Current()->FullScreenAd().showing; }, 20 * 60));
    rt().RunFrames(30);
    ExpectClean("interstitial");
}

// An endless run lost: the older screen's revive offer, declined; its player level-up and
// new-weapon windows; then its way home. The player stands at the first secondary weapon's level as
// the run ends (the screen enables its card) and gets a level while the screen plays.
TEST_P(ShippedLayoutRuns, EndlessRunsOlderEndScreen) {
    Launch();
    Number("Stats/GameMode")->Set(1);
    NorvoKit::ProgressManager::LoadLevel(1);
    ASSERT_TRUE(RunUntil([&] { return Active() == "Level1" && rt().GetWorld().FindObjectOfType<LevelEndScreen>(); }, 20 * 60));
    rt().RunFrames(60);
    LevelEndScreen* older = rt().GetWorld().FindObjectOfType<LevelEndScreen>();
    auto* link = engine::Resources::Load<ScriptableFloatsEquationLink>("Player/playerLvlLink");
    ASSERT_NE(link, nullptr);
    link->GetLevelScriptableFloat()->Set(2);
    KillHero();
    ASSERT_TRUE(RunUntil([&] { return Shown(older->skipReviveUIE.Get()); }, 15 * 60));
    rt().RunFrames(30);
    ExpectClean("older_revive");
    TapButton(older->skipReviveBTN.Get(), 2);
    NorvoKit::ScriptableFloat* exp = link->GetExperienceScriptableFloat();
    exp->Add(static_cast<float>(link->GetRequiredExp()) - exp->GetValue());
    // Each window the showing brings up is looked at and taken through its OK.
    bool levelUp = false, weapon = false;
    auto pressable = [](NorvoKit::UI::QButton* ok) { return ok && ok->GetGameObject()->ActiveInHierarchy() && ok->IsInteractable(); };
    ASSERT_TRUE(RunUntil([&] {
        if (older->playerLevelUpScreen->uieg->IsVisible() && pressable(older->playerLevelScreenOkBTN.Get())) {
            rt().RunFrames(30);
            if (!levelUp) ExpectClean("older_level_up");
            levelUp = true;
            TapButton(older->playerLevelScreenOkBTN.Get(), 30);
        }
        if (older->newUpgradeScreen->IsVisible() && pressable(older->newUpgradeScreenOkBTN.Get())) {
            rt().RunFrames(30);
            if (!weapon) ExpectClean("older_new_weapon");
            weapon = true;
            TapButton(older->newUpgradeScreenOkBTN.Get(), 30);
        }
        return Shown(older->homeButtonUIE.Get());
    }, 60 * 60));
    EXPECT_TRUE(levelUp) << "the player level rose in the run";
    EXPECT_TRUE(weapon) << "the level reached a secondary weapon";
    rt().RunFrames(30);
    ExpectClean("older_end");
    std::vector<std::string> covered =
        UnderOutsideView("PlatformOverlay/CrossPromo/Panel", test::UiPath(older->GetTransform()) + "/OlderCanvas/Screen");
    EXPECT_TRUE(covered.empty()) << "the cross-promotion view covers " << covered.front();
    TapButton(older->homeBTN.Get(), 30);
    EXPECT_TRUE(RunUntil([] { return Active() == "Home"; }, 20 * 60));
}

// An endless run lost with the second hero affordable: the older screen's next-hero tutorial,
// whose Go leads home to the hero.
TEST_P(ShippedLayoutRuns, OlderEndScreensHeroTutorial) {
    Launch();
    Number("Stats/GameMode")->Set(1);
    Number("Currencies/HeroMedals")->Set(150);
    NorvoKit::ProgressManager::LoadLevel(1);
    ASSERT_TRUE(RunUntil([&] { return Active() == "Level1" && rt().GetWorld().FindObjectOfType<LevelEndScreen>(); }, 20 * 60));
    rt().RunFrames(60);
    LevelEndScreen* older = rt().GetWorld().FindObjectOfType<LevelEndScreen>();
    QCasualGameKit::TutorialCycle* cycle = older->nextCharacterTutorialCycle.Get();
    ASSERT_NE(cycle, nullptr);
    KillHero();
    ASSERT_TRUE(RunUntil([&] { return Shown(older->skipReviveUIE.Get()); }, 15 * 60));
    TapButton(older->skipReviveBTN.Get(), 30);
    ASSERT_TRUE(RunUntil([&] { return cycle->curStepIndex == 0; }, 30 * 60));
    rt().RunFrames(60);
    ExpectClean("older_hero_tutorial");
    TapButton(older->unlockNewCharacterBTN.Get(), 30);
    EXPECT_TRUE(RunUntil([] { return Active() == "Home"; }, 20 * 60)) << "Go leads home";
}

// A timed arena survived: the partitioned end screen's player level-up and new-weapon windows.
TEST_P(ShippedLayoutRuns, EndScreensLevelUpAndNewWeapon) {
    Launch();
    NorvoKit::ProgressManager::LatestLevelNumber(6);
    EnterLevel(4);
    TimedEnemiesManager* timed = TimedEnemiesManager::Instance.Get();
    ASSERT_NE(timed, nullptr);
    LevelManager::PlayerHealthy()->SetImmune("layoutTour", false);
    const auto& bosses = timed->GetBossesProperties();
    ASSERT_FALSE(bosses.empty());
    timed->nextBossIndex = static_cast<int>(bosses.size()) - 1;
    timed->nextBossTime = bosses.back().ApperanceTime;
    timed->GetTimer()->SetTime(timed->GetTimeLimit() - 0.5);
    ASSERT_TRUE(RunUntil([&] { return timed->IsBossAlive(); }, 5 * 60));
    // The run's kills: enough for the next player level.
    timed->killsCount = engine::Resources::Load<ScriptableFloatsEquationLink>("Player/playerLvlLink")->GetRequiredExp() + 10;
    for (auto& [unit, pool] : timed->spawnedPools)
        if (unit.Get() && !unit->IsDead()) unit->GetHealthyTarget()->TakeDamage(100000000, true, false);
    auto* end = rt().GetWorld().FindObjectOfType<LevelEndScreenNew>();
    ASSERT_NE(end, nullptr);
    auto element = [&](const char* path) -> engine::UIElement* {
        engine::Transform* t = end->GetTransform()->Find(std::string("EndScreenCanvas/Screen/") + path);
        return t ? t->GetGameObject()->GetComponent<engine::UIElement>() : nullptr;
    };
    auto button = [&](const char* path) -> engine::Component* {
        engine::Transform* t = end->GetTransform()->Find(std::string("EndScreenCanvas/Screen/") + path);
        return t ? t->GetGameObject()->GetComponent<engine::Selectable>() : nullptr;
    };
    ASSERT_TRUE(RunUntil([&] { return Shown(element("LevelUp/Window")); }, 20 * 60));
    rt().RunFrames(30);
    ExpectClean("end_level_up");
    TapButton(button("LevelUp/Window/Ok"), 30);
    bool weapon = false;
    ASSERT_TRUE(RunUntil([&] {
        if (Shown(element("NewWeapon/Window"))) {
            if (!weapon) {
                rt().RunFrames(30);
                ExpectClean("end_new_weapon");
                weapon = true;
            }
            TapButton(button("NewWeapon/Window/Ok"), 30);
        }
        return Shown(element("Continue"));
    }, 60 * 60));
    EXPECT_TRUE(weapon);
    rt().RunFrames(30);
    ExpectClean("end_timed_won");
    // The cross-promotion view the screen opens keeps off its rows and buttons.
    std::vector<std::string> covered =
        UnderOutsideView("PlatformOverlay/CrossPromo/Panel", test::UiPath(end->GetTransform()) + "/EndScreenCanvas/Screen");
    EXPECT_TRUE(covered.empty()) << "the cross-promotion view covers " << covered.front();
}

// A joined tournament: the join popup, the standings of a race under way, a win and its claim.
TEST_P(ShippedLayoutRuns, AJoinedTournament) {
    Launch();
    Number("Player/Player Level")->Set(3);
    GoHome();
    TournamentHandler* handler = TournamentHandler::Instance.Get();
    ASSERT_NE(handler, nullptr);
    Tap("HomeCanvas/Main/TournamentButton", 60);
    Tap("GlobalManagers/Tournament/Canvas/Window/Status/Join/JoinButton", 30);
    ExpectClean("tournament_join");
    TapVisible("Confirm", 60);
    ASSERT_EQ(handler->GetState(), TournamentStates::OnGoing);
    auto* kills = Number("Stats/TotalMonstersKilled");
    for (int i = 0; i < 30; ++i) kills->Add(1);
    handler->FindPlayer("BOT-3")->AddProgress(40, false);
    handler->FindPlayer("BOT-1")->AddProgress(20, false);
    CloseTopmost("tournament");
    Tap("HomeCanvas/Main/TournamentButton", 150);
    ExpectClean("tournament_standings");

    // The player reaches the target first; two bots level with the player after.
    const int target = handler->GetTournamentData().GetTargetKills();
    for (int i = 30; i < target; ++i) kills->Add(1);
    for (const char* bot : {"BOT-1", "BOT-2"}) {
        auto player = handler->FindPlayer(bot);
        player->AddProgress(static_cast<float>(target) - player->Score, false);
    }
    rt().RunFrames(60);
    ASSERT_EQ(handler->GetState(), TournamentStates::Complete);
    ExpectClean("tournament_won");
    Tap("GlobalManagers/Tournament/Canvas/Window/Status/Win/Claim", 60);
    ExpectClean("tournament_claim");
    TapVisible("ClaimOnce", 240);
    EXPECT_EQ(handler->GetState(), TournamentStates::Ready) << "the next tournament";
    ExpectClean("tournament_next");
    CloseTopmost("tournament_next");
}

// The rewards screen's batches at the home, claimed one after the other.
TEST_P(ShippedLayoutRuns, TheRewardsScreen) {
    Launch();
    GoHome();
    RewardsScreen* screen = RewardsScreen::Instance.Get();
    ASSERT_NE(screen, nullptr);
    screen->RegisterNewBatch_TEST();
    screen->ShowScreen_TEST();
    rt().RunFrames(60);
    ExpectClean("rewards");
    Tap("RewardsScreen/Window/Claim", 30);
    ASSERT_TRUE(RunUntil([&] { return !screen->IsClaiming() && screen->screenUIEG->IsVisible(); }, 20 * 60));
    rt().RunFrames(60);
    ExpectClean("rewards_second");
    Tap("RewardsScreen/Window/Claim", 30);
    ASSERT_TRUE(RunUntil([&] { return !screen->IsClaiming() && !screen->screenUIEG->IsVisible(); }, 20 * 60));
    ExpectClean("rewards_claimed");
}

// A first launch where consent applies: the dialog over the splash, answered, and the game goes on.
TEST_P(ShippedLayoutRuns, TheConsentDialog) {
    engine::PlatformSwitches switches;
    switches.consent = "open";
    std::string error;
    ASSERT_TRUE(engine::ApplyPlatformSwitches(switches, error)) << error;
    engine::PlayerPrefs::SetString("langSetting", GetParam());
    rt().Launch();
    ASSERT_TRUE(RunUntil([] {
        engine::ConsentModule* consent = engine::ConsentModule::Installed();
        return consent && consent->Dialog().open;
    }, 20 * 60));
    rt().RunFrames(30);
    ExpectClean("consent");
    // In the player's language, as a device's dialog is.
    engine::GameObject* title = rt().GetWorld().Find(std::string(engine::PlatformOverlay::kName) + "/Consent/Panel/Dialog/Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<engine::Text>()->text, std::string(GetParam()).rfind("French", 0) == 0 ? "Votre vie privée" : "Your privacy");
    Tap(std::string(engine::PlatformOverlay::kName) + "/Consent/Panel/Dialog/Accept", 30);
    EXPECT_FALSE(engine::ConsentModule::Installed()->Dialog().open);
    EXPECT_TRUE(RunUntil([] { return Active() == "Level1"; }, 30 * 60)) << "the game goes on to the first arena";
}

// The home's guided tutorials, one a visit as the player gets on: each step looked at and taken
// as the hand points.
TEST_P(ShippedLayoutRuns, TheHomesTutorials) {
    Launch(false);
    struct Visit {
        const char* cycle;
        std::function<void()> ready;  // what the player has by this visit
    };
    const Visit visits[] = {
        {"Heroes", [] { Number("Currencies/HeroMedals")->Set(200); }},
        {"Weapons", [] { Number("Player/Player Level")->Set(3); }},
        {"Pets", [] {
             Number("Player/Player Level")->Set(5);
             Number("Currencies/Gems")->Set(500);
             Number("Currencies/Coins")->Set(5000);
         }},
        {"Arenas", [] { Number("Currencies/ArenaKeys")->Set(100); }},
    };
    for (const Visit& visit : visits) {
        visit.ready();
        NorvoKit::ProgressManager::GoToHome();  // a new visit
        const std::string path = std::string("Tutorials/") + visit.cycle;
        QCasualGameKit::TutorialCycle* cycle = nullptr;
        ASSERT_TRUE(RunUntil([&] {
            engine::GameObject* o = Active() == "Home" ? rt().GetWorld().Find(path) : nullptr;
            cycle = o ? o->GetComponent<QCasualGameKit::TutorialCycle>() : nullptr;
            return cycle && cycle->curStepIndex == 0;
        }, 30 * 60)) << visit.cycle << " starts";
        for (int step = 0; step < static_cast<int>(cycle->steps.size()); ++step) {
            ASSERT_TRUE(RunUntil([&] { return cycle->curStepIndex == step || cycle->IsCompleted(); }, 10 * 60)) << path << step;
            if (cycle->IsCompleted()) break;
            rt().RunFrames(80);  // the step's delay and its guide's entrance
            const std::string name = std::string("tutorial_") + visit.cycle + "_" + std::to_string(step);
            ExpectClean(name);
            engine::RectTransform* at = cycle->steps[step].pointAt.Get();
            ASSERT_NE(at, nullptr) << name;
            Tap(test::UiPath(at), 30);
        }
        ASSERT_TRUE(RunUntil([&] { return cycle->IsCompleted(); }, 10 * 60)) << path;
        rt().RunFrames(30);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedLayoutRuns, test::TourLanguages(), test::TourLanguageName);

}  // namespace

namespace {

// Every opponent name the tournament can make fits under its podium icon: the longest are a short
// filler word, a name word in digits and a pair of flairs ("-Doom4rrow-").
TEST(ShippedLayoutNames, EveryGeneratedOpponentNameFitsThePodium) {
    test::ShippedGame game;
    ASSERT_TRUE(test::LaunchToHome(game.Rt()));
    TournamentIdGenerator* names = TournamentIdGenerator::Instance.Get();
    ASSERT_NE(names, nullptr);
    engine::GameObject* row = game.Rt().GetWorld().Find("GlobalManagers/Tournament/Canvas/Window/Podium/Rows/Row1/Name");
    ASSERT_NE(row, nullptr);
    auto* label = row->GetComponent<engine::Text>();
    auto* box = dynamic_cast<engine::RectTransform*>(row->GetTransform());
    ASSERT_TRUE(label && box);
    float widest = 0;
    std::string longest;
    for (int i = 0; i < 2000; ++i) {
        label->text = names->Generate();
        std::optional<engine::Rect> ink = test::TextInk(*label);
        ASSERT_TRUE(ink.has_value()) << label->text;
        if (ink->width > widest) {
            widest = ink->width;
            longest = label->text;
        }
    }
    engine::Canvas::UpdateAll();
    EXPECT_LE(widest, box->ScreenRect().width + 2) << "\"" << longest << "\"";
}

}  // namespace
