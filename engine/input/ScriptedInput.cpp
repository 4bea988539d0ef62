/*
 * Plays input events and callbacks at chosen frames. Every scheduling helper ends in Insert, which
 * keeps the pending steps sorted by frame and then by scheduling order; ApplyFrame consumes them
 * from next_ onward, feeding events to Input and running actions.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

void ScriptedInput::Insert(Step step) {
    step.order = order_++;
    // The search starts at next_, so a step scheduled for a past frame still lands among the
    // pending ones and runs at the next opportunity.
    auto at = std::upper_bound(steps_.begin() + static_cast<std::ptrdiff_t>(next_), steps_.end(),
                               step, [](const Step& a, const Step& b) {
                                   return a.frame != b.frame ? a.frame < b.frame
                                                             : a.order < b.order;
                               });
    steps_.insert(at, std::move(step));
}

void ScriptedInput::Schedule(int64_t frame, const InputEvent& event) {
    Step s;
    s.frame = frame;
    s.event = event;
    Insert(std::move(s));
}

void ScriptedInput::ScheduleAction(int64_t frame, std::string description, Action action) {
    Step s;
    s.frame = frame;
    s.isAction = true;
    s.description = std::move(description);
    s.action = std::move(action);
    Insert(std::move(s));
}

void ScriptedInput::Tap(int64_t frame, Vector2 position, int holdFrames, int fingerId) {
    Schedule(frame, InputEvent::PointerDown(position, fingerId));
    // With a hold of 0 both events share a frame, and scheduling order keeps the down first.
    Schedule(frame + std::max(0, holdFrames), InputEvent::PointerUp(position, fingerId));
}

void ScriptedInput::Drag(int64_t frame, Vector2 from, Vector2 to, int frames, int fingerId) {
    frames = std::max(1, frames);
    Schedule(frame, InputEvent::PointerDown(from, fingerId));
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frames);
        // A drag from x 0 to 100 at frame 10 over 4 frames moves to 25, 50, 75 and 100 on frames
        // 11 to 14; the release follows the last move on frame 14.
        Schedule(frame + i, InputEvent::PointerMove(from + (to - from) * t, fingerId));
    }
    Schedule(frame + frames, InputEvent::PointerUp(to, fingerId));
}

void ScriptedInput::PressKey(int64_t frame, Key key, int holdFrames) {
    Schedule(frame, InputEvent::KeyDown(key));
    Schedule(frame + std::max(1, holdFrames), InputEvent::KeyUp(key));
}

void ScriptedInput::ApplyFrame(int64_t frame, Input& input) {
    // Actions may schedule further steps, so index rather than iterate.
    while (next_ < steps_.size() && steps_[next_].frame <= frame) {
        // Moved out, and next_ advanced, before the action runs: the action may insert steps and
        // reallocate the vector, which would leave a reference dangling.
        Step step = std::move(steps_[next_]);
        ++next_;
        if (step.isAction) {
            Log::Verbose("Scripted input: " + step.description + " at frame " +
                         std::to_string(frame));
            if (step.action) step.action();
        } else {
            input.Apply(step.event);
        }
    }
    // Applied steps are dropped once they pile up: a script fed for hours (the bot schedules a
    // stick move every frame) must not keep every step it ever played.
    if (next_ >= kDropAppliedAt) {
        steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(next_));
        next_ = 0;
    }
}

int64_t ScriptedInput::LastFrame() const {
    // Pending steps are sorted, so the last one has the highest frame; -1 means nothing is
    // pending.
    return steps_.size() > next_ ? steps_.back().frame : -1;
}

void ScriptedInput::Clear() {
    steps_.clear();
    next_ = 0;
}

}  // namespace engine
