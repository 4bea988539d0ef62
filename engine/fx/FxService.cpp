#include "engine/fx/FxService.h"

#include <algorithm>

#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
template <class T>
void AddOnce(std::vector<Handle<T>>& list, T* item) {
    Handle<T> h(item);
    if (std::find(list.begin(), list.end(), h) == list.end()) list.push_back(h);
}
}  // namespace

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

void FxService::Add(ParticleSystem* system) { AddOnce(systems_, system); }
void FxService::Remove(ParticleSystem* system) { std::erase(systems_, Handle<ParticleSystem>(system)); }
void FxService::Add(TrailRenderer* trail) { AddOnce(trails_, trail); }
void FxService::Remove(TrailRenderer* trail) { std::erase(trails_, Handle<TrailRenderer>(trail)); }

void FxService::Update() {
    float scaled = Time::DeltaTime(), unscaled = Time::UnscaledDeltaTime();
    // Listeners may enable, disable or destroy effects while they are told: walk snapshots.
    std::vector<Handle<ParticleSystem>> systems = systems_;
    for (const Handle<ParticleSystem>& h : systems)
        if (ParticleSystem* s = h.Get(); s && s->IsActiveAndEnabled()) s->Simulate(s->unscaledTime ? unscaled : scaled);
    std::vector<Handle<TrailRenderer>> trails = trails_;
    for (const Handle<TrailRenderer>& h : trails)
        if (TrailRenderer* t = h.Get(); t && t->IsActiveAndEnabled()) t->Record(scaled);
    std::erase_if(systems_, [](const Handle<ParticleSystem>& h) { return !h.Get(); });
    std::erase_if(trails_, [](const Handle<TrailRenderer>& h) { return !h.Get(); });
}

}  // namespace engine
