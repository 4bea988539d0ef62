#pragma once
// The social network SDK as the game's start-up uses it: initialise with an init callback and a
// hide-game callback, the initialised state, and the app activation report. Main thread only.
// The local stand-in is LocalSocialSdk.

#include <functional>

namespace engine {

class SocialSdk {
public:
    virtual ~SocialSdk() = default;

    // The installed SDK; the local stand-in of the current run when none was installed.
    static SocialSdk* Current();
    static void Install(SocialSdk* sdk);
    // The installed instance, without making the run's stand-ins; null when none.
    static SocialSdk* Installed();

    // `onInitComplete` runs when initialisation ends (IsInitialized tells how);
    // `onHideGame(isGameShown)` runs when the SDK hides the game (false) or shows it again (true).
    virtual void Initialize(std::function<void()> onInitComplete, std::function<void(bool isGameShown)> onHideGame) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;
};

}  // namespace engine
