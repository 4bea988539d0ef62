#pragma once
// TimerBar: the HUD bar that drains over a duration (the hero's timed immunity; BoosterBar adds the
// booster's icon). Show fills it, shows its group with its animation and drains the fill to empty
// over that many seconds of scaled game time (frozen at time scale 0 or while paused), hiding the
// group at the end when asked.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"

class TimerBar : public engine::Component {
public:
    engine::Handle<engine::UIElementGroup> myUIEG;
    engine::Handle<engine::UiImage> fill;
    // The countdown stands still while set.
    bool pause = false;

    // Restarts the drain from full over `duration` seconds.
    void Show(float duration, bool hideAfterTimerEnd);
    // Hides the group with its animation when it is visible.
    void Hide();
    void SetPause(bool state) { pause = state; }
    bool IsVisible() const { return isVisible_; }
    bool IsRunning() const { return running_.IsValid(); }

protected:
    void StartCountdown(float duration, bool hideAfterTimerEnd);

private:
    engine::Routine Drain(float duration, bool hideAfterTimerEnd);
    engine::RoutineHandle running_;
    bool isVisible_ = false;
};
