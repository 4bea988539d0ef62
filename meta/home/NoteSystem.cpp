/*
 * Shows one note at a time: Display swaps the text, shows the panel and starts HideAfter, whose
 * routine handle doubles as the showing flag.
 */
#include "meta/home/NoteSystem.h"

#include "engine/data/Registry.h"

engine::Handle<NoteSystem> NoteSystem::Instance;

void NoteSystem::Awake() { Instance = engine::Handle<NoteSystem>(this); }

void NoteSystem::Display(const std::string& note, float duration) {
    // Without this the earlier note's timer would hide the new note too soon.
    if (showing_.IsValid()) StopRoutine(showing_);
    showing_ = {};
    engine::Text* text = noteText.Get();
    engine::UIElementGroup* group = noteGroup.Get();
    // Repeating the same text skips this hide, so the note stays up and only its time starts over.
    if (group && text && text->text != note) group->Hide(true);
    if (text) text->SetText(note);
    if (group) group->Show(false);
    showing_ = StartRoutine(HideAfter(duration));
}

engine::Routine NoteSystem::HideAfter(float duration) {
    co_await engine::WaitForSecondsRealtime(duration);
    if (engine::UIElementGroup* group = noteGroup.Get()) group->Hide(false);
    // Ends what IsShowing reports.
    showing_ = {};
}

ENGINE_REGISTER(NoteSystem) {
    using T = NoteSystem;
    type.Name("NoteSystem")
        .Base<engine::Component>()
        .Field("noteGroup", &T::noteGroup, "the note's panel, shown and hidden with its animation")
        .Field("noteText", &T::noteText, "the note's text");
}
