// The home's play controls: the selected level's completion, Play (waves) and the nightmare
// button (endless) writing the game mode, the locked notes, the best-wave badge and the preview
// switch; the toast note replacing a note still showing.

#include "engine/core/World.h"
#include "engine/fx/RenderSettings.h"
#include "engine/prefs/PlayerPrefs.h"
#include "level/arenas/ArenaManager.h"
#include "meta/home/HomeScreen.h"
#include "meta/home/NightmareModeActivator.h"
#include "meta/presentation/NoteSystem.h"
#include "tests/kit/progression/ProgressionFixture.h"

namespace {
class HomeTest : public kittest::ProgressionTest {
protected:
    HomeTest() {
        for (const char* name : {"Mode", "Best1", "Best2", "Best3", "Selected", "Unlocked", "Total"})
            rt.WriteResource(std::string("Home/") + name + ".asset.json",
                             R"({"type": "NorvoKit.ScriptableFloat", "allowNegativeValues": true})");
        Build(5);  // splash, home, three levels
        Launch(R"("Level1IndexInBuild": 2)");
        rt.WriteData("scenes/Home.scene.json", R"({"objects": [
          {"name": "Arenas", "components": [{"type": "ArenaManager", "selectedArenaSF": "Home/Selected",
            "unlockedArenasSF": "Home/Unlocked", "totalArenasSF": "Home/Total"}]},
          {"name": "Canvas", "components": [{"type": "UI.Canvas"}], "children": [
            {"name": "Title", "components": [{"type": "UI.Text"}]},
            {"name": "Note", "components": [{"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"}, {"type": "UI.UIElementGroup", "elements": ["Canvas/Note"]}],
             "children": [{"name": "Text", "components": [{"type": "UI.Text"}]}]},
            {"name": "Badge", "components": [{"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"}],
             "children": [{"name": "Text", "components": [{"type": "UI.Text"}]}]},
            {"name": "Locked", "components": [{"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"}]}]},
          {"name": "Notes", "components": [{"type": "NoteSystem", "uieg": "Canvas/Note", "noteTxt": "Canvas/Note/Text"}]},
          {"name": "Sky", "components": [{"type": "Engine.ShapeRenderer"}]},
          {"name": "NightmareDeco", "active": false},
          {"name": "Home", "components": [{"type": "HomeScreen", "gameModeSF": "Home/Mode", "levelTxt": "Canvas/Title",
            "arenaLabel": {"table": "UI", "key": "ArenaTitle"}, "lockedArenaMsg": {"table": "UI", "key": "LockedArena"}}]},
          {"name": "Nightmare", "components": [{"type": "NightmareModeActivator", "effectDuration": 0.5, "playDelay": 0.5,
            "defaultFogColor": [0, 0, 0, 1], "nightmareFogColor": [1, 0, 0, 1], "defaultSkyColor": [0, 0, 1, 1],
            "nightmareSkyColor": [0.3, 0, 0, 1], "skySpriteRenderer": "Sky", "nightmareGO": "NightmareDeco",
            "levelsHighScore": ["Home/Best1", "Home/Best2", "Home/Best3"], "bestScoreUIE": "Canvas/Badge",
            "bestScoreTxt": "Canvas/Badge/Text", "lockedBTNUIE": "Canvas/Locked",
            "lockedNightmareMsg": {"table": "UI", "key": "LockedNightmare"}, "waveLabel": {"table": "UI", "key": "Wave"}}]}]})");
    }
    void OpenHome(int latestLevel) {
        NorvoKit::ProgressManager::LatestLevelNumber(latestLevel);
        NorvoKit::ProgressManager::GoToHome();
        rt.Frames(2);
        home = rt.World().FindObjectOfType<HomeScreen>();
        nightmare = rt.World().FindObjectOfType<NightmareModeActivator>();
        ASSERT_NE(home, nullptr);
        ASSERT_NE(nightmare, nullptr);
    }
    static NorvoKit::ScriptableFloat* Num(const std::string& name) { return engine::Resources::Load<NorvoKit::ScriptableFloat>("Home/" + name); }
    engine::GameObject* Find(const std::string& path) { return rt.World().Find(path); }
    std::string NoteText() { return Find("Canvas/Note/Text")->GetComponent<engine::Text>()->text; }
    bool Shown(const std::string& path) { return Find(path)->GetComponent<engine::UIElement>()->IsVisible(); }

    HomeScreen* home = nullptr;
    NightmareModeActivator* nightmare = nullptr;
};
}  // namespace

TEST_F(HomeTest, PlayWritesWavesModeSelectsTheArenaAndLoadsIt) {
    OpenHome(2);
    EXPECT_EQ(home->curLevelIndex, 1) << "opens on the latest unlocked arena";
    home->SelectLevel(0);
    EXPECT_TRUE(home->IsSelectedLevelCompleted());
    home->SelectLevel(1);
    EXPECT_FALSE(home->IsSelectedLevelCompleted()) << "the latest unlocked level is not completed yet";

    Num("Mode")->Set(1);
    home->PlayWaves();
    rt.Frames(2);
    EXPECT_EQ(Num("Mode")->GetValue(), 0);
    EXPECT_EQ(ActiveIndex(), 3) << "level 2";
    EXPECT_EQ(Num("Selected")->GetValue(), 2);
}

TEST_F(HomeTest, LockedArenaAndLockedNightmareShowTheirNotesAndChangeNothing) {
    OpenHome(1);
    home->SelectLevel(2);
    home->PlayWaves();
    rt.Frames(2);
    EXPECT_EQ(ActiveIndex(), 1) << "still at home";
    EXPECT_EQ(NoteText(), "LockedArena") << "the key stands for a text missing from the test's tables";

    Num("Mode")->Set(0);
    home->SelectLevel(0);
    nightmare->PlayMode();
    EXPECT_EQ(NoteText(), "LockedNightmare");
    EXPECT_EQ(Num("Mode")->GetValue(), 0);
    EXPECT_TRUE(NoteSystem::Instance->IsShowing());
    rt.Frames(3 * 60 + 30);
    EXPECT_FALSE(NoteSystem::Instance->IsShowing()) << "hidden after 3 s";
    EXPECT_EQ(ActiveIndex(), 1);
}

TEST_F(HomeTest, BadgeAndLockedLookFollowTheSelection) {
    Num("Best1")->Set(7);
    OpenHome(2);
    home->SelectLevel(0);  // completed, best 7
    rt.Frames(30);
    EXPECT_TRUE(Shown("Canvas/Badge"));
    EXPECT_FALSE(Shown("Canvas/Locked"));
    EXPECT_EQ(Find("Canvas/Badge/Text")->GetComponent<engine::Text>()->text, "Wave 7");
    home->SelectLevel(1);  // not completed, no best
    rt.Frames(30);
    EXPECT_FALSE(Shown("Canvas/Badge"));
    EXPECT_TRUE(Shown("Canvas/Locked"));
}

TEST_F(HomeTest, NightmareButtonWritesEndlessModeAndTheEffectRecoloursBeforePlaying) {
    OpenHome(2);
    home->SelectLevel(0);
    nightmare->showEffect = true;
    nightmare->PlayMode();
    EXPECT_EQ(Num("Mode")->GetValue(), 1);
    EXPECT_TRUE(nightmare->nightmareGO->ActiveSelf());
    rt.Frames(40);
    EXPECT_EQ(engine::RenderSettings::FogColor().r, 1);
    EXPECT_FLOAT_EQ(Find("Sky")->GetComponent<engine::ShapeRenderer>()->color.r, 0.3f);
    EXPECT_EQ(ActiveIndex(), 1) << "the play waits its delay";
    rt.Frames(40);
    EXPECT_EQ(ActiveIndex(), 2);
}

TEST_F(HomeTest, PreviewSwitchChangesOnlyOnAChangeAndWritesTheLevelsLook) {
    OpenHome(2);
    home->SelectLevel(0);
    nightmare->ChangeNightmareActivation(true);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Lvl_0_mode", -1), 1);
    rt.Frames(40);
    EXPECT_EQ(engine::RenderSettings::FogColor().r, 1);
    engine::PlayerPrefs::SetInt("Lvl_0_mode", 5);
    nightmare->ChangeNightmareActivation(true);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Lvl_0_mode"), 5) << "the second switch-on changes nothing";
    nightmare->ChangeNightmareActivation(false);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Lvl_0_mode"), 0);
    EXPECT_FALSE(nightmare->nightmareGO->ActiveSelf());
    rt.Frames(40);
    EXPECT_FLOAT_EQ(Find("Sky")->GetComponent<engine::ShapeRenderer>()->color.b, 1);
}

// The members other areas use: the selection and its event, the mode number, Play on an
// unlocked and a locked arena.
TEST_F(HomeTest, TheSelectorsMembersSelectWriteTheModeAndPlayOnlyUnlockedArenas) {
    OpenHome(2);
    int selected = 0;
    home->OnLevelSelected.AddListener([&] { ++selected; });
    home->SelectLevel(0);
    home->SelectNextLevel();
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(home->curLevelIndex, 1);
    home->SetCurGameModeIndex(1);
    EXPECT_EQ(Num("Mode")->GetValue(), 1);

    home->SelectLevel(2);  // locked
    home->PlaySelectedLevel();
    rt.Frames(2);
    EXPECT_EQ(ActiveIndex(), 1);
    EXPECT_TRUE(NoteSystem::Instance->IsShowing());

    home->SelectLevel(0);
    home->PlaySelectedLevel();
    rt.Frames(2);
    EXPECT_EQ(ActiveIndex(), 2) << "level 1";
    EXPECT_EQ(Num("Mode")->GetValue(), 1) << "Play on the selector leaves the mode as set";
}
