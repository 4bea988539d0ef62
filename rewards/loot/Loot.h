#pragma once
// Loot: the older, self-contained pickup that carries its own change and visuals; its entry
// points are bound in scenes (no game code drives it). Lying collectible, it is on layer 7; a
// collector in range takes it (LootAutoPickup flies it in and applies its change). Its graphic
// turns about the vertical axis until it is collected; a collected pickup hides its graphic.
//
// LootAutoPickup is its one concrete kind.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/FloatChange.h"
#include "kit/pools/GlobalPools.h"

class Loot : public engine::Component {
public:
    // The analytics hooks' signature; neither event is raised.
    using LootAnalyticsEvent = engine::Event<Loot*>;

    bool activatedOnStart = false;
    bool requireRV = true;  // not read
    FloatChange floatChange;
    int collectorLayerMask = 0;  // not read
    engine::Handle<engine::Transform> graphicHolder;
    engine::Handle<engine::Transform> mainVFXHolder;
    engine::Handle<engine::Transform> collectVFXHolder;
    float rotationSpeed = 20;  // degrees per second
    engine::Vector3 collectorOffset{0, 2, 0};
    NorvoKit::SFXClip collectionSFX;
    float collectingDuration = 0.65f;  // seconds
    engine::Event<> OnCollectAnimationStarted;
    engine::Event<> OnCollected;
    engine::Event<> OnDiscarded;
    LootAnalyticsEvent OnLootCollected;
    LootAnalyticsEvent OnLootDiscarded;

    // Run-time state.
    engine::Handle<GlobalPools> globalPools;
    engine::Handle<engine::Collider> collectibleCollider;
    bool isCollectible = false;
    engine::Vector3 initialLocalScale = engine::Vector3::One();
    bool collected = false;
    engine::RoutineHandle moveToCollectorIE;
    engine::Vector3 restingPoint;
    bool savedInLootManager = false;
    bool allowEvents = true;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    virtual void CollectorInRange(engine::Transform* collector) { (void)collector; }
    virtual void CollectorOutOfRange(engine::Transform* collector) { (void)collector; }
    virtual void Collect() = 0;
    // Hides the graphic and raises OnDiscarded.
    virtual void Discard();
    // Layer 0, not collectible, the graphic at its first scale, the collider on.
    virtual void ResetCollectible();
    // Collectible or not; layer 7 either way; becoming collectible switches the collider off and on.
    virtual void SetActivation(bool active);

    // Grows the pickup from nothing to its scale over 0.2 s.
    void Show();
    // Hides the graphic (scale zero).
    void Hide();
    void AssignCollector(engine::Transform* collector) { CollectorInRange(collector); }
    void UnAssignCollector(engine::Transform* collector) { CollectorOutOfRange(collector); }
    void SetRestingPoint(engine::Vector3 p) { restingPoint = p; }
    void SetRequireRV(bool value) { requireRV = value; }
    bool IsCollectible() const { return isCollectible; }
    bool AllowEvents() const { return allowEvents; }
    // Flies to the collector (ease-in-back of magnitude 4, collectingDuration seconds, the graphic
    // shrinking over the last 10%, the sound once past 0.75), then `onReached`.
    void MoveToCollector(engine::Transform* collector, void (Loot::*onReached)());

private:
    engine::Routine Flying(engine::Handle<engine::Transform> collector, void (Loot::*onReached)());
    engine::Routine Growing(engine::Vector3 to);
    engine::Transform* Graphic() const;
};

// A pickup that flies to a collector as soon as one is in range and applies its change there.
class LootAutoPickup : public Loot {
public:
    std::string collectVFXID;  // pool id of the effect shown where it is collected

    void CollectorInRange(engine::Transform* collector) override;
    // Collected: the effect, the graphic hidden, the change added, OnCollected when events are allowed.
    void Collect() override;
};
