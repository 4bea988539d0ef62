/*
 * Ties a virtual camera object's active state to the showing and hiding of one panel group,
 * listening only while the component is enabled.
 */
#include "meta/home/HomeViewCamera.h"

#include "engine/data/Registry.h"

void HomeViewCamera::OnEnable() {
    if (engine::UIElementGroup* group = screen.Get()) {
        showListener_ = group->OnShowStarted.AddListener(this, &HomeViewCamera::OnShow);
        hideListener_ = group->OnHideStarted.AddListener(this, &HomeViewCamera::OnHide);
        // The events report changes only, so the camera is first matched to the group's present
        // state; a screen already visible at this point would otherwise stay without its view.
        if (engine::GameObject* cam = virtualCamera.Get()) cam->SetActive(group->IsVisible());
    }
}

void HomeViewCamera::OnDisable() {
    if (engine::UIElementGroup* group = screen.Get()) {
        group->OnShowStarted.RemoveListener(showListener_);
        group->OnHideStarted.RemoveListener(hideListener_);
    }
    // Cleared even when the group is gone, so no stale id is kept for the next enable.
    showListener_ = hideListener_ = 0;
}

void HomeViewCamera::OnShow() {
    if (engine::GameObject* cam = virtualCamera.Get()) cam->SetActive(true);
}

void HomeViewCamera::OnHide() {
    if (engine::GameObject* cam = virtualCamera.Get()) cam->SetActive(false);
}

ENGINE_REGISTER(HomeViewCamera) {
    using T = HomeViewCamera;
    type.Name("HomeViewCamera")
        .Base<engine::Component>()
        .Field("screen", &T::screen, "the screen's panel group")
        .Field("virtualCamera", &T::virtualCamera, "the screen's virtual camera object");
}
