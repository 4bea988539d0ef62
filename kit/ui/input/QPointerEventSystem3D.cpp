/*
 * Turns one ray per frame into enter and exit calls by comparing what it hits now with what was
 * hovered before. Update builds the ray from the camera and the pointer and hands it to one of two
 * paths: the single path remembers one object, the multiple path a list. Without a camera or input
 * the frame is skipped and the hover state stays as it is.
 */
#include "kit/ui/input/QPointerEventSystem3D.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"

namespace NorvoKit {

namespace {

template <class I>
I* Receiver(engine::GameObject* o) {
    // Null, or an object without the receiver, gives nullptr, so Enter and Exit need no check by
    // their callers.
    return o ? o->GetComponent<I>() : nullptr;
}

void Enter(engine::GameObject* o) {
    if (IQPointerEnter* r = Receiver<IQPointerEnter>(o)) r->OnQPointerEnter();
}
void Exit(engine::GameObject* o) {
    if (IQPointerExit* r = Receiver<IQPointerExit>(o)) r->OnQPointerExit();
}

bool Contains(const std::vector<engine::Handle<engine::GameObject>>& list, const engine::GameObject* o) {
    return std::any_of(list.begin(), list.end(), [o](const auto& h) { return h.Get() == o; });
}

}  // namespace

void QPointerEventSystem3D::Start() {
    if (!cam.Get()) cam = engine::Camera::Main();
}

void QPointerEventSystem3D::Update() {
    engine::Camera* camera = cam.Get();
    const engine::Input* input = engine::EventSystem::GetInput();
    if (!camera || !input) return;
    const engine::Vector2 p = input->PointerPosition();
    const engine::CameraRay ray =
        camera->Projection(engine::Screen::Width(), engine::Screen::Height()).ScreenPointToRay({p.x, p.y, 0});
    if (detectMultipleObjects) UpdateMultiple(ray.origin, ray.direction);
    else UpdateSingle(ray.origin, ray.direction);
}

void QPointerEventSystem3D::UpdateSingle(const engine::Vector3& origin, const engine::Vector3& direction) {
    engine::PhysicsHit hit;
    if (engine::Physics::Raycast(origin, direction, kRayLength, &hit, detectableLayers)) {
        engine::GameObject* now = hit.GetGameObject();
        // Nothing is called while the same object stays hit. On a change the old object hears its
        // exit before the new one its enter.
        if (now != curHoveredObject.Get()) {
            Exit(curHoveredObject.Get());
            Enter(now);
            curHoveredObject = now;
        }
        return;
    }
    Exit(curHoveredObject.Get());
    curHoveredObject = nullptr;
}

void QPointerEventSystem3D::UpdateMultiple(const engine::Vector3& origin, const engine::Vector3& direction) {
    // Sized anew each frame, so a changed maximum counts at once; a negative one becomes 0, which
    // skips the cast and ends all hovering below.
    curRayHits.assign(static_cast<size_t>(std::max(0, maxMultipleObjects)), engine::PhysicsHit{});
    curRayHitList.clear();
    const int count = curRayHits.empty() ? 0
                                         : engine::Physics::RaycastAll(origin, direction, kRayLength, curRayHits.data(),
                                                                       static_cast<int>(curRayHits.size()), detectableLayers);
    if (count == 0) {
        for (const auto& h : curHoveredObjects) Exit(h.Get());
        curHoveredObjects.clear();
        return;
    }
    for (int i = 0; i < count; ++i) {
        engine::GameObject* o = curRayHits[static_cast<size_t>(i)].GetGameObject();
        curRayHitList.emplace_back(o);
        // An object hit twice along the ray is entered once, since its first hit puts it in the
        // list.
        if (!Contains(curHoveredObjects, o)) {
            Enter(o);
            curHoveredObjects.emplace_back(o);
        }
    }
    // Runs after the enters: with A and B hovered and B and C hit, C is entered, then A exits, and
    // B and C remain. The index stays put after an erase, because the next entry has moved into
    // that place.
    for (size_t i = 0; i < curHoveredObjects.size();) {
        engine::GameObject* o = curHoveredObjects[i].Get();
        if (!Contains(curRayHitList, o)) {
            Exit(o);
            curHoveredObjects.erase(curHoveredObjects.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::QPointerEventSystem3D) {
    using Q = NorvoKit::QPointerEventSystem3D;
    type.Name("NorvoKit.QPointerEventSystem3D")
        .Base<engine::Component>()
        .Field("detectMultipleObjects", &Q::detectMultipleObjects, "every object along the ray hovers, up to the maximum")
        .Field("maxMultipleObjects", &Q::maxMultipleObjects, "how many hits along the ray are seen")
        .Field("detectableLayers", &Q::detectableLayers, "layer mask of the objects that can hover");
}
