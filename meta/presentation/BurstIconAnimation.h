#pragma once
// One icon of a reward burst, shared by the reward fly-to-bar service and the older kit's
// consumables: the icon pops in after its spawn delay, waits its hide delay, flies to the bar's
// icon when there is one (reporting the landing, which makes the bar pulse), then shrinks away,
// with the burst's sounds on the way. The two differ only in the clock: the fly-to-bar service
// plays over a stopped game on real time, the older consumables on game time.

#include <algorithm>
#include <functional>
#include <optional>

#include "engine/core/Routine.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/ui/widgets/ConsumableIncreaseAnimationData.h"
#include "meta/presentation/UiPlacement.h"

namespace presentation {

// The clock a burst runs on.
enum class BurstClock { Game, Real };

// What one icon of a burst does.
struct BurstIconRun {
    engine::Handle<engine::RectTransform> unit;
    float spawnDelay = 0;  // seconds before it pops in
    float hideDelay = 0;   // seconds shown before it leaves
    std::optional<engine::Vector3> target;  // the bar's icon (world position); none: it shrinks in place
    int mark = -1;  // 0 first, 1 last, -1 others; the first plays the group's sounds
    bool sound = false;  // plays the single icon's sounds
};

namespace burst_detail {
inline double Now(BurstClock clock) {
    return clock == BurstClock::Real ? engine::Time::RealtimeAsDouble() : engine::Time::TimeAsDouble();
}
inline float Ease(BurstClock clock, double start, float duration, const NorvoKit::EasingType& easing) {
    const float t = std::clamp(static_cast<float>((Now(clock) - start) / duration), 0.0f, 1.0f);
    return NorvoKit::MotionEquations::GetEaseFloat(t, easing);
}
inline void PlaySound(const NorvoKit::SFXClip& clip) {
    if (clip.Clip().IsSet()) NorvoKit::SFXPlayer::Play(clip);
}
inline void SetScale(engine::RectTransform* rt, engine::Vector3 s) {
    if (rt) rt->SetLocalScale(s);
}
inline engine::Vector3 Lerp3(engine::Vector3 a, engine::Vector3 b, float t) { return engine::Vector3::LerpUnclamped(a, b, t); }
inline const QCasualGameKit::ConsumableIncreaseAnimationData& SettingsOf(const QCasualGameKit::ConsumableIncreaseAnimationData& d) {
    return d;
}
inline const QCasualGameKit::ConsumableIncreaseAnimationData& SettingsOf(const QCasualGameKit::ConsumableIncreaseAnimationData* d) {
    return *d;
}
}  // namespace burst_detail

// Plays one icon of a burst on `clock`. `settings` is the burst's animation settings, held by
// value (a copy kept for the flight) or by pointer (read live; the pointee must outlive the
// routine, as its host's data does). `landed` is raised as the icon reaches the target and must
// outlive the routine too. `finished` is called with the icon (null once it is gone) as the
// routine ends.
template <class Settings>
engine::Routine AnimateBurstIcon(Settings settings, BurstIconRun run, BurstClock clock, bool* landed,
                                 std::function<void(engine::RectTransform*)> finished = {}) {
    using namespace burst_detail;
    const QCasualGameKit::ConsumableIncreaseAnimationData& a = SettingsOf(settings);
    if (run.spawnDelay > 0.0001f) {
        if (clock == BurstClock::Real) co_await engine::WaitForSecondsRealtime(run.spawnDelay);
        else co_await engine::WaitForSeconds(run.spawnDelay);
    }
    if (run.sound) PlaySound(a.SingleUnitShowAC);
    if (run.mark == 0) PlaySound(a.GroupShowAC);
    if (a.ShowingSignleUnitDuration > 0.0001f) {
        const double start = Now(clock);
        while (Now(clock) < start + a.ShowingSignleUnitDuration) {
            SetScale(run.unit.Get(), a.ShowingUnitsScale * Ease(clock, start, a.ShowingSignleUnitDuration, a.ShowEasingType));
            co_await engine::NextFrame{};
        }
    }
    SetScale(run.unit.Get(), {1, 1, 1});
    if (run.hideDelay > 0.0001f) {
        if (clock == BurstClock::Real) co_await engine::WaitForSecondsRealtime(run.hideDelay);
        else co_await engine::WaitForSeconds(run.hideDelay);
    }
    if (run.target) {
        if (run.sound) PlaySound(a.SingleUnitMoveAC);
        if (run.mark == 0) PlaySound(a.GroupMoveAC);
        engine::RectTransform* rt = run.unit.Get();
        const engine::Vector3 from = rt ? PivotWorld(rt) : engine::Vector3{};
        if (a.HidingUnitsMovementDuration > 0.0001f) {
            const double start = Now(clock);
            while (Now(clock) < start + a.HidingUnitsMovementDuration) {
                const float e = Ease(clock, start, a.HidingUnitsMovementDuration, a.MoveEasingType);
                if ((rt = run.unit.Get())) {
                    const engine::Vector3 p = Lerp3(from, *run.target, e);
                    PlaceAtWorld(rt, {p.x, p.y});
                    rt->SetLocalScale(Lerp3(a.ShowingUnitsScale, a.ReachBarUnitsScale, e));
                }
                co_await engine::NextFrame{};
            }
        }
        if ((rt = run.unit.Get())) PlaceAtWorld(rt, {run.target->x, run.target->y});
        if (landed) *landed = true;
    }
    if (run.sound) PlaySound(a.SingleUnitHideAC);
    if (run.mark == 0) PlaySound(a.GroupHideAC);
    if (a.HidingSignleUnitDuration > 0.0001f) {
        const double start = Now(clock);
        while (Now(clock) < start + a.HidingSignleUnitDuration) {
            SetScale(run.unit.Get(), Lerp3({1, 1, 1}, {0, 0, 0}, Ease(clock, start, a.HidingSignleUnitDuration, a.HideEasingType)));
            co_await engine::NextFrame{};
        }
    }
    SetScale(run.unit.Get(), {0, 0, 0});
    if (finished) finished(run.unit.Get());
}

}  // namespace presentation
