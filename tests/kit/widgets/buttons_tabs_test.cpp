/*
 * Drives the button, tab group and paged scroll widgets through scenes written as JSON, which the
 * fixture wraps in a canvas and builds. Input reaches a widget either by calling its handler
 * directly or as scheduled pointer events, and the tests then read its fields, events and log
 * lines. State changes such as the active tab or page take effect within the call, while the
 * movement that follows needs frames. Listeners are attached after the scene has started, so the
 * opening state is not among the recorded events.
 */
#include <string>
#include <vector>

#include "engine/data/Resources.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/core/NorvoSettings.h"
#include "tests/kit/audio/AudioFixture.h"
#include "kit/ui/widgets/PagedScrollRect.h"
#include "kit/ui/widgets/QButton.h"
#include "kit/ui/widgets/TabGroup.h"
#include "tests/kit/widgets/WidgetFixture.h"

using NorvoKit::UI::QButton;
using QUtilities::PagedScrollRect;
using QUtilities::TabGroup;

namespace {

class Buttons : public WidgetFixture {};

// A 200 x 80 button at the screen centre whose face (a child) is nudged per state.
constexpr const char* kButton = R"([{"name": "Play", "components": [
    {"type": "UI.RectTransform", "sizeDelta": [200, 80]}, {"type": "UI.Image"},
    {"type": "NorvoKit.UI.QButton", "m_OnClickSFX": {"clip": "audio/click.wav"}, "m_NodgeContent": true, "m_Content": "Play/Face",
     "m_NodgeBlock": {"normalNodge": [0, 0], "highlightedNodge": [0, 2], "pressedNodge": [0, -6], "selectedNodge": [0, 1],
                      "disabledNodge": [0, 0], "defaultNodgeDuration": 0.1, "customPressedNodgeProperties": true,
                      "pressedNodgeDuration": 0.1, "defaultNodgeEasing": {"Easing": "Linear"}, "pressedNodgeEasing": {"Easing": "Linear"}}}],
  "children": [{"name": "Face", "components": [{"type": "UI.RectTransform", "sizeDelta": [180, 60]}]}]},
  {"name": "EventSystem", "components": [{"type": "UI.EventSystem"}]}])";

TEST_F(Buttons, ClickRaisesThenPlaysTheSoundOnlyWhenInteractable) {
    // The sound-effect player on, with a short click.
    rt.WriteData("audio/click.wav", kittest::SilentWav(0.1));
    rt.WriteResource("Norvo Settings/SFX Player.asset.json", R"({"type": "NorvoKit.SFXPlayerSettings"})");
    // Drops what is already loaded, so that the settings file just written is the one found. The
    // order below matters: the settings are initialized before the player that depends on them.
    engine::Resources::UnloadAll();
    NorvoKit::NorvoSettings::Initialize();
    NorvoKit::SFXPlayer::Initialize();
    ASSERT_TRUE(NorvoKit::SFXPlayer::initialized);

    engine::GameObject* canvas = Build(Canvas(kButton));
    auto* button = At<QButton>(canvas, "Play");
    std::vector<std::string> calls;
    auto sounds = [] { return NorvoKit::SFXPlayer::playingClips.size(); };
    // Records how many sounds are playing at the moment of the click, which is what reveals the
    // order of event and sound.
    button->m_OnClick.AddListener([&] { calls.push_back("click, sounds " + std::to_string(sounds())); });

    engine::PointerEventData right;
    right.button = engine::PointerButton::Right;
    button->OnPointerClick(right);
    EXPECT_TRUE(calls.empty()) << "a right click does nothing";
    EXPECT_EQ(sounds(), 0u);

    button->OnPointerClick(engine::PointerEventData{});
    EXPECT_EQ(calls, (std::vector<std::string>{"click, sounds 0"})) << "the event comes before the sound";
    EXPECT_EQ(sounds(), 1u);

    calls.clear();
    button->SetInteractable(false);
    // Press obeys the interactable flag as well: no event, and the count stays at the one sound
    // from the earlier click.
    button->Press();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(sounds(), 1u);

    // 20 frames are a third of a second and the clip lasts 0.1 s, so the list of playing clips is
    // empty again before the silent click is tested.
    rt.Frames(20);  // the first click has finished
    button->SetInteractable(true);
    button->m_OnClickSFX.clip = {};
    button->Press();
    EXPECT_EQ(calls.size(), 1u) << "no clip: a silent click";
    EXPECT_EQ(sounds(), 0u);
    // These settings are process-wide and the fixture's Reset does not touch them, so they are
    // cleared here to keep them out of later tests.
    NorvoKit::NorvoSettings::settings.clear();
}

TEST_F(Buttons, PressingNudgesTheFaceOnRealTimeWhilePaused) {
    engine::GameObject* canvas = Build(Canvas(kButton));
    auto* face = At<engine::RectTransform>(canvas, "Play/Face");
    // Freezes the game clock for the whole test, so movement of the face can only come from real
    // time. The fixture's Reset withdraws the request afterwards.
    NorvoKit::TimeMachine::SetTimeScale("test", 0);
    rt.Frames(1);
    const engine::Vector2 centre{270, 480};
    const int64_t f = rt.Rt().FramesRun();
    script.Schedule(f, {engine::InputEvent::Type::PointerMove, 0, engine::PointerButton::Left, centre});
    // 12 frames are 0.2 s, twice the nudge duration of 0.1 s, so the face has settled.
    rt.Frames(12);
    EXPECT_NEAR(face->anchoredPosition.y, 2, 1e-3f) << "highlighted while hovered";
    script.Schedule(rt.Rt().FramesRun(), {engine::InputEvent::Type::PointerDown, 0, engine::PointerButton::Left, centre});
    // Two frames are a part of the 6-frame slide from 2 to -6, so y has to lie strictly between
    // the two.
    rt.Frames(2);
    const float midway = face->anchoredPosition.y;
    EXPECT_LT(midway, 2);
    EXPECT_GT(midway, -6) << "slides over its pressed duration";
    rt.Frames(10);
    EXPECT_NEAR(face->anchoredPosition.y, -6, 1e-3f) << "pressed, on real time while the game is frozen";
    // The pointer is still over the button on release, so y returns to the highlighted 2, not to
    // the normal 0 or the selected 1.
    script.Schedule(rt.Rt().FramesRun(), {engine::InputEvent::Type::PointerUp, 0, engine::PointerButton::Left, centre});
    rt.Frames(12);
    EXPECT_NEAR(face->anchoredPosition.y, 2, 1e-3f) << "back to the state it returns to";
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
}

class Tabs : public WidgetFixture {
protected:
    // Three tabs, each a panel and a button; the scene opens tab `defaultTab`.
    TabGroup* Make(int defaultTab) {
        // Two strings grow side by side: the scene objects, and the tab entries that refer to them
        // by name. The comma goes before every item but the first, since JSON allows no trailing
        // one.
        std::string children = "[";
        std::string tabs;
        for (int i = 0; i < 3; ++i) {
            std::string n = std::to_string(i);
            children += std::string(i ? "," : "") + R"({"name": "Panel)" + n +
                        R"(", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement"}]},
                {"name": "Button)" + n + R"(", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}, {"type": "QUtilities.TabButton"}]})";
            tabs += std::string(i ? "," : "") + R"({"tabUIE": "Panel)" + n + R"(", "tabButton": "Button)" + n + "\"}";
        }
        children += R"(, {"name": "Tabs", "components": [{"type": "QUtilities.TabGroup", "defaultTabIndex": )" +
                    std::to_string(defaultTab) + R"(, "tabs": [)" + tabs + "]}]}]";
        // Kept in the fixture because Panel and Button look their objects up under it; neither can
        // be used before Make.
        root = Build(Canvas(children));
        // One frame lets the group's Start open the default tab.
        rt.Frames(1);
        return At<TabGroup>(root, "Tabs");
    }
    engine::UIElement* Panel(int i) { return At<engine::UIElement>(root, "Panel" + std::to_string(i)); }
    QUtilities::TabButton* Button(int i) { return At<QUtilities::TabButton>(root, "Button" + std::to_string(i)); }
    engine::GameObject* root = nullptr;
};

TEST_F(Tabs, StartShowsOnlyTheDefaultTabAndLocksItsButton) {
    TabGroup* group = Make(1);
    EXPECT_EQ(group->ActiveTabIndex, 1);
    for (int i = 0; i < 3; ++i) {
        // The open tab's button is locked and the others are free, the exact reverse of which
        // panels are visible.
        EXPECT_EQ(Panel(i)->IsVisible(), i == 1) << i;
        EXPECT_EQ(Button(i)->interactable, i != 1) << i;
    }
}

TEST_F(Tabs, SwitchingClosesTheOldTabBeforeOpeningTheNew) {
    TabGroup* group = Make(0);
    std::vector<std::string> events;
    group->OnTabClosed.AddListener([&](int i) { events.push_back("closed " + std::to_string(i)); });
    group->OnTabOpened.AddListener([&](int i) { events.push_back("opened " + std::to_string(i)); });

    group->OpenTab(0);
    EXPECT_TRUE(events.empty()) << "the open tab raises nothing";

    Button(2)->Press();  // a tab button opens its own tab
    EXPECT_EQ(events, (std::vector<std::string>{"closed 0", "opened 2"}));
    EXPECT_EQ(group->ActiveTabIndex, 2);
    // Read without running a frame: the old panel is still on its way out, although the index and
    // the buttons have already switched.
    EXPECT_EQ(Panel(0)->GetState(), engine::UIElement::State::Hiding);
    EXPECT_TRUE(Panel(2)->IsVisible());
    EXPECT_TRUE(Button(0)->interactable);
    EXPECT_FALSE(Button(2)->interactable);

    // The immediate form skips the animation, so both panels are in their final states as soon as
    // the call returns.
    group->OpenTabImmediate(1);
    EXPECT_EQ(Panel(2)->GetState(), engine::UIElement::State::Hidden);
    EXPECT_EQ(Panel(1)->GetState(), engine::UIElement::State::Shown);
}

class Paging : public WidgetFixture {
protected:
    // A 100-unit viewport over 500 units of content: five pages side by side.
    PagedScrollRect* Make(const std::string& pagedFields) {
        // Counts across calls, because one test builds six scenes. A new name each time keeps a
        // scene from loading the template of the one before.
        static int n = 0;
        const std::string name = "Paged" + std::to_string(n++);
        // The content can travel 500 - 100 = 400 units, and one page of 100 is a quarter of that,
        // hence the page width of 0.25. Inertia is off so that the scroll stays where a test puts
        // it.
        rt.WriteResource(name + ".template.json", "{\"root\": " + Canvas(R"([{"name": "Scroll", "components": [
            {"type": "UI.RectTransform", "sizeDelta": [100, 100]},
            {"type": "UI.ScrollRect", "content": "Scroll/Content", "vertical": false, "inertia": false},
            {"type": "QUtilities.PagedScrollRect")" + pagedFields + R"(}],
          "children": [{"name": "Content", "components": [{"type": "UI.RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
                        "pivot": [0, 0.5], "anchoredPosition": [-50, 0], "sizeDelta": [500, 100]}]}]}])") + "}");
        root = engine::Instantiate(engine::Resources::LoadTemplate(name));
        return At<PagedScrollRect>(root, "Scroll");
    }
    engine::GameObject* root = nullptr;
};

// The share is measured from the page where the drag began. From 0.25, a release at 0.3 has passed
// 0.05 / 0.25 = 0.2 of a page and falls back, while 0.32 has passed 0.28 and goes on. At 0.85 it
// is 2.4 pages, so the 0.4 left over carries it to page 4; at 0.78 it is 2.12, and the page stays
// 3.
TEST_F(Paging, DragEndSnapsByTheShareOfAPagePassed) {
    struct Case {
        float releasedAt;
        int page;
    };
    // From page 1 of 5 (page width 0.25).
    for (Case c : {Case{0.3f, 1}, Case{0.32f, 2}, Case{0.85f, 4}, Case{0.78f, 3}, Case{0.1f, 0}, Case{0.0f, 0}}) {
        // The start page number counts from 1 while curPageIndex counts from 0, so number 2 means
        // index 1 at scroll value 0.25.
        PagedScrollRect* paged = Make(R"(, "forceStartPage": true, "startPageNumber": 2)");
        ASSERT_FLOAT_EQ(paged->pageWidth, 0.25f);
        ASSERT_NEAR(paged->scrollValue(), 0.25f, 1e-4f);
        std::vector<int> changes;
        paged->OnPageChanged.AddListener([&](int p) { changes.push_back(p); });
        paged->OnBeginDrag();
        paged->scrollValue(c.releasedAt);
        paged->OnEndDrag();
        // The page is settled at the release itself; the scroll value catches up during the snap.
        // Falling back to page 1 raises no change event.
        EXPECT_EQ(paged->curPageIndex, c.page) << "released at " << c.releasedAt;
        EXPECT_EQ(changes, c.page == 1 ? std::vector<int>{} : std::vector<int>{c.page});
        rt.Frames(20);  // past the 0.25 s snap
        EXPECT_NEAR(paged->scrollValue(), 0.25f * c.page, 0.01f) << "released at " << c.releasedAt;
        // Removes the scene before the next case builds its own, since Make overwrites root and
        // the old one could no longer be reached.
        engine::World::Current()->Destroy(root);
        rt.Frames(1);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(Paging, RangeErrorsChangeNothing) {
    // Number 0 lies below the first page, 1. The error is logged, but the widget still initializes
    // and rests on index 0.
    PagedScrollRect* paged = Make(R"(, "forceStartPage": true, "startPageNumber": 0)");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, 
        "The start page number is out of range. Make sure it's greater than zero and less than or equal to the total pages count."));
    EXPECT_TRUE(paged->initialized);
    EXPECT_EQ(paged->curPageIndex, 0);
    EXPECT_NEAR(paged->scrollValue(), 0, 1e-4f);

    paged->GoToPage(3, true);
    EXPECT_NEAR(paged->scrollValue(), 0.75f, 1e-4f);
    // Five pages have the indexes 0 to 4, so 5 is the first one refused.
    paged->GoToPage(5, false);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, 
        "The page index is out of range. Make sure it's greater than or equal to zero and less than the total pages count."));
    EXPECT_EQ(paged->curPageIndex, 3);
    paged->GoToNextPage();
    paged->GoToNextPage();  // page 4 is the last
    EXPECT_EQ(paged->curPageIndex, 4);
    // One error is from the start number and one from GoToPage(5). Stepping on from the last page
    // is not an error and logs nothing.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
}

TEST_F(Paging, OnePageIsClampedWithAWarningNamingTheObject) {
    // Empties the log first, so that the error count at the end covers this scene alone.
    log.Clear();
    rt.WriteResource("OnePage.template.json", R"({"root": )" + Canvas(R"([{"name": "Scroll", "components": [
            {"type": "UI.RectTransform"}, {"type": "UI.ScrollRect"}, {"type": "QUtilities.PagedScrollRect", "pagesCount": 1}]}])") + "}");
    engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate("OnePage"));
    auto* paged = At<PagedScrollRect>(o, "Scroll");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "PagedScrollRect on Canvas/Scroll: pagesCount 1 gives no page width; a paged scroll needs at least "
                             "2 pages, the page width is clamped to 1."));
    EXPECT_FLOAT_EQ(paged->pageWidth, 1.0f);
    // The page width comes from dividing by the pages less one, which is zero for a single page.
    // With the clamped width of 1, ending a drag still gives index 0 and no range error.
    paged->OnEndDrag();
    EXPECT_EQ(paged->curPageIndex, 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
