/*
 * Brings up the social SDK once and turns its hide and show callbacks into a pause of game time.
 * Start either activates an SDK that is already running or initialises it and leaves activation to
 * OnInitComplete.
 */
#include "services/ads/SocialSdkManager.h"

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/platform/SocialSdk.h"
#include "kit/core/TimeMachine.h"

void SocialSdkManager::Start() {
    engine::SocialSdk* sdk = engine::SocialSdk::Current();
    if (!sdk) {
        engine::Log::Error("Social SDK: not available.");
        return;
    }
    if (sdk->IsInitialized()) {
        sdk->ActivateApp();
        engine::Log::Info("Social SDK: app activated.");
        return;
    }
    // The callbacks may arrive after this component is gone, so they hold a handle and do nothing
    // once it is empty.
    engine::Handle<SocialSdkManager> self(this);
    sdk->Initialize([self] { if (SocialSdkManager* m = self.Get()) m->OnInitComplete(); },
                    [self](bool shown) { if (SocialSdkManager* m = self.Get()) m->OnHideGame(shown); });
}

void SocialSdkManager::OnDestroy() {
    // A pause of ours must not outlive us.
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleId);
}

void SocialSdkManager::OnInitComplete() {
    engine::SocialSdk* sdk = engine::SocialSdk::Current();
    if (sdk && sdk->IsInitialized()) {
        sdk->ActivateApp();
        engine::Log::Info("Social SDK: initialised and app activated.");
    } else {
        engine::Log::Error("Social SDK: failed to initialise.");
    }
}

// False means the game is covered: time scale 0 is requested under our own id, and true withdraws
// only that request.
void SocialSdkManager::OnHideGame(bool isGameShown) {
    if (!isGameShown) NorvoKit::TimeMachine::SetTimeScale(kTimeScaleId, 0);
    else NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleId);
}

ENGINE_REGISTER(SocialSdkManager) { type.Name("SocialSdkManager").Base<engine::Component>(); }
