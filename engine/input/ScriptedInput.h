#pragma once
// ScriptedInput: the input source of headless runs, bots and tests. It holds a queue of input
// events, each due at a frame number, and applies the ones due to an Input state at the start of
// that frame, through the same Apply path the window uses. Scheduled actions are the extension
// point for steps that are not raw device events: the UI event system adds "press the button at
// this object path" as an action that runs at its frame, so a scripted press goes through the
// same event system as a click.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

class ScriptedInput {
public:
    // A step of the script that is not a device event; runs at its frame after the frame's
    // events were applied. The description names it in logs.
    using Action = std::function<void()>;

    // Queues one event for a frame (frames count from 0, as the frame loop numbers them).
    void Schedule(int64_t frame, const InputEvent& event);
    // Queues an action for a frame.
    void ScheduleAction(int64_t frame, std::string description, Action action);

    // Pointer down at the frame and up at frame + holdFrames at the same place (0 = same frame).
    void Tap(int64_t frame, Vector2 position, int holdFrames = 0, int fingerId = 0);
    // Pointer down at `from`, moves evenly over `frames` frames, up at `to` in the last one.
    void Drag(int64_t frame, Vector2 from, Vector2 to, int frames, int fingerId = 0);
    // Key down at the frame and up at frame + holdFrames (at least 1 frame later).
    void PressKey(int64_t frame, Key key, int holdFrames = 1);

    // Applies every queued event and action due at or before this frame, in frame order and,
    // within a frame, in the order they were scheduled. Call after input.BeginFrame().
    void ApplyFrame(int64_t frame, Input& input);

    // True when nothing is left in the queue.
    bool IsFinished() const { return next_ >= steps_.size(); }
    // Frame of the last queued step, or -1 when empty.
    int64_t LastFrame() const;
    void Clear();

private:
    struct Step {
        int64_t frame = 0;
        uint64_t order = 0;
        bool isAction = false;
        InputEvent event;
        std::string description;
        Action action;
    };
    void Insert(Step step);

    // Applied steps kept before they are dropped in one go.
    static constexpr size_t kDropAppliedAt = 1024;
    std::vector<Step> steps_;  // sorted by (frame, order); steps before next_ were applied
    size_t next_ = 0;
    uint64_t order_ = 0;
};

}  // namespace engine
