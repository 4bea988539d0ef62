#pragma once
// Timer: a count-up or countdown clock component with a limit and events, used by HUD timers and
// timed features. Counting down, it stops once the time is at or below the limit; counting up it
// stops at a limit above 0 (0 means none). The limit is noticed in the frame after it was
// crossed, and the time is then set back to the limit exactly.

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace NorvoKit {

class Timer : public engine::Component {
public:
    bool countdown = false;
    bool useUnscaledTime = false;  // count real time, going on while the game is paused
    engine::Event<> OnStart;
    engine::Event<> OnPause;
    engine::Event<> OnResume;
    engine::Event<> OnEnd;
    engine::Event<> OnReachedLimit;
    bool active = false;
    double seconds = 0;
    double limit = 0;

    // Starts counting from the current time (set it first with SetTime).
    void StartTimer();
    void PauseTimer();
    void ResumeTimer();
    // Stops and sets the time back to 0.
    void EndTimer();
    void SetLimit(double newLimit) { limit = newLimit; }
    void SetTime(double time) { seconds = time; }
    double GetTime() const { return seconds; }
    bool IsActive() const { return active; }
    bool IsCountingDown() const { return countdown; }

    void Update() override;
};

}  // namespace NorvoKit
