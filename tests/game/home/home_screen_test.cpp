// The home's play controls: the selected level's completion, Play (waves) and the nightmare
// button (endless) writing the game mode, the locked notes, the best-wave badge and the preview
// switch; the toast note replacing a note still showing.

#include "engine/core/World.h"
#include "engine/fx/RenderSettings.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/loc/GameLocalization.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Button.h"
#include "engine/prefs/PlayerPrefs.h"
#include "level/arenas/ArenaManager.h"
#include "meta/home/HomeScreen.h"
#include "meta/home/NightmareModeActivator.h"
#include "meta/presentation/NoteSystem.h"
#include "tests/kit/progression/ProgressionFixture.h"

namespace {
// Three arenas: keys unlock the second for 3 and the third for 6; the arenas' colours are red,
// green and blue grounds.
class HomeTest : public kittest::ProgressionTest {
protected:
    // Prepares the number assets, the game's scenes and a full home scene. The home scene is
    // written last and comes into use when OpenHome goes there, so a test can still set numbers
    // before opening it.
    HomeTest() {
        for (const char* name : {"Mode", "Best1", "Best2", "Best3", "Selected", "Unlocked", "Total", "Keys"})
            rt.WriteResource(std::string("Home/") + name + ".asset.json",
                             R"({"type": "NorvoKit.ScriptableFloat", "allowNegativeValues": true})");
        Build(6);  // splash, home, four levels: the fourth has no arena on the selector
        // Level 1 sits at build index 2, so level n is at n + 1. That is how the tests read
        // ActiveIndex: 1 is home, 2 is level 1 and 3 is level 2.
        Launch(R"("Level1IndexInBuild": 2)");
        std::string arenas, envs, plays;
        const char* colours[] = {"[1, 0, 0, 1]", "[0, 1, 0, 1]", "[0, 0, 1, 1]"};
        // Arena i costs 3 * i keys: 0, 3 and 6. Its ground, patches and dunes share one pure
        // colour, so a blend can be read from a single channel.
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i);
            arenas += std::string(i ? ", " : "") + R"({"Name": {"table": "UI", "key": "Arena)" + n +
                      R"("}, "environmentHolder": "Holder/Env)" + n + R"(", "groundColor": )" + colours[i] +
                      R"(, "patchesColor": )" + colours[i] + R"(, "dunesColor": )" + colours[i] +
                      R"(, "particles": "Holder/Env)" + n + R"(/Dust", "playBTNUIE": "Canvas/Plays/Play)" + n +
                      R"(", "requirement": {"type": "Home/Keys", "amount": )" + std::to_string(3 * i) + "}}";
            // The order of these children is the arena order, which Env relies on when it picks a
            // child by index.
            envs += std::string(i ? ", " : "") + R"({"name": "Env)" + n +
                    R"(", "children": [{"name": "Dust", "components": [{"type": "Engine.ParticleSystem"}]}]})";
            plays += std::string(i ? ", " : "") + R"({"name": "Play)" + n +
                     R"(", "components": [{"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"}, {"type": "UI.Button"}]})";
        }
        // Several fields share one object: Title is both the name's text and its panel, and Best
        // is both the best time's panel and its display. With -120 degrees between levels, the
        // three arenas rest at 0, -120 and -240. The linear easing makes half the blending time
        // equal half the blend.
        rt.WriteData("scenes/Home.scene.json", R"({"objects": [
          {"name": "Arenas", "components": [{"type": "ArenaManager", "selectedArenaSF": "Home/Selected",
            "unlockedArenasSF": "Home/Unlocked", "totalArenasSF": "Home/Total"}]},
          {"name": "Holder", "children": [)" + envs + R"(]},
          {"name": "Ground", "components": [{"type": "Engine.ShapeRenderer"}]},
          {"name": "Patch", "components": [{"type": "Engine.ShapeRenderer"}]},
          {"name": "Dune", "components": [{"type": "Engine.ShapeRenderer"}]},
          {"name": "Canvas", "components": [{"type": "UI.Canvas"}], "children": [
            {"name": "Main", "components": [{"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"}, {"type": "UI.UIElementGroup", "elements": ["Canvas/Main"]}]},
            {"name": "Title", "components": [{"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"}, {"type": "UI.Text"}]},
            {"name": "Best", "components": [{"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"}, {"type": "UI.Text"},
              {"type": "NorvoKit.TimerDisplayer", "timeTXT": "Canvas/Best"}]},
            {"name": "LockedLook", "components": [{"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"}]},
            {"name": "Unlockable", "components": [{"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"}]},
            {"name": "LockedOrNext", "components": [{"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"}]},
            {"name": "KeysText", "components": [{"type": "UI.Text"}]},
            {"name": "Plays", "children": [)" + plays + R"(]},
            {"name": "Next", "components": [{"type": "UI.Button"}]},
            {"name": "Previous", "components": [{"type": "UI.Button"}]},
            {"name": "Note", "components": [{"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"}, {"type": "UI.UIElementGroup", "elements": ["Canvas/Note"]}],
             "children": [{"name": "Text", "components": [{"type": "UI.Text"}]}]},
            {"name": "Badge", "components": [{"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"}],
             "children": [{"name": "Text", "components": [{"type": "UI.Text"}]}]},
            {"name": "Locked", "components": [{"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"}]}]},
          {"name": "Celebration", "components": [{"type": "NorvoKit.TransToTransMotion", "playOnEnable": false}]},
          {"name": "Notes", "components": [{"type": "NoteSystem", "uieg": "Canvas/Note", "noteTxt": "Canvas/Note/Text"}]},
          {"name": "Sky", "components": [{"type": "Engine.ShapeRenderer"}]},
          {"name": "NightmareDeco", "active": false},
          {"name": "Home", "components": [{"type": "HomeScreen", "levelsCount": 3, "levelsHolder": "Holder",
            "degreeBetweenLevels": -120, "levelsData": [)" + arenas + R"(], "gameModeSF": "Home/Mode", "arenaKeysSF": "Home/Keys",
            "groundMeshRenderer": "Ground", "patchesMeshRenderers": ["Patch"], "dunesMeshRenderers": ["Dune"],
            "colorChangingEaseType": {"Easing": "Linear"}, "homeUIEG": "Canvas/Main",
            "nextBTN": "Canvas/Next", "prevBTN": "Canvas/Previous", "levelNameTXT": "Canvas/Title", "levelNameUIE": "Canvas/Title",
            "bestTimeUIE": "Canvas/Best", "bestTimeDisplayer": "Canvas/Best",
            "lockedAreaMsg": {"table": "UI", "key": "LockedArena"}, "requiredKeysMsg": {"table": "UI", "key": "NeedKeys"},
            "lockedUIEs": ["Canvas/LockedLook"], "unlockableUIEs": ["Canvas/Unlockable"], "lockedOrUnlockableUIEs": ["Canvas/LockedOrNext"],
            "requiredKeysText": "Canvas/KeysText", "unlockedNewAreaTransMotion": "Celebration", "keyTextIconId": "Key"}]},
          {"name": "Nightmare", "components": [{"type": "NightmareModeActivator", "effectDuration": 0.5, "playDelay": 0.5,
            "defaultFogColor": [0, 0, 0, 1], "nightmareFogColor": [1, 0, 0, 1], "defaultSkyColor": [0, 0, 1, 1],
            "nightmareSkyColor": [0.3, 0, 0, 1], "skySpriteRenderer": "Sky", "nightmareGO": "NightmareDeco",
            "levelsHighScore": ["Home/Best1", "Home/Best2", "Home/Best3"], "bestScoreUIE": "Canvas/Badge",
            "bestScoreTxt": "Canvas/Badge/Text", "lockedBTNUIE": "Canvas/Locked",
            "lockedNightmareMsg": {"table": "UI", "key": "LockedNightmare"}, "waveLabel": {"table": "UI", "key": "Wave"}}]}]})");
    }
    // Writes the latest level before going home, since the selector takes its lock states from it.
    // The home is a new scene after each call, so home and nightmare are looked up again and
    // pointers from an earlier call must not be kept. The function returns void because gtest's
    // ASSERT macros require it.
    void OpenHome(int latestLevel) {
        NorvoKit::ProgressManager::LatestLevelNumber(latestLevel);
        NorvoKit::ProgressManager::GoToHome();
        rt.Frames(2);
        home = rt.World().FindObjectOfType<HomeScreen>();
        nightmare = rt.World().FindObjectOfType<NightmareModeActivator>();
        ASSERT_NE(home, nullptr);
        ASSERT_NE(nightmare, nullptr);
    }
    // Gives the same asset that the scene refers to by path, so a value set here is seen by the
    // home and a value written by the home is seen here.
    static NorvoKit::ScriptableFloat* Num(const std::string& name) { return engine::Resources::Load<NorvoKit::ScriptableFloat>("Home/" + name); }
    engine::GameObject* Find(const std::string& path) { return rt.World().Find(path); }
    std::string NoteText() { return Find("Canvas/Note/Text")->GetComponent<engine::Text>()->text; }
    std::string TextOf(const std::string& path) { return Find(path)->GetComponent<engine::Text>()->text; }
    // Asks the UIElement whether it is visible, which turns false as soon as hiding starts; a
    // fading panel already counts as not shown.
    bool Shown(const std::string& path) { return Find(path)->GetComponent<engine::UIElement>()->IsVisible(); }
    bool Interactable(const std::string& path) { return Find(path)->GetComponent<engine::Button>()->interactable; }
    // A diorama, on or off.
    engine::GameObject* Env(int i) {
        return Find("Holder")->GetTransform()->GetChild(static_cast<size_t>(i))->GetGameObject();
    }
    // Brings the yaw into 0 to 360, so the resting angles 0, -120 and -240 read as 0, 240 and 120.
    float HolderAngle() {
        return engine::Mathf::Repeat(Find("Holder")->GetTransform()->LocalRotation().EulerAngles().y, 360);
    }

    // Both pointers are null until OpenHome has run.
    HomeScreen* home = nullptr;
    NightmareModeActivator* nightmare = nullptr;
};
}  // namespace

TEST_F(HomeTest, PlayWritesWavesModeSelectsTheArenaAndLoadsIt) {
    OpenHome(2);
    EXPECT_EQ(home->curLevelIndex, 0) << "no level played yet: the first arena";
    // Arena index i stands for level i + 1. A level is completed when its number is below the
    // latest unlocked one: with latest 2, level 1 is completed and level 2 is not.
    home->SelectLevel(0);
    EXPECT_TRUE(home->IsSelectedLevelCompleted());
    home->SelectLevel(1);
    EXPECT_FALSE(home->IsSelectedLevelCompleted()) << "the latest unlocked level is not completed yet";

    // Starts from the endless mode, so the 0 expected below can come only from PlayWaves writing
    // it.
    Num("Mode")->Set(1);
    home->PlayWaves();
    rt.Frames(2);
    EXPECT_EQ(Num("Mode")->GetValue(), 0);
    EXPECT_EQ(ActiveIndex(), 3) << "level 2";
    // The arena is stored as its level number, 2, not as its index, 1.
    EXPECT_EQ(Num("Selected")->GetValue(), 2);
}

TEST_F(HomeTest, LockedArenaAndLockedNightmareShowTheirNotesAndChangeNothing) {
    OpenHome(1);
    // With latest 1, arena 2 is two steps ahead, so the answer is the locked-area note and not a
    // request for keys.
    home->SelectLevel(2);
    home->PlayWaves();
    // Two frames are as long as a successful play takes to load its level in the test above, so
    // still being at home shows that nothing was started.
    rt.Frames(2);
    EXPECT_EQ(ActiveIndex(), 1) << "still at home";
    EXPECT_EQ(NoteText(), "LockedArena") << "the key stands for a text missing from the test's tables";

    Num("Mode")->Set(0);
    // Level 1 can be played but is not completed while it is also the latest level, and that keeps
    // its nightmare mode locked.
    home->SelectLevel(0);
    nightmare->PlayMode();
    EXPECT_EQ(NoteText(), "LockedNightmare");
    EXPECT_EQ(Num("Mode")->GetValue(), 0);
    EXPECT_TRUE(NoteSystem::Instance->IsShowing());
    // 3.5 s: the note's 3 s and half a second more for it to hide.
    rt.Frames(3 * 60 + 30);
    EXPECT_FALSE(NoteSystem::Instance->IsShowing()) << "hidden after 3 s";
    EXPECT_EQ(ActiveIndex(), 1);
}

TEST_F(HomeTest, BadgeAndLockedLookFollowTheSelection) {
    // The best wave is stored before the home opens, so the badge is filled from a saved value.
    Num("Best1")->Set(7);
    OpenHome(2);
    home->SelectLevel(0);  // completed, best 7
    // Half a second lets the panels finish showing and hiding before they are checked.
    rt.Frames(30);
    EXPECT_TRUE(Shown("Canvas/Badge"));
    EXPECT_FALSE(Shown("Canvas/Locked"));
    // The label is the key "Wave", for which the test loads no text, followed by the saved number
    // 7.
    EXPECT_EQ(Find("Canvas/Badge/Text")->GetComponent<engine::Text>()->text, "Wave 7");
    home->SelectLevel(1);  // not completed, no best
    rt.Frames(30);
    EXPECT_FALSE(Shown("Canvas/Badge"));
    EXPECT_TRUE(Shown("Canvas/Locked"));
}

TEST_F(HomeTest, NightmareButtonWritesEndlessModeAndTheEffectRecoloursBeforePlaying) {
    OpenHome(2);
    home->SelectLevel(0);
    // Turns on the recolouring, which takes 0.5 s and is followed by a play delay of 0.5 s, so the
    // level loads about 60 frames after PlayMode.
    nightmare->showEffect = true;
    nightmare->PlayMode();
    EXPECT_EQ(Num("Mode")->GetValue(), 1);
    EXPECT_TRUE(nightmare->nightmareGO->ActiveSelf());
    // 40 frames lie between the end of the effect at about 30 and the play at about 60: the
    // colours are final and the home is still active. The second 40 go past the play.
    rt.Frames(40);
    EXPECT_EQ(engine::RenderSettings::FogColor().r, 1);
    // 0.3 is the red of nightmareSkyColor; the default sky has no red, so the value shows that the
    // blend has reached its end.
    EXPECT_FLOAT_EQ(Find("Sky")->GetComponent<engine::ShapeRenderer>()->color.r, 0.3f);
    EXPECT_EQ(ActiveIndex(), 1) << "the play waits its delay";
    rt.Frames(40);
    EXPECT_EQ(ActiveIndex(), 2);
}

TEST_F(HomeTest, PreviewSwitchChangesOnlyOnAChangeAndWritesTheLevelsLook) {
    OpenHome(2);
    home->SelectLevel(0);
    nightmare->ChangeNightmareActivation(true);
    // The preference key uses the arena index, so level 1 is stored under Lvl_0_mode. The default
    // of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Lvl_0_mode", -1), 1);
    rt.Frames(40);
    EXPECT_EQ(engine::RenderSettings::FogColor().r, 1);
    // Plants a value that the switch itself does not write, as it stores 0 or 1. If the repeated
    // switch-on wrote again, the 5 would be lost.
    engine::PlayerPrefs::SetInt("Lvl_0_mode", 5);
    nightmare->ChangeNightmareActivation(true);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Lvl_0_mode"), 5) << "the second switch-on changes nothing";
    nightmare->ChangeNightmareActivation(false);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Lvl_0_mode"), 0);
    EXPECT_FALSE(nightmare->nightmareGO->ActiveSelf());
    rt.Frames(40);
    // Blue is 1 in defaultSkyColor and 0 in the nightmare sky, so this shows that the blend ran
    // all the way back.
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
    // Arena 0 was already selected when the home opened, and selecting it again still raises the
    // event: one for SelectLevel(0) and one for the step to arena 1.
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(home->curLevelIndex, 1);
    home->SetCurGameModeIndex(1);
    EXPECT_EQ(Num("Mode")->GetValue(), 1);

    home->SelectLevel(2);  // locked
    // Arena 2 is next in line at latest 2 but costs 6 keys and none are held, so pressing Play
    // gives a note and neither unlocks nor loads.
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

// What the selector shows for each arena at each latest level: the locked look, the key price
// (next arena only), the arena's Play button, and the end arrows.
TEST_F(HomeTest, LockStatesFollowTheLatestUnlockedLevel) {
    // An arena is locked when its index is at or above the latest level, and it can be unlocked
    // when the two are equal. With latest 1, arena 1 is locked but can be bought, and arena 2 is
    // locked with no price shown. With latest 3 nothing is locked.
    struct Case {
        int latest, arena;
        bool locked, unlockable;
    } cases[] = {{1, 0, false, false}, {1, 1, true, true}, {1, 2, true, false},
                 {2, 1, false, false}, {2, 2, true, true}, {3, 2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("latest " + std::to_string(c.latest) + ", arena " + std::to_string(c.arena));
        OpenHome(c.latest);
        // The second argument selects at once, so the looks can be checked without running any
        // frames.
        home->SelectLevel(c.arena, true);
        EXPECT_EQ(home->selectedLevelIsLocked, c.locked);
        EXPECT_EQ(home->selectedLevelIsUnlockable, c.unlockable);
        EXPECT_EQ(Shown("Canvas/LockedLook"), c.locked);
        EXPECT_EQ(Shown("Canvas/LockedOrNext"), c.locked);
        EXPECT_EQ(Shown("Canvas/Unlockable"), c.unlockable);
        // Goes through all three Play buttons: the selected arena's own is shown, and on a locked
        // arena none is.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Shown("Canvas/Plays/Play" + std::to_string(i)), i == c.arena && !c.locked) << "play " << i;
        if (c.unlockable) {
            // The price is 3 keys on arena 1 and 6 on arena 2, followed by the icon named by
            // keyTextIconId.
            EXPECT_EQ(TextOf("Canvas/KeysText"), std::to_string(3 * c.arena) + R"(<size=120%><sprite="Key" index=0></size></size>)");
        }
        // The arrows depend on the position in the list, not on the lock: Next still works from an
        // unlocked arena towards a locked one.
        EXPECT_EQ(Interactable("Canvas/Next"), c.arena < 2);
        EXPECT_EQ(Interactable("Canvas/Previous"), c.arena > 0);
    }
}

TEST_F(HomeTest, TurnsOvershootAndSettleOnEachArenaWhileTheLeftArenaStaysOnUntilTheEnd) {
    // Latest 3 unlocks all three arenas, so locks play no part in the turns.
    OpenHome(3);
    EXPECT_NEAR(HolderAngle(), 0, 1e-3);
    EXPECT_TRUE(Env(0)->ActiveSelf());
    EXPECT_FALSE(Env(1)->ActiveSelf()) << "only the selected diorama is on";

    home->SelectNextLevel();
    EXPECT_TRUE(Env(0)->ActiveSelf()) << "the left arena stays on during the turn";
    EXPECT_TRUE(Env(1)->ActiveSelf());
    float furthest = 0;
    for (int f = 0; f < 40; ++f) {
        rt.Frames(1);
        // DeltaAngle gives the signed shortest way from the holder's angle to 0. At rest on arena
        // 1 the angle is 240 and the result 120; when the turn has swung on to 235 the result is
        // 125, which is how the overshoot shows.
        furthest = std::max(furthest, engine::Mathf::DeltaAngle(HolderAngle(), 0));  // degrees past 0 towards -120
    }
    EXPECT_GT(furthest, 120) << "the elastic turn overshoots";
    // 70 frames in all since the selection, enough for the turn to settle; only then is the arena
    // that was left switched off.
    rt.Frames(30);
    EXPECT_NEAR(HolderAngle(), 240, 1e-3) << "-120 degrees";
    EXPECT_FALSE(Env(0)->ActiveSelf());

    home->SelectNextLevel();
    rt.Frames(70);
    EXPECT_NEAR(HolderAngle(), 120, 1e-3) << "-240 degrees";
    // Stays on arena 2 instead of wrapping round to the first.
    home->SelectNextLevel();  // the last arena: nothing
    EXPECT_EQ(home->curLevelIndex, 2);

    // A selection during a turn switches the arena being left off at once.
    home->SelectPreviousLevel();
    // Ten frames leave the turn from arena 2 to arena 1 unfinished, so arena 2 is still on when
    // the next selection comes.
    rt.Frames(10);
    home->SelectPreviousLevel();
    EXPECT_FALSE(Env(2)->ActiveSelf());
    // Arena 1 is now the one being left, so it stays on until this new turn has ended.
    EXPECT_TRUE(Env(1)->ActiveSelf());
    rt.Frames(70);
    EXPECT_NEAR(HolderAngle(), 0, 1e-3);
    EXPECT_FALSE(Env(1)->ActiveSelf());
    EXPECT_TRUE(Env(0)->ActiveSelf());
    home->SelectPreviousLevel();  // the first arena: nothing
    EXPECT_EQ(home->curLevelIndex, 0);
}

TEST_F(HomeTest, ColoursBlendTowardsTheArenasOverTheirDuration) {
    OpenHome(3);
    auto colour = [&](const char* path) { return Find(path)->GetComponent<engine::ShapeRenderer>()->color; };
    // The opening look is written at once: arena 0 is fully red without waiting for a blend.
    EXPECT_EQ(colour("Ground").r, 1);
    home->SelectNextLevel();
    rt.Frames(30);  // half of the second, linear easing
    // Red to green at half way leaves 0.5 in both channels. The tolerance of 0.04 is a little over
    // two frames of the blend, at about 0.017 a frame.
    EXPECT_NEAR(colour("Patch").g, 0.5f, 0.04f);
    EXPECT_NEAR(colour("Dune").r, 0.5f, 0.04f);
    // 70 frames in all, past the blend's one second, so the colours must be exactly green.
    rt.Frames(40);
    EXPECT_EQ(colour("Ground").g, 1);
    EXPECT_EQ(colour("Ground").r, 0);
    home->SelectLevel(2, true);
    EXPECT_EQ(colour("Dune").b, 1) << "at once";
}

TEST_F(HomeTest, NameFollowsTheSelectionAndTheLanguageAndBestTimeShowsOnlyWhenSaved) {
    engine::Localization* loc = engine::GameLocalization::Current();
    // The texts are loaded before the home opens, so the first name shown is already a translated
    // one. The second arena has a different name in each language, which makes the later switch
    // visible.
    loc->LoadLocale("en", R"({"UI": {"Arena0": "Dunes", "Arena1": "Canyon", "Arena2": "Crater"}})");
    loc->LoadLocale("fr", R"({"UI": {"Arena0": "Dunes", "Arena1": "Canyon FR", "Arena2": "Cratère"}})");
    loc->SelectLocale("en");
    // Saved under the level number, 1, not the arena index. 3725 s = 1 * 3600 + 2 * 60 + 5, shown
    // as 01:02:05.
    engine::PlayerPrefs::SetFloat("BEST_TIME_LV_1", 3725);
    OpenHome(3);
    EXPECT_EQ(TextOf("Canvas/Title"), "Dunes");
    EXPECT_TRUE(Shown("Canvas/Best"));
    EXPECT_EQ(TextOf("Canvas/Best"), "01:02:05");

    // The name changes in two steps: the panel hides with the old text still on it, then comes
    // back with the new one. Writing the text at once would show the new name on the panel that is
    // fading out.
    home->SelectNextLevel();
    EXPECT_EQ(TextOf("Canvas/Title"), "Dunes") << "the old name stays while its panel hides";
    EXPECT_FALSE(Shown("Canvas/Title"));
    EXPECT_FALSE(Shown("Canvas/Best")) << "no best time saved for level 2";
    rt.Frames(30);
    EXPECT_EQ(TextOf("Canvas/Title"), "Canyon");
    EXPECT_TRUE(Shown("Canvas/Title"));

    loc->SelectLocale("fr");
    // No selection and no frame comes between the two lines, so the title has to react to the
    // language change itself.
    EXPECT_EQ(TextOf("Canvas/Title"), "Canyon FR");
    // The localization comes from a static accessor and not from the fixture, so the first
    // language is selected again before the test ends.
    loc->SelectLocale("en");
}

TEST_F(HomeTest, KeysUnlockTheNextArenaOnlyWhenHeldAndNeverALaterOne) {
    OpenHome(1);
    // One key short of arena 1's price of 3.
    Num("Keys")->Set(2);
    home->SelectLevel(1, true);
    home->PlaySelectedLevel();
    EXPECT_EQ(NoteText(), "NeedKeys");
    EXPECT_EQ(Num("Keys")->GetValue(), 2) << "nothing paid";
    EXPECT_EQ(NorvoKit::ProgressManager::LatestLevelNumber(), 1);

    // 10 keys would cover arena 2's price of 6, so the refusal comes from the order: arena 1 has
    // to be unlocked first.
    Num("Keys")->Set(10);
    home->SelectLevel(2, true);
    home->PlaySelectedLevel();
    EXPECT_EQ(NoteText(), "LockedArena") << "the arena after the next one";
    EXPECT_EQ(Num("Keys")->GetValue(), 10);

    // Takes a level number, not an arena index. Number 0 has no arena, number 2 is the arena for 3
    // keys, covered by the 10 held, and number 4 is past the end of the list.
    EXPECT_FALSE(home->IsLevelRequirementFulfilled(0));
    EXPECT_TRUE(home->IsLevelRequirementFulfilled(2));
    EXPECT_FALSE(home->IsLevelRequirementFulfilled(4)) << "no fourth arena";

    home->SelectLevel(1, true);
    const float unlockedBefore = Num("Unlocked")->GetValue();
    int selections = 0;
    // Added after the SelectLevel above, so the count covers just the selection that the unlock
    // makes.
    home->OnLevelSelected.AddListener([&] { ++selections; });
    home->PlaySelectedLevel();
    // 10 keys less the price of 3.
    EXPECT_EQ(Num("Keys")->GetValue(), 7);
    EXPECT_EQ(NorvoKit::ProgressManager::LatestLevelNumber(), 2);
    EXPECT_EQ(Num("Unlocked")->GetValue(), unlockedBefore + 1) << "the arena counter counted the unlock";
    EXPECT_EQ(selections, 1) << "selected again";
    EXPECT_FALSE(home->selectedLevelIsLocked);
    EXPECT_TRUE(Shown("Canvas/Plays/Play1")) << "shown unlocked at once";
    EXPECT_FALSE(Shown("Canvas/Unlockable"));
    EXPECT_TRUE(Find("Celebration")->GetComponent<NorvoKit::TransToTransMotion>()->IsPlaying());
    EXPECT_EQ(ActiveIndex(), 1) << "unlocking does not play";

    // The same button now plays: the first press paid for the arena, and the second finds it
    // unlocked and loads its level.
    home->PlaySelectedLevel();
    rt.Frames(2);
    EXPECT_EQ(ActiveIndex(), 3) << "level 2";
    EXPECT_EQ(Num("Selected")->GetValue(), 2);
}

// The first frame opens on the arena played last; one without an entry opens on the nearest.
TEST_F(HomeTest, OpensOnTheLastPlayedArenaClampedIntoTheList) {
    // Level n opens arena n - 1. Having played nothing, stored as -1, opens arena 0 without a
    // warning, while level 4 has no arena and falls back to the last one, index 2, with a warning.
    struct Case {
        int lastOpened, expected;
        bool warned;
    } cases[] = {{-1, 0, false}, {2, 1, false}, {3, 2, false}, {4, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("last opened " + std::to_string(c.lastOpened));
        NorvoKit::ProgressManager::LastOpenedLevelNumber(c.lastOpened);
        // Starts before OpenHome because the warning is written while the home opens.
        engine::LogCapture log;
        OpenHome(3);
        EXPECT_EQ(home->curLevelIndex, c.expected);
        // The angle is that of the arena with no time for a turn: arena 2 is at -240 degrees, read
        // as 120.
        EXPECT_NEAR(HolderAngle(), engine::Mathf::Repeat(-120.0f * static_cast<float>(c.expected), 360), 1e-3) << "at once";
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "has no arena"), c.warned);
    }
}

// A selection made as the scene opens, before the first frame, keeps its arena; a levelsCount
// above the arenas listed is lowered so the arrows never reach past them.
TEST_F(HomeTest, AnEarlySelectionKeepsItsArenaAndTheArrowsStayInsideTheList) {
    NorvoKit::ProgressManager::LatestLevelNumber(3);
    // Level 1 would open arena 0, so if the first frame overrode the early selection the index
    // would be 0 instead of 2.
    NorvoKit::ProgressManager::LastOpenedLevelNumber(1);
    NorvoKit::ProgressManager::GoToHome();
    // Stops as soon as the selector exists. OpenHome would not do here, since it runs two frames
    // before the test gets hold of the selector.
    ASSERT_TRUE(rt.RunUntil([&] { return rt.World().FindObjectOfType<HomeScreen>() != nullptr; }));
    HomeScreen* early = rt.World().FindObjectOfType<HomeScreen>();
    early->SelectLevel(2, true);
    rt.Frames(2);
    EXPECT_EQ(early->curLevelIndex, 2) << "the first frame does not take it back to the arena played last";

    engine::LogCapture log;
    // The selector claims 5 levels but lists 2 arenas and has none of the home's panels or
    // buttons, so selecting on it must also work with those references unset.
    rt.WriteResource("Test/Selector.template.json", R"({"root": {"name": "Selector", "components": [{"type": "HomeScreen",
      "levelsCount": 5, "levelsData": [{"Name": {"table": "UI", "key": "A"}}, {"Name": {"table": "UI", "key": "B"}}]}]}})");
    engine::GameObject* selector = engine::Instantiate(engine::Resources::LoadTemplate("Test/Selector"));
    ASSERT_NE(selector, nullptr);
    auto* small = selector->GetComponent<HomeScreen>();
    // Checked straight after Instantiate with no frame run, so the count is lowered while the
    // object is being created.
    EXPECT_EQ(small->levelsCount, 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "levelsCount 5 is above the 2 arenas listed"));
    small->SelectLevel(1, true);
    // Index 1 is the last of the two arenas; with a count still at 5 this step would go on to
    // index 2, which has no entry.
    small->SelectNextLevel();
    EXPECT_EQ(small->curLevelIndex, 1);
}
