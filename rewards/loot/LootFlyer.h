#pragma once
// LootFlyer: what the two loot collectors share: units flying to a collect point and arriving
// there. A flight runs in game time and is stepped each frame: the target (the collect point plus
// the offset) is read again each frame so units follow a moving hero, the eased way is applied on
// both horizontal axes, the height stays between the start and the target (back and elastic
// easings never dip under the start or rise over the target), the unit shrinks to nothing over
// the last 10%, and the kind's collection sound plays once the eased value passes 0.75. Flights
// are plain records (no routine, no allocation once the list has grown); they stop where they are
// when the collector is switched off.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "kit/pools/GlobalPools.h"
#include "kit/tween/MotionEquations.h"
#include "rewards/loot/LootData.h"

class LootFlyer : public engine::Component {
public:
    float collectingDuration = 0.45f;          // seconds of one flight
    engine::Vector3 collectorOffset{0, 1, 0};  // added to the collect point to give the flight target
    engine::Handle<engine::Transform> collectPoint;  // the collector itself when unset
    NorvoKit::EasingType normalCollectionEasing;
    // After each unit has been applied.
    engine::Event<> OnCollected;

    engine::Handle<GlobalPools> globalPools;  // taken when the level starts
    bool canCollect = true;                   // declared; nothing reads it

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Number of units flying to this collector.
    size_t FlightsCount() const { return flights_.size(); }

protected:
    struct Flight {
        engine::Handle<engine::Collider> unit;
        LootData* kind = nullptr;
        const NorvoKit::EasingType* easing = nullptr;
        std::unique_ptr<NorvoKit::EasingType> ownEasing;  // a caller's easing, copied
        double start = 0;
        int64_t startFrame = 0;
        float duration = 0;
        engine::Vector3 startScale;
        engine::Vector3 startPosition;
        bool sfxPlayed = false;
        bool enableSFX = false;
        bool enableVFX = false;
        bool collectOnReached = false;
        std::function<void()> onReached;
    };

    // Starts a flight and runs its first frame (a flight of no duration arrives in it). The
    // easing is referenced when it is one of `ownEasings`, else copied.
    void StartFlight(engine::Collider* unit, LootData* kind, const NorvoKit::EasingType& easing,
                     float additionalDuration, bool enableSFX, bool enableVFX, bool collectOnReached,
                     std::function<void()> onReached, bool disableCollider);
    engine::Vector3 FlightTarget() const;
    GlobalPools* Pools();
    // Requests a unit of the effect pool `poolId` at `at`, following `parent` when given.
    void ShowCollectEffect(const std::string& poolId, engine::Vector3 at, engine::Transform* parent);
    // The end of a flight: what each collector does with an arrived unit.
    virtual void Arrive(Flight& f) = 0;
    // Easings a flight may reference instead of copying.
    virtual bool IsOwnEasing(const NorvoKit::EasingType* easing) const { return easing == &normalCollectionEasing; }

private:
    // One frame of a flight; true once it has arrived (its end step is then due).
    bool Step(Flight& f);

    std::vector<Flight> flights_;
};
