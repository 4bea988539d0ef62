/*
 * Mirrors a timer into a text by two paths: the timer's events switch timerActive and write the
 * time at once, while Update polls in between and writes when a whole second has passed. Both
 * paths end in UpdateTime, whose stored second is what Update compares against next. OnEnable
 * subscribes and reads the counting direction, and OnDisable unsubscribes.
 */
#include "kit/ui/widgets/TimerDisplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/data/Registry.h"
#include "engine/text/Format.h"

namespace NorvoKit {

ENGINE_REGISTER(NorvoKit::TimerDisplayer) {
    engine::Registry::DefineEnum<TimerDisplayer::TimerTypes>(
        "NorvoKit.TimerDisplayer.TimerTypes",
        {{"HoursMinutesSeconds", 0}, {"MinutesSeconds", 1}, {"Seconds", 2}, {"Minutes", 3}, {"Hours", 4}});
    type.Name("NorvoKit.TimerDisplayer")
        .Base<engine::Component>()
        .Field("timer", &TimerDisplayer::timer)
        .Field("timerType", &TimerDisplayer::timerType)
        .Field("timeTXT", &TimerDisplayer::timeTXT);
}

void TimerDisplayer::OnEnable() {
    Timer* t = timer.Get();
    if (!t) return;
    Unsubscribe();
    // Remembered apart from timer, because SetTimer can replace timer while the listeners still
    // sit on the old one; Unsubscribe must reach that old one.
    subscribed_ = timer;
    listeners_[0] = t->OnStart.AddListener(this, &TimerDisplayer::OnTimerStart);
    listeners_[1] = t->OnPause.AddListener(this, &TimerDisplayer::OnTimerPause);
    listeners_[2] = t->OnResume.AddListener(this, &TimerDisplayer::OnTimerResume);
    listeners_[3] = t->OnEnd.AddListener(this, &TimerDisplayer::OnTimerEnd);
    if (t->IsActive()) timerActive = true;
    timerIsCountingDown = t->IsCountingDown();
}

void TimerDisplayer::OnDisable() { Unsubscribe(); }

void TimerDisplayer::Unsubscribe() {
    if (Timer* t = subscribed_.Get()) {
        t->OnStart.RemoveListener(listeners_[0]);
        t->OnPause.RemoveListener(listeners_[1]);
        t->OnResume.RemoveListener(listeners_[2]);
        t->OnEnd.RemoveListener(listeners_[3]);
    }
    subscribed_ = {};
}

void TimerDisplayer::SetTimer(Timer* newTimer) {
    timer = newTimer;
    timerActive = newTimer && newTimer->IsActive();
}

void TimerDisplayer::OnTimerStart() {
    timerActive = true;
    if (Timer* t = timer.Get()) UpdateTime(t->GetTime());
}

void TimerDisplayer::OnTimerPause() {
    // Written before the flag drops, so the text shows the moment of the pause and not the last
    // polled second.
    if (Timer* t = timer.Get()) UpdateTime(t->GetTime());
    timerActive = false;
}

void TimerDisplayer::OnTimerResume() {
    if (Timer* t = timer.Get()) UpdateTime(t->GetTime());
    timerActive = true;
}

// Writes no time, so the text keeps what was last shown.
void TimerDisplayer::OnTimerEnd() { timerActive = false; }

void TimerDisplayer::Update() {
    Timer* t = timer.Get();
    if (!t || !timerActive) return;
    const double s = t->GetTime();
    // With 10 shown, a countdown is rewritten once the time is 9 or less (8.98 rounds up to 9),
    // and a count up once it reaches 11.
    if (timerIsCountingDown ? s <= lastUpdatedTotalSeconds - 1 : s >= lastUpdatedTotalSeconds + 1) UpdateTime(s);
}

void TimerDisplayer::UpdateTime(double totalSeconds) {
    // One rounding step decides the second shown (down while counting up, up while counting
    // down); the split into hours, minutes and seconds is then whole-number arithmetic, so a
    // whole-second total always shows itself.
    const double whole = timerIsCountingDown ? std::ceil(totalSeconds) : std::floor(totalSeconds);
    if (timerType == TimerTypes::HoursMinutesSeconds) {
        // A time past zero shows zero; hours beyond any real timer are held where they fit.
        constexpr double kLongest = 3600.0 * std::numeric_limits<int>::max();
        // NaN is replaced before the clamp, since converting it to an integer is undefined. The
        // upper limit makes the hours fit an int.
        const auto shown = static_cast<std::int64_t>(std::isnan(whole) ? 0.0 : std::clamp(whole, 0.0, kLongest));
        // For 3723 seconds: 1 hour, a remainder of 123 that gives 2 minutes, and 3 seconds.
        const auto hours = static_cast<int>(shown / 3600);
        const auto minutes = static_cast<int>(shown % 3600 / 60);
        const auto seconds = static_cast<int>(shown % 60);
        if (engine::Text* txt = timeTXT.Get()) txt->SetText(engine::Format("{0:00}:{1:00}:{2:00}", hours, minutes, seconds));
    }
    // The rounded value is stored, not the raw time, so a late frame does not push the following
    // rewrites later.
    lastUpdatedTotalSeconds = whole;
}

}  // namespace NorvoKit
