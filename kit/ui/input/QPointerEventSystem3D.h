#pragma once
// QPointerEventSystem3D: hover for objects of the world. Each frame it casts the ray from the
// main camera through the pointer against the detectable layers and tells the objects it starts
// and stops hitting, through the two receiver interfaces below. In single mode only the nearest
// object hovers; in multiple mode up to maxMultipleObjects along the ray do (hits beyond that are
// not seen). A scene object takes part by carrying a component that implements a receiver.
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace engine {
class Camera;
}

namespace NorvoKit {

class IQPointerEnter {
public:
    virtual ~IQPointerEnter() = default;
    virtual void OnQPointerEnter() = 0;
};

class IQPointerExit {
public:
    virtual ~IQPointerExit() = default;
    virtual void OnQPointerExit() = 0;
};

class QPointerEventSystem3D : public engine::Component {
public:
    bool detectMultipleObjects = true;
    int maxMultipleObjects = 2;
    uint32_t detectableLayers = engine::kAllLayers;
    engine::Handle<engine::Camera> cam;
    engine::Handle<engine::GameObject> curHoveredObject;
    std::vector<engine::Handle<engine::GameObject>> curHoveredObjects;
    std::vector<engine::PhysicsHit> curRayHits;
    std::vector<engine::Handle<engine::GameObject>> curRayHitList;

    // The ray's length: far beyond any level, standing in for an endless ray.
    static constexpr float kRayLength = 1e6f;

    void Start() override;
    void Update() override;

private:
    void UpdateSingle(const engine::Vector3& origin, const engine::Vector3& direction);
    void UpdateMultiple(const engine::Vector3& origin, const engine::Vector3& direction);
};

}  // namespace NorvoKit
