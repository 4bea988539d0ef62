#pragma once
// The social SDK's local stand-in: initialises after a short delay (or fails, as its settings
// say) and logs the app activation. On the desktop it never opens a view of its own, so it never
// hides the game and never calls the hide-game callback.

#include <memory>

#include "engine/platform/PlatformSettings.h"
#include "engine/platform/SocialSdk.h"

namespace engine {

class MainThreadQueue;

class LocalSocialSdk : public SocialSdk {
public:
    LocalSocialSdk(std::unique_ptr<SocialSdkSettings> settings, MainThreadQueue& queue);
    ~LocalSocialSdk() override;

    void Initialize(std::function<void()> onInitComplete, std::function<void(bool isGameShown)> onHideGame) override;
    bool IsInitialized() const override { return initialized_; }
    void ActivateApp() override;
    int Activations() const { return activations_; }

private:
    std::unique_ptr<SocialSdkSettings> settings_;
    MainThreadQueue& queue_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool initialized_ = false;
    int activations_ = 0;
};

}  // namespace engine
