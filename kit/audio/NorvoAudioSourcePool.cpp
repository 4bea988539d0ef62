#include "kit/audio/NorvoAudioSourcePool.h"

#include <algorithm>

#include "engine/core/World.h"

namespace NorvoKit {

NorvoAudioSource* NorvoAudioSourcePool::MakeUnit(engine::Transform* holder) {
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    engine::GameObject* object = world->CreateObject("AudioSource", holder);
    return object->AddComponent<NorvoAudioSource>();
}

void NorvoAudioSourcePool::Initialize(NorvoAudioSource* first, engine::Transform* holder, SetUp setUpNewUnit) {
    holder_ = holder;
    setUp_ = std::move(setUpNewUnit);
    all_.clear();
    free_.clear();
    if (first) {
        all_.emplace_back(first);
        free_.emplace_back(first);
    }
}

NorvoAudioSource* NorvoAudioSourcePool::Get() {
    while (!free_.empty()) {
        NorvoAudioSource* unit = free_.front().Get();
        free_.erase(free_.begin());
        if (unit) return unit;
    }
    engine::Transform* holder = holder_.Get();
    if (!holder) return nullptr;
    NorvoAudioSource* unit = MakeUnit(holder);
    if (!unit) return nullptr;
    if (setUp_) setUp_(unit);
    all_.emplace_back(unit);
    return unit;
}

void NorvoAudioSourcePool::Release(NorvoAudioSource* unit) {
    if (!unit) return;
    const engine::Handle<NorvoAudioSource> handle(unit);
    if (std::find(free_.begin(), free_.end(), handle) != free_.end()) return;
    if (engine::Transform* holder = holder_.Get(); holder && unit->GetTransform()->Parent() != holder)
        unit->GetTransform()->SetParent(holder, false);
    free_.push_back(handle);
}

std::vector<NorvoAudioSource*> NorvoAudioSourcePool::All() const {
    std::vector<NorvoAudioSource*> out;
    for (const auto& h : all_)
        if (NorvoAudioSource* unit = h.Get()) out.push_back(unit);
    return out;
}

}  // namespace NorvoKit
