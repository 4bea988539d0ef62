#pragma once
// FxService: the run's moving effects, simulated once per frame after every Update and before
// LateUpdate (objects have moved for the frame): each enabled ParticleSystem takes its object's
// pose and advances its particles; each enabled TrailRenderer records its object's position.
// Made on first use by those components, owned by the runtime.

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
    std::vector<Handle<ParticleSystem>> systems_;
    std::vector<Handle<TrailRenderer>> trails_;
};

}  // namespace engine
