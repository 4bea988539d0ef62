/*
 * Cycles rigid bodies through one pool in first-in, first-out order: taking appends a body to a
 * list, releasing removes the one at its front.
 */
#include "kit/pools/DynamicPoolDemo.h"

namespace NorvoKit::Demos {

void DynamicPoolDemo::Awake() { pool.Initialize(); }

void DynamicPoolDemo::TakeUnit() {
    engine::Handle<engine::Rigidbody> body = pool.RequestUnit(nullptr, true, false);
    if (!body) return;
    // Recorded before the placement, so a body taken without a spawn point can still be given
    // back.
    takenUnits.push_back(body);
    if (engine::Transform* point = spawnPoint.Get())
        body->GetTransform()->SetPositionAndRotation(point->Position(), point->Rotation());
}

void DynamicPoolDemo::ReleaseUnit() {
    if (takenUnits.empty()) return;
    pool.ReleaseUnit(takenUnits.front(), true);
    // Erased only after the release has read the front handle; from A, B, C this leaves B, C.
    takenUnits.erase(takenUnits.begin());
}

}  // namespace NorvoKit::Demos

ENGINE_REGISTER(NorvoKit::DynamicPool<engine::Rigidbody>) { NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.Rigidbody"); }
ENGINE_REGISTER(NorvoKit::Demos::DynamicPoolDemo) {
    using D = NorvoKit::Demos::DynamicPoolDemo;
    type.Name("NorvoKit.Demos.DynamicPoolDemo")
        .Base<engine::Component>()
        .Field("pool", &D::pool, "the bodies to cycle")
        .Field("spawnPoint", &D::spawnPoint, "where taken bodies appear")
        .Method("TakeUnit", &D::TakeUnit)
        .Method("ReleaseUnit", &D::ReleaseUnit);
}
