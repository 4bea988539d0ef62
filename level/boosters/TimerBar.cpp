#include "level/boosters/TimerBar.h"

#include "engine/data/Registry.h"
#include "engine/time/Time.h"

void TimerBar::Show(float duration, bool hideAtEnd) {
    if (running_.IsValid()) StopRoutine(running_);
    if (engine::UIElementGroup* g = myUIEG.Get()) g->Show(false);
    running_ = StartRoutine(Drain(duration, hideAtEnd));
}

engine::Routine TimerBar::Drain(float duration, bool hideAtEnd) {
    const double begin = engine::Time::TimeAsDouble();
    while (true) {
        const float elapsed = static_cast<float>(engine::Time::TimeAsDouble() - begin);
        if (elapsed >= duration) break;
        if (engine::UiImage* f = fill.Get()) f->fillAmount = 1 - elapsed / duration;
        co_await engine::NextFrame{};
    }
    if (engine::UiImage* f = fill.Get()) f->fillAmount = 0;
    if (hideAtEnd)
        if (engine::UIElementGroup* g = myUIEG.Get()) g->Hide(false);
    running_ = {};
}

ENGINE_REGISTER(TimerBar) {
    type.Name("TimerBar")
        .Base<engine::Component>()
        .Field("myUIEG", &TimerBar::myUIEG, "the bar's panel group")
        .Field("fill", &TimerBar::fill, "the fill that drains");
}
