#include "engine/fx/FxService.h"

#include <algorithm>

#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
uint64_t EffectKey(ObjectId id) { return (uint64_t{id.index} << 32) | id.generation; }
}  // namespace

template <class T>
void FxService::Registry<T>::Add(T* item) {
    const uint64_t key = EffectKey(item->Id());
    if (index.contains(key)) return;
    index[key] = items.size();
    items.emplace_back(item);
}

template <class T>
void FxService::Registry<T>::Remove(T* item) {
    auto it = index.find(EffectKey(item->Id()));
    if (it == index.end()) return;
    const size_t i = it->second;
    index.erase(it);
    if (i + 1 != items.size()) {
        items[i] = items.back();
        index[EffectKey(items[i].Id())] = i;
    }
    items.pop_back();
}

template <class T>
void FxService::Registry<T>::DropDead() {
    if (std::none_of(items.begin(), items.end(), [](const Handle<T>& h) { return !h.Get(); })) return;
    std::erase_if(items, [](const Handle<T>& h) { return !h.Get(); });
    index.clear();
    for (size_t i = 0; i < items.size(); ++i) index[EffectKey(items[i].Id())] = i;
}

FxService::FxService(Runtime& runtime) {
    runtime.AddFrameHook(FramePhase::AfterUpdate, [this] { Update(); });
}

FxService* FxService::Get() {
    Runtime* rt = Runtime::Current();
    return rt ? &rt->GetService<FxService>() : nullptr;
}

FxService* FxService::Find() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->FindService<FxService>() : nullptr;
}

void FxService::Add(ParticleSystem* system) { systems_.Add(system); }
void FxService::Remove(ParticleSystem* system) { systems_.Remove(system); }
void FxService::Add(TrailRenderer* trail) { trails_.Add(trail); }
void FxService::Remove(TrailRenderer* trail) { trails_.Remove(trail); }

void FxService::Update() {
    float scaled = Time::DeltaTime(), unscaled = Time::UnscaledDeltaTime();
    // Listeners may enable, disable or destroy effects while they are told: walk snapshots.
    systems_.snapshot.assign(systems_.items.begin(), systems_.items.end());
    for (const Handle<ParticleSystem>& h : systems_.snapshot)
        if (ParticleSystem* s = h.Get(); s && s->IsActiveAndEnabled()) s->Simulate(s->unscaledTime ? unscaled : scaled);
    trails_.snapshot.assign(trails_.items.begin(), trails_.items.end());
    for (const Handle<TrailRenderer>& h : trails_.snapshot)
        if (TrailRenderer* t = h.Get(); t && t->IsActiveAndEnabled()) t->Record(scaled);
    systems_.DropDead();
    trails_.DropDead();
}

}  // namespace engine
