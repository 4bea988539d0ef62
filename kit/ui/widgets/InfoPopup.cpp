/*
 * Display fills the texts, swaps the previous button listeners for new ones, shows the panel and
 * may then take a pause under one fixed time-scale id. An answered button, the panel's hidden
 * event and the popup's destruction each lift that pause, and isPaused records whether it is still
 * held. Stored actions and listener ids last until the next unbind, which comes from the panel
 * hiding, from another display or from destruction.
 */
#include "kit/ui/widgets/InfoPopup.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "kit/core/TimeMachine.h"

ENGINE_REGISTER(InfoPopup) {
    type.Name("InfoPopup")
        .Base<engine::Component>()
        .Field("pauseGame", &InfoPopup::pauseGame, "every display pauses game time")
        .Field("uieg", &InfoPopup::uieg, "the popup's panel")
        .Field("title", &InfoPopup::title)
        .Field("description", &InfoPopup::description)
        .Field("confirmBtn", &InfoPopup::confirmBtn)
        .Field("confirmLabel", &InfoPopup::confirmLabel)
        .Field("defaultConfirmLabel", &InfoPopup::defaultConfirmLabel, "shown for the label \"Ok\"")
        .Field("cancelBtn", &InfoPopup::cancelBtn)
        .Field("cancelLabel", &InfoPopup::cancelLabel)
        .Field("defaultCancelLabel", &InfoPopup::defaultCancelLabel, "shown for the label \"Cancel\"");
}

engine::Handle<InfoPopup> InfoPopup::instance_;

InfoPopup* InfoPopup::Instance() { return instance_.Get(); }

void InfoPopup::Awake() {
    instance_ = engine::Handle<InfoPopup>(this);
    if (engine::UIElementGroup* group = uieg.Get()) hideListener_ = group->OnHidden.AddListener(this, &InfoPopup::OnHide);
}

// The panel and the buttons are separate objects held by handle and may already be gone, so each
// is checked before its listener is removed.
void InfoPopup::OnDestroy() {
    if (engine::UIElementGroup* group = uieg.Get()) group->OnHidden.RemoveListener(hideListener_);
    UnbindActions();
    // A popup destroyed while it holds the pause (its scene unloading) lets the game run again.
    if (isPaused) NorvoKit::TimeMachine::RemoveTimeScaleControl(kPauseControllerId);
    isPaused = false;
}

void InfoPopup::Display(const std::string& messageTitle, const std::string& messageDescription, const std::string& confirmBtnLabel,
                        Action confirm, const std::string& cancelBtnLabel, Action cancel, bool pause) {
    if (engine::Text* t = title.Get()) t->SetText(messageTitle);
    if (engine::Text* t = description.Get()) t->SetText(messageDescription);
    // The comparison is exact: "Ok" becomes the localized default, while "OK" or "Buy" is shown as
    // given.
    if (engine::Text* t = confirmLabel.Get())
        t->SetText(confirmBtnLabel == "Ok" ? defaultConfirmLabel.GetLocalizedString() : confirmBtnLabel);
    // "Cancel" is also the parameter's default, so a caller that passes no cancel label gets the
    // localized text.
    if (engine::Text* t = cancelLabel.Get())
        t->SetText(cancelBtnLabel == "Cancel" ? defaultCancelLabel.GetLocalizedString() : cancelBtnLabel);
    // The previous display's actions go first: only this display's actions answer its buttons.
    UnbindActions();
    RegisterBtns(std::move(confirm), std::move(cancel));
    if (engine::UIElementGroup* group = uieg.Get()) group->ShowAnimated();
    if (pauseGame || pause) {
        // Tells whichever comes next, an answer, the hide or the destruction, that there is a
        // pause to lift.
        isPaused = true;
        NorvoKit::TimeMachine::SetTimeScale(kPauseControllerId, 0);
    }
}

// Expects both listener ids to be clear, as UnbindActions leaves them; adding over a live id would
// lose it, and that listener could no longer be removed.
void InfoPopup::RegisterBtns(Action confirm, Action cancel) {
    // An answer lifts the popup's pause before its action runs: an action that changes the scene
    // plays a transition on game time, which would stand still under the popup's own pause.
    engine::Handle<InfoPopup> self(this);
    // The wrapper copies the action, so clearing confirmAction or cancelAction later does not
    // empty the one it runs.
    auto answer = [self](const Action& action) {
        return [self, action] {
            // The popup is looked up at click time; if it is gone, the pause step is skipped and
            // the action still runs.
            if (InfoPopup* p = self.Get(); p && p->isPaused) {
                NorvoKit::TimeMachine::RemoveTimeScaleControl(kPauseControllerId);
                p->isPaused = false;
            }
            action();
        };
    };
    // Without a confirm action no listener is added, so a click lifts nothing here and the pause
    // lasts until the panel hides.
    if (confirm) {
        confirmAction = std::move(confirm);
        if (NorvoKit::UI::QButton* b = confirmBtn.Get()) confirmListener_ = b->m_OnClick.AddListener(answer(confirmAction));
    }
    // Read before the move below, because a moved-from std::function can no longer be relied on to
    // tell whether an action was given.
    const bool hasCancel = static_cast<bool>(cancel);
    if (hasCancel) {
        cancelAction = std::move(cancel);
        if (NorvoKit::UI::QButton* b = cancelBtn.Get()) cancelListener_ = b->m_OnClick.AddListener(answer(cancelAction));
    }
    // Set on every display, so a cancel button switched off by a confirm-only display returns when
    // the next one has a cancel action.
    if (NorvoKit::UI::QButton* b = cancelBtn.Get()) b->GetGameObject()->SetActive(hasCancel);
}

// An id of 0 means nothing is bound, so a repeated call, such as a hide followed by a new display,
// removes nothing twice.
void InfoPopup::UnbindActions() {
    if (NorvoKit::UI::QButton* b = confirmBtn.Get(); b && confirmListener_) b->m_OnClick.RemoveListener(confirmListener_);
    if (NorvoKit::UI::QButton* b = cancelBtn.Get(); b && cancelListener_) b->m_OnClick.RemoveListener(cancelListener_);
    confirmListener_ = 0;
    cancelListener_ = 0;
    confirmAction = {};
    cancelAction = {};
}

void InfoPopup::OnHide() { ResetBtns(); }

void InfoPopup::ResetBtns() {
    UnbindActions();
    // With pauseGame on, the release is requested even if an answer has already lifted the pause;
    // with it off, only a pause still held is released.
    if (pauseGame || isPaused) {
        NorvoKit::TimeMachine::RemoveTimeScaleControl(kPauseControllerId);
        isPaused = false;
    }
}
