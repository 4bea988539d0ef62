// The saved-number widgets, the toast note and the on-demand currency bars.

#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "kit/core/TimeMachine.h"
#include "meta/presentation/DynamicCurrencyBarFetcher.h"
#include "meta/presentation/NoteSystem.h"
#include "meta/presentation/ScriptableFloatUIBase.h"
#include "tests/game/meta/MetaFixture.h"

namespace {

// A bar object: amount text and icon, bound to `sf`.
std::string BarJson(const std::string& name, const std::string& sf, bool isStatic = true, const std::string& extra = "") {
    // The references are paths from the canvas root, so a bar has to sit directly under the
    // canvas. `extra` lands right after the last field of the widget and must therefore bring its
    // own leading comma.
    return R"({"name": ")" + name + R"(", "components": [{"type": "UI.RectTransform", "sizeDelta": [160, 50]},
        {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"},
        {"type": "ScriptableFloatUIText", "scriptableFloat": ")" + sf + R"(", "isStatic": )" + (isStatic ? "true" : "false") +
           R"(, "amountTXT": ")" + name + R"(/Amount", "iconRT": ")" + name + R"(/Icon")" + extra + R"(}],
      "children": [{"name": "Amount", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text", "color": [0.2, 0.4, 0.6, 1]}]},
                   {"name": "Icon", "components": [{"type": "UI.RectTransform", "sizeDelta": [40, 40]}, {"type": "UI.Image"}]}]})";
}

// Fixture for one bar bound to one saved number. Tests change the number or the widget and read
// the result from the text object, as a player would see it.
class WidgetsTest : public MetaFixture {
protected:
    ScriptableFloatUIText* MakeBar(NorvoKit::ScriptableFloat* sf, bool compact = true) {
        // The bar finds its number by asset path, so `sf` must already exist under "Test/" with
        // its own name. The compact setting is written only to turn it off; otherwise the widget's
        // default applies.
        ui = Build(Canvas("[" + BarJson("Bar", "Test/" + sf->Name(), true, compact ? "" : R"(, "displayAsCompact": false)") + "]"));
        rt.Frames(1);
        return At<ScriptableFloatUIText>(ui, "Bar");
    }
    std::string Text() { return At<engine::Text>(ui, "Bar/Amount")->text; }
    engine::GameObject* ui = nullptr;
};

struct TextCase {
    float value;
    bool compact;
    const char* shown;
};

TEST_F(WidgetsTest, TheTextCutsTheValueAndWritesItCompactOrWhole) {
    // The fraction is cut towards zero, not rounded: 999.9 gives 999 and so never reaches "1K",
    // and -3.7 gives -3, not -4. From a thousand up the compact form shortens, as 1234 to 1.23K.
    const TextCase cases[] = {{1234, true, "1.23K"}, {1234, false, "1234"}, {999.9f, true, "999"}, {0.99f, true, "0"},
                              {1500000, true, "1.5M"}, {-3.7f, false, "-3"}};
    for (const TextCase& c : cases) {
        // ValueText needs nothing but the setting and its argument, so a bare widget without
        // object, text or number will do.
        ScriptableFloatUIText bar;
        bar.displayAsCompact = c.compact;
        EXPECT_EQ(bar.ValueText(c.value), c.shown) << c.value;
    }
    NorvoKit::ScriptableFloat* coins = Number("Coins", 42);
    ScriptableFloatUIText* bar = MakeBar(coins);
    EXPECT_EQ(Text(), "42") << "the first frame shows the saved value";
    // No frame runs between the change and the check: the text has to follow within the call to
    // Set.
    coins->Set(2500);
    EXPECT_EQ(Text(), "2.5K");
    EXPECT_FLOAT_EQ(bar->GetDisplayedValue(), 2500);
}

TEST_F(WidgetsTest, AHiddenChangeWaitsForARefreshAndRebindingStopsFollowingTheOldNumber) {
    NorvoKit::ScriptableFloat* gems = Number("Gems", 10);
    ScriptableFloatUIText* bar = MakeBar(gems);
    // The second argument marks the change as hidden. The number is 15 from here on, while the
    // text stays at 10 until someone refreshes it.
    gems->Add(5, true);
    EXPECT_EQ(Text(), "10") << "hidden: the presentation counts it up";
    bar->RefreshDisplayedValue();
    EXPECT_EQ(Text(), "15");

    NorvoKit::ScriptableFloat* keys = Number("Keys", 3);
    bar->SetScriptableFloat(keys);
    bar->RefreshDisplayedValue();
    EXPECT_EQ(Text(), "3");
    // Takes the old number to 115. If the bar still listened to it, the text would leave 3.
    gems->Add(100);
    EXPECT_EQ(Text(), "3") << "the old number is no longer followed";
    keys->Add(1);
    EXPECT_EQ(Text(), "4");
}

TEST_F(WidgetsTest, TheValueAnimationMovesOnGameTimeAndANewOneReplacesIt) {
    NorvoKit::ScriptableFloat* coins = Number("Coins", 0);
    ScriptableFloatUIText* bar = MakeBar(coins);
    // Runs from 0 to 500 in one second, so 30 frames should reach the middle. The tolerance of 10
    // is a little more than one frame's step, 500 / 60 or about 8.3.
    bar->AnimateToValue(500, 1);
    rt.Frames(30);  // half a second at 60 frames a second
    EXPECT_NEAR(bar->GetDisplayedValue(), 250, 10);
    // 70 frames in all, past the 60 that the animation lasts: it must stop on the target itself
    // and not overshoot.
    rt.Frames(40);
    EXPECT_FLOAT_EQ(bar->GetDisplayedValue(), 500);
    EXPECT_EQ(Text(), "500");

    bar->AnimateToValue(1000, 1);
    rt.Frames(10);
    // Needs 30 frames. The first animation would have had 50 left, so waiting 60 also covers its
    // end: were it still running, it could pull the value back to 1000.
    bar->AnimateToValue(0, 0.5f);  // replaces the first
    rt.Frames(60);
    EXPECT_FLOAT_EQ(bar->GetDisplayedValue(), 0);
    EXPECT_EQ(Text(), "0");
}

TEST_F(WidgetsTest, TextColoursTakeOnlyRealColoursAndTheResetCanKeepAFade) {
    ScriptableFloatUIText* bar = MakeBar(Number("Coins"));
    engine::Text* text = At<engine::Text>(ui, "Bar/Amount");
    // The last two digits are the alpha: hex 80 is 128, hence 128 / 255 below.
    bar->SetTextColor(std::string("#FF000080"));
    EXPECT_EQ(text->color, (engine::Color{1, 0, 0, 128.0f / 255}));
    // Text that can't be read as a colour leaves the current one alone; it does not fall back to
    // the starting colour.
    bar->SetTextColor(std::string("not a colour"));
    EXPECT_EQ(text->color, (engine::Color{1, 0, 0, 128.0f / 255}));
    // The starting colour is the one BarJson gives the text. With true, red, green and blue return
    // and the alpha is left to whatever is fading it; with false, the alpha goes back to 1 as
    // well.
    bar->ResetTextColor(true);
    EXPECT_EQ(text->color, (engine::Color{0.2f, 0.4f, 0.6f, 128.0f / 255})) << "the faded alpha stays";
    bar->ResetTextColor(false);
    EXPECT_EQ(text->color, (engine::Color{0.2f, 0.4f, 0.6f, 1}));
}

// Fixture with a hidden note and the system that drives it, on separate objects. The note's
// element runs on unscaled time, so that it can still appear and go while the game is paused.
class NoteTest : public MetaFixture {
protected:
    NoteTest() {
        ui = Build(Canvas(R"([{"name": "Note", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
            {"type": "UI.UIElement", "useUnscaledTime": true}, {"type": "UI.UIElementGroup", "elements": ["Note"], "startVisible": false}],
            "children": [{"name": "Text", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]},
          {"name": "Notes", "components": [{"type": "NoteSystem", "uieg": "Note", "noteTxt": "Note/Text"}]}])"));
        rt.Frames(1);
        note = NoteSystem::Instance.Get();
        group = At<engine::UIElementGroup>(ui, "Note");
    }
    NoteSystem* note = nullptr;
    engine::UIElementGroup* group = nullptr;
    engine::GameObject* ui = nullptr;
};

TEST_F(NoteTest, ANoteHidesAfterItsRealSecondsEvenWithTheGamePausedAndTheSameTextRestartsTheWait) {
    ASSERT_NE(note, nullptr);
    // Game time stands still from here, so a wait counted in game seconds would never end.
    NorvoKit::TimeMachine::SetTimeScale("test", 0);
    rt.Frames(1);
    note->Display("Locked", 1);
    EXPECT_TRUE(group->IsVisible());
    // 40 frames are about 0.67 of the one second. After the restart, 40 more make 1.33 seconds
    // since the first call but 0.67 since the second, so a note still up proves the new wait.
    // Another 30 bring that to 1.17 and end it.
    rt.Frames(40);
    note->Display("Locked", 1);  // same text: stays up, wait restarts
    EXPECT_TRUE(group->IsVisible());
    rt.Frames(40);
    EXPECT_TRUE(note->IsShowing()) << "the second wait is not over yet";
    rt.Frames(30);
    EXPECT_FALSE(note->IsShowing());
    EXPECT_FALSE(group->IsVisible());
    NorvoKit::TimeMachine::RemoveTimeScaleControl("test");
}

TEST_F(NoteTest, ANewTextHidesTheOldAtOnceAndASceneLoadOrHideEndsIt) {
    note->Display("First", 3);
    // Long enough for the entrance to finish. The Showing state after the second text then means
    // that the note went through hidden, and did not just have its words swapped.
    rt.Frames(30);
    EXPECT_EQ(At<engine::UIElement>(ui, "Note")->GetState(), engine::UIElement::State::Shown);
    note->Display("Second", 3);
    EXPECT_EQ(At<engine::Text>(ui, "Note/Text")->text, "Second");
    EXPECT_EQ(At<engine::UIElement>(ui, "Note")->GetState(), engine::UIElement::State::Showing) << "shown again from hidden";

    note->HideDisplay();
    EXPECT_FALSE(note->IsShowing());
    EXPECT_FALSE(group->IsVisible());
    note->HideDisplay();  // hidden already: nothing

    note->Display("Third", 3);
    rt.Frames(2);
    // Raises the event by hand, so the note's response is tested without a real load replacing the
    // objects under test.
    engine::SceneManager::sceneLoaded.Invoke(engine::SceneManager::GetActiveScene());
    EXPECT_FALSE(note->IsShowing());
    EXPECT_EQ(At<engine::UIElement>(ui, "Note")->GetState(), engine::UIElement::State::Hidden) << "hidden at once";
}

// Fixture with three bars but two placements, at heights 400 and 340, so the third bar asked for
// finds the list full. A bar is asked for by its currency and held under the caller's id.
class BarsTest : public MetaFixture {
protected:
    BarsTest() {
        for (const char* c : {"A", "B", "C"}) MakeCurrency(c, 7);
        ui = Build(Canvas("[" + BarJson("BarA", "Test/A") + "," + BarJson("BarB", "Test/B") + "," + BarJson("BarC", "Test/C") + R"(,
          {"name": "P0", "components": [{"type": "UI.RectTransform", "anchoredPosition": [0, 400]}]},
          {"name": "P1", "components": [{"type": "UI.RectTransform", "anchoredPosition": [0, 340]}]},
          {"name": "Fetcher", "components": [{"type": "DynamicCurrencyBarFetcher", "placements": ["P0", "P1"],
            "dynamicBars": [{"bar": "BarA", "barUIE": "BarA"}, {"bar": "BarB", "barUIE": "BarB"},
                            {"bar": "BarC", "barUIE": "BarC"}]}]}])"));
        rt.Frames(1);
        bars = DynamicCurrencyBarFetcher::Instance.Get();
    }
    // Loads the currency from the same path that the bar is bound to, which is how the fetcher can
    // match the two.
    NorvoKit::ScriptableFloat* C(const std::string& n) { return engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/" + n); }
    bool Shown(const std::string& n) { return At<engine::UIElement>(ui, "Bar" + n)->IsVisible(); }
    float Y(const std::string& n) { return At<engine::RectTransform>(ui, "Bar" + n)->anchoredPosition.y; }
    engine::GameObject* ui = nullptr;
    DynamicCurrencyBarFetcher* bars = nullptr;
};

TEST_F(BarsTest, ASharedBarStaysUntilItsLastHolderLetsGo) {
    ASSERT_NE(bars, nullptr);
    EXPECT_FALSE(Shown("A"));
    bars->FetchBar("Shop", C("A"));
    // The second holder joins the bar already shown: no new placement is used, and the bar stays
    // at the first one.
    bars->FetchBar("CharacterSelection", C("A"));
    EXPECT_TRUE(Shown("A"));
    EXPECT_EQ(bars->occupiedSlots, 1) << "one placement for both holders";
    EXPECT_FLOAT_EQ(Y("A"), 400);
    bars->AbandonBar("Shop", C("A"));
    EXPECT_TRUE(Shown("A"));
    EXPECT_EQ(bars->occupiedSlots, 1);
    bars->AbandonBar("CharacterSelection", C("A"));
    EXPECT_FALSE(Shown("A"));
    EXPECT_EQ(bars->occupiedSlots, 0);
}

TEST_F(BarsTest, PlacementsAreNotPackedAgainAndAFullListStillRecordsHoldersOfShownBars) {
    bars->FetchBar("Shop", C("A"));
    bars->FetchBar("Shop", C("B"));
    EXPECT_FLOAT_EQ(Y("B"), 340);
    // The count drops from 2 to 1 and B is not moved up to 400. The next bar takes the placement
    // with index 1, so the first one stays empty.
    bars->AbandonBar("Shop", C("A"));
    bars->FetchBar("Shop", C("C"));
    EXPECT_FLOAT_EQ(Y("C"), 340) << "the place at the current count, where B already is";
    EXPECT_EQ(bars->occupiedSlots, 2);

    // Full: a new bar is refused, but a second holder of a shown bar is kept.
    bars->FetchBar("Shop", C("A"));
    EXPECT_FALSE(Shown("A"));
    // Both placements are taken, yet the second id must be noted. Otherwise Shop's release on the
    // next line would look like the last one and hide the bar.
    bars->FetchBar("AnimationHandler", C("B"));
    bars->AbandonBar("Shop", C("B"));
    EXPECT_TRUE(Shown("B")) << "still held by the flight";
    EXPECT_EQ(bars->occupiedSlots, 2);
}

TEST_F(BarsTest, NeverHeldBarsUnknownCurrenciesAndEmptyIdsChangeNothing) {
    bars->FetchBar("Shop", C("A"));
    // Two different misses: B is not shown at all, while A is shown but held by Shop alone.
    // Lowering the count for either would give away a placement still in use.
    bars->AbandonBar("WeaponScreen", C("B"));
    bars->AbandonBar("WeaponScreen", C("A"));
    EXPECT_EQ(bars->occupiedSlots, 1) << "abandoning a bar one never held frees no placement";
    EXPECT_TRUE(Shown("A"));

    NorvoKit::ScriptableFloat* stray = Number("Stray");
    // Clears the log so that the two warnings counted below are those of the next two calls, one
    // each.
    log.Clear();
    bars->FetchBar("Shop", stray);
    bars->AbandonBar("Shop", stray);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

    // An empty id names no holder, so the bar stays hidden and no placement is used, although one
    // is free.
    bars->FetchBar("", C("B"));
    EXPECT_FALSE(Shown("B"));
    EXPECT_EQ(bars->occupiedSlots, 1);
    log.Clear();

    // Needs no ids: it lets go for whoever holds a bar, here Shop, and brings the count back to 0.
    bars->AbandonAllBars();
    EXPECT_FALSE(Shown("A"));
    EXPECT_EQ(bars->occupiedSlots, 0);
}

}  // namespace
