#pragma once
// NoteSystem: the toast note: a short text that slides in, stays a few seconds of real time (it
// shows over a paused game too) and slides out. Screens use it for refusals (a locked hero or
// arena), the navigation bar for a locked cell. A new note replaces the one showing; a different
// text first hides the old one at once so its show animation plays again, while the same text
// keeps the note up and restarts its wait. A scene load hides a showing note at once.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"

class NoteSystem : public engine::Component {
public:
    // The note component created last.
    static engine::Handle<NoteSystem> Instance;

    engine::Handle<engine::UIElementGroup> uieg;
    engine::Handle<engine::Text> noteTxt;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Shows `note` for `duration` real seconds.
    void Display(const std::string& note, float duration);
    // Stops a running note and hides the group at once.
    void Hide();
    // Hides a visible note with its animation and stops its wait; nothing when hidden.
    void HideDisplay();
    bool IsShowing() const { return diplayingEnum.IsValid(); }

private:
    void OnSceneLoaded(engine::Scene scene);
    engine::Routine Displaying(float duration);
    engine::RoutineHandle diplayingEnum;
    engine::ListenerId sceneListener_ = 0;
};
