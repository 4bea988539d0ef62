/*
 * Fades the gameplay canvases and moves the cinematic bars the opposite way. Awake claims the
 * Instance, collects the canvas groups and listens for scene loads, which rebuild the list.
 * Activate and Deactivate both go through ChangeMainCanvasesVisibility, whose single routine
 * writes one shared alpha to the collected groups frame by frame.
 */
#include "level/run/CinematicManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "level/run/LevelManager.h"

engine::Handle<CinematicManager> CinematicManager::Instance;

void CinematicManager::Awake() {
    // A manager that finds a live Instance returns before adding a listener, so its sceneListener_
    // stays 0 and OnDestroy has nothing to remove.
    if (Instance) return;
    Instance = engine::Handle<CinematicManager>(this);
    CollectMainCanvasGroups();
    sceneListener_ = engine::SceneManager::sceneLoaded.AddListener(
        [self = engine::Handle<CinematicManager>(this)](engine::Scene scene) {
            if (CinematicManager* m = self.Get()) m->OnSceneLoaded(scene);
        });
}

void CinematicManager::OnDestroy() {
    if (sceneListener_) engine::SceneManager::sceneLoaded.RemoveListener(sceneListener_);
    sceneListener_ = 0;
}

// Rebuilding the list drops handles to canvases that went away with the previous scene.
void CinematicManager::OnSceneLoaded(engine::Scene /*scene*/) { CollectMainCanvasGroups(); }

void CinematicManager::CollectMainCanvasGroups() {
    mainCanvasGroups.clear();
    for (engine::GameObject* o : engine::World::Current()->FindGameObjectsWithTag(LevelManager::kMainCanvasTag))
        if (engine::CanvasGroup* g = o->GetComponent<engine::CanvasGroup>()) mainCanvasGroups.emplace_back(g);
}

void CinematicManager::Activate() {
    ChangeMainCanvasesVisibility(0);
    if (engine::UIElementGroup* bars = cinematicBarsUIEG.Get()) bars->Show(false);
}

void CinematicManager::Deactivate() {
    ChangeMainCanvasesVisibility(1);
    if (engine::UIElementGroup* bars = cinematicBarsUIEG.Get()) bars->Hide(false);
}

void CinematicManager::ChangeMainCanvasesVisibility(float alpha) {
    // Two fades at once would write different alphas to the same groups in each frame.
    if (fadeRoutine.IsValid()) StopRoutine(fadeRoutine);
    fadeRoutine = StartRoutine(Fade(alpha));
}

engine::Routine CinematicManager::Fade(float target) {
    engine::CanvasGroup* first = mainCanvasGroups.empty() ? nullptr : mainCanvasGroups.front().Get();
    if (!first) co_return;
    // The first group's current alpha is the start for the whole set, so a fade reversed at 0.5
    // continues from 0.5 instead of jumping.
    const float start = first->alpha;
    const double begin = engine::Time::RealtimeAsDouble();
    while (true) {
        const float elapsed = static_cast<float>(engine::Time::RealtimeAsDouble() - begin);
        if (elapsed >= kFadeDuration) break;
        // Fading from 1 to 0, after 0.125 s the fraction is 0.125 / 0.5 = 0.25 and the alpha 1 -
        // 0.25 = 0.75.
        const float a = start + (target - start) * std::clamp(elapsed / kFadeDuration, 0.0f, 1.0f);
        for (const auto& g : mainCanvasGroups)
            if (engine::CanvasGroup* cg = g.Get()) cg->alpha = a;
        co_await engine::NextFrame{};
    }
    // The loop leaves without writing once the time is up, so the exact target has to be set here.
    for (const auto& g : mainCanvasGroups)
        if (engine::CanvasGroup* cg = g.Get()) cg->alpha = target;
    fadeRoutine = {};
}

ENGINE_REGISTER(CinematicManager) {
    using T = CinematicManager;
    type.Name("CinematicManager")
        .Base<engine::Component>()
        .Field("cinematicBarsUIEG", &T::cinematicBarsUIEG, "the cinematic bars' panel group")
        .Method("Activate", &T::Activate)
        .Method("Deactivate", &T::Deactivate)
        .Method("ChangeMainCanvasesVisibility", &T::ChangeMainCanvasesVisibility);
}
