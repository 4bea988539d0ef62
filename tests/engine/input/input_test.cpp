/*
 * Drives the input state with hand-made events and checks what a game would read from it in each
 * frame. BeginFrame opens a frame by dropping the one-frame down and up signals and settling the
 * touch phases, then Apply adds the events of that frame, so the order of the two calls matters.
 * ScriptedInput sits on top: it keeps events and actions with a frame number and feeds those that
 * are due into an Input through ApplyFrame. The Input in each test is local, so nothing carries
 * over.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"

namespace engine {
namespace {

// Walks one touch through Began, Stationary, Moved and Ended, one frame each. The down and up
// signals last a single frame, while held spans the frames between them.
TEST(InputTouch, PhasesAdvanceAcrossFrames) {
    Input input;
    input.BeginFrame();
    input.Apply(InputEvent::PointerDown({10, 20}));
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
    // PointerDown without an id uses finger 0, the one that also drives the mouse button.
    EXPECT_EQ(input.Touches()[0].fingerId, 0);
    EXPECT_TRUE(input.GetPointerDown());
    EXPECT_TRUE(input.GetPointerHeld());

    input.BeginFrame();  // held, not moved
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Stationary);
    EXPECT_FALSE(input.GetPointerDown());
    EXPECT_TRUE(input.GetPointerHeld());

    input.BeginFrame();
    input.Apply(InputEvent::PointerMove({15, 28}));
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Moved);
    // The delta is the movement in this frame: (15 - 10, 28 - 20) = (5, 8).
    EXPECT_EQ(input.Touches()[0].deltaPosition, (Vector2{5, 8}));

    input.BeginFrame();
    input.Apply(InputEvent::PointerUp({15, 28}));
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(input.GetPointerUp());
    EXPECT_FALSE(input.GetPointerHeld());

    // An ended touch stays listed for the rest of its frame so that readers can see the Ended
    // phase. The next BeginFrame removes it.
    input.BeginFrame();
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_FALSE(input.GetPointerUp());
}

TEST(InputTouch, BeganKeepsItsPhaseWhenMovedInTheSameFrame) {
    Input input;
    input.BeginFrame();
    input.Apply(InputEvent::PointerDown({0, 0}));
    input.Apply(InputEvent::PointerMove({4, 0}));
    // Began wins over Moved, otherwise code that waits for Began would miss a press that moved at
    // once. The position still follows the move.
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(input.Touches()[0].position, (Vector2{4, 0}));
}

TEST(InputTouch, TapInsideOneFrameReportsDownAndUp) {
    Input input;
    input.BeginFrame();
    input.Apply(InputEvent::PointerDown({3, 3}));
    input.Apply(InputEvent::PointerUp({3, 3}));
    // Both signals must survive within the frame, or a quick tap would be lost to code that polls
    // once a frame.
    EXPECT_TRUE(input.GetPointerDown());
    EXPECT_TRUE(input.GetPointerUp());
    ASSERT_EQ(input.TouchCount(), 1);
    // The touch has a single phase, so the later Ended replaces Began. The event list keeps both
    // steps in order for readers that need them.
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
    ASSERT_EQ(input.Events().size(), 2u);
    EXPECT_EQ(input.Events()[0].type, InputEvent::Type::PointerDown);
}

TEST(InputTouch, FingersAreTrackedByIdAndCancelEndsThem) {
    Input input;
    input.BeginFrame();
    input.Apply(InputEvent::PointerDown({1, 1}, 1));
    input.Apply(InputEvent::PointerDown({2, 2}, 2));
    // A touch finger other than the mouse does not press the mouse button.
    EXPECT_FALSE(input.GetPointerHeld());
    input.BeginFrame();
    // Cancelling finger 1 must leave finger 2 alone. The cancelled touch follows the same rule as
    // an ended one: visible this frame, gone after the next BeginFrame.
    input.Apply(InputEvent::PointerCancel(1));
    ASSERT_NE(input.FindTouch(1), nullptr);
    EXPECT_EQ(input.FindTouch(1)->phase, TouchPhase::Canceled);
    EXPECT_EQ(input.FindTouch(2)->phase, TouchPhase::Stationary);
    input.BeginFrame();
    EXPECT_EQ(input.FindTouch(1), nullptr);
    EXPECT_EQ(input.TouchCount(), 1);
}

TEST(InputTouch, RightButtonIsNotATouch) {
    Input input;
    input.BeginFrame();
    // The button is tracked separately from touches, so a right press shows up in the button
    // queries and adds no touch, even with finger id 0.
    input.Apply(InputEvent::PointerDown({5, 5}, 0, PointerButton::Right));
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_TRUE(input.GetPointerDown(PointerButton::Right));
    EXPECT_FALSE(input.GetPointerDown(PointerButton::Left));
}

TEST(InputPointer, OriginIsBottomLeft) {
    // A click 10 px below the top of a 960 px tall window is near the top in game terms.
    EXPECT_EQ(FromTopLeft(30, 10, 960), (Vector2{30, 950}));
    // Window y grows downwards and game y upwards, so y becomes height minus y: 960 - 10 = 950,
    // and the bottom edge, 960, becomes 0.
    EXPECT_EQ(FromTopLeft(0, 960, 960), (Vector2{0, 0}));
    Input input;
    input.BeginFrame();
    input.Apply(InputEvent::PointerMove(FromTopLeft(30, 10, 960)));
    EXPECT_EQ(input.PointerPosition(), (Vector2{30, 950}));
    EXPECT_EQ(input.TouchCount(), 0);  // hovering is not a touch
}

TEST(InputKeys, DownHeldUpAndAxes) {
    Input input;
    input.BeginFrame();
    input.Apply(InputEvent::KeyDown(Key::D));
    input.Apply(InputEvent::KeyDown(Key::Up));
    EXPECT_TRUE(input.GetKeyDown(Key::D));
    // Letter keys and arrow keys feed the same axes: D gives +1 horizontally and Up gives +1
    // vertically.
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 1.0f);
    input.BeginFrame();
    input.Apply(InputEvent::KeyDown(Key::D));  // a repeat is not a new press
    EXPECT_FALSE(input.GetKeyDown(Key::D));
    EXPECT_TRUE(input.GetKey(Key::D));
    input.Apply(InputEvent::KeyDown(Key::Left));  // left and right cancel out
    EXPECT_FLOAT_EQ(input.GetAxis(InputAxis::Horizontal), 0.0f);
    input.BeginFrame();
    input.Apply(InputEvent::KeyUp(Key::D));
    EXPECT_TRUE(input.GetKeyUp(Key::D));
    // With D released only Left remains, so the axis moves from 0 to -1.
    EXPECT_FLOAT_EQ(input.GetAxis(InputAxis::Horizontal), -1.0f);
    // An unknown axis name reads as 0.
    EXPECT_FLOAT_EQ(input.GetAxis("Unknown"), 0.0f);
}

TEST(InputKeys, ResetReleasesEverythingHeld) {
    Input input;
    input.BeginFrame();
    input.Apply(InputEvent::KeyDown(Key::W));
    input.Apply(InputEvent::PointerDown({1, 1}));
    input.BeginFrame();
    // Reset acts as a release of what is held: keys and buttons report up in this frame, so
    // listeners can finish their work. The touch ends as Canceled rather than Ended, which keeps
    // it from being taken for a tap.
    input.Reset();
    EXPECT_TRUE(input.GetKeyUp(Key::W));
    EXPECT_FALSE(input.AnyKey());
    EXPECT_TRUE(input.GetPointerUp());
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Canceled);
}

TEST(ScriptedInputTest, EventsApplyAtTheirFrame) {
    ScriptedInput script;
    // The last argument is how long the press is held: down at frame 3, up at 3 + 2 = 5. The key
    // below goes down at 1 and up at 1 + 1 = 2.
    script.Tap(3, {100, 200}, 2);
    script.PressKey(1, Key::Space, 1);
    Input input;
    std::vector<std::string> seen;
    for (int64_t frame = 0; frame <= 6; ++frame) {
        input.BeginFrame();
        // The script has to run after BeginFrame, which would otherwise wipe the signals before
        // they are read below.
        script.ApplyFrame(frame, input);
        if (input.GetKeyDown(Key::Space)) seen.push_back("space down " + std::to_string(frame));
        if (input.GetKeyUp(Key::Space)) seen.push_back("space up " + std::to_string(frame));
        if (input.GetPointerDown()) seen.push_back("down " + std::to_string(frame));
        if (input.GetPointerUp()) seen.push_back("up " + std::to_string(frame));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"space down 1", "space up 2", "down 3", "up 5"}));
    EXPECT_TRUE(script.IsFinished());
}

TEST(ScriptedInputTest, LateFramesCatchUpInOrderAndActionsRun) {
    ScriptedInput script;
    std::vector<int> order;
    // Scheduled before the action for frame 1 on purpose: the frame number decides the order, not
    // the order of the calls.
    script.ScheduleAction(2, "second", [&] { order.push_back(2); });
    script.ScheduleAction(1, "first", [&] {
        order.push_back(1);
        // Adds a step for frame 1 while frame 1 is being applied. It must run in the same
        // ApplyFrame call and still come before frame 2, which gives 1, 3, 2.
        script.ScheduleAction(1, "added while running", [&] { order.push_back(3); });
    });
    // The drag starts at frame 0 and is over by frame 5, so its moves and release arrive together
    // in the late call.
    script.Drag(0, {0, 0}, {30, 0}, 3);
    Input input;
    input.BeginFrame();
    script.ApplyFrame(0, input);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
    input.BeginFrame();
    script.ApplyFrame(5, input);  // a skipped stretch applies everything due
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(input.Touches()[0].position, (Vector2{30, 0}));
    EXPECT_TRUE(script.IsFinished());
}

}  // namespace
}  // namespace engine

// A script fed a step a frame for a long session (the bot's stick) drops the steps it applied,
// and steps scheduled ahead across that drop still apply at their frames.
TEST(ScriptedInputTest, ALongFedScriptKeepsApplyingAfterItsAppliedStepsAreDropped) {
    using namespace engine;
    ScriptedInput script;
    Input input;
    // Scheduled first but due last, so it has to stay pending while 5000 earlier steps are added
    // and used up.
    script.Schedule(5000, InputEvent::PointerDown({7, 8}));
    int moves = 0;
    for (int64_t frame = 0; frame < 5000; ++frame) {
        // The x value cycles through 0 to 499, so each frame's position differs from the one
        // before and a missed move would lower the count.
        script.Schedule(frame, InputEvent::PointerMove({static_cast<float>(frame % 500), 1}));
        input.BeginFrame();
        script.ApplyFrame(frame, input);
        if (input.PointerPosition() == Vector2{static_cast<float>(frame % 500), 1}) ++moves;
    }
    EXPECT_EQ(moves, 5000);
    // Only the press at frame 5000 is still waiting here.
    EXPECT_FALSE(script.IsFinished());
    input.BeginFrame();
    script.ApplyFrame(5000, input);
    EXPECT_TRUE(input.GetPointerDown());
    EXPECT_EQ(input.PointerPosition(), (Vector2{7, 8}));
    EXPECT_TRUE(script.IsFinished());
}
