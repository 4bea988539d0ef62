#pragma once
// TimerBar: the HUD bar that drains over a duration (the hero's timed immunity, the boosters).
// Show fills it, shows its group, drains the fill to empty over that many seconds of game time
// and hides the group at the end when asked.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"

class TimerBar : public engine::Component {
public:
    engine::Handle<engine::UIElementGroup> myUIEG;
    engine::Handle<engine::UiImage> fill;

    // Restarts the drain from full over `duration` seconds.
    void Show(float duration, bool hideAtEnd);
    bool IsRunning() const { return running_.IsValid(); }

private:
    engine::Routine Drain(float duration, bool hideAtEnd);
    engine::RoutineHandle running_;
};
