// The shipped coin shrines: two arenas place one, each with its own id and level number, two
// tables and a maximum of 5; a hero standing in it with coins pays a level, gets a drop and is
// healed by it, and the shrine keeps its progress for the next run. Set ARENA_SCREENSHOT_DIR to
// keep the picture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "combat/health/Healthy.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Presenter.h"
#include "engine/ui/UiResources.h"
#include "kit/pools/GlobalPools.h"
#include "level/run/LevelManager.h"
#include "meta/areas/ConsumableAreaAnimator.h"
#include "support/ShippedGame.h"

namespace {

class ShippedShrine : public ::testing::Test {
protected:
    static NorvoKit::ScriptableFloat* Number(const std::string& path) { return engine::Resources::Load<NorvoKit::ScriptableFloat>(path); }
    test::ShippedGame game;
    engine::LogCapture log;
};

TEST_F(ShippedShrine, TwoArenasPlaceAShrineOfTheirOwn) {
    std::set<std::string> ids;
    for (int scene : {3, 4}) {  // Level2 and Level3
        if (scene == 3) ASSERT_TRUE(game.Rt().Launch("scenes/Level2.scene.json"));
        else engine::SceneManager::LoadScene(scene);
        game.Frames(4);
        auto* area = engine::World::Current()->FindObjectOfType<ConsumableArea>();
        ASSERT_NE(area, nullptr) << scene;
        EXPECT_FALSE(area->IsIdle());
        EXPECT_EQ(area->maxLevel, 5);
        ids.insert(area->GetID() + "|" + area->level->Name());
        auto* applier = area->GetComponent<ConsumableAreaRequirementsApplier>();
        ASSERT_NE(applier, nullptr);
        EXPECT_EQ(applier->requirementsGroup.size(), 2u);
        EXPECT_NE(area->GetComponent<ConsumableAreaPostAdLocker>(), nullptr);
        EXPECT_NE(area->GetComponent<ConsumbaleAreaFillAnimator>(), nullptr);
    }
    EXPECT_EQ(ids.size(), 2u) << "each shrine keeps its own progress";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ShippedShrine, AHeroStandingInTheShrineWithCoinsPaysALevelAndIsHealedByItsDrop) {
    Number("Currencies/Coins")->Set(200);
    Number("Currencies/Gems")->Set(10);
    ASSERT_TRUE(game.Rt().Launch("scenes/Level2.scene.json"));
    game.Frames(10);
    auto* area = engine::World::Current()->FindObjectOfType<ConsumableArea>();
    ASSERT_NE(area, nullptr);
    NorvoKit::PlayerMotor* hero = LevelManager::PlayerMotor();
    ASSERT_NE(hero, nullptr);
    NorvoKit::Healthy* health = LevelManager::PlayerHealthy();
    health->TakeDamage(30, false, false);
    const float hurt = health->GetCurHealth();
    const float coinsBefore = Number("Currencies/Coins")->GetValue();
    hero->GetTransform()->SetPosition(area->GetTransform()->Position());
    bool entered = false;
    for (int i = 0; i < 240 && area->CurrentLevel() < 2; ++i) {
        game.Frames(1);
        entered |= area->isInsideArea;
    }
    EXPECT_TRUE(entered);
    ASSERT_EQ(area->CurrentLevel(), 2);
    EXPECT_LT(Number("Currencies/Coins")->GetValue(), coinsBefore);
    // The drop lands around the shrine and the hero's magnet brings it in.
    game.Frames(180);
    EXPECT_GT(health->GetCurHealth(), hurt) << "the health pickup of the drop";
    if (const char* dir = std::getenv("ARENA_SCREENSHOT_DIR")) {
        std::string reason;
        auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
        ASSERT_NE(presenter, nullptr) << reason;
        engine::UiResources::Sprites().LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/sprites");
        presenter->Draw(game.Rt().GetWorld());
        std::string error;
        EXPECT_TRUE(presenter->SaveScreenshot(std::string(dir) + "/shrine.png", error)) << error;
    }
    EXPECT_GE(area->CurrentLevel(), 3) << "standing on, the hero pays the next level too";
    EXPECT_EQ(engine::PlayerPrefs::GetFloat(area->level->PrefsKey()), static_cast<float>(area->CurrentLevel()))
        << "kept for the next run";
}

}  // namespace
