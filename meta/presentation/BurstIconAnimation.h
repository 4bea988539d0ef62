#pragma once
// One icon of a reward burst, shared by the reward fly-to-bar service and the older kit's
// consumables: the icon pops in after its spawn delay, waits its hide delay, flies to the bar's
// icon when there is one (reporting the landing, which makes the bar pulse), then shrinks away,
// with the burst's sounds on the way. The two differ only in the clock: the fly-to-bar service
// plays over a stopped game on real time, the older consumables on game time.

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Random.h"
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

// Shrinks a burst's icons to nothing and scatters them within `radius` of the canvas's pivot (or
// of the settings' own position), where they pop in.
inline void ScatterBurstIcons(const std::vector<engine::Handle<engine::RectTransform>>& units, engine::RectTransform* canvas,
                              const QCasualGameKit::ConsumableIncreaseAnimationData& a, float radius, engine::RandomStream& random) {
    engine::Vector3 centre{};
    if (canvas) centre = PivotWorld(canvas);
    if (a.ShowingUnitsCustomPosition) centre = {a.ShowingUnitsCustomPosition->x, a.ShowingUnitsCustomPosition->y, centre.z};
    for (const auto& u : units) {
        engine::RectTransform* rt = u.Get();
        if (!rt) continue;
        rt->SetLocalScale({0, 0, 0});
        engine::Vector2 p{centre.x, centre.y};
        if (radius > 0.0001f) p = p + random.InsideUnitCircle() * radius;
        PlaceAtWorld(rt, p);
    }
}

// When the bar's count starts moving after a burst of `n` icons begins, and over how many seconds
// it spreads.
struct BurstCountTiming {
    float delay = 0;
    float spread = 0;
};
inline BurstCountTiming CountTiming(const QCasualGameKit::ConsumableIncreaseAnimationData& a, int n) {
    if (n == 0) return {};
    const int k = std::max(n - 1, 0);
    const float move = a.MoveToBar ? a.HidingUnitsMovementDuration : 0;
    if (a.UnitsHideStartBehaviour == QCasualGameKit::HideStartBehaviour::AfterAllShow)
        return {a.ShowingSignleUnitDuration + a.ShowingUnitsInterval * k + a.HidingUnitsDelay + move, a.HidingUnitsInterval * k};
    return {a.ShowingSignleUnitDuration + a.HidingUnitsDelay + move, a.ShowingUnitsInterval * k};
}

// Icon `i` of a burst of `n`: its delays, target, mark and whether it sounds (a sound after every
// `SingleUnitSoundSkips` silent icons; `lastSounded` carries the last one that did).
inline BurstIconRun IconRun(const QCasualGameKit::ConsumableIncreaseAnimationData& a, engine::Handle<engine::RectTransform> unit,
                            int i, int n, std::optional<engine::Vector3> target, int& lastSounded) {
    BurstIconRun run;
    run.unit = unit;
    run.spawnDelay = a.ShowingUnitsInterval * i;
    run.hideDelay = a.UnitsHideStartBehaviour == QCasualGameKit::HideStartBehaviour::AfterSelfShow
                        ? a.HidingUnitsDelay
                        : a.HidingUnitsDelay + a.ShowingUnitsInterval * (n - 1 - i) + a.HidingUnitsInterval * i;
    run.target = target;
    run.mark = i == 0 ? 0 : (i == n - 1 ? 1 : -1);
    run.sound = i - lastSounded > a.SingleUnitSoundSkips;
    if (run.sound) lastSounded = i;
    return run;
}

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
