#pragma once
// RemoteConfigFetcher: text variables of the ad mediation SDK's own variable service, readable
// once that SDK is up. Nothing in the game reads them yet; the developer tools can.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/platform/AdMediationSdk.h"

class RemoteConfigFetcher : public engine::Component {
public:
    // The shared instance: the first one created.
    static engine::Handle<RemoteConfigFetcher> Instance;

    // Raised once the SDK is up and its variables can be read.
    engine::Event<> OnConfigFetched;
    bool fetched = false;

    void Awake() override;
    void OnDestroy() override;

    // The SDK's text for `variableName`, or `defaultValue` when it has none or it is empty.
    std::string GetVariable(const std::string& variableName, const std::string& defaultValue) const;
    bool IsFetched() const { return fetched; }

private:
    void OnAdSdkInitialized(engine::AdSdkConfiguration configuration);
    void Fetch();
};
