#pragma once
// NoteSystem: the toast note of a screen: a short text that slides in, stays a few seconds of
// real time (it shows over a paused game too) and slides out. A new note replaces the one
// showing; a different text first hides the old one at once so the two never read as one.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"

class NoteSystem : public engine::Component {
public:
    // The note component created last.
    static engine::Handle<NoteSystem> Instance;

    engine::Handle<engine::UIElementGroup> noteGroup;
    engine::Handle<engine::Text> noteText;

    void Awake() override;
    // Shows the note for `duration` real seconds.
    void Display(const std::string& note, float duration);
    bool IsShowing() const { return showing_.IsValid(); }

private:
    engine::Routine HideAfter(float duration);
    engine::RoutineHandle showing_;
};
