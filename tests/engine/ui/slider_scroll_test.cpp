/*
 * Drives a slider, a scroll view and a mask with scripted pointer input and checks where they end
 * up. Each test builds its tree from JSON under one canvas, runs a frame before the first input,
 * then queues a gesture at the current frame count and runs enough frames for it to play out.
 * Expected values follow from rects centred on (270, 480), so changing a size or a pointer
 * position means working them out again.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasDraw.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

class SliderAndScroll : public UiFixture {
protected:
    // The argument is pasted as text into the JSON array of the canvas's children, so it must be
    // one or more complete objects separated by commas. Paths given to At start at Canvas, below
    // the returned root.
    GameObject* Canvas(const std::string& children) {
        return Build(R"({"name": "UI", "components": [{"type": "UI.EventSystem"}],
            "children": [{"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}],
                          "children": [)" + children + "]}]}");
    }
};

TEST_F(SliderAndScroll, ASliderTakesItsValueFromPressAndDragAndFillsToIt) {
    GameObject* root = Canvas(R"({"name": "Volume", "components": [
        {"type": "UI.RectTransform", "sizeDelta": [200, 40]}, {"type": "UI.Image"},
        {"type": "UI.Slider", "minValue": 0, "maxValue": 10, "value": 5, "fillRect": "Canvas/Volume/Fill", "handleRect": "Canvas/Volume/Handle"}],
        "children": [{"name": "Fill", "components": [{"type": "UI.RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]},
                                                     {"type": "UI.Image", "raycastTarget": false}]},
                     {"name": "Handle", "components": [{"type": "UI.RectTransform", "sizeDelta": [20, 40]},
                                                       {"type": "UI.Image", "raycastTarget": false}]}]})");
    auto* slider = At<Slider>(root, "Canvas/Volume");
    rt.Frames(1);
    EXPECT_FLOAT_EQ(slider->Value(), 5);
    std::vector<float> heard;
    slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
    // The slider spans x 170..370 around the screen centre (270, 480).
    script.Tap(rt.Rt().FramesRun(), {220, 480});
    rt.Frames(1);
    // The tap lies 50 into a width of 200, a fraction of 0.25, which on the range 0 to 10 is 2.5.
    // Fill and handle carry the same fraction in their anchors.
    EXPECT_NEAR(slider->Value(), 2.5f, 1e-3);
    EXPECT_NEAR(At<RectTransform>(root, "Canvas/Volume/Fill")->anchorMax.x, 0.25f, 1e-3);
    EXPECT_NEAR(At<RectTransform>(root, "Canvas/Volume/Handle")->anchorMin.x, 0.25f, 1e-3);
    // Ends 30 beyond the right edge at 370, where an unclamped value would be 11.5.
    script.Drag(rt.Rt().FramesRun(), {220, 480}, {400, 480}, 6);
    rt.Frames(8);
    EXPECT_FLOAT_EQ(slider->Value(), 10) << "dragging past the end clamps";
    slider->wholeNumbers = true;
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->Value(), 3);
    slider->SetValueWithoutNotify(7);
    // The last value heard is still 3: SetValue reported the rounded number, and the silent change
    // to 7 added nothing.
    EXPECT_FLOAT_EQ(heard.back(), 3);
    slider->SetInteractable(false);
    // On an interactable slider this tap would land near 9.5, so staying at 7 shows the press was
    // ignored.
    script.Tap(rt.Rt().FramesRun(), {360, 480});
    rt.Frames(1);
    EXPECT_FLOAT_EQ(slider->Value(), 7);
}

TEST_F(SliderAndScroll, AScrollViewMovesItsContentWithDragsWithinItsEnds) {
    GameObject* root = Canvas(R"({"name": "List", "components": [
        {"type": "UI.RectTransform", "sizeDelta": [200, 200]}, {"type": "UI.Image"},
        {"type": "UI.ScrollRect", "content": "Canvas/List/Content", "horizontal": false, "inertia": false}],
        "children": [{"name": "Content", "components": [
            {"type": "UI.RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [200, 600]}]}]})");
    auto* scroll = At<ScrollRect>(root, "Canvas/List");
    rt.Frames(1);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1, 1e-3) << "the top of the content shows first";
    int begins = 0, ends = 0;
    scroll->OnBeginDragEvent.AddListener([&] { ++begins; });
    scroll->OnEndDragEvent.AddListener([&] { ++ends; });
    // The content is 600 high in a view of 200, leaving 400 to scroll. Moving 200 of that takes
    // the position from 1 to 0.5. Inertia is off in the JSON, so the content does not glide on
    // after release.
    script.Drag(rt.Rt().FramesRun(), {270, 420}, {270, 620}, 5);  // pull the content up by 200
    rt.Frames(7);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.5f, 0.03f);
    // Only 200 of travel is left and the drag covers 400, so the position has to stop at 0.
    script.Drag(rt.Rt().FramesRun(), {270, 400}, {270, 800}, 5);  // far past the bottom end
    rt.Frames(7);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0, 1e-3);
    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1, 1e-3);
}

TEST_F(SliderAndScroll, AMaskClipsDrawingAndClicksToItsRect) {
    GameObject* root = Canvas(R"({"name": "View", "components": [
        {"type": "UI.RectTransform", "sizeDelta": [200, 100]}, {"type": "UI.RectMask"}],
        "children": [{"name": "Tall", "components": [{"type": "UI.RectTransform", "sizeDelta": [200, 400]},
                                                     {"type": "UI.Image"}, {"type": "UI.Button"}]}]})");
    auto* button = At<Button>(root, "Canvas/View/Tall");
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    rt.Frames(1);
    script.Tap(rt.Rt().FramesRun(), {270, 480});  // inside the mask
    rt.Frames(1);
    // The image spans y 280 to 680 but the mask only 430 to 530, so 620 hits the button's image
    // and is still rejected.
    script.Tap(rt.Rt().FramesRun(), {270, 620});  // on the image but outside the mask
    rt.Frames(1);
    EXPECT_EQ(clicks, 1);
    DrawList list;
    AppendCanvasDraw(list);
    // Each PushClip overwrites the flag, so the last one in the list decides. The expected rect is
    // the mask's own: 200 by 100 around (270, 480) starts at (170, 430).
    bool clipped = false;
    for (const auto& c : list.Commands())
        if (auto* push = std::get_if<draw::PushClip>(&c))
            clipped = push->rect == Rect{170, 430, 200, 100};
    EXPECT_TRUE(clipped);
}
