/*
 * Drives small UI components in scenes written inline as JSON and checks the text, sizes, anchors
 * and visibility they leave behind. A test builds its objects or loads a scene, then calls a
 * component directly or runs frames to let time-driven work happen. Components are wired together,
 * and fetched by At, through object paths such as "Slot/Icon", so renaming an object means
 * changing the JSON references and the At calls together. Screen, SceneManager and
 * TransulcentSourceGrabber are used through static members, so what a test sets there is not tied
 * to the objects it builds.
 */
#include <cstdio>
#include <limits>
#include <string>

#include "kit/ui/widgets/IconTextSlot.h"
#include "engine/text/Format.h"
#include "engine/ui/Screen.h"
#include "kit/ui/widgets/LayoutGroupBGFitter.h"
#include "kit/ui/widgets/SafeAreaManager.h"
#include "kit/ui/widgets/TransulcentSourceGrabber.h"
#include "kit/ui/widgets/TimerDisplayer.h"
#include "kit/ui/widgets/UIEGsContainer.h"
#include "tests/kit/widgets/WidgetFixture.h"

namespace {

class SmallWidgets : public WidgetFixture {};

// Counting down rounds a part second up and counting up drops it, so a countdown reads zero only
// once its time has run out.
TEST_F(SmallWidgets, TimerTextRoundsTowardTheWayTheTimerRuns) {
    engine::GameObject* root = Build(Canvas(R"([{"name": "Time", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"},
        {"type": "NorvoKit.Timer"}, {"type": "NorvoKit.TimerDisplayer", "timer": "Time", "timeTXT": "Time"}]}])"));
    auto* display = At<NorvoKit::TimerDisplayer>(root, "Time");
    auto* text = At<engine::Text>(root, "Time");
    // `recorded` is the whole second after rounding, checked apart from the text because the
    // display keeps both.
    struct Case {
        bool countdown;
        double seconds;
        const char* shown;
        double recorded;
    };
    // 59.2 counting down becomes 60 and must carry into the minutes, while 59.9 counting up stays
    // at 59. 3723 is 3600 + 2 * 60 + 3, which puts a different digit in each field.
    for (Case c : {Case{true, 3599.5, "01:00:00", 3600}, Case{true, 59.2, "00:01:00", 60}, Case{false, 59.9, "00:00:59", 59},
                   Case{false, 3723, "01:02:03", 3723}}) {
        display->timerIsCountingDown = c.countdown;
        display->UpdateTime(c.seconds);
        EXPECT_EQ(text->text, c.shown) << c.seconds;
        EXPECT_EQ(display->lastUpdatedTotalSeconds, c.recorded) << c.seconds;
    }
    // The text expected below is what the last case above left behind, so changing that case
    // changes this check too.
    display->timerType = NorvoKit::TimerDisplayer::TimerTypes::Seconds;
    display->UpdateTime(12.5);
    EXPECT_EQ(text->text, "01:02:03") << "only the hours form writes text";
}

// The scene has no Timer, so the text can only come from the direct UpdateTime calls.
TEST_F(SmallWidgets, TimerTextShowsEverySecondOfTwoHoursExactly) {
    engine::GameObject* root = Build(Canvas(R"([{"name": "Time", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"},
        {"type": "NorvoKit.TimerDisplayer", "timeTXT": "Time"}]}])"));
    auto* display = At<NorvoKit::TimerDisplayer>(root, "Time");
    auto* text = At<engine::Text>(root, "Time");
    // Works out the fields by plain integer division, apart from the display's own formatting:
    // 3723 gives 3723 / 3600 = 1, 62 % 60 = 2 and 3723 % 60 = 3.
    const auto reference = [](int total) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", total / 3600, total / 60 % 60, total % 60);
        return std::string(buf);
    };
    // Counts mismatches in text and in recorded seconds. Both loops share it, so the seconds loop
    // stops soon after five and a broken format does not flood the log with thousands of lines.
    int wrong = 0;
    for (bool countdown : {false, true}) {
        display->timerIsCountingDown = countdown;
        for (int s = 0; s <= 2 * 3600 && wrong < 5; ++s) {
            // A whole second shows itself; a quarter past it shows it counting up, the next counting down.
            for (double offset : {0.0, 0.25}) {
                display->UpdateTime(s + offset);
                // At s = 59 with the quarter added, counting down wants 60 and counting up wants
                // 59. A quarter is exact in binary, so the sum brings no rounding of its own.
                const int want = countdown && offset > 0 ? s + 1 : s;
                if (text->text != reference(want)) {
                    ADD_FAILURE() << (countdown ? "down " : "up ") << s + offset << " s shows " << text->text;
                    ++wrong;
                }
                if (display->lastUpdatedTotalSeconds != want) ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // The display is still set to count down here, from the last pass of the loop.
    display->UpdateTime(-3);
    EXPECT_EQ(text->text, "00:00:00") << "a time past zero shows zero";
}

// Nothing here calls UpdateTime: the text must change because the timer named in the JSON runs.
TEST_F(SmallWidgets, TimerDisplayFollowsPauseAndEnd) {
    engine::GameObject* root = Build(Canvas(R"([{"name": "Time", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"},
        {"type": "NorvoKit.Timer"}, {"type": "NorvoKit.TimerDisplayer", "timer": "Time", "timeTXT": "Time"}]}])"));
    auto* timer = At<NorvoKit::Timer>(root, "Time");
    auto* text = At<engine::Text>(root, "Time");
    timer->StartTimer();
    EXPECT_EQ(text->text, "00:00:00");
    // Stopping a quarter second past the boundary keeps small frame-time rounding from deciding
    // which second shows.
    rt.Frames(75);  // 1.25 s
    EXPECT_EQ(text->text, "00:00:01");
    timer->PauseTimer();
    // Kept as a copy, since the component's own string is the thing being watched for change. The
    // 120 frames that follow are two seconds, enough to move the text if the timer still ran.
    const std::string paused = text->text;
    rt.Frames(120);
    EXPECT_EQ(text->text, paused);
    timer->ResumeTimer();
    rt.Frames(60);
    timer->EndTimer();
    // The final reading is taken as found; the check is only that it stays put after the end.
    const std::string ended = text->text;
    rt.Frames(120);
    EXPECT_EQ(text->text, ended);
}

TEST_F(SmallWidgets, AddAmountOnlyAddsToNumbers) {
    // The icon starts inactive, otherwise the check that Init switches it on would pass without
    // Init doing anything.
    engine::GameObject* root = Build(Canvas(R"([{"name": "Slot", "components": [{"type": "UI.RectTransform"},
        {"type": "IconTextSlot", "icon": "Slot/Icon", "amount": "Slot/Amount"}],
        "children": [{"name": "Icon", "active": false, "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}]},
                     {"name": "Amount", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]}])"));
    auto* slot = At<IconTextSlot>(root, "Slot");
    slot->Init("gem", "12");
    EXPECT_TRUE(slot->icon->GetGameObject()->ActiveSelf()) << "setting the icon switches it on";
    slot->AddAmount(5);
    EXPECT_EQ(slot->amount->text, "17");
    // Text that is not a plain number must come through AddAmount unchanged, even when it contains
    // digits.
    slot->SetAmount("x12");
    slot->AddAmount(5);
    EXPECT_EQ(slot->amount->text, "x12");
    // 1.5, 0.25 and their sum are exact in binary, so the text can be compared without a rounding
    // tail.
    slot->SetAmount("1.5");
    slot->AddAmount(0.25f);
    EXPECT_EQ(slot->amount->text, "1.75");
}

// A sum past the type's range must stop at the limit instead of wrapping round or turning into
// infinity.
TEST_F(SmallWidgets, AddAmountHoldsAtTheNumbersLimits) {
    engine::GameObject* root = Build(Canvas(R"([{"name": "Slot", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"},
        {"type": "IconTextSlot", "amount": "Slot"}]}])"));
    auto* slot = At<IconTextSlot>(root, "Slot");
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // 2147483000 + 1000 would be 2147484000, past the int maximum of 2147483647, so the maximum is
    // expected. The last row adds the two extremes, whose sum of -1 is in range and must not be
    // clamped.
    struct Case {
        std::string text;
        int added;
        std::string want;
    } cases[] = {
        {"2147483000", 1000, std::to_string(kMax)},
        {std::to_string(kMax), kMax, std::to_string(kMax)},
        {"-2147483000", -1000, std::to_string(kMin)},
        {std::to_string(kMax), kMin, "-1"},
    };
    for (const Case& c : cases) {
        slot->SetAmount(c.text);
        slot->AddAmount(c.added);
        EXPECT_EQ(slot->amount->text, c.want) << c.text << " + " << c.added;
    }
    // The float path: 3e38 + 3e38 is 6e38, above the largest float of about 3.4e38.
    slot->SetAmount("3e38");
    slot->AddAmount(3e38f);
    EXPECT_EQ(slot->amount->text, engine::ToString(std::numeric_limits<float>::max())) << "no inf";
}

TEST_F(SmallWidgets, FitterCountsASpacingForAnInactiveFirstChild) {
    engine::GameObject* root = Build(Canvas(R"([{"name": "BG", "components": [{"type": "UI.RectTransform", "sizeDelta": [10, 50]},
        {"type": "LayoutGroupBGFitter", "layoutGroup": "BG/Row"}],
        "children": [{"name": "Row", "components": [{"type": "UI.RectTransform"},
                      {"type": "UI.HorizontalLayoutGroup", "spacing": 10, "padding": {"left": 5, "right": 7}}],
          "children": [{"name": "A", "active": false, "components": [{"type": "UI.RectTransform", "sizeDelta": [40, 40]}]},
                       {"name": "B", "components": [{"type": "UI.RectTransform", "sizeDelta": [40, 40]}]},
                       {"name": "C", "components": [{"type": "UI.RectTransform", "sizeDelta": [40, 40]}]}]}]}])"));
    auto* bg = At<engine::RectTransform>(root, "BG");
    EXPECT_FLOAT_EQ(bg->Width(), 10) << "fits a frame later";
    rt.Frames(2);
    // Padding 5 + 7, the widths of B and C, and two spacings make 112. Inactive A adds no width,
    // yet a spacing is counted for it besides the one between B and C.
    EXPECT_FLOAT_EQ(bg->Width(), 5 + 7 + 40 + 40 + 10 + 10);
    // The row is horizontal, so only the width is fitted and the height keeps its 50 from the
    // JSON.
    EXPECT_FLOAT_EQ(bg->Height(), 50);
}

TEST_F(SmallWidgets, ShowingTheShownGroupHidesAndShowsItAgain) {
    engine::GameObject* root = Build(Canvas(R"([{"name": "Groups", "components": [{"type": "UIEGsContainer", "groups": ["A", "B"]}]},
        {"name": "A", "components": [{"type": "UI.RectTransform"}, {"type": "UI.UIElementGroup", "startVisible": false}]},
        {"name": "B", "components": [{"type": "UI.RectTransform"}, {"type": "UI.UIElementGroup", "startVisible": false}]}])"));
    auto* container = At<UIEGsContainer>(root, "Groups");
    auto* a = At<engine::UIElementGroup>(root, "A");
    int hides = 0, shows = 0;
    // The listeners are added after the build, so the counts hold only what the ShowGroup calls
    // cause. Both groups start hidden: the first call shows A, the second hides it and shows it
    // again, giving one hide and two shows.
    a->OnHideStarted.AddListener([&] { ++hides; });
    a->OnShowStarted.AddListener([&] { ++shows; });
    container->ShowGroup(0);
    container->ShowGroup(0);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(shows, 2);
    container->ShowGroup(1);
    // No frame runs in this test, so visibility must already have switched when ShowGroup returns.
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(At<engine::UIElementGroup>(root, "B")->IsVisible());
}

TEST_F(SmallWidgets, SafeAreaAnchorsFollowTheNotch) {
    // Set before the build, so that the manager finds these values when it comes up.
    engine::Screen::SetSize(1080, 1920);
    engine::Screen::SetSafeArea({0, 60, 1080, 1780});
    engine::GameObject* root = Build(R"({"name": "Canvas", "components": [{"type": "UI.RectTransform"},
        {"type": "UI.Canvas", "scaleMode": "ScaleWithScreenSize", "referenceResolution": [540, 960]},
        {"type": "QUtilities.SafeAreaManager", "safeAreaTransforms": ["Safe"]}],
        "children": [{"name": "Safe", "components": [{"type": "UI.RectTransform"}]}]})");
    auto* safe = At<engine::RectTransform>(root, "Safe");
    EXPECT_NEAR(safe->anchorMin.x, 0, 1e-5f);
    // Anchors are fractions of the screen. The safe area starts at y = 60 and is 1780 high, so it
    // ends at 1840, leaving 80 pixels beyond the upper anchor.
    EXPECT_NEAR(safe->anchorMin.y, 60.0f / 1920, 1e-5f);
    EXPECT_NEAR(safe->anchorMax.x, 1, 1e-5f);
    EXPECT_NEAR(safe->anchorMax.y, 1840.0f / 1920, 1e-5f);
}

TEST_F(SmallWidgets, BlurSourceIsLookedUpOnEverySceneLoad) {
    rt.WriteData("scenes/Plain.scene.json", R"({"objects": [{"name": "Nothing"}]})");
    rt.WriteData("scenes/Blurred.scene.json", R"({"objects": [{"name": "Blur", "components": [{"type": "UI.BlurredBackdropSource"}]}]})");
    engine::SceneManager::SetBuildList(rt.DataDir().string(), {"scenes/Plain.scene.json", "scenes/Blurred.scene.json"});
    int updates = 0;
    // Added before Initialize, because Initialize raises the event once itself and that call is
    // counted.
    auto id = TransulcentSourceGrabber::OnSourceUpdated().AddListener([&] { ++updates; });
    TransulcentSourceGrabber::Initialize();
    EXPECT_EQ(updates, 1);
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(1));
    EXPECT_EQ(updates, 2);
    ASSERT_TRUE(TransulcentSourceGrabber::BlurSource);
    EXPECT_EQ(TransulcentSourceGrabber::BlurSource->GetGameObject()->Name(), "Blur");
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(0));
    // Loading a scene without a source must clear the reference, not leave it on the object of the
    // scene before.
    EXPECT_FALSE(TransulcentSourceGrabber::BlurSource);
    // The listener holds a reference to the local `updates`, so it must be gone before this
    // function returns.
    TransulcentSourceGrabber::OnSourceUpdated().RemoveListener(id);
    engine::SceneManager::Reset();
}

}  // namespace
