// Scene transitions: a component that covers the screen before a scene load and uncovers it
// after; the panel-based one shows and hides a UI element group.

#include "engine/data/Registry.h"
#include "kit/core/Yielders.h"
#include "kit/scenes/SceneTransition.h"

namespace NorvoKit {
namespace SceneManagement {

// Everything happens inside the call: both events fire, then the callback runs, so a scene load
// passed as the callback is requested before In returns.
void SceneTransition::In(std::function<void()> onFinished) {
    OnInStarted.Invoke();
    OnInFinished.Invoke();
    if (onFinished) onFinished();
}

void SceneTransition::Out(std::function<void()> onFinished) {
    OnOutStarted.Invoke();
    OnOutFinished.Invoke();
    if (onFinished) onFinished();
}

// Reads the panel's times once. Start calls it, and so do In and Out, because either may be called
// before Start has run and would otherwise wait 0 seconds. Without a panel both times keep their
// values, 0 by default.
void SceneTransitionUIEG::ReadDurations() {
    if (durationsRead_) return;
    durationsRead_ = true;
    if (engine::UIElementGroup* group = myUIEG.Get()) {
        hideDuration = group->TotalHideTime();
        showDuration = group->TotalShowTime();
    }
}

void SceneTransitionUIEG::Start() { ReadDurations(); }

engine::Routine SceneTransitionUIEG::WaitThen(float seconds, std::function<void()> onFinished, bool in) {
    co_await Yielders::GetWaitForSeconds(seconds);
    // The callback comes before the finished event, the reverse of the base class.
    if (onFinished) onFinished();
    if (in) OnInFinished.Invoke();
    else OnOutFinished.Invoke();
}

void SceneTransitionUIEG::In(std::function<void()> onFinished) {
    ReadDurations();
    OnInStarted.Invoke();
    if (engine::UIElementGroup* group = myUIEG.Get()) group->Show();
    // The earlier wait is stopped before its handle is overwritten. Otherwise an unfinished Out
    // would still run its callback in the middle of this In, with no handle left to stop it.
    if (visibilityEnum.IsValid()) StopRoutine(visibilityEnum);
    // With a total show time of 0.5, the callback runs about half a second after Show. The
    // callback is moved into the routine, which keeps it alive during the wait.
    visibilityEnum = StartRoutine(WaitThen(showDuration, std::move(onFinished), true));
}

void SceneTransitionUIEG::Out(std::function<void()> onFinished) {
    ReadDurations();
    OnOutStarted.Invoke();
    if (engine::UIElementGroup* group = myUIEG.Get()) group->Hide();
    if (visibilityEnum.IsValid()) StopRoutine(visibilityEnum);
    // In and Out share this one handle, which is what lets either cancel the other.
    visibilityEnum = StartRoutine(WaitThen(hideDuration, std::move(onFinished), false));
}

}  // namespace SceneManagement
}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::SceneManagement::SceneTransition) {
    using T = NorvoKit::SceneManagement::SceneTransition;
    type.Name("NorvoKit.SceneManagement.SceneTransition")
        .Base<engine::Component>()
        .Event("OnInStarted", &T::OnInStarted)
        .Event("OnInFinished", &T::OnInFinished)
        .Event("OnOutStarted", &T::OnOutStarted)
        .Event("OnOutFinished", &T::OnOutFinished);
}

ENGINE_REGISTER(NorvoKit::SceneManagement::SceneTransitionUIEG) {
    type.Name("NorvoKit.SceneManagement.SceneTransitionUIEG")
        .Base<NorvoKit::SceneManagement::SceneTransition>()
        .Field("myUIEG", &NorvoKit::SceneManagement::SceneTransitionUIEG::myUIEG, "the covering panel");
}
