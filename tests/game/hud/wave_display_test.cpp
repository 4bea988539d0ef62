// The wave display over a headless wave level: the notes and their queue, the progress label and
// bar, the next-wave button and the delay timer, following the director the game mode selects.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/loc/GameLocalization.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "kit/core/TimeMachine.h"
#include "level/hud/WaveDisplay.h"
#include "tests/game/modes/WavesFixture.h"

namespace {

using wavestest::Burst;
using wavestest::Group;
using wavestest::Wave;

// Builds the JSON of one note for the HUD's approaching or completed slot. The content name is
// appended to the panel's path, and the placement is an index into the placements array, so 0
// means PlaceA and 1 means PlaceB. The strings go in unescaped, so a content name must hold no
// quotes. Floats are written with six decimals, 0.5 becoming 0.500000, which is still a valid JSON
// number.
std::string Note(const char* content, int placement, float hiding, float minShowing = 0, bool interstitial = false,
                 float delay = 0) {
    return std::string(R"({"Content": "Hud/Note/Panel/)") + content + R"(", "PlacementIndex": )" + std::to_string(placement) +
           R"(, "Delay": )" + std::to_string(delay) + R"(, "HidingTime": )" + std::to_string(hiding) + R"(, "MinShowingTime": )" +
           std::to_string(minShowing) + R"(, "ShowIntersitial": )" + (interstitial ? "true" : "false") + "}";
}

// A text child with no text of its own, so TextOf reads an empty string until a display writes to
// it. The idle-mode test depends on that.
std::string Text(const char* name) {
    return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]})";
}

// The HUD: the note panel (two placements), the progress display, the next-wave button, the timer.
std::string Hud(const std::string& approaching, const std::string& completed) {
    // The components refer to each other by path from the root, so renaming an object here means
    // changing its references and the paths the tests pass to Obj. The two notes are pasted in as
    // raw JSON. Approach and Done start inactive because showing a note is what activates its
    // content. NextWave and Timer each carry all their parts on one object, which is why several
    // of their references repeat the same path.
    return R"({"name": "Hud", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"},
      {"type": "WavesNotificationUI", "gameMode": "Run/GameMode", "panel": "Hud/Note/Panel", "panelRT": "Hud/Note",
       "placements": ["Hud/PlaceA", "Hud/PlaceB"], "waveNumTxt": "Hud/Note/Panel/WaveNum", "waveTimerTxt": "Hud/Note/Panel/Timer",
       "skipBtn": "Hud/Note/Panel/Skip", "waveLabel": {"table": "W", "key": "Wave"}, "debugLogs": true,
       "approaching": )" + approaching + R"(, "completed": )" + completed + R"(},
      {"type": "WavesProgressUI", "gameMode": "Run/GameMode", "progressIcon": "Hud/Progress/Icon",
       "progressTxt": "Hud/Progress/Count", "waveNumTxt": "Hud/Progress/Label", "progressSlider": "Hud/Progress/Bar",
       "incomingLabel": {"table": "W", "key": "Incoming"}, "waveLabel": {"table": "W", "key": "Wave"}}],
      "children": [
        {"name": "PlaceA", "components": [{"type": "UI.RectTransform", "anchoredPosition": [0, -200]}]},
        {"name": "PlaceB", "components": [{"type": "UI.RectTransform", "anchoredPosition": [0, -300]}]},
        {"name": "Note", "components": [{"type": "UI.RectTransform"}], "children": [
          {"name": "Panel", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
            {"type": "UI.UIElement", "startVisible": false, "hideAnimation": {"duration": 0.5}}],
           "children": [{"name": "Approach", "active": false}, {"name": "Done", "active": false},
             )" + Text("WaveNum") + "," + Text("Timer") + R"(,
             {"name": "Skip", "components": [{"type": "UI.RectTransform"}, {"type": "NorvoKit.UI.QButton"}]}]}]},
        {"name": "Progress", "components": [{"type": "UI.RectTransform"}], "children": [
          {"name": "Icon"}, )" + Text("Count") + "," + Text("Label") + R"(,
          {"name": "Bar", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Slider"}]}]},
        {"name": "NextWave", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
          {"type": "UI.UIElement", "startVisible": false}, {"type": "NorvoKit.UI.QButton"},
          {"type": "NextWaveBtn", "btn": "Hud/NextWave", "gameModeSF": "Run/GameMode", "uie": "Hud/NextWave"}]},
        {"name": "Timer", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
          {"type": "UI.UIElement", "startVisible": false}, {"type": "UI.Image", "imageType": "Filled"}, {"type": "UI.Text"},
          {"type": "TimerUI", "uie": "Hud/Timer", "slider": "Hud/Timer", "counterTxt": "Hud/Timer"}]}]})";
}

// Each test calls Open to build the level with this HUD, drives the waves by killing enemies and
// stepping frames, then reads the displays through the accessors below. Those accessors look the
// object up again at each call, so they stay right when a test opens a second level.
class WaveDisplayTest : public wavestest::WavesTest {
protected:
    // Resources and locales must be in place before a level opens, because the HUD refers to both.
    // English is selected last, so every test starts from the same texts whichever locales were
    // loaded.
    WaveDisplayTest() {
        rt.WriteResource("Run/GameMode.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": 0})");
        engine::Localization* loc = engine::GameLocalization::Current();
        loc->LoadLocale("en", R"({"W": {"Wave": "Wave", "Incoming": "Incoming"}})");
        loc->LoadLocale("fr", R"({"W": {"Wave": "La vague", "Incoming": "En approche"}})");
        loc->LoadLocale("ja", R"({"W": {"Wave": "波", "Incoming": "接近"}})");
        loc->SelectLocale("en");
    }
    // The scale controls are set through static calls and not owned by the fixture, so a test that
    // ends early with its zero scale in place has it removed here before the next one runs.
    ~WaveDisplayTest() override { NorvoKit::TimeMachine::RemoveAllTimeScaleControls(); }

    // The default notes are an approaching one at placement 0 with no minimum time, and a
    // completed one at placement 1 that hides after one second. Mode 0 is the value under which
    // the displays follow the wave director; the last test covers 1 and 2.
    void Open(const std::string& waves, const std::string& approaching = Note("Approach", 0, 0),
              const std::string& completed = Note("Done", 1, 1), float mode = 0) {
        // Replaces the asset the constructor wrote, and does so before the level opens so that the
        // HUD starts with the asked mode.
        rt.WriteResource("Run/GameMode.asset.json",
                         R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": )" + std::to_string(mode) + "}");
        OpenWaves(waves, "", Hud(approaching, completed));
    }
    // An object of the HUD by path, active or not.
    static engine::GameObject* Obj(const std::string& path) {
        // Walks down one name at a time through the children, so inactive objects are found too.
        // For "Note/Panel" the first pass takes "Note" and moves start to 5, the second takes
        // "Panel" and moves start to 11, past the end, which stops the loop. An empty path returns
        // the Hud object itself. A name that is not found makes the result null, and the accessors
        // below do not check for it.
        engine::GameObject* o = engine::World::Current()->Find("Hud");
        for (size_t start = 0; o && start < path.size();) {
            // After the last slash, find returns npos, which min cuts back to the length of the
            // path.
            const size_t end = std::min(path.find('/', start), path.size());
            engine::GameObject* next = nullptr;
            // The loop has no break, so among children of the same name the last one is taken.
            for (engine::Transform* child : o->GetTransform()->Children())
                if (child->GetGameObject()->Name() == path.substr(start, end - start)) next = child->GetGameObject();
            o = next;
            start = end + 1;
        }
        return o;
    }
    static std::string TextOf(const std::string& path) { return Obj(path)->GetComponent<engine::Text>()->text; }
    // The object's own flag tells which content the note has chosen; whether the panel is on
    // screen is asked separately, through NotePanel.
    static bool Active(const std::string& path) { return Obj(path)->ActiveSelf(); }
    // The note and progress components sit on the Hud root, hence the empty path.
    static WavesNotificationUI* Notes() { return Obj("")->GetComponent<WavesNotificationUI>(); }
    static WavesProgressUI* Progress() { return Obj("")->GetComponent<WavesProgressUI>(); }
    static engine::UIElement* NotePanel() { return Obj("Note/Panel")->GetComponent<engine::UIElement>(); }
    static float Bar() { return Obj("Progress/Bar")->GetComponent<engine::Slider>()->Value(); }
    static NextWaveBtn* NextButton() { return Obj("NextWave")->GetComponent<NextWaveBtn>(); }
    static TimerUI* Timer() { return Obj("Timer")->GetComponent<TimerUI>(); }
    // Runs game time forward by `seconds` (frames of 1/60 s at the current scale).
    void RunSeconds(float seconds) { rt.Frames(static_cast<int>(std::lround(seconds * 60))); }
};

// One kill raises two notes at once: wave 1's completed note and, because wave 2 has a start
// delay, its approaching note. The test follows the second from the queue to the panel and then
// skips it.
TEST_F(WaveDisplayTest, ACompletedNoteRaisedDuringAnotherWaitsInTheQueue) {
    // No delay before wave 1 (no approaching note); 4 s before wave 2.
    Open(Wave(Group(Burst(0, 1))) + "," + Wave(Group(Burst(0, 1)), 4) + "," + Wave(Group(Burst(0, 1))),
         Note("Approach", 0, 0), Note("Done", 1, 0.5f));
    ASSERT_TRUE(rt.RunUntil([&] { return Live().size() == 1; }));
    EXPECT_FALSE(NotePanel()->IsVisible()) << "a wave without a start delay has no approaching note";

    Kill(Live()[0]);
    rt.Frames(1);
    // The completed note shows at its placement; the approaching note of wave 2 waits behind it.
    EXPECT_TRUE(Notes()->inDisplay);
    EXPECT_TRUE(Active("Note/Panel/Done"));
    EXPECT_FALSE(Active("Note/Panel/Approach"));
    // The panel's parent has been moved to PlaceB's height, since the completed note was built
    // with placement 1.
    EXPECT_EQ(Obj("Note")->GetComponent<engine::RectTransform>()->anchoredPosition.y, -300);
    ASSERT_EQ(Notes()->messageQueue.size(), 1u);

    // The limit is loose because the completed note stays on game time, which the last-kill shot
    // slows, and 600 frames are ten seconds of real time.
    ASSERT_TRUE(rt.RunUntil([&] { return Active("Note/Panel/Approach"); }, 600));
    EXPECT_FALSE(Active("Note/Panel/Done")) << "one note at a time";
    EXPECT_TRUE(Notes()->messageQueue.empty());
    // The same panel serves both notes, so it has to move back to PlaceA for placement 0.
    EXPECT_EQ(Obj("Note")->GetComponent<engine::RectTransform>()->anchoredPosition.y, -200);
    EXPECT_EQ(TextOf("Note/Panel/WaveNum"), "Wave 2");
    EXPECT_TRUE(Notes()->isTimerActive);

    // Skip: the countdown ends at the next step and the panel hides; the director cuts its delay.
    ASSERT_TRUE(rt.RunUntil([] { return engine::Time::TimeScale() == 1; }, 300));  // the last-kill shot is over
    RunSeconds(0.5f);
    Obj("Note/Panel/Skip")->GetComponent<NorvoKit::UI::QButton>()->Press();
    rt.Frames(2);
    EXPECT_FALSE(Notes()->isTimerActive);
    // Two frames are far shorter than the half-second hide animation, so IsVisible turns false
    // when the hide begins and not when it ends.
    EXPECT_FALSE(NotePanel()->IsVisible());
    EXPECT_TRUE(rt.RunUntil([&] { return Live().size() == 1; }, 10));
}

TEST_F(WaveDisplayTest, ANoteThatCannotStayItsMinimumTimeIsDropped) {
    // Wave 1's delay is 3 s but the note asks for at least 5 s on screen, so it can never be shown
    // long enough. It is dropped outright, not queued for later, as the empty queue below shows.
    Open(Wave(Group(Burst(0, 1)), 3), Note("Approach", 0, 0, 5));
    rt.Frames(10);
    EXPECT_FALSE(NotePanel()->IsVisible());
    EXPECT_FALSE(Active("Note/Panel/Approach"));
    EXPECT_FALSE(Notes()->inDisplay);
    EXPECT_TRUE(Notes()->messageQueue.empty());
}

TEST_F(WaveDisplayTest, TheShowDelayRunsOnRealTimeAndTheStayOnGameTime) {
    // The scale goes to zero before the level opens, so no game time passes between the start of
    // the wave's delay and the checks.
    NorvoKit::TimeMachine::SetTimeScale("test", 0);
    Open(Wave(Group(Burst(0, 1)), 3), Note("Approach", 0, 0, 0, false, 0.5f));
    EXPECT_FALSE(NotePanel()->IsVisible());
    rt.Frames(40);  // past the half second of real time, game time stopped
    EXPECT_TRUE(NotePanel()->IsVisible());
    EXPECT_EQ(TextOf("Note/Panel/WaveNum"), "Wave 1");
    // The full delay is still on the timer, because the half second that passed was real time
    // only.
    EXPECT_EQ(TextOf("Note/Panel/Timer"), "3");
    // Ten seconds of real time, well over the wave's 3 s delay; a stay counted in real time would
    // have ended by now.
    rt.Frames(600);
    EXPECT_TRUE(NotePanel()->IsVisible()) << "the note stays while the game is stopped";

    NorvoKit::TimeMachine::RemoveTimeScaleControl("test");
    RunSeconds(2.5f);
    EXPECT_TRUE(NotePanel()->IsVisible());
    // About half a second is left and the note's format rounds, so it reads 1. The separate delay
    // timer truncates instead and would show 0 here.
    EXPECT_EQ(TextOf("Note/Panel/Timer"), "1");
    // This brings game time to 3.1 s, just past the 3 s delay, so the note must have started to
    // hide.
    RunSeconds(0.6f);
    EXPECT_FALSE(NotePanel()->IsVisible());
}

// The countdown is formatted again only when its whole second may change; at every step it reads
// as the timer formatted then would, ties at the half seconds (3.5, 2.5, ...) included.
TEST_F(WaveDisplayTest, TheCountdownReadsTheTimerToTheSecondAtEveryStep) {
    Open(Wave(Group(Burst(0, 1)), 3.5f), Note("Approach", 0, 0));
    ASSERT_TRUE(rt.RunUntil([] { return Notes()->isTimerActive; }, 60));
    std::vector<std::string> shown;
    // The 400 frames, about 6.7 s, only bound the loop if the countdown never ends; normally the
    // timer stops it after 3.5 s.
    for (int f = 0; f < 400 && Notes()->isTimerActive; ++f) {
        rt.Frames(1);
        // The step that ends the countdown leaves no running timer to compare the text with, so
        // the loop stops before the check.
        if (!Notes()->isTimerActive) break;
        // An exact comparison works here because 3.5 has an exact float value and a timer that has
        // not stepped still holds it.
        if (Notes()->timer == 3.5f) continue;  // no step yet: the note's own first text
        const std::string text = TextOf("Note/Panel/Timer");
        ASSERT_EQ(text, engine::Format("{0:0}", Notes()->timer)) << "at " << Notes()->timer;
        // Only changes are kept, so a text that flickered back to an earlier second would show up
        // as an extra entry in the list.
        if (shown.empty() || shown.back() != text) shown.push_back(text);
    }
    // The list starts at 3 because the first step already takes the timer below 3.5, and ends at 0
    // because anything under half a second rounds down.
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "0"}));
}

// Only the completed note asks for an interstitial. The waves have no start delay, so no
// approaching note gets between the completed ones.
TEST_F(WaveDisplayTest, TheWaveCompleteInterstitialIsAskedFromTheThirdWaveOn) {
    std::string waves;
    // The comma goes before each wave except the first, since a trailing one would break the JSON
    // array.
    for (int i = 0; i < 4; ++i) waves += (i ? "," : "") + Wave(Group(Burst(0, 1)));
    Open(waves, Note("Approach", 0, 0), Note("Done", 1, 0.3f, 0, true));
    std::vector<std::string> asked;
    for (int wave = 1; wave <= 4; ++wave) {
        // The list of live enemies can still hold one that has just died, so the wait also asks
        // for an enemy that is not dead.
        ASSERT_TRUE(rt.RunUntil([&] { return Live().size() == 1 && !Live()[0]->IsDead(); }, 600)) << wave;
        Kill(Live()[0]);
        ASSERT_TRUE(rt.RunUntil([&] { return !Notes()->inDisplay; }, 600));
    }
    // The log holds every message of the run; rfind with position 0 matches only those that start
    // with the prefix.
    for (const auto& e : log.Entries())
        if (e.message.rfind("WavesNotificationUI: interstitial", 0) == 0) asked.push_back(e.message);
    EXPECT_EQ(asked, std::vector<std::string>({"WavesNotificationUI: interstitial \"waveComplete\" asked at wave 3",
                                               "WavesNotificationUI: interstitial \"waveComplete\" asked at wave 4"}));
}

TEST_F(WaveDisplayTest, TheProgressBarDrainsThroughTheDelayThenFillsWithKills) {
    Open(Wave(Group(Burst(0, 4)), 2) + "," + Wave(Group(Burst(0, 1))));
    // The wave number is followed by the total, which the size tag sets in smaller type.
    EXPECT_EQ(TextOf("Progress/Count"), "1<size=70%>/2</size>");
    EXPECT_EQ(TextOf("Progress/Label"), "Incoming");
    EXPECT_FALSE(Active("Progress/Icon"));
    RunSeconds(1);
    // One of the two seconds has passed, so the bar is half drained. The tolerance of 0.05 allows
    // for 0.1 s, or six frames, of start-up.
    EXPECT_NEAR(Bar(), 0.5f, 0.05f);

    ASSERT_TRUE(rt.RunUntil([&] { return Live().size() == 4; }, 200));
    EXPECT_EQ(TextOf("Progress/Label"), "Wave 1");
    // The drain ends at exactly zero, which is also where the kill count starts.
    EXPECT_EQ(Bar(), 0);
    Kill(Live()[0]);
    rt.Frames(1);
    EXPECT_LT(Bar(), 0.25f) << "the bar slides";
    // Nine frames are enough for the slide to finish, and one kill out of four gives exactly 0.25.
    RunSeconds(0.15f);
    EXPECT_FLOAT_EQ(Bar(), 0.25f);
    Kill(Live()[1]);
    RunSeconds(0.15f);
    EXPECT_FLOAT_EQ(Bar(), 0.5f);
}

// No wave event happens between a switch of language and the checks, so the texts must be rebuilt
// by the language change itself.
TEST_F(WaveDisplayTest, ALanguageChangeRebuildsTheWaveTextsFromTheKeptNumber) {
    Open(Wave(Group(Burst(0, 1)), 2) + "," + Wave(Group(Burst(0, 1)), 2), Note("Approach", 0, 0));
    rt.Frames(2);
    engine::Localization* loc = engine::GameLocalization::Current();
    loc->SelectLocale("fr");
    EXPECT_EQ(TextOf("Note/Panel/WaveNum"), "La vague 1");
    EXPECT_EQ(TextOf("Progress/Label"), "En approche") << "the incoming word while the delay runs";
    ASSERT_TRUE(rt.RunUntil([&] { return Live().size() == 1; }, 300));
    EXPECT_EQ(TextOf("Progress/Label"), "La vague 1");
    loc->SelectLocale("ja");
    // The delay is over by now, yet the note's text still follows the language with the number it
    // last showed.
    EXPECT_EQ(TextOf("Note/Panel/WaveNum"), "波 1");
    EXPECT_EQ(TextOf("Progress/Label"), "波 1");
}

TEST_F(WaveDisplayTest, TheNextWaveButtonShowsAfterACompletedWaveAndCutsTheDelay) {
    // The 30 s delays are far longer than anything the test waits for, so wave 2 can only arrive
    // early through the button.
    Open(Wave(Group(Burst(0, 1))) + "," + Wave(Group(Burst(0, 1)), 30) + "," + Wave(Group(Burst(0, 1)), 30));
    ASSERT_TRUE(rt.RunUntil([&] { return Live().size() == 1; }));
    EXPECT_FALSE(NextButton()->IsBtnVisible());
    Kill(Live()[0]);
    rt.Frames(1);
    EXPECT_TRUE(NextButton()->IsBtnVisible());
    ASSERT_TRUE(rt.RunUntil([] { return engine::Time::TimeScale() == 1; }, 300));  // the last-kill shot is over
    RunSeconds(0.5f);
    NextButton()->btn->Press();
    // Checked without running a frame: the press itself hides the button.
    EXPECT_FALSE(NextButton()->IsBtnVisible());
    // At most 300 frames, 5 s, and the half second have gone from the 30 s, so ten more frames
    // could not bring the wave without the cut.
    EXPECT_TRUE(rt.RunUntil([&] { return Live().size() == 1 && !Live()[0]->IsDead(); }, 10)) << "the delay was cut";
    EXPECT_EQ(Director()->CurrentWaveNumber(), 2);
}

TEST_F(WaveDisplayTest, TheNextWaveButtonLeavesWhenTheDelayRunsOut) {
    // Wave 2's delay is short so that it runs out without a press, while wave 3's is long, so a
    // leftover button would still have a delay to cut.
    Open(Wave(Group(Burst(0, 1))) + "," + Wave(Group(Burst(0, 1)), 1) + "," + Wave(Group(Burst(0, 1)), 30));
    ASSERT_TRUE(rt.RunUntil([&] { return Live().size() == 1; }));
    Kill(Live()[0]);
    rt.Frames(1);
    // The final check would pass trivially if the button had never appeared, so the test stops
    // here in that case.
    ASSERT_TRUE(NextButton()->IsBtnVisible());
    ASSERT_TRUE(rt.RunUntil([&] { return Live().size() == 1 && !Live()[0]->IsDead(); }, 600));
    EXPECT_FALSE(NextButton()->IsBtnVisible()) << "no stale press may cut the next wave's delay";
}

TEST_F(WaveDisplayTest, TheNextWaveButtonLeavesWithTheRunAndComesBackWithARevive) {
    // A hold in a wave's delay (the hero down) hides it; the revive's release shows it again.
    Open(Wave(Group(Burst(0, 1))) + "," + Wave(Group(Burst(0, 1)), 30));
    ASSERT_TRUE(rt.RunUntil([&] { return Live().size() == 1; }));
    Kill(Live()[0]);
    rt.Frames(1);
    ASSERT_TRUE(NextButton()->IsBtnVisible());
    Hub()->HoldLevel();
    rt.Frames(1);
    EXPECT_FALSE(NextButton()->IsBtnVisible());
    Hub()->UnholdLevel();
    rt.Frames(1);
    EXPECT_TRUE(NextButton()->IsBtnVisible()) << "the delay still runs";

    // The last wave's completion ends the run: no button stands on the end screen.
    ASSERT_TRUE(rt.RunUntil([] { return engine::Time::TimeScale() == 1; }, 300));  // the last-kill shot is over
    RunSeconds(0.5f);
    NextButton()->btn->Press();
    // Sixty frames are one second, so the second wave again comes from the press and not from its
    // 30 s delay.
    ASSERT_TRUE(rt.RunUntil([&] { return Live().size() == 1 && !Live()[0]->IsDead(); }, 60));
    Kill(Live()[0]);
    // Two seconds give the end of the run time to put the level on hold, which is checked next
    // along with the button.
    rt.Frames(120);
    EXPECT_TRUE(LevelManager::IsLevelOnHold());
    EXPECT_FALSE(NextButton()->IsBtnVisible());
}

TEST_F(WaveDisplayTest, TheTimerCountsTheDelayDownAndCompletesOnce) {
    Open(Wave(Group(Burst(0, 1)), 2));
    // The listeners are added after Open, so starts raised while the level was opening are not
    // counted.
    int started = 0, completed = 0, initialized = 0;
    Timer()->OnTimerStart.AddListener([&] { ++started; });
    Timer()->OnTimerComplete.AddListener([&] { ++completed; });
    Timer()->Initialize(2, true, [&] { ++initialized; });
    // The text is written by Initialize itself, before any frame runs.
    EXPECT_EQ(TextOf("Timer"), "0:02");
    rt.Frames(2);
    // Two frames leave about 1.97 s, which truncates to one second.
    EXPECT_EQ(TextOf("Timer"), "0:01") << "whole seconds, truncated";
    RunSeconds(3);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(initialized, 1);
    EXPECT_FALSE(Timer()->isActive);
    // Switching the timer on again runs the same count a second time. The listeners stay and fire
    // again, while the callback passed to Initialize does not.
    Timer()->SetActive(true);
    RunSeconds(3);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(initialized, 1) << "the stored completion is forgotten when the timer stops";

    // The cases fix the rounding and the limits: 59.99 stays at 0:59 and does not round up to
    // 1:00, 3725 s is 62 min 5 s and shows as 2:05 because whole hours are dropped, and a negative
    // time reads as zero.
    for (auto [seconds, text] : std::vector<std::pair<float, const char*>>{
             {4.98f, "0:04"}, {59.99f, "0:59"}, {65.5f, "1:05"}, {3725, "2:05"}, {-1, "0:00"}})
        EXPECT_EQ(TimerUI::FormatTime(seconds), text) << seconds;
}

// With no delay to count, the note, the timer and the progress bar must all stay off; each keeps
// its own countdown state, so each is checked.
TEST_F(WaveDisplayTest, AWaveWithoutDelayStartsNoCountdownAnywhere) {
    Open(Wave(Group(Burst(0, 1))));
    rt.Frames(5);
    EXPECT_FALSE(NotePanel()->IsVisible());
    EXPECT_FALSE(Timer()->isActive);
    EXPECT_FALSE(Progress()->countDownTimerActive);
}

TEST_F(WaveDisplayTest, AGameModeWithoutItsDirectorLeavesTheDisplaysIdle) {
    // Both other modes run inside one test, so each pass opens a new level and the messages carry
    // the mode to tell which pass failed.
    for (float mode : {1.0f, 2.0f}) {
        engine::PlayerPrefs::DeleteAll();  // each run starts at wave 1
        Open(Wave(Group(Burst(0, 1)), 2) + "," + Wave(Group(Burst(0, 1)), 2), Note("Approach", 0, 0), Note("Done", 1, 1), mode);
        // The director is there and runs its waves; what changes with the mode is only that the
        // displays do not attach to it.
        ASSERT_NE(Director(), nullptr);
        EXPECT_EQ(Notes()->enemiesHandler.Get(), nullptr) << mode;
        ASSERT_TRUE(rt.RunUntil([&] { return Live().size() == 1; }, 300));
        Kill(Live()[0]);
        rt.Frames(2);
        EXPECT_FALSE(NotePanel()->IsVisible()) << mode;
        // The label was never written, so it still has the empty text it was created with.
        EXPECT_EQ(TextOf("Progress/Label"), "") << mode;
        EXPECT_FALSE(NextButton()->IsBtnVisible()) << mode;
        EXPECT_TRUE(Timer()->isActive) << "the timer follows the authored waves whatever the mode " << mode;
    }
}

}  // namespace
