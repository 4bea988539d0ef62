/*
 * Imitates the social SDK's start-up by finishing initialisation through the main-thread queue
 * after a configured delay, and accepts app activations only once that has succeeded.
 */
#include "engine/platform/LocalSocialSdk.h"

#include "engine/core/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PlatformIds.h"
#include "engine/platform/PlatformServices.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
SocialSdk* g_social = nullptr;
}

SocialSdk* SocialSdk::Current() {
    if (!g_social) EnsurePlatformServices();
    return g_social;
}
void SocialSdk::Install(SocialSdk* sdk) { g_social = sdk; }
SocialSdk* SocialSdk::Installed() { return g_social; }

LocalSocialSdk::LocalSocialSdk(std::unique_ptr<SocialSdkSettings> settings, MainThreadQueue& queue)
    : settings_(std::move(settings)), queue_(queue) {}

LocalSocialSdk::~LocalSocialSdk() = default;

// The completion callback runs on failure as well, so being called does not prove success. The
// hide-game callback is ignored.
void LocalSocialSdk::Initialize(std::function<void()> onInitComplete, std::function<void(bool)> /*onHideGame*/) {
    Log::Info("Social SDK: initialising app " + RedactId(settings_->appId));
    std::weak_ptr<bool> alive = alive_;
    bool fails = settings_->initializeFails;
    queue_.Post(
        [this, alive, fails, onInitComplete = std::move(onInitComplete)] {
            if (alive.expired()) return;
            // Set before the callback runs, so the callback can call ActivateApp at once.
            initialized_ = !fails;
            if (fails) Log::Warning("Social SDK: initialisation failed");
            else Log::Info("Social SDK: initialised");
            if (onInitComplete) onInitComplete();
        },
        Time::RealtimeAsDouble() + settings_->initializeDelay);
}

void LocalSocialSdk::ActivateApp() {
    // An early activation is dropped, not kept for later: the caller must repeat it after
    // initialisation, and only accepted calls are counted.
    if (!initialized_) {
        Log::Warning("Social SDK: app activation before initialisation is ignored");
        return;
    }
    ++activations_;
    Log::Info("Social SDK: app activated");
}

}  // namespace engine
