/*
 * Checks how UI panels show and hide over time: their delays, durations, events, and the canvas
 * group and position values they drive. Panels are built from JSON with linear easing, so progress
 * follows elapsed time directly. The tests step a set number of frames, 15 to a quarter second,
 * and read the state between steps. Event order is followed through a probe component that the
 * JSON listeners call by name, or through counting lambdas.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Registry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/panels/UIElement.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// Writes each panel event it hears into a shared log.
class PanelProbe : public Component {
public:
    // Kept in the order of the calls, so comparing the whole list checks both the order and that
    // no event came twice.
    std::vector<std::string> events;
    void Heard(std::string e) { events.push_back(std::move(e)); }
};

}  // namespace

// The JSON in the tests finds the class and its method by these two strings, so a rename here must
// be matched there.
ENGINE_REGISTER(PanelProbe) { type.Name("Tests.PanelProbe").Base<Component>().Method("Heard", &PanelProbe::Heard); }

namespace {

// Gives a JSON array with one listener that passes what to Heard. The text goes in unescaped, so
// it must hold no quotes or backslashes.
std::string Listener(const char* what) {
    return std::string(R"([{"target": "", "method": "Heard", "argument": ")") + what + "\"}]";
}

// The show animation fades and slides up from 100 units below, while the hide animation fades
// without a slide. The panel starts hidden, and unscaled chooses whether its clock ignores the
// time scale.
std::string Panel(const std::string& name, float showDelay, float showDuration, float hideDuration, bool unscaled) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "UI.RectTransform", "sizeDelta": [300, 200]},
        {"type": "UI.UIElement", "startVisible": false, "useUnscaledTime": )" + std::string(unscaled ? "true" : "false") + R"(,
         "showAnimation": {"fade": true, "slide": true, "slideOffset": [0, -100], "duration": )" + std::to_string(showDuration) +
           R"(, "delay": )" + std::to_string(showDelay) + R"(, "ease": "Linear"},
         "hideAnimation": {"fade": true, "duration": )" + std::to_string(hideDuration) + R"(, "ease": "Linear"}}]})";
}

}  // namespace

class Panels : public UiFixture {};

TEST_F(Panels, ShowAndHideRunTheirTimesAndRaiseEventsInOrder) {
    GameObject* root = Build(R"({"name": "Screen", "components": [{"type": "Tests.PanelProbe"},
        {"type": "UI.UIElementGroup", "startVisible": false,
         "OnShowStarted": )" + Listener("group show started") + R"(, "OnShown": )" + Listener("group shown") + R"(,
         "OnHideStarted": )" + Listener("group hide started") + R"(, "OnHidden": )" + Listener("group hidden") + R"(}],
        "children": [)" + Panel("A", 0.25f, 0.5f, 0.25f, false) + "," + Panel("B", 0, 0.25f, 0.5f, false) + "]}");
    auto* group = root->GetComponent<UIElementGroup>();
    auto* probe = root->GetComponent<PanelProbe>();
    UIElement* a = root->GetTransform()->Find("A")->GetGameObject()->GetComponent<UIElement>();
    ASSERT_EQ(group->Elements().size(), 2u);
    // The group lasts as long as its slowest element: showing takes max(0.25 + 0.5, 0 + 0.25) =
    // 0.75 and hiding max(0.25, 0.5) = 0.5.
    EXPECT_FLOAT_EQ(group->TotalShowTime(), 0.75f);
    EXPECT_FLOAT_EQ(group->TotalHideTime(), 0.5f);
    // The panel's JSON lists no CanvasGroup, so the element must have supplied one by now, already
    // at alpha 0.
    EXPECT_FLOAT_EQ(a->GetComponent<CanvasGroup>()->alpha, 0);
    EXPECT_FALSE(group->IsVisible());

    group->Show();
    EXPECT_TRUE(group->IsVisible());
    rt.Frames(15);  // 0.25 s: A is still in its delay
    EXPECT_FLOAT_EQ(a->Progress(), 0);
    rt.Frames(15);  // 0.5 s: A half way
    // A is 0.25 s into its 0.5 s show. The tolerance leaves room for about one frame, which is
    // 1/30 of the progress.
    EXPECT_NEAR(a->Progress(), 0.5f, 0.04f);
    EXPECT_NEAR(a->GetComponent<CanvasGroup>()->alpha, 0.5f, 0.04f);
    EXPECT_NEAR(dynamic_cast<RectTransform*>(a->GetTransform())->anchoredPosition.y, -50, 4);
    EXPECT_FALSE(a->GetComponent<CanvasGroup>()->interactable) << "no clicks while animating";
    // Brings the total to 50 frames, about 0.83 s, which is past the group's 0.75 s.
    rt.Frames(20);
    EXPECT_EQ(a->GetState(), UIElement::State::Shown);
    EXPECT_TRUE(a->GetComponent<CanvasGroup>()->interactable);
    EXPECT_EQ(probe->events, (std::vector<std::string>{"group show started", "group shown"}));

    group->Hide();
    // One frame more than the 0.5 s that B needs. A is done after 0.25 s, but the group's hidden
    // event waits for B.
    rt.Frames(31);
    EXPECT_EQ(a->GetState(), UIElement::State::Hidden);
    EXPECT_EQ(probe->events.back(), "group hidden");
    EXPECT_FLOAT_EQ(a->GetComponent<CanvasGroup>()->alpha, 0);
}

TEST_F(Panels, RealTimeElementsAnimateWhileTheGameIsPausedAndImmediateSkipsTheAnimation) {
    GameObject* root = Build(R"({"name": "Pause", "children": [)" + Panel("Menu", 0, 0.25f, 0.25f, true) + "," +
                             Panel("Hud", 0, 0.25f, 0.25f, false) + "]}");
    UIElement* menu = root->GetTransform()->Find("Menu")->GetGameObject()->GetComponent<UIElement>();
    UIElement* hud = root->GetTransform()->Find("Hud")->GetGameObject()->GetComponent<UIElement>();
    // With the scale at 0, scaled time stands still while frames go on. The 20 frames are about
    // 0.33 s of real time, enough for the menu's 0.25 s show.
    Time::SetTimeScale(0);
    menu->Show();
    hud->Show();
    rt.Frames(20);
    EXPECT_TRUE(menu->GetState() == UIElement::State::Shown);
    EXPECT_EQ(hud->GetState(), UIElement::State::Showing) << "game-time panels wait for the game";
    Time::SetTimeScale(1);

    int hidden = 0;
    menu->OnHidden.AddListener([&] { ++hidden; });
    menu->Hide(true);
    // No frame has run since the call, so the event and the final alpha must come from within Hide
    // itself.
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_FLOAT_EQ(menu->GetComponent<CanvasGroup>()->alpha, 0);
}

TEST_F(Panels, DelaysSetBeforeInitializeApplyAndShowingTwiceIsOneShow) {
    GameObject* root = Build(Panel("Card", 0, 0.2f, 0.2f, false));
    auto* card = root->GetComponent<UIElement>();
    card->SetShowDelay(0.3f);
    card->SetHideDelay(0.1f);
    // The new delays are held back until Initialize, so the total is still the bare duration.
    // Afterwards it is 0.3 + 0.2 for showing and 0.1 + 0.2 for hiding.
    EXPECT_FLOAT_EQ(card->TotalShowTime(), 0.2f);
    card->Initialize();
    EXPECT_FLOAT_EQ(card->TotalShowTime(), 0.5f);
    EXPECT_FLOAT_EQ(card->TotalHideTime(), 0.3f);
    int started = 0;
    card->OnShowStarted.AddListener([&] { ++started; });
    card->Show();
    // The card is already showing, so the second call must neither restart it nor raise the event
    // again.
    card->Show();
    EXPECT_EQ(started, 1);
}

// A shown element leaves its canvas group to the screen that owns it until its next show or hide:
// a card dimmed and made unclickable during its pick stays so, frame after frame.
TEST_F(Panels, AShownElementLeavesItsGroupToItsScreenUntilTheNextHideOrShow) {
    GameObject* root = Build(Panel("Card", 0, 0.2f, 0.2f, false));
    auto* card = root->GetComponent<UIElement>();
    auto* group = root->GetComponent<CanvasGroup>();
    card->Show();
    rt.Frames(20);
    ASSERT_EQ(card->GetState(), UIElement::State::Shown);
    // All three values differ from what a finished show leaves, so an element that kept writing to
    // its group would be noticed within the next frames.
    group->alpha = 0.75f;
    group->interactable = false;
    group->blocksRaycasts = false;
    rt.Frames(10);
    EXPECT_FLOAT_EQ(group->alpha, 0.75f);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
    card->Hide();
    // Each wait of 20 frames outlasts the 0.2 s animations, so the new show starts from a fully
    // hidden card.
    rt.Frames(20);
    card->Show();
    rt.Frames(20);
    EXPECT_FLOAT_EQ(group->alpha, 1) << "a new show brings the element's own look back";
    EXPECT_TRUE(group->interactable);
    EXPECT_TRUE(group->blocksRaycasts);
}
