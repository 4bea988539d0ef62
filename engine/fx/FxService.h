#pragma once
// FxService: the run's moving effects, simulated once per frame after every Update and before
// LateUpdate (objects have moved for the frame): each enabled ParticleSystem takes its object's
// pose and advances its particles; each enabled TrailRenderer records its object's position.
// Made on first use by those components, owned by the runtime.

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/runtime/Runtime.h"

namespace engine {

class ParticleSystem;
class TrailRenderer;

class FxService : public RuntimeService {
public:
    explicit FxService(Runtime& runtime);
    ~FxService() override;

    // The current run's service, made on first use; null without a runtime. Every effect asks
    // for it when it is switched on or off (pooled effects by the hundred a frame): the last
    // service made answers at once while its runtime is the current one.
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
    // A list with a position table by object slot, so effects switched on and off by the hundred
    // a frame (pooled hit effects) join and leave in constant time without allocating once the
    // table has grown to the number of object slots. A slot reused by a new object after the
    // old one died is told apart by the generation of the handle stored at that position.
    template <class T>
    struct Registry {
        std::vector<Handle<T>> items;
        std::vector<uint32_t> position;  // by object slot: position in items + 1, 0 when absent
        std::vector<Handle<T>> snapshot;  // reused by each update
        void Add(T* item);
        void Remove(T* item);
        void DropDead();
        // Position in items of the entry for `id`'s slot (possibly a dead object's), or -1.
        long Find(ObjectId id) const;
    };
    // The last service made and its runtime; cleared when it goes.
    static inline FxService* last_ = nullptr;
    Runtime* runtime_;
    Registry<ParticleSystem> systems_;
    Registry<TrailRenderer> trails_;
};

}  // namespace engine
