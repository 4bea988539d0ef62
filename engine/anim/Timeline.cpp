/*
 * Runs a clock over the asset's duration; Update alone decides whether it wraps or ends.
 */
#include "engine/anim/Timeline.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Timeline::SetAsset(TimelineAsset asset) {
    asset_ = std::move(asset);
    playing_ = false;
    time_ = 0;
}

void Timeline::Play() { playing_ = true; }

void Timeline::Stop() {
    playing_ = false;
    time_ = 0;
}

void Timeline::SetTime(float t) { time_ = std::clamp(t, 0.0f, asset_.duration); }

void Timeline::Update(float dt) {
    // Written as a negation so that a NaN dt is rejected too.
    if (!playing_ || !(dt >= 0)) return;
    time_ += dt;
    if (time_ < asset_.duration) return;
    if (asset_.loop && asset_.duration > 0) {
        // Keeps the overshoot: 7.5 seconds into a 3.5-second loop resumes at 0.5.
        time_ = std::fmod(time_, asset_.duration);
        return;
    }
    // State is reset before the handler runs, so a Play call inside it starts from 0 and is not
    // undone.
    playing_ = false;
    time_ = 0;
    if (ended_) {
        auto handler = ended_;  // the handler may replace itself or play again
        handler();
    }
}

}  // namespace engine
