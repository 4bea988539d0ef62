/*
 * Chooses the sound device once in the constructor, advances it from a frame hook and remembers
 * loaded clips by path. The other methods use device_ without a check, so the constructor must
 * leave one in place.
 */
#include "kit/audio/KitAudio.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/time/Time.h"

namespace NorvoKit {

KitAudio::KitAudio(engine::Runtime& runtime) : dataDir_(runtime.Options().dataDir) {
    if (!runtime.Options().headless) {
        std::string reason;
        device_ = engine::AudioDevice::CreateSdl(reason);
        if (!device_) engine::Log::Warning("No sound device opened (" + reason + "); the game runs silent.");
    }
    if (!device_) device_ = engine::AudioDevice::CreateNull();
    // Taken here so that the first update does not count the time before the service existed.
    lastRealTime_ = runtime.GetClock().realtimeSinceStartup;
    engine::Clock* clock = &runtime.GetClock();
    runtime.AddFrameHook(engine::FramePhase::AfterUpdate, [this, clock] {
        const double now = clock->realtimeSinceStartup;
        device_->Update(now - lastRealTime_);
        lastRealTime_ = now;
    });
}

KitAudio* KitAudio::Current() {
    engine::Runtime* runtime = engine::Runtime::Current();
    return runtime ? &runtime->GetService<KitAudio>() : nullptr;
}

KitAudio* KitAudio::Existing() {
    engine::Runtime* runtime = engine::Runtime::Current();
    return runtime ? runtime->FindService<KitAudio>() : nullptr;
}

engine::AudioClipId KitAudio::Load(const AudioClip& clip) {
    if (!clip.IsSet()) return {};
    // The remembered id is checked with the device again, so a clip it no longer holds is loaded
    // anew.
    if (auto it = loaded_.find(clip.path); it != loaded_.end() && device_->IsValid(it->second)) return it->second;
    const engine::AudioClipId id = device_->LoadClip((std::filesystem::path(dataDir_) / clip.path).string());
    // Failures are not remembered: the next call tries the file again.
    if (device_->IsValid(id)) loaded_[clip.path] = id;
    return id;
}

}  // namespace NorvoKit
