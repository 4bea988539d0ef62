#include <string>
#include <vector>

#include "engine/loc/Localization.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/TimeMachine.h"
#include "kit/tutorial/GuideBox.h"
#include "kit/tutorial/Highlighter.h"
#include "kit/tutorial/TutorialStep.h"
#include "kit/tutorial/Typewriter.h"
#include "kit/ui/input/RectPlacement.h"
#include "tests/kit/input/InputFixture.h"

using QCasualGameKit::GuideBox;
using QCasualGameKit::Highlighter;
using QCasualGameKit::TutorialStep;
using QCasualGameKit::Typewriter;
using engine::Vector2;
using engine::Vector3;

namespace {

// A panel element on its own object: hidden at first, fading in and out over 0.25 s.
std::string ElementJson(const std::string& name, const std::string& rect, const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "UI.RectTransform")" + rect + R"(},
        {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement", "startVisible": false}, {"type": "UI.Image"})" + extra + "]}";
}
const std::string kStretch = R"(, "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])";

// The tutorial's screen on a 540 x 960 screen: a play button at the centre, a shop panel with a
// canvas of its own, the backdrop, blocker, hand and guide box.
class Presentation : public KitInputTest {
protected:
    Presentation() {
        root = Build(R"({"name": "Tutorial", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"},
            {"type": "UI.EventSystem"},
            {"type": "QCasualGameKit.Highlighter", "highlightLayerOrder": 10, "bgUIE": "Backdrop", "bgCanvas": "Backdrop",
             "pointingHandUIE": "HandCanvas/Hand", "pointingCanvas": "HandCanvas", "blockerUIE": "Blocker",
             "blockerCanvas": "Blocker"},
            {"type": "QCasualGameKit.GuideBox", "boxUIE": "Box", "guideTXT": "Box/Label", "positions": ["Spots/Top", "Spots/Bottom"]}],
          "children": [
            {"name": "Play", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}]},
            {"name": "Shop", "components": [{"type": "UI.RectTransform", "anchoredPosition": [150, 0]},
               {"type": "UI.Canvas", "sortingOrder": 5, "raycasterEnabled": false}, {"type": "UI.Image"}]},
            )" + ElementJson("Backdrop", kStretch, R"(, {"type": "UI.Canvas"})") + R"(,
            )" + ElementJson("Blocker", kStretch, R"(, {"type": "UI.Canvas"})") + R"(,
            {"name": "HandCanvas", "components": [{"type": "UI.RectTransform")" + kStretch + R"(}, {"type": "UI.Canvas"}],
             "children": [)" + ElementJson("Hand", R"(, "sizeDelta": [40, 40])", R"(, {"type": "UI.Text"})") + R"(]},
            {"name": "Box", "components": [{"type": "UI.RectTransform", "sizeDelta": [300, 80]}, {"type": "UI.CanvasGroup"},
               {"type": "UI.UIElement", "startVisible": false, "showAnimation": {"slide": true, "slideOffset": [0, -40]}}],
             "children": [{"name": "Label", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]},
            {"name": "Spots", "components": [{"type": "UI.RectTransform")" + kStretch + R"(}],
             "children": [{"name": "Top", "components": [{"type": "UI.RectTransform", "anchoredPosition": [0, 300]}]},
                          {"name": "Bottom", "components": [{"type": "UI.RectTransform", "anchoredPosition": [0, -300]}]}]}]})");
        highlighter = root->GetComponent<Highlighter>();
        guide = root->GetComponent<GuideBox>();
        play = Child("Play");
        shop = Child("Shop");
        rt.Frames(1);
    }
    engine::GameObject* Child(const char* path) { return root->GetTransform()->Find(path)->GetGameObject(); }
    engine::UIElement* Element(const char* path) { return Child(path)->GetComponent<engine::UIElement>(); }
    static std::vector<std::string> ComponentTypes(engine::GameObject* o) {
        std::vector<std::string> out;
        for (auto& c : o->Components())
            if (!c->IsDestroyed()) out.push_back(c->TypeName());
        return out;
    }
    // The object whose graphic is on top at a screen point.
    static engine::GameObject* TopAt(Vector2 p) {
        engine::Graphic* g = engine::EventSystem::Raycast(p);
        return g ? g->GetGameObject() : nullptr;
    }

    engine::GameObject* root = nullptr;
    Highlighter* highlighter = nullptr;
    GuideBox* guide = nullptr;
    engine::GameObject* play = nullptr;
    engine::GameObject* shop = nullptr;
    const Vector2 centre{270, 480};
};

}  // namespace

// Set-up puts the three service canvases in their own slots around the lifted objects' order.
TEST_F(Presentation, CanvasesSortAroundTheLayerOrder) {
    EXPECT_EQ(Highlighter::Instance.Get(), highlighter);
    EXPECT_EQ(GuideBox::Instance.Get(), guide);
    EXPECT_TRUE(highlighter->bgCanvas.Get()->overrideSorting);
    EXPECT_EQ(highlighter->bgCanvas.Get()->sortingOrder, 10);
    EXPECT_EQ(highlighter->blockerCanvas.Get()->sortingOrder, 10);
    EXPECT_EQ(highlighter->pointingCanvas.Get()->sortingOrder, 12);
    EXPECT_FLOAT_EQ(highlighter->bgHidingDuration, 0.25f);
}

// Lifting puts objects above the backdrop and keeps them touchable; dropping them leaves each
// with exactly the components and canvas settings it had before, its own canvas included.
TEST_F(Presentation, HighlightAddsAndRemovesExactlyItsOwn) {
    const auto playBefore = ComponentTypes(play);
    const auto shopBefore = ComponentTypes(shop);
    engine::Canvas* shopCanvas = shop->GetComponent<engine::Canvas>();

    highlighter->HighlightUIObjects({play, shop});
    EXPECT_EQ(play->GetComponent<engine::Canvas>(), nullptr);  // lifted at the end of the frame
    rt.Frames(1);
    engine::Canvas* added = play->GetComponent<engine::Canvas>();
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->overrideSorting);
    EXPECT_EQ(added->sortingOrder, 11);
    EXPECT_EQ(shop->GetComponent<engine::Canvas>(), shopCanvas);
    EXPECT_TRUE(shopCanvas->overrideSorting);
    EXPECT_EQ(shopCanvas->sortingOrder, 11);
    EXPECT_TRUE(shopCanvas->raycasterEnabled);
    EXPECT_EQ(highlighter->highlightedUIObjects.size(), 2u);
    rt.Frames(20);
    EXPECT_TRUE(Element("Backdrop")->IsVisible());
    EXPECT_EQ(TopAt(centre), play);                // above the backdrop
    EXPECT_EQ(TopAt({20, 20}), Child("Backdrop"));  // everything else is behind it
    EXPECT_EQ(TopAt(centre + Vector2{150, 0}), shop);

    highlighter->Dehighlight();
    rt.Frames(1);
    EXPECT_EQ(ComponentTypes(play), playBefore);
    EXPECT_EQ(ComponentTypes(shop), shopBefore);
    EXPECT_EQ(shop->GetComponent<engine::Canvas>(), shopCanvas);
    EXPECT_FALSE(shopCanvas->overrideSorting);
    EXPECT_EQ(shopCanvas->sortingOrder, 5);
    EXPECT_FALSE(shopCanvas->raycasterEnabled);
    EXPECT_TRUE(highlighter->highlightedUIObjects.empty());
    EXPECT_FALSE(Element("Backdrop")->IsVisible());

    // Lifting again works the same, and clearing drops without hiding the backdrop.
    highlighter->HighlightUIObjects({play});
    rt.Frames(1);
    EXPECT_NE(play->GetComponent<engine::Canvas>(), nullptr);
    highlighter->ClearHighlightedList();
    rt.Frames(1);
    EXPECT_EQ(ComponentTypes(play), playBefore);
    EXPECT_TRUE(Element("Backdrop")->IsVisible());
}

// The hand goes to its target and turns about the view axis; the next step's 0 stands it upright.
TEST_F(Presentation, HandPointsAndTurns) {
    highlighter->ShowHand(shop, 90);
    engine::Transform* hand = Child("HandCanvas/Hand")->GetTransform();
    const Vector3 at = NorvoKit::RectPlacement::WorldPosition(static_cast<engine::RectTransform*>(hand));
    EXPECT_NEAR(at.x, 420, 1e-3f);
    EXPECT_NEAR(at.y, 480, 1e-3f);
    EXPECT_NEAR(hand->Rotation().EulerAngles().z, 90, 1e-3f);
    EXPECT_TRUE(Element("HandCanvas/Hand")->IsVisible());
    rt.Frames(20);
    EXPECT_NEAR(NorvoKit::RectPlacement::WorldPosition(static_cast<engine::RectTransform*>(hand)).x, 420, 1e-3f);
    highlighter->ShowHand(Vector3{100, 100, 0}, 0);
    EXPECT_NEAR((hand->Rotation() * Vector3::Up()).y, 1, 1e-5f);
    highlighter->HideHand();
    EXPECT_FALSE(Element("HandCanvas/Hand")->IsVisible());
}

// A cell of a layout row stands where the row's layout puts it, not at its own anchors: the hand
// lays the canvases out before it looks (a tutorial's first frame may come before any drawing).
TEST_F(Presentation, TheHandFindsACellWhereItsLayoutRowPutsIt) {
    engine::GameObject* bar = Build(R"({"name": "Bar", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}],
      "children": [{"name": "Row", "components": [{"type": "UI.RectTransform", "sizeDelta": [300, 100]},
          {"type": "UI.HorizontalLayoutGroup", "childAlignment": "MiddleCenter"}],
        "children": [{"name": "A", "components": [{"type": "UI.RectTransform", "sizeDelta": [100, 100]}, {"type": "UI.LayoutElement"}]},
                     {"name": "B", "components": [{"type": "UI.RectTransform", "sizeDelta": [100, 100]}, {"type": "UI.LayoutElement"}]},
                     {"name": "C", "components": [{"type": "UI.RectTransform", "sizeDelta": [100, 100]}, {"type": "UI.LayoutElement"}],
                      "children": [{"name": "Icon", "components": [{"type": "UI.RectTransform", "sizeDelta": [40, 40]}]}]}]}]})");
    highlighter->ShowHand(bar->GetTransform()->Find("Row/C/Icon")->GetGameObject(), 0);
    auto* hand = static_cast<engine::RectTransform*>(Child("HandCanvas/Hand")->GetTransform());
    EXPECT_NEAR(NorvoKit::RectPlacement::WorldPosition(hand).x, 370, 1e-3f) << "the third of three 100-wide cells on a 540-wide screen";
    EXPECT_NEAR(NorvoKit::RectPlacement::WorldPosition(hand).y, 480, 1e-3f);
}

// The guide box moves to the chosen place and shows the step's guide, the localized one first.
TEST_F(Presentation, GuideBoxShowsTheStepsText) {
    engine::Localization loc;
    ASSERT_TRUE(loc.LoadLocale("fr", R"({"Tutorial": {"TapPlay": "Touchez Jouer"}})"));
    loc.SelectLocale("fr");
    NorvoKit::LocalizedString::SetSource(&loc);

    TutorialStep step;
    step.Initialize(highlighter);
    step.guide = "Tap Play";
    step.guidePositionIndex = 1;
    step.hideGuideBox = true;
    step.Execute();
    auto* box = static_cast<engine::RectTransform*>(Child("Box")->GetTransform());
    EXPECT_EQ(Child("Box/Label")->GetComponent<engine::Text>()->text, "Tap Play");
    EXPECT_TRUE(Element("Box")->IsVisible());
    rt.Frames(20);  // it slides up into its place
    EXPECT_NEAR(NorvoKit::RectPlacement::WorldPosition(box).y, 180, 1e-3f);
    step.Complete();
    EXPECT_FALSE(Element("Box")->IsVisible());

    step.localizedGuide = {"Tutorial", "TapPlay"};
    step.guidePositionIndex = 0;
    step.Execute();
    rt.Frames(20);
    EXPECT_NEAR(NorvoKit::RectPlacement::WorldPosition(box).y, 780, 1e-3f);
    EXPECT_EQ(Child("Box/Label")->GetComponent<engine::Text>()->text, "Touchez Jouer");
    NorvoKit::LocalizedString::SetSource(nullptr);
}

// A step with an execution delay holds the input blocker for that many seconds of game time
// before its highlight, hand and guide appear.
TEST_F(Presentation, ExecutionDelayShowsTheBlockerFirst) {
    TutorialStep step;
    step.Initialize(highlighter);
    step.ExecutionDelay = 1;
    step.useHighlighter = true;
    step.gosToHighlight = {play};
    step.pointAt = static_cast<engine::RectTransform*>(play->GetTransform());
    step.guide = "Tap Play";
    int executed = 0;
    step.OnExecuted.AddListener([&] { ++executed; });
    step.Execute();
    EXPECT_TRUE(Element("Blocker")->IsVisible());
    rt.Frames(55);
    EXPECT_EQ(executed, 0);
    EXPECT_EQ(play->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_FALSE(Element("Box")->IsVisible());
    rt.Frames(10);
    EXPECT_EQ(executed, 1);
    EXPECT_FALSE(Element("Blocker")->IsVisible());
    EXPECT_NE(play->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_TRUE(Element("HandCanvas/Hand")->IsVisible());
    EXPECT_TRUE(Element("Box")->IsVisible());
}

// Typing "Hi" 0.025 s apart shows H, then Hi, with a click for each letter; a paused game stops it;
// a multi-byte letter is typed whole.
TEST_F(KitInputTest, TypewriterTypesOnGameTime) {
    std::vector<std::string> clicks;
    Typewriter::SetClickPlayer([&](const std::string& clip) { clicks.push_back(clip); });
    engine::GameObject* o = Build(R"({"name": "Label", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"},
        {"type": "UI.Text"}, {"type": "QCasualGameKit.Typewriter", "textToType": "Hi", "clickSFX": "ui/click"}]})");
    auto* text = o->GetComponent<engine::Text>();
    auto* typer = o->GetComponent<Typewriter>();
    rt.Frames(1);
    EXPECT_EQ(text->text, "H");
    EXPECT_EQ(clicks, (std::vector<std::string>{"ui/click"}));
    rt.Frames(1);  // 1/60 s later: not yet
    EXPECT_EQ(text->text, "H");
    rt.Frames(1);
    EXPECT_EQ(text->text, "Hi");
    EXPECT_EQ(clicks.size(), 2u);

    typer->textToType = "\xC3\xA9t\xC3\xA9";  // "été"
    NorvoKit::TimeMachine::SetTimeScale("test", 0);
    typer->StartTyping();
    EXPECT_EQ(text->text, "\xC3\xA9");
    rt.Frames(10);
    EXPECT_EQ(text->text, "\xC3\xA9");
    NorvoKit::TimeMachine::RemoveTimeScaleControl("test");
    rt.Frames(6);
    EXPECT_EQ(text->text, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(clicks.size(), 5u);
    Typewriter::SetClickPlayer(nullptr);
}
