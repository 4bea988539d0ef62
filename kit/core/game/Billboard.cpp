/*
 * Gives the object the camera's own orientation in each Update, instead of aiming at the camera's
 * position.
 */
#include "kit/core/game/Billboard.h"

#include "engine/data/Registry.h"
#include "level/run/LevelManager.h"

void Billboard::Start() {
    engine::Camera* main = LevelManager::MainCamera();
    // Without a main camera at this point the handle is null, and Update leaves the rotation
    // alone.
    cam = engine::Handle<engine::Transform>(main ? main->GetTransform() : nullptr);
}

void Billboard::Update() {
    engine::Transform* c = cam.Get();
    if (!c) return;
    GetTransform()->SetRotation(engine::Quaternion::LookRotation(c->Forward(), c->Up()));
}

ENGINE_REGISTER(Billboard) { type.Name("Billboard").Base<engine::Component>(); }
