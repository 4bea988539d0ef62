#pragma once
// TransulcentSourceGrabber: holds the loaded scene's blurred-backdrop source, so the pause menu
// and the level end screens can blur the world behind them. It looks the source up before the
// first scene loads and again on every scene load, and announces each lookup.

#include "engine/core/Event.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/BlurredBackdrop.h"

class TransulcentSourceGrabber {
public:
    // The first blurred-backdrop source of the loaded scenes, or null.
    static engine::Handle<engine::BlurredBackdropSource> BlurSource;
    // Raised after every lookup.
    static engine::Event<>& OnSourceUpdated();

    // Launch hook (before the first scene loads): looks up and follows scene loads.
    static void Initialize();
    static void OnSceneLoaded(engine::Scene scene);
    static void UpdateSource();
};
