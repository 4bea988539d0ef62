/*
 * Moves a clock forward or back once per Update while it is active, and raises an event at each
 * change of state. StartTimer and ResumeTimer do the same work and differ in the event they raise;
 * neither touches the time. Update tests the limit before it adds the frame's delta, so the step
 * that crosses the limit is not caught until the next call.
 */
#include "kit/core/Timer.h"

#include "engine/data/Registry.h"
#include "engine/time/Time.h"

namespace NorvoKit {

void Timer::StartTimer() {
    active = true;
    OnStart.Invoke();
}

void Timer::PauseTimer() {
    active = false;
    OnPause.Invoke();
}

void Timer::ResumeTimer() {
    active = true;
    OnResume.Invoke();
}

void Timer::EndTimer() {
    active = false;
    // Cleared before OnEnd is raised, so a listener that calls GetTime reads 0 and not the time
    // reached.
    seconds = 0;
    OnEnd.Invoke();
}

void Timer::Update() {
    if (!active) return;
    // With a limit of 0, counting up never stops, while a countdown stops once seconds is 0 or
    // less.
    const bool reached = countdown ? seconds <= limit : (limit > 0 && seconds >= limit);
    if (reached) {
        seconds = limit;
        // Cleared before the events, so a listener may set a new time and start the timer again
        // without being overruled here.
        active = false;
        OnPause.Invoke();
        OnReachedLimit.Invoke();
        return;
    }
    const double delta = useUnscaledTime ? engine::Time::C().unscaledDeltaTime : engine::Time::C().deltaTime;
    seconds += countdown ? -delta : delta;
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::Timer) {
    using T = NorvoKit::Timer;
    type.Name("NorvoKit.Timer")
        .Base<engine::Component>()
        .Field("countdown", &T::countdown, "count down instead of up")
        .Field("useUnscaledTime", &T::useUnscaledTime, "count real time instead of game time")
        .Field("seconds", &T::seconds, "current time, seconds")
        .Field("limit", &T::limit, "the limit, seconds; counting up, 0 means none")
        .Event("OnStart", &T::OnStart)
        .Event("OnPause", &T::OnPause)
        .Event("OnResume", &T::OnResume)
        .Event("OnEnd", &T::OnEnd)
        .Event("OnReachedLimit", &T::OnReachedLimit)
        .Method("StartTimer", &T::StartTimer)
        .Method("PauseTimer", &T::PauseTimer)
        .Method("ResumeTimer", &T::ResumeTimer)
        .Method("EndTimer", &T::EndTimer);
}
