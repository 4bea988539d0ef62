#pragma once
// TimeMachine: the one arbiter of the game's time scale. Every popup, ad, cinematic or slow-motion
// shot that pauses or slows the game sets a scale under its own controller id ("pauseMenu",
// "enemiesHandlerSlowMo", "ads"...) and removes it when done; the lowest requested scale wins and
// with no request the scale is 1. Nothing else in the game changes the engine's time scale.
// TimeMachineBridge lets scenes wire time-scale requests to buttons and events.

#include <string>

#include "engine/core/Component.h"
#include "kit/core/InfluenceReceiver.h"

namespace NorvoKit {

class TimeMachine {
public:
    // The requests; created at first use.
    static InfluenceReceiver<float>& influenceReceiver();
    // Lower scales win; no code changes it.
    static bool prioritizeLowerScale;

    static void SetTimeScale(const std::string& controllerId, float timeScale);
    static void RemoveTimeScaleControl(const std::string& controllerId);
    static void RemoveAllTimeScaleControls();

    // The receiver's callbacks.
    static bool ShouldReplace(float newScale, float oldScale);
    static void OnActiveInfluenceUpdated(float timeScale);
    static void OnActiveControllerUpdated(const std::string& controllerId, float timeScale);
    static void OnAllInfluencesCleared();
};

}  // namespace NorvoKit

class TimeMachineBridge : public engine::Component {
public:
    std::string controllerId;

    void SetTimeScale(float timeScale) { NorvoKit::TimeMachine::SetTimeScale(controllerId, timeScale); }
    void RemoveTimeScaleControl() { NorvoKit::TimeMachine::RemoveTimeScaleControl(controllerId); }
};
