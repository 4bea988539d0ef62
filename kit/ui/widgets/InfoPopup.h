#pragma once
// InfoPopup: the single confirm/cancel dialog of a scene (quit confirmation, purchase
// confirmations and shortfalls, tournament prompts, developer options), reached through the
// static Instance, which is the popup created last. Each display sets the texts, binds the
// caller's confirm and cancel actions to the buttons (the cancel button shows only when a cancel
// action is given) and, unless the scene turns it off, pauses game time under the time-scale
// request "infoPopup" until the popup's panel hides. The buttons hide the panel through their
// scene wiring; once the panel has hidden (the end of its hide animation, so a button's own
// action has run by then) the actions are unbound and the pause is lifted.
//
// A new display first unbinds the actions of the display before it, so a confirm after two
// displays runs only the latest confirm action (a purchase is never applied twice).

#include <functional>
#include <string>

#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/LocalizedString.h"
#include "kit/ui/widgets/QButton.h"

class InfoPopup : public engine::Component {
public:
    using Action = std::function<void()>;
    // The time-scale controller id every pausing display holds.
    static constexpr const char* kPauseControllerId = "infoPopup";

    // The popup created last; null when it is gone.
    static InfoPopup* Instance();

    bool pauseGame = true;
    engine::Handle<engine::UIElementGroup> uieg;
    engine::Handle<engine::Text> title;
    engine::Handle<engine::Text> description;
    engine::Handle<NorvoKit::UI::QButton> confirmBtn;
    engine::Handle<engine::Text> confirmLabel;
    NorvoKit::LocalizedString defaultConfirmLabel;
    engine::Handle<NorvoKit::UI::QButton> cancelBtn;
    engine::Handle<engine::Text> cancelLabel;
    NorvoKit::LocalizedString defaultCancelLabel;

    Action confirmAction;
    Action cancelAction;
    bool isPaused = false;

    // Becomes the Instance and listens to its panel's hide.
    void Awake() override;
    void OnDestroy() override;

    // Shows the dialog. The labels "Ok" and "Cancel" are replaced by the localized defaults; an
    // empty cancel action hides the cancel button. `pause` pauses even when pauseGame is off.
    void Display(const std::string& messageTitle, const std::string& messageDescription, const std::string& confirmBtnLabel,
                 Action confirm, const std::string& cancelBtnLabel = "Cancel", Action cancel = {}, bool pause = false);

private:
    void RegisterBtns(Action confirm, Action cancel);
    void UnbindActions();
    void OnHide();
    void ResetBtns();

    static engine::Handle<InfoPopup> instance_;
    engine::ListenerId confirmListener_ = 0;
    engine::ListenerId cancelListener_ = 0;
    engine::ListenerId hideListener_ = 0;
};
