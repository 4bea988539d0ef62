// The shipped level-start perks in Level1, played from a fresh install: no offer until the player
// has the experience, then the window over a stopped game with three of the Ranger's perks (the
// two high-priority ones always among them); a card taken through the test ad takes effect, the
// run's end gives the offer and the card back, and a tap outside the window skips the next offer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/input/InputEvent.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiResources.h"
#include "kit/core/ScriptableFloat.h"
#include "level/perks/LevelStarterBerksSelector.h"
#include "level/perks/LevelStarterPerksManager.h"
#include "level/run/LevelManager.h"
#include "support/ShippedGame.h"

namespace {

NorvoKit::ScriptableFloat* Number(const std::string& path) { return engine::Resources::Load<NorvoKit::ScriptableFloat>(path); }
// Both objects are looked up afresh on each call, because loading the level again replaces them
// and a kept pointer would dangle. The lookup must also find a selector that has switched itself
// off, as the skip test reads its state afterwards.
LevelStarterBerksSelector* Selector() { return engine::World::Current()->FindObjectOfType<LevelStarterBerksSelector>(true); }
LevelStarterPerksManager* Manager() { return engine::World::Current()->FindObjectOfType<LevelStarterPerksManager>(true); }

}  // namespace

TEST(ShippedPerks, TheOfferComesWithExperienceAndACardTakenThroughTheAdTakesEffect) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    // Runs one frame at a time and stops as soon as the condition holds. It is asked once more at
    // the end, so a condition met on the very last frame still counts.
    auto until = [&](const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames && !done(); ++i) rt.RunFrames(1);
        return done();
    };
    // The launch gets 1200 frames, twice the usual budget, to come through the earlier scenes to
    // the level.
    ASSERT_TRUE(until([] { return engine::SceneManager::GetActiveScene().name == "Level1"; }, 20 * 60));
    rt.RunFrames(30);
    ASSERT_NE(Manager(), nullptr);
    EXPECT_FALSE(Manager()->isUnlocked) << "a new player has no experience yet";
    EXPECT_FALSE(Selector()->PerksUIEG->IsVisible());

    // Enough player experience, and the level opened again: the offer unlocks.
    Number("Player/Player Experience")->Set(static_cast<float>(Manager()->minRequiredExpToUnlock));
    // Opens the current level again as a new run would. The used flag is cleared before the load,
    // because the new manager takes its state from the preferences. A failed ASSERT in here leaves
    // only the lambda.
    auto reload = [&] {
        engine::PlayerPrefs::SetInt(LevelStarterPerksManager::kUsedKey, 0);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(engine::SceneManager::GetActiveScene().buildIndex));
        rt.RunFrames(40);
    };
    reload();
    ASSERT_TRUE(Selector()->PerksUIEG->IsVisible());
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(LevelStarterPerksManager::kUnlockedKey, 0), 1);
    std::set<std::string> offered;
    for (const Award* card : Manager()->GetPickedPerks()) offered.insert(card->Name());
    // Names go into a set, so a size of 3 also proves that no card was offered twice.
    EXPECT_EQ(offered.size(), 3u);
    EXPECT_TRUE(offered.contains("PerkMaxHealth"));
    EXPECT_TRUE(offered.contains("PerkMarksman")) << "the Ranger's own high-priority perk";
    for (const char* other : {"PerkHuntersMark", "PerkArcaneSurge"}) EXPECT_FALSE(offered.contains(other));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Selector()->slots[i]->titleTxt->text, Manager()->GetPickedPerks()[i]->GetTitle()) << i;
    {
        // With the variable set, the picture is kept in that folder for a person to look at;
        // otherwise it goes to a temporary one. The drawing itself is not compared with anything,
        // only that it can be made and saved.
        const char* dir = std::getenv("ARENA_SCREENSHOT_DIR");
        test::TempDir shots;
        std::string reason, error;
        auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
        ASSERT_NE(presenter, nullptr) << reason;
        engine::UiResources::Sprites().LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/sprites");
        presenter->Draw(rt.GetWorld());
        EXPECT_TRUE(presenter->SaveScreenshot((dir ? std::string(dir) : shots.Path().string()) + "/perks_window.png", error))
            << error;
    }

    // The first card through the test ad.
    Award* card = Manager()->GetPickedPerks()[0];
    // The shuffle decides which card sits in slot 0, so the number to watch is taken from that
    // card's own asset instead of being named here.
    auto* target = engine::Resources::Load<AwardUnlocker>("Awards/Perks/" + card->Name())->targetAwardSF.Get();
    ASSERT_NE(target, nullptr);
    // Has to be read before the press: it is the base both for the change the card makes and for
    // the reset at the end of the run.
    const float before = target->GetValue();
    // Presses the button itself, so no screen position is involved; the tap route is covered by
    // the skip test.
    Selector()->slots[0]->selectionBtn->Press();
    ASSERT_TRUE(until([] { return !Selector()->PerksUIEG->IsVisible(); }));
    // Only a difference is checked, since the size and direction of the change depend on the card
    // the shuffle put first.
    EXPECT_NE(target->GetValue(), before) << card->Name();
    EXPECT_EQ(card->GetUsageCounter(), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(LevelStarterPerksManager::kUsedKey, 0), 1);
    // The window can close before the ad has let go of its pause, so the normal time scale is
    // waited for.
    ASSERT_TRUE(until([] { return engine::Time::TimeScale() == 1; }));

    // The run ends: the offer and the card's charge come back, the card's number is reset.
    LevelManager::Instance->QuitLevel();
    rt.RunFrames(2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(LevelStarterPerksManager::kUsedKey, 1), 0);
    // Read from the saved preferences with a fallback of 0, so the 1 must really have been stored
    // when the run ended.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(card->CounterKey(), 0), 1);
    EXPECT_FLOAT_EQ(target->GetValue(), before);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST(ShippedPerks, ATapOutsideTheWindowInTheLevelSkipsTheOffer) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    for (int i = 0; i < 20 * 60 && engine::SceneManager::GetActiveScene().name != "Level1"; ++i) rt.RunFrames(1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Level1");
    rt.RunFrames(2);
    // Writes the unlocked flag directly instead of earning the experience. The offer then depends
    // on the two saved flags alone, which must be in place before the level is loaded again.
    engine::PlayerPrefs::SetInt(LevelStarterPerksManager::kUnlockedKey, 1);
    engine::PlayerPrefs::SetInt(LevelStarterPerksManager::kUsedKey, 0);
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(engine::SceneManager::GetActiveScene().buildIndex));
    rt.RunFrames(40);
    ASSERT_TRUE(Selector()->PerksUIEG->IsVisible());
    // Above the window, clear of the HUD's bars and buttons.
    const engine::Vector2 outside{270, static_cast<float>(engine::Screen::Height()) * 0.2f};
    // Press and release fall on two successive frames, counted from the next one to run, so
    // exactly two frames play the whole tap.
    game.script.Schedule(rt.FramesRun(), engine::InputEvent::PointerDown(outside));
    game.script.Schedule(rt.FramesRun() + 1, engine::InputEvent::PointerUp(outside));
    rt.RunFrames(2);
    EXPECT_FALSE(Selector()->PerksUIEG->IsVisible());
    EXPECT_EQ(engine::PlayerPrefs::GetInt(LevelStarterPerksManager::kUsedKey, 0), 1);
    EXPECT_FALSE(Selector()->Enabled());
    rt.RunFrames(2);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// Searches the raw text of each level scene for the quoted path, so the closing quote keeps a
// longer path with the same beginning from matching. A scene file that cannot be opened reads as
// an empty string and fails the search.
TEST(ShippedPerksContent, EveryLevelSceneOfTheBuildPlacesThePerks) {
    auto read = [](const std::string& relative) {
        std::ifstream in(std::string(ARENA_SOURCE_DATA_DIR) + "/" + relative);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const auto scenes = nlohmann::json::parse(read("build.json"))["scenes"];
    // More than two scenes are required, as otherwise the loop below would check nothing and the
    // test would pass.
    ASSERT_GT(scenes.size(), 2u);
    for (size_t i = 2; i < scenes.size(); ++i)  // 0 splash, 1 home, then the levels
        EXPECT_NE(read(scenes[i].get<std::string>()).find("\"Level/Perks\""), std::string::npos) << scenes[i];
}
