// The experience widgets over a link whose levels each need a fixed amount: the run's bar with its
// slide, flash and skull pulse; the round player-level widget; the plain player-level bar.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "engine/ui/UiImage.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "rewards/endscreen/ExperienceWidgets.h"
#include "tests/kit/widgets/WidgetFixture.h"

namespace {

// Checks how three widgets turn a saved experience value and a saved level into a bar fill. Each
// test writes both number assets and the link that joins them, then builds a canvas whose widget
// names its targets by path. Writing comes first because the widget loads those assets when it is
// built and started. Tests of movement then change the experience through the loaded asset and
// read the bar, either straight after the change or after a counted run of frames at sixty a
// second. Expected fills are experience divided by need.
class ExperienceWidgetsTest : public WidgetFixture {
protected:
    // A link whose every level needs `need` experience.
    void Link(float need, float level = 1, float experience = 0) {
        // Clears stored preferences, so that a value kept from an earlier case cannot stand in for
        // the defaults written below.
        engine::PlayerPrefs::DeleteAll();
        rt.WriteResource("Exp/Xp.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "TestXp", "defaultValue": )" +
                                                 std::to_string(experience) + "}");
        rt.WriteResource("Exp/Lvl.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "TestLvl", "defaultValue": )" +
                                                  std::to_string(level) + "}");
        // With coefficient 0 the need does not grow with the level and stays at startValue, so
        // Link(120, 1, 30) gives a bar that reads 30 / 120 = 0.25.
        rt.WriteResource("Exp/Link.asset.json", R"({"type": "ScriptableFloatsEquationLink", "level": "Exp/Lvl",
          "experience": "Exp/Xp", "linkingEquation": {"startValue": )" + std::to_string(need) + R"(, "coefficient": 0}})");
    }
    // Loads by the same path the link and the widgets name, so a change made through this pointer
    // reaches them.
    static NorvoKit::ScriptableFloat* Xp() { return engine::Resources::Load<NorvoKit::ScriptableFloat>("Exp/Xp"); }
    static NorvoKit::ScriptableFloat* Lvl() { return engine::Resources::Load<NorvoKit::ScriptableFloat>("Exp/Lvl"); }
    // Linear easings make half the time give half the movement, so tests can bound values by
    // arithmetic. The flash image starts with alpha 0, so a visible alpha later can be put down to
    // the flash.
    engine::GameObject* XpBar() {
        engine::GameObject* root = Build(Canvas(R"([
          {"name": "Bar", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Slider"}]},
          {"name": "Skull", "components": [{"type": "UI.RectTransform"}]},
          {"name": "Flash", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image", "color": [1, 1, 1, 0]}]},
          {"name": "XP", "components": [{"type": "LevelXPBar", "levelXPLink": "Exp/Link", "xpSF": "Exp/Xp", "bar": "Bar",
            "skullIMG": "Skull", "barFlashIMG": "Flash", "targetFlashColor": [1, 0.9, 0.3, 1],
            "barEasing": {"Easing": "Linear"}, "skullUpEasing": {"Easing": "Linear"}, "skullDownEasing": {"Easing": "Linear"},
            "flashInEasing": {"Easing": "Linear"}, "flashOutEasing": {"Easing": "Linear"}}]}])"));
        // The bar takes its first value when the widget starts, which needs this frame before a
        // test reads it.
        rt.Frames(1);
        return root;
    }
    float BarValue(engine::GameObject* root) { return At<engine::Slider>(root, "Bar")->Value(); }
};

TEST_F(ExperienceWidgetsTest, AGainSlidesTheBarFlashesAndPulsesTheSkull) {
    Link(120, 1, 30);
    engine::GameObject* root = XpBar();
    EXPECT_FLOAT_EQ(BarValue(root), 0.25f) << "set at once when the level starts";

    // 30 + 30 = 60 of 120, so the slide runs from 0.25 to 0.5. After 8 frames it has done about
    // 0.53 of its way and stands near 0.38, inside the two bounds below.
    Xp()->Add(30);
    rt.Frames(8);  // 0.133 s of the 0.25 s slide
    EXPECT_GT(BarValue(root), 0.3f);
    EXPECT_LT(BarValue(root), 0.45f);
    const engine::Vector3 pulse = At<engine::RectTransform>(root, "Skull")->LocalScale();
    EXPECT_LT(pulse.x, -0.05f) << "the skull's pulse mirrors its x";
    EXPECT_GT(pulse.y, 1.0f);
    EXPECT_GT(At<engine::UiImage>(root, "Flash")->color.a, 0.2f);
    // Sixteen frames make 0.267 s, just past the 0.25 s slide, so the exact end value can be
    // compared.
    rt.Frames(8);
    EXPECT_FLOAT_EQ(BarValue(root), 0.5f);
    rt.Frames(60);
    EXPECT_EQ(At<engine::RectTransform>(root, "Skull")->LocalScale(), engine::Vector3(1, 1, 1));
    EXPECT_FLOAT_EQ(At<engine::UiImage>(root, "Flash")->color.a, 0) << "back to the colour remembered at the start";
}

TEST_F(ExperienceWidgetsTest, AHiddenChangeSetsTheBarWithoutFlashOrPulse) {
    Link(120, 1, 30);
    engine::GameObject* root = XpBar();
    // The second argument marks the change as hidden. The bar is read before a frame runs, so 90 /
    // 120 = 0.75 must be set inside this call and not by a slide.
    Xp()->Set(90, true);
    EXPECT_FLOAT_EQ(BarValue(root), 0.75f);
    // A pulse or flash started by mistake would show within these frames.
    rt.Frames(3);
    EXPECT_EQ(At<engine::RectTransform>(root, "Skull")->LocalScale(), engine::Vector3(1, 1, 1));
    EXPECT_FLOAT_EQ(At<engine::UiImage>(root, "Flash")->color.a, 0);
}

TEST_F(ExperienceWidgetsTest, ALevelUpShowsTheRemainderAgainstTheNewNeedAtOnce) {
    Link(100, 1, 80);
    engine::GameObject* root = XpBar();
    Xp()->Add(50);  // 130: level 2 with 30 left over
    EXPECT_EQ(Lvl()->GetValue(), 2);
    EXPECT_FLOAT_EQ(BarValue(root), 0.3f);
    // Well past the length of a slide, so a late animation towards an old target would be caught
    // overwriting the 0.3.
    rt.Frames(30);
    EXPECT_FLOAT_EQ(BarValue(root), 0.3f);
}

TEST_F(ExperienceWidgetsTest, ANeedOfZeroShowsFullFillsNeverNaN) {
    // Dividing by a need of zero would give infinity, or NaN for 0 / 0; both count as a full bar
    // instead.
    EXPECT_EQ(expwidgets::Fill(10, 0), 1);
    EXPECT_EQ(expwidgets::Fill(0, 0), 1);
    EXPECT_FLOAT_EQ(expwidgets::Fill(30, 120), 0.25f);

    Link(0, 30, 10);
    engine::GameObject* root = XpBar();
    EXPECT_EQ(BarValue(root), 1);
    engine::GameObject* plain = Build(Canvas(R"([{"name": "Fill", "components": [{"type": "UI.RectTransform"},
      {"type": "UI.Image", "imageType": "Filled"}]}, {"name": "Text", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
      {"name": "Bar", "components": [{"type": "PlayerLevelBar", "playerLevelEquationLink": "Exp/Link", "expFillImg": "Fill",
        "playerLevelText": "Text"}]}])"));
    rt.Frames(1);
    // Asks just for a real number here, without fixing which fill the plain bar shows for a zero
    // need.
    EXPECT_FALSE(std::isnan(At<engine::UiImage>(plain, "Fill")->fillAmount));
}

TEST_F(ExperienceWidgetsTest, ThePlayerBarRoundsTheLevelAndFillsAgainstWhatIsStillMissing) {
    struct Case {
        float level, experience;
        const char* text;
        // Experience over the need up to the level after the shown one. For 3.4 that is one level,
        // 50 / 200 = 0.25; for 3.5 it is two levels, 100 / 400 = 0.25. The texts for 2.5 and 3.5
        // show that halves round to the even number.
        float fill;
    } cases[] = {// 3.5 shows 4, yet the link counts what is missing from its whole level 3 to level 5
                 {3.4f, 50, "3", 0.25f}, {2.5f, 0, "2", 0}, {3.5f, 100, "4", 0.25f}};
    for (const Case& c : cases) {
        Link(200, c.level, c.experience);
        // Link has just rewritten the files, but assets loaded in the previous pass would still
        // carry the old numbers. Unloading must come after the writing and before the build.
        engine::Resources::UnloadAll();
        engine::GameObject* root = Build(Canvas(R"([{"name": "Fill", "components": [{"type": "UI.RectTransform"},
          {"type": "UI.Image", "imageType": "Filled"}]}, {"name": "Text", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
          {"name": "Bar", "components": [{"type": "PlayerLevelBar", "playerLevelEquationLink": "Exp/Link", "expFillImg": "Fill",
            "playerLevelText": "Text"}]}])"));
        rt.Frames(1);
        EXPECT_EQ(At<engine::Text>(root, "Text")->text, c.text) << c.level;
        EXPECT_FLOAT_EQ(At<engine::UiImage>(root, "Fill")->fillAmount, c.fill) << c.level;
        engine::World::Current()->Destroy(root);
        // Gives the destroyed canvas a frame to go away before the next pass unloads the assets it
        // used.
        rt.Frames(1);
    }
}

TEST_F(ExperienceWidgetsTest, TheRoundWidgetShowsTheLevelAnimatesItsFillAndPulsesOnALevelUp) {
    // The title text is looked up by table and key, so the table has to exist before the widget
    // starts.
    rt.WriteData("loc/en.json", R"({"T": {"Name": "Player level", "Hint": "Defeat enemies."}, "KitWidgets": {"Ok": "OK", "Cancel": "Cancel"}})");
    Link(100, 2, 25);
    engine::GameObject* root = Build(Canvas(R"([
      {"name": "Title", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
      {"name": "Level", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
      {"name": "Fill", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image", "imageType": "Filled"}]},
      {"name": "Hint", "components": [{"type": "UI.RectTransform"}, {"type": "NorvoKit.UI.QButton"}]},
      {"name": "Widget", "components": [{"type": "LevelExpCircularBar", "link": "Exp/Link", "titleTxt": "Title",
        "lvlTxt": "Level", "expProgress": "Fill", "btn": "Hint", "displayName": {"table": "T", "key": "Name"},
        "hintMessage": {"table": "T", "key": "Hint"}}]}])"));
    rt.Frames(1);
    EXPECT_EQ(At<engine::Text>(root, "Level")->text, "2");
    EXPECT_EQ(At<engine::Text>(root, "Title")->text, "Player level");
    EXPECT_FLOAT_EQ(At<engine::UiImage>(root, "Fill")->fillAmount, 0.25f);

    Xp()->Add(25);
    rt.Frames(9);  // 0.15 s of 0.3
    // Halfway in time is halfway from 0.25 to 0.5, which is 0.375; the tolerance allows for a
    // frame more or less.
    EXPECT_NEAR(At<engine::UiImage>(root, "Fill")->fillAmount, 0.375f, 0.02f);
    rt.Frames(12);
    EXPECT_FLOAT_EQ(At<engine::UiImage>(root, "Fill")->fillAmount, 0.5f);

    // 50 + 60 = 110, which pays 100 for the level and leaves 10. The level text is checked without
    // a frame between, so it changes with the value, while the pulse needs time.
    Xp()->Add(60);  // level 3, 10 left over
    EXPECT_EQ(At<engine::Text>(root, "Level")->text, "3");
    rt.Frames(15);
    EXPECT_GT(At<engine::RectTransform>(root, "Level")->LocalScale().x, 1.2f);
    rt.Frames(30);
    EXPECT_EQ(At<engine::RectTransform>(root, "Level")->LocalScale(), engine::Vector3(1, 1, 1));
}

TEST_F(ExperienceWidgetsTest, TheRoundWidgetsHintOpensOneDialogHoweverOftenItWasEnabled) {
    Link(100, 2, 25);
    engine::GameObject* popupRoot = Build(R"({"name": "Popup", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"},
      {"type": "UI.UIElementGroup", "startVisible": false}, {"type": "InfoPopup", "uieg": "", "title": "Title", "description": "Text"}],
      "children": [{"name": "Title", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
                   {"name": "Text", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]})");
    engine::GameObject* root = Build(Canvas(R"([
      {"name": "Hint", "components": [{"type": "UI.RectTransform"}, {"type": "NorvoKit.UI.QButton"}]},
      {"name": "Widget", "components": [{"type": "LevelExpCircularBar", "link": "Exp/Link", "btn": "Hint",
        "displayName": {"table": "KitWidgets", "key": "LevelTitle"}}]}])"));
    engine::GameObject* widget = root->GetTransform()->Find("Widget")->GetGameObject();
    // If enabling added a press handler that disabling did not remove, these rounds would leave
    // several, and one press would open the dialog several times.
    for (int i = 0; i < 3; ++i) {
        widget->SetActive(false);
        widget->SetActive(true);
    }
    int displays = 0;
    // Counts the starts of showing, not the visible state, since a dialog shown twice looks the
    // same as one shown once.
    At<InfoPopup>(popupRoot, "")->uieg->OnShowStarted.AddListener([&] { ++displays; });
    At<NorvoKit::UI::QButton>(root, "Hint")->Press();
    EXPECT_EQ(displays, 1);
    EXPECT_EQ(engine::Time::TimeScale(), 0) << "the hint pauses the game";
}

}  // namespace
