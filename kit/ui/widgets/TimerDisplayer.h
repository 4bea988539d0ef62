#pragma once
// TimerDisplayer: the text of a kit timer (wave timers, survival clocks), rewritten once per
// whole second while the timer runs. It follows the timer's start, pause, resume and end while
// enabled; other screens (end-screen partitions, the home screen) write their own times through
// UpdateTime. Only the hours-minutes-seconds form writes text ("01:02:03"); for the other forms
// the display records the whole seconds shown and leaves the text as it is.

#include "engine/ui/Text.h"
#include "kit/core/Timer.h"

namespace NorvoKit {

class TimerDisplayer : public engine::Component {
public:
    enum class TimerTypes { HoursMinutesSeconds = 0, MinutesSeconds = 1, Seconds = 2, Minutes = 3, Hours = 4 };

    engine::Handle<Timer> timer;
    TimerTypes timerType = TimerTypes::HoursMinutesSeconds;
    engine::Handle<engine::Text> timeTXT;
    bool timerActive = false;
    bool timerIsCountingDown = false;
    double lastUpdatedTotalSeconds = 0;

    void OnEnable() override;
    void OnDisable() override;
    // Rewrites the text when the timer has moved a whole second past the one shown.
    void Update() override;

    // Binds a timer; its events and countdown flag are read the next time the display is enabled.
    void SetTimer(Timer* newTimer);
    // Writes a time in seconds at once.
    void UpdateTime(double totalSeconds);

private:
    void OnTimerStart();
    void OnTimerPause();
    void OnTimerResume();
    void OnTimerEnd();
    void Unsubscribe();
    engine::Handle<Timer> subscribed_;
    engine::ListenerId listeners_[4] = {0, 0, 0, 0};
};

}  // namespace NorvoKit
