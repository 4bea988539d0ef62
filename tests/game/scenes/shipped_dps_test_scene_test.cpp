/*
 * Plays the weapon test scene through its own buttons and checks that each of six heroes does more
 * measured damage with each later weapon template. For a hero it takes the four templates in turn:
 * confirm the held weapon, let it fire for five seconds with a picture after two, note the
 * measured rate, press for the next weapon. Then it compares the four rates and presses for the
 * next hero. Each step relies on the press before it having taken effect.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "combat/hero/CharacterAttacker.h"
#include "combat/weapons/Weapon.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "level/dps/DPSTester.h"
#include "level/dps/DpsTestBench.h"
#include "level/run/LevelManager.h"
#include "support/ShippedGame.h"
#include "support/TestRuntime.h"

// The weapon test scene, driven by its buttons as a developer would: every hero, every one of its
// four weapon templates, each measured against the standing dummies. Set ARENA_SCREENSHOT_DIR to
// keep a picture of each weapon firing.

namespace {

// The result is a string of its own, so it does not depend on the environment's buffer.
std::string ShotDir(const test::TempDir& fallback) {
    const char* dir = std::getenv("ARENA_SCREENSHOT_DIR");
    return dir ? dir : fallback.Path().string();
}

}  // namespace

TEST(ShippedDpsTest, EveryHerosFourTemplatesHitTheDummiesAndMeasureMoreDamageAlongTheList) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    // The shown hero is static and would carry over from an earlier launch in the process; the
    // loop expects to begin at hero 0.
    DpsTestBench::shownHero = -1;
    rt.Launch("scenes/DpsTest.scene.json");
    rt.RunFrames(3);
    std::string reason;
    auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
    ASSERT_NE(presenter, nullptr) << reason;
    test::TempDir shots;

    for (int hero = 0; hero < 6; ++hero) {
        // Looked up again for each hero instead of keeping pointers from before the hero switch.
        auto* bench = rt.GetWorld().FindObjectOfType<DpsTestBench>();
        auto* tester = rt.GetWorld().FindObjectOfType<DPSTester>();
        ASSERT_TRUE(bench && tester);
        ASSERT_EQ(DpsTestBench::shownHero, hero);
        const std::string heroName = bench->heroText->text;
        std::vector<float> measured;
        for (int rank = 0; rank < 4; ++rank) {
            SCOPED_TRACE(heroName + " template " + std::to_string(rank + 1));
            CharacterAttacker* attacker = LevelManager::PlayerAttacker();
            ASSERT_NE(attacker, nullptr);
            rt.RunFrames(2);
            Weapon* weapon = attacker->GetHeldWeapon();
            ASSERT_NE(weapon, nullptr);
            // The template's name is what follows the last slash: "Weapons/Bow" gives "Bow".
            // Without a slash, rfind returns npos, adding 1 wraps to 0, and the whole path is
            // used.
            EXPECT_EQ(weapon->GetGameObject()->Name(), attacker->weapons[static_cast<size_t>(rank)]->Path().substr(
                                                            attacker->weapons[static_cast<size_t>(rank)]->Path().rfind('/') + 1));
            rt.RunFrames(2 * 60);
            presenter->Draw(rt.GetWorld());
            std::string error;
            EXPECT_TRUE(presenter->SaveScreenshot(ShotDir(shots) + "/dps-" + heroName + "-" + std::to_string(rank + 1) + ".png", error))
                << error;
            rt.RunFrames(3 * 60);
            EXPECT_GT(tester->overallDamage, 0) << "the weapon hurts the dummies";
            // Read before the press below moves on to another weapon.
            measured.push_back(tester->dps);
            std::printf("dps %s %d %s %.1f (estimate %.1f)\n", heroName.c_str(), rank + 1,
                        weapon->GetGameObject()->Name().c_str(), tester->dps,
                        weapon->GetDPS(0));
            // The press is due on the next frame, so the three frames run here include it. It also
            // follows the fourth template, just before the hero switch.
            engine::ScheduleButtonPress(game.script, rt.FramesRun() + 1, "DpsCanvas/NextWeapon", 1);
            rt.RunFrames(3);
        }
        // Strictly rising, so equal rates fail. Four rates give three comparisons; i = 1 sets
        // template 2 against template 1 and reports rank 2.
        for (size_t i = 1; i < measured.size(); ++i) EXPECT_GT(measured[i], measured[i - 1]) << heroName << " rank " << i + 1;
        engine::ScheduleButtonPress(game.script, rt.FramesRun() + 1, "DpsCanvas/NextHero", 1);
        rt.RunFrames(6);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}
