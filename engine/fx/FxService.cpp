/*
 * Keeps the lists of particle systems and trails that are switched on and steps them from a hook
 * after the frame's updates. Effects join and leave through a table indexed by object slot, and
 * each update walks a copy of the list, then drops the entries whose objects have died. The static
 * pointer to the last service made is a shortcut that counts only while its runtime is the current
 * one.
 */
#include "engine/fx/FxService.h"

#include <algorithm>

#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/time/Time.h"

namespace engine {

template <class T>
long FxService::Registry<T>::Find(ObjectId id) const {
    // Zero means absent, so stored positions are one higher than the index: the entry at items[0]
    // is stored as 1.
    if (id.index >= position.size() || position[id.index] == 0) return -1;
    return static_cast<long>(position[id.index]) - 1;
}

template <class T>
void FxService::Registry<T>::Add(T* item) {
    const ObjectId id = item->Id();
    if (long at = Find(id); at >= 0) {
        // The slot's entry is this object, or a dead one whose slot it now holds: take its place.
        if (!(items[static_cast<size_t>(at)].Id() == id)) items[static_cast<size_t>(at)] = Handle<T>(item);
        return;
    }
    // Grows to at least double, so rising slot numbers do not resize each time: slot 5 with a
    // table of 4 gives 8.
    if (id.index >= position.size()) position.resize(std::max<size_t>(id.index + 1, position.size() * 2), 0);
    items.emplace_back(item);
    position[id.index] = static_cast<uint32_t>(items.size());
}

template <class T>
void FxService::Registry<T>::Remove(T* item) {
    const ObjectId id = item->Id();
    const long at = Find(id);
    // A newer object may own the slot by now; its entry must stay.
    if (at < 0 || !(items[static_cast<size_t>(at)].Id() == id)) return;
    const size_t i = static_cast<size_t>(at);
    position[id.index] = 0;
    // The last entry fills the gap: removing A from [A, B, C] leaves [C, B], with C's position now
    // 1. The test skips this when the removed entry is itself last, as it would write back the
    // position just zeroed.
    if (i + 1 != items.size()) {
        items[i] = items.back();
        position[items[i].Id().index] = static_cast<uint32_t>(i + 1);
    }
    items.pop_back();
}

template <class T>
void FxService::Registry<T>::DropDead() {
    if (std::none_of(items.begin(), items.end(), [](const Handle<T>& h) { return !h.Get(); })) return;
    // Positions are zeroed before the erase, while the dead handles are still there to tell their
    // slots, then the survivors are numbered afresh.
    for (const Handle<T>& h : items) position[h.Id().index] = 0;
    std::erase_if(items, [](const Handle<T>& h) { return !h.Get(); });
    for (size_t i = 0; i < items.size(); ++i) position[items[i].Id().index] = static_cast<uint32_t>(i + 1);
}

FxService::FxService(Runtime& runtime) : runtime_(&runtime) {
    runtime.AddFrameHook(FramePhase::AfterUpdate, [this] { Update(); });
    last_ = this;
}

FxService::~FxService() {
    // Leaves the pointer alone when a newer service has taken it over.
    if (last_ == this) last_ = nullptr;
}

FxService* FxService::Get() {
    Runtime* rt = Runtime::Current();
    if (!rt) return nullptr;
    if (last_ && last_->runtime_ == rt) return last_;
    return &rt->GetService<FxService>();
}

FxService* FxService::Find() {
    Runtime* rt = Runtime::Current();
    if (!rt) return nullptr;
    if (last_ && last_->runtime_ == rt) return last_;
    return rt->FindService<FxService>();
}

void FxService::Add(ParticleSystem* system) { systems_.Add(system); }
void FxService::Remove(ParticleSystem* system) { systems_.Remove(system); }
void FxService::Add(TrailRenderer* trail) { trails_.Add(trail); }
void FxService::Remove(TrailRenderer* trail) { trails_.Remove(trail); }

void FxService::Update() {
    float scaled = Time::DeltaTime(), unscaled = Time::UnscaledDeltaTime();
    // Listeners may enable, disable or destroy effects while they are told: walk snapshots.
    systems_.snapshot.assign(systems_.items.begin(), systems_.items.end());
    // The handle and the enabled state are checked at each turn, since an earlier listener may
    // have destroyed or disabled this system. One added during the walk takes its first step next
    // frame.
    for (const Handle<ParticleSystem>& h : systems_.snapshot)
        if (ParticleSystem* s = h.Get(); s && s->IsActiveAndEnabled()) s->Simulate(s->unscaledTime ? unscaled : scaled);
    // Copied after the systems have run, so a trail that a particle listener switched on is
    // recorded this same frame.
    trails_.snapshot.assign(trails_.items.begin(), trails_.items.end());
    for (const Handle<TrailRenderer>& h : trails_.snapshot)
        if (TrailRenderer* t = h.Get(); t && t->IsActiveAndEnabled()) t->Record(scaled);
    systems_.DropDead();
    trails_.DropDead();
}

}  // namespace engine
