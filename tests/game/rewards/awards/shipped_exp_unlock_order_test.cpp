// An upgrade unlocked by experience can be announced as a run ends (the end screen's level-up
// grants the experience): its window must draw, and take taps, over the end screen, or the run
// cannot be left.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "rewards/awards/AwardsExpUnlocker.h"
#include "rewards/endscreen/LevelEndScreenNew.h"
#include "support/ShippedGame.h"

TEST(ShippedAwardsOrder, TheUnlockedUpgradeWindowDrawsOverTheEndScreen) {
    test::ShippedGame game;
    ASSERT_TRUE(game.Rt().Launch("scenes/Level1.scene.json"));
    game.Frames(3);
    engine::World& world = game.Rt().GetWorld();
    auto* unlocker = world.FindObjectOfType<AwardsExpUnlocker>(true);
    auto* endScreen = world.FindObjectOfType<LevelEndScreenNew>(true);
    ASSERT_NE(unlocker, nullptr);
    ASSERT_NE(endScreen, nullptr);
    engine::Canvas* window = unlocker->canvasRaycaster.Get();
    ASSERT_NE(window, nullptr);
    // The end screen sits under the waves director in the first arena: found from its host.
    engine::Transform* endCanvasTransform = endScreen->GetTransform()->Find("EndScreenCanvas");
    engine::GameObject* endCanvasObject = endCanvasTransform ? endCanvasTransform->GetGameObject() : nullptr;
    ASSERT_NE(endCanvasObject, nullptr);
    auto* endCanvas = endCanvasObject->GetComponent<engine::Canvas>();
    ASSERT_NE(endCanvas, nullptr);
    EXPECT_TRUE(window->SortsOnItsOwn());
    EXPECT_GT(window->sortingOrder, endCanvas->sortingOrder);
    EXPECT_FALSE(window->raycasterEnabled) << "taps pass through the window until it shows";
}
