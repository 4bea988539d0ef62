#pragma once
// HomeViewCamera: gives a home screen its own view of the world. The virtual camera object is
// switched on when the screen's panel group starts showing and off when it starts hiding, so the
// camera brain blends to the hero podium, the weapon stand or back to the arenas.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/panels/UIElement.h"

class HomeViewCamera : public engine::Component {
public:
    engine::Handle<engine::UIElementGroup> screen;
    engine::Handle<engine::GameObject> virtualCamera;

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnShow();
    void OnHide();
    engine::ListenerId showListener_ = 0, hideListener_ = 0;
};
