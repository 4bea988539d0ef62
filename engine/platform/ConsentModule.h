#pragma once
// The publisher SDK's consent module as the start-up code and the settings popup use it:
// initialise with the user's status (from the ad SDK's consent dialog state), the
// ad-consent-granted flag, the dialog's opened and closed events, the consent-updated event, the
// active flag (the dialog is on screen) and a show call that asks again. Main thread only.
// The local stand-in is LocalConsentModule.

#include "engine/core/Event.h"

namespace engine {

// The user status the module is initialised with.
enum class ConsentUserStatus : int { NotSet = 0, Applies = 1, DoesNotApply = 2, Undetermined = 3 };

// What the window's consent dialog draws.
struct ConsentDialogView {
    bool open = false;
};

class ConsentModule {
public:
    virtual ~ConsentModule() = default;

    // The installed module; the local stand-in of the current run when none was installed.
    static ConsentModule* Current();
    static void Install(ConsentModule* module);
    // The installed instance, without making the run's stand-ins; null when none.
    static ConsentModule* Installed();

    virtual void Initialize(ConsentUserStatus status) = 0;
    virtual bool IsInitialized() const = 0;
    // Whether the player allowed personalised ads (or consent does not apply).
    virtual bool IsAdConsentGranted() const = 0;
    // True once the answer is known: answered now or before, or consent does not apply.
    virtual bool IsConsentKnown() const = 0;
    // True while the dialog is on screen.
    virtual bool IsActive() const = 0;
    // Opens the dialog again so the player can change the answer.
    virtual void Show() = 0;

    // The dialog's buttons (the window's dialog calls them; tests press them headless).
    virtual void Accept() = 0;
    virtual void Decline() = 0;
    virtual ConsentDialogView Dialog() const = 0;

    Event<> AdConsentUpdated;
    Event<> Opened;
    Event<> Closed;
};

}  // namespace engine
