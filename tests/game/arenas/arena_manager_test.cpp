// The arena counters: synced with progression at creation, the first locked arena, unlocking the
// next one, and played minutes on real time, whole minutes per enabled stretch only.

#include <gmock/gmock.h>

#include "engine/core/World.h"
#include "kit/core/TimeMachine.h"
#include "level/arenas/ArenaManager.h"
#include "live/quests/EventTrigger.h"
#include "tests/kit/progression/ProgressionFixture.h"

namespace {
class ArenaTest : public kittest::ProgressionTest {
protected:
    ArenaTest() {
        for (const char* name : {"Total", "Unlocked", "Selected", "Minutes"})
            rt.WriteResource(std::string("Arenas/") + name + ".asset.json",
                             R"({"type": "NorvoKit.ScriptableFloat", "allowNegativeValues": true})");
        rt.WriteResource("Arenas/NewArena.asset.json", R"({"type": "NorvoKit.Quests.EventTrigger"})");
        Build(10);  // splash, home, eight arenas
        Launch(R"("Level1IndexInBuild": 2)");
        rt.WriteData("scenes/Home.scene.json", R"({"objects": [{"name": "Arenas", "components": [{"type": "ArenaManager",
          "totalArenasSF": "Arenas/Total", "unlockedArenasSF": "Arenas/Unlocked", "selectedArenaSF": "Arenas/Selected",
          "totalPlayedMinutesGameSF": "Arenas/Minutes", "newArenaUnlockET": "Arenas/NewArena"}]}]})");
        Num("Total")->Set(8);
    }
    static NorvoKit::ScriptableFloat* Num(const std::string& name) {
        return engine::Resources::Load<NorvoKit::ScriptableFloat>("Arenas/" + name);
    }
    void OpenHome() {
        NorvoKit::ProgressManager::GoToHome();
        rt.Frames(2);
    }
    static ArenaManager* Arenas() { return ArenaManager::Instance.Get(); }
};
}  // namespace

TEST_F(ArenaTest, SyncsWithProgressionAndUnlocksTheFirstLockedArena) {
    NorvoKit::ProgressManager::LatestLevelNumber(3);
    OpenHome();
    ASSERT_NE(Arenas(), nullptr);
    EXPECT_EQ(Num("Unlocked")->GetValue(), 3);
    EXPECT_EQ(Num("Selected")->GetValue(), -1) << "no level open at home";
    EXPECT_TRUE(ArenaManager::IsArenaUnlockable(4));
    for (int arena : {1, 3, 5, 6, 7, 8}) EXPECT_FALSE(ArenaManager::IsArenaUnlockable(arena)) << arena;

    int triggered = 0;
    engine::Resources::Load<NorvoKit::Quests::EventTrigger>("Arenas/NewArena")->OnTriggered.AddListener([&] { ++triggered; });
    NorvoKit::ProgressManager::LatestLevelNumber(7);
    OpenHome();
    EXPECT_TRUE(Arenas()->IsThereAnyLockedArenas());
    Arenas()->UnlockNextArena();
    EXPECT_EQ(NorvoKit::ProgressManager::LatestLevelNumber(), 8);
    EXPECT_EQ(Num("Unlocked")->GetValue(), 8);
    EXPECT_EQ(triggered, 1);
    EXPECT_FALSE(Arenas()->IsThereAnyLockedArenas());

    Arenas()->SelectArena(2);
    EXPECT_EQ(Num("Selected")->GetValue(), 2);
}

// An arena quest completed by a kill opens the next arena in the middle of a run: the run's level
// stays open, so its loss still reaches the lose screen and its win opens nothing more.
TEST_F(ArenaTest, AnArenaOpenedDuringARunLeavesTheRunsLevelOpen) {
    using P = NorvoKit::ProgressManager;
    P::LatestLevelNumber(2);
    OpenHome();
    P::OpenedLevelNumber(1);  // arena 1 being played, as its Play button leaves the numbers
    P::LastOpenedLevelNumber(1);
    events.clear();
    Arenas()->UnlockNextArena();
    EXPECT_THAT(SavedNumbers(), testing::ElementsAre(3, 1, 1));
    P::FailCurrentLevel();
    EXPECT_THAT(events, testing::ElementsAre("unlocked", "failed")) << "the run's loss reaches the progression";

    P::OpenedLevelNumber(1);
    P::CompleteCurrentLevel();
    EXPECT_EQ(P::LatestLevelNumber(), 3) << "winning arena 1 again opens nothing";

    // From the home (no level open) the unlock keeps the progression's own rule.
    Arenas()->UnlockNextArena();
    EXPECT_THAT(SavedNumbers(), testing::ElementsAre(4, -1, 4));
}

TEST_F(ArenaTest, CountsWholeMinutesOfRealTimePerEnabledStretch) {
    OpenHome();
    ArenaManager* arenas = Arenas();
    rt.Frames(59 * 60);
    arenas->SetEnabled(false);
    EXPECT_EQ(Num("Minutes")->GetValue(), 0) << "59 s count nothing";
    // Toggling never counts faster than a minute per 60 s.
    for (int i = 0; i < 5; ++i) {
        arenas->SetEnabled(true);
        rt.Frames(30 * 60);
        arenas->SetEnabled(false);
    }
    EXPECT_EQ(Num("Minutes")->GetValue(), 0);
    arenas->SetEnabled(true);
    NorvoKit::TimeMachine::SetTimeScale("test", 0);
    rt.Frames(61 * 60);
    EXPECT_EQ(Num("Minutes")->GetValue(), 1) << "a paused game still counts";
    NorvoKit::TimeMachine::RemoveTimeScaleControl("test");
}
