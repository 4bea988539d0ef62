#pragma once
// Scene transitions: what covers the screen while the scene changes. The base transition finishes
// at once; the UI-group transition shows a covering panel for its show time (In) and hides it for
// its hide time (Out), both on game time. The last call wins: In stops a waiting Out and the other
// way round, dropping its callback.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/panels/UIElement.h"

namespace NorvoKit::SceneManagement {

class SceneTransition : public engine::Component {
public:
    engine::Event<> OnInStarted;
    engine::Event<> OnInFinished;
    engine::Event<> OnOutStarted;
    engine::Event<> OnOutFinished;

    // Covers the screen, then calls onFinished (may be empty).
    virtual void In(std::function<void()> onFinished);
    // Uncovers the screen, then calls onFinished (may be empty).
    virtual void Out(std::function<void()> onFinished);
};

class SceneTransitionUIEG : public SceneTransition {
public:
    engine::Handle<engine::UIElementGroup> myUIEG;
    engine::RoutineHandle visibilityEnum;
    float hideDuration = 0;
    float showDuration = 0;

    void Start() override;
    void In(std::function<void()> onFinished) override;
    void Out(std::function<void()> onFinished) override;

private:
    void ReadDurations();
    engine::Routine WaitThen(float seconds, std::function<void()> onFinished, bool in);
    bool durationsRead_ = false;
};

}  // namespace NorvoKit::SceneManagement
