#include "level/boosters/TimerBar.h"

#include "engine/data/Registry.h"
#include "engine/time/Time.h"

void TimerBar::Show(float duration, bool hideAfterTimerEnd) { StartCountdown(duration, hideAfterTimerEnd); }

void TimerBar::StartCountdown(float duration, bool hideAfterTimerEnd) {
    if (engine::UiImage* f = fill.Get()) f->fillAmount = 1;
    isVisible_ = true;
    if (engine::UIElementGroup* g = myUIEG.Get()) g->Show(false);
    if (running_.IsValid()) StopRoutine(running_);
    running_ = StartRoutine(Drain(duration, hideAfterTimerEnd));
}

void TimerBar::Hide() {
    if (!isVisible_) return;
    if (engine::UIElementGroup* g = myUIEG.Get()) g->Hide(false);
    isVisible_ = false;
}

engine::Routine TimerBar::Drain(float duration, bool hideAfterTimerEnd) {
    float t = duration;
    while (t > 0) {
        co_await engine::NextFrame{};
        if (pause) continue;
        t -= engine::Time::DeltaTime();
        // A zero duration ends at once; the fill never divides by it.
        if (engine::UiImage* f = fill.Get()) f->fillAmount = duration > 0 && t > 0 ? t / duration : 0;
    }
    if (engine::UiImage* f = fill.Get()) f->fillAmount = 0;
    running_ = {};
    if (hideAfterTimerEnd) Hide();
}

ENGINE_REGISTER(TimerBar) {
    type.Name("TimerBar")
        .Base<engine::Component>()
        .Field("myUIEG", &TimerBar::myUIEG, "the bar's panel group")
        .Field("fill", &TimerBar::fill, "the fill that drains")
        .Field("pause", &TimerBar::pause, "the countdown stands still while set");
}
