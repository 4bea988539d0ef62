/*
 * Keeps one shared handle to the backdrop source current: the launch hook does the first lookup
 * and subscribes to scene loads, and each lookup replaces the handle before raising the event.
 */
#include "kit/ui/widgets/TransulcentSourceGrabber.h"

#include "engine/core/Launch.h"
#include "engine/core/World.h"

engine::Handle<engine::BlurredBackdropSource> TransulcentSourceGrabber::BlurSource;

// Built at the first call, so other static initializers can subscribe whatever their order.
engine::Event<>& TransulcentSourceGrabber::OnSourceUpdated() {
    static engine::Event<> event;
    return event;
}

void TransulcentSourceGrabber::Initialize() {
    UpdateSource();
    static engine::ListenerId listener = 0;
    // A repeated call replaces its earlier listener, leaving one lookup per scene load.
    if (listener) engine::SceneManager::sceneLoaded.RemoveListener(listener);
    listener = engine::SceneManager::sceneLoaded.AddListener(&TransulcentSourceGrabber::OnSceneLoaded);
}

void TransulcentSourceGrabber::OnSceneLoaded(engine::Scene) { UpdateSource(); }

void TransulcentSourceGrabber::UpdateSource() {
    engine::World* world = engine::World::Current();
    BlurSource = world ? world->FindObjectOfType<engine::BlurredBackdropSource>() : nullptr;
    OnSourceUpdated().Invoke();
}

namespace {
[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::BeforeSceneLoad, &TransulcentSourceGrabber::Initialize, "TransulcentSourceGrabber.Initialize");
}
