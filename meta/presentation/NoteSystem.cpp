/*
 * Shows one short text at a time and hides it after a wait that runs as a routine. diplayingEnum
 * is the handle of that wait and doubles as the "showing" state, so each path that ends a note
 * also clears it.
 */
#include "meta/presentation/NoteSystem.h"

#include "engine/data/Registry.h"

engine::Handle<NoteSystem> NoteSystem::Instance;

void NoteSystem::Awake() { Instance = engine::Handle<NoteSystem>(this); }

void NoteSystem::OnEnable() { sceneListener_ = engine::SceneManager::sceneLoaded.AddListener(this, &NoteSystem::OnSceneLoaded); }

void NoteSystem::OnDisable() {
    engine::SceneManager::sceneLoaded.RemoveListener(sceneListener_);
    sceneListener_ = 0;
}

void NoteSystem::OnSceneLoaded(engine::Scene) {
    if (engine::UIElementGroup* group = uieg.Get(); group && group->IsVisible()) Hide();
}

void NoteSystem::Display(const std::string& note, float duration) {
    // The old wait has to stop first: a 3-second note replaced after 2 seconds would otherwise
    // hide its successor 1 second later.
    if (diplayingEnum.IsValid()) StopRoutine(diplayingEnum);
    diplayingEnum = {};
    engine::Text* text = noteTxt.Get();
    engine::UIElementGroup* group = uieg.Get();
    // Compared before SetText below, which would make the two texts equal.
    if (group && text && text->text != note) group->Hide(true);
    if (text) text->SetText(note);
    diplayingEnum = StartRoutine(Displaying(duration));
}

engine::Routine NoteSystem::Displaying(float duration) {
    if (engine::UIElementGroup* group = uieg.Get()) group->Show(false);
    co_await engine::WaitForSecondsRealtime(duration);
    if (engine::UIElementGroup* group = uieg.Get()) group->Hide(false);
    // The routine ends by itself here, so it clears its own handle; otherwise IsShowing could go
    // on reporting a finished note.
    diplayingEnum = {};
}

void NoteSystem::Hide() {
    if (diplayingEnum.IsValid()) StopRoutine(diplayingEnum);
    diplayingEnum = {};
    if (engine::UIElementGroup* group = uieg.Get()) group->Hide(true);
}

void NoteSystem::HideDisplay() {
    engine::UIElementGroup* group = uieg.Get();
    if (!group || !group->IsVisible()) return;
    group->Hide(false);
    if (diplayingEnum.IsValid()) StopRoutine(diplayingEnum);
    diplayingEnum = {};
}

ENGINE_REGISTER(NoteSystem) {
    using T = NoteSystem;
    type.Name("NoteSystem")
        .Base<engine::Component>()
        .Field("uieg", &T::uieg, "the note's panel, shown and hidden with its animation")
        .Field("noteTxt", &T::noteTxt, "the note's text")
        .Method("Hide", &T::Hide)
        .Method("HideDisplay", &T::HideDisplay);
}
