/*
 * Waits for the ad SDK to be initialized, then sets a flag and raises an event to say its
 * variables can be read. Awake does this at once if the SDK is already up, and otherwise through a
 * listener that removes itself when called. GetVariable asks the SDK anew on each call and keeps
 * no copy.
 */
#include "services/remoteconfig/RemoteConfigFetcher.h"

#include "engine/core/Log.h"
#include "engine/data/Registry.h"

engine::Handle<RemoteConfigFetcher> RemoteConfigFetcher::Instance;

void RemoteConfigFetcher::Awake() {
    if (!Instance) Instance = this;
    engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current();
    // Without an SDK the event is never raised and GetVariable gives the default.
    if (!sdk) return;
    if (sdk->IsInitialized()) Fetch();
    else sdk->Initialized.AddListener(this, &RemoteConfigFetcher::OnAdSdkInitialized);
}

void RemoteConfigFetcher::OnDestroy() {
    if (Instance.Get() == this) Instance = nullptr;
}

void RemoteConfigFetcher::OnAdSdkInitialized(engine::AdSdkConfiguration) {
    if (engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current())
        sdk->Initialized.RemoveListener(this, &RemoteConfigFetcher::OnAdSdkInitialized);
    Fetch();
}

void RemoteConfigFetcher::Fetch() {
    engine::Log::Info("Ad SDK variables: the SDK is up; its variables will be fetched.");
    // Set before the event, so listeners already see IsFetched() as true.
    fetched = true;
    OnConfigFetched.Invoke();
}

std::string RemoteConfigFetcher::GetVariable(const std::string& variableName, const std::string& defaultValue) const {
    const engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current();
    std::string value = sdk ? sdk->GetRemoteVariable(variableName) : std::string();
    return value.empty() ? defaultValue : value;
}

ENGINE_REGISTER(RemoteConfigFetcher) {
    type.Name("RemoteConfigFetcher")
        .Base<engine::Component>()
        .Event("OnConfigFetched", &RemoteConfigFetcher::OnConfigFetched);
}
