#pragma once
// CinematicManager: the cinematic look of a short shot (the last kill of a wave). Activate fades
// the gameplay canvases (the canvas groups of objects tagged "MainCanvas") out and brings the
// cinematic bars in; Deactivate reverses it. The fade runs on real time, so slow motion and
// pauses do not stretch it. The first live manager is the Instance; a later one stays passive.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/panels/UIElement.h"

class CinematicManager : public engine::Component {
public:
    static engine::Handle<CinematicManager> Instance;
    // Real seconds of a canvas fade.
    static constexpr float kFadeDuration = 0.5f;

    engine::Handle<engine::UIElementGroup> cinematicBarsUIEG;
    std::vector<engine::Handle<engine::CanvasGroup>> mainCanvasGroups;
    engine::RoutineHandle fadeRoutine;

    void Awake() override;
    void OnDestroy() override;
    void Activate();
    void Deactivate();
    // Stops the running fade and starts one towards `alpha`.
    void ChangeMainCanvasesVisibility(float alpha);
    // Collects the canvas group of every object tagged "MainCanvas".
    void CollectMainCanvasGroups();

private:
    void OnSceneLoaded(engine::Scene scene);
    engine::Routine Fade(float target);
    engine::ListenerId sceneListener_ = 0;
};
