#include <gmock/gmock.h>

#include "engine/data/Resources.h"
#include "tests/kit/progression/ProgressionFixture.h"

// The shipped progression module over the shipped build. It lives with the game's tests because
// the shipped splash scene carries the game's splash and start-up services.

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using P = NorvoKit::ProgressManager;

namespace {
using Progression = kittest::ProgressionTest;
}  // namespace

TEST_F(Progression, TheShippedModuleLeavesTheFirstLoadToTheSplash) {
    const std::string data = ARENA_SOURCE_DATA_DIR;
    engine::Resources::SetRoot(data + "/resources");
    ASSERT_TRUE(engine::SceneManager::LoadBuildList(data));
    rt.Rt().Launch();
    rt.Frames(3);
    ASSERT_NE(P::settings.Get(), nullptr);
    EXPECT_TRUE(P::settings->Enabled);
    EXPECT_EQ(P::GetFirstLevelIndexInBuild(), 2) << "index 1 is the home scene";
    EXPECT_FALSE(P::settings->AutoLoadAtSplash);
    EXPECT_EQ(P::totalLevelsCount, 6) << "six arenas";
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Splash");
    EXPECT_THAT(events, IsEmpty());

    // The switch may wait for a scene transition: give it up to ten seconds of frames.
    P::LoadLevel(P::openedLevelNumber);
    for (int frame = 0; frame < 600 && engine::SceneManager::GetActiveScene().name != "Level1"; ++frame) rt.Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Level1");
    EXPECT_THAT(events, ElementsAre("started"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}
