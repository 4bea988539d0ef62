#pragma once
// FxService: the run's moving effects, simulated once per frame after every Update and before
// LateUpdate (objects have moved for the frame): each enabled ParticleSystem takes its object's
// pose and advances its particles; each enabled TrailRenderer records its object's position.
// Made on first use by those components, owned by the runtime.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/runtime/Runtime.h"

namespace engine {

class ParticleSystem;
class TrailRenderer;

class FxService : public RuntimeService {
public:
    explicit FxService(Runtime& runtime);

    // The current run's service, made on first use; null without a runtime.
    static FxService* Get();
    // The current run's service, or null when none has been made.
    static FxService* Find();

    void Add(ParticleSystem* system);
    void Remove(ParticleSystem* system);
    void Add(TrailRenderer* trail);
    void Remove(TrailRenderer* trail);

    // One simulation step of the frame's time (scaled, or real for effects that ask for it).
    void Update();

private:
    // A list with an index by object id, so effects switched on and off by the hundred a frame
    // (pooled hit effects) join and leave in constant time.
    template <class T>
    struct Registry {
        std::vector<Handle<T>> items;
        std::unordered_map<uint64_t, size_t> index;
        std::vector<Handle<T>> snapshot;  // reused by each update
        void Add(T* item);
        void Remove(T* item);
        void DropDead();
    };
    Registry<ParticleSystem> systems_;
    Registry<TrailRenderer> trails_;
};

}  // namespace engine
