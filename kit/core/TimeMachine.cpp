/*
 * Passes time-scale requests to one shared influence receiver and applies what it reports back to
 * the engine. Callers go in through the set and remove functions, and the engine's scale is
 * written only in the receiver's callbacks.
 */
#include "kit/core/TimeMachine.h"

#include "engine/data/Registry.h"
#include "engine/time/Time.h"

namespace NorvoKit {

bool TimeMachine::prioritizeLowerScale = true;

// The local static is built on the first call, so a request made during start-up does not depend
// on the initialization order of other files.
InfluenceReceiver<float>& TimeMachine::influenceReceiver() {
    static InfluenceReceiver<float> receiver(
        [](const float& n, const float& o) { return ShouldReplace(n, o); },
        [](const float& scale) { OnActiveInfluenceUpdated(scale); },
        [](const std::string& id, const float& scale) { OnActiveControllerUpdated(id, scale); },
        [] { OnAllInfluencesCleared(); });
    return receiver;
}

void TimeMachine::SetTimeScale(const std::string& controllerId, float timeScale) {
    influenceReceiver().SetInfluence(controllerId, timeScale);
}
void TimeMachine::RemoveTimeScaleControl(const std::string& controllerId) {
    influenceReceiver().RemoveInfluence(controllerId);
}
void TimeMachine::RemoveAllTimeScaleControls() { influenceReceiver().RemoveAllInfluences(); }

// The comparison is strict, so an equal scale does not replace the old one. With lower scales
// preferred, 0.2 replaces 0.5 but 1 does not.
bool TimeMachine::ShouldReplace(float newScale, float oldScale) {
    return prioritizeLowerScale ? newScale < oldScale : newScale > oldScale;
}
void TimeMachine::OnActiveInfluenceUpdated(float timeScale) { engine::Time::SetTimeScale(timeScale); }
// Empty because the scale is applied in OnActiveInfluenceUpdated and the id is not needed for it.
void TimeMachine::OnActiveControllerUpdated(const std::string&, float) {}
void TimeMachine::OnAllInfluencesCleared() { engine::Time::SetTimeScale(1.0f); }

}  // namespace NorvoKit

ENGINE_REGISTER(TimeMachineBridge) {
    type.Name("TimeMachineBridge")
        .Base<engine::Component>()
        .Field("controllerId", &TimeMachineBridge::controllerId, "the id this bridge requests under")
        .Method("SetTimeScale", &TimeMachineBridge::SetTimeScale)
        .Method("RemoveTimeScaleControl", &TimeMachineBridge::RemoveTimeScaleControl);
}
