#include "services/StartupServices.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"

engine::Handle<StartupServices> StartupServices::Instance;

void StartupServices::Awake() {
    engine::World* world = engine::World::Current();
    if (Instance && Instance.Get() != this) {
        // Switched off now so the duplicate's services never wake (their Awake would start a
        // second dependency check, a second SDK start...), then destroyed at the end of the frame.
        GetGameObject()->SetActive(false);
        if (world) world->Destroy(GetGameObject());
        return;
    }
    Instance = this;
    if (world) world->SurviveLoads(GetGameObject());
}

void StartupServices::OnDestroy() {
    if (Instance.Get() == this) Instance = nullptr;
}

ENGINE_REGISTER(StartupServices) {
    // Before every other component of a scene, so a duplicate is off before its services wake.
    type.Name("StartupServices").Base<engine::Component>().ExecutionOrder(-1000);
}
