#pragma once
// LogoManager: the splash's optional second logo. At the end of the first logo (wired in the
// scene) it fades the second logo's image through its opacity curve over secondLogoLength
// seconds of game time and, when asked to, then switches straight to the next scene without a
// transition. The game's splash adds secondLogoLength to its logo wait.

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class Graphic;
}

class LogoManager : public engine::Component {
public:
    int nextSceneBuildIndex = 1;
    float secondLogoLength = 1.5f;  // seconds of game time
    engine::Handle<engine::Graphic> secondLogoImage;
    engine::AnimationCurve logoAlphaCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    bool useSecondLogo = false;
    bool loadNextScene = false;

    // Plays the second logo when it is used; else switches scenes when asked to.
    void StartSecondLogo();

private:
    engine::Routine SecondLogoRoutine();
    void SetLogoAlpha(float alpha);
};
