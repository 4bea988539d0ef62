/*
 * Drives a pickup that turns in place, flies to a collector and gives its amount.
 * LootAutoPickup::CollectorInRange starts the flight through MoveToCollector; the Flying routine
 * moves and shrinks the pickup, then calls the member function it was given, here Collect, which
 * adds the amount and may raise OnCollected. Awake has to run first, as it caches the collider and
 * the graphic's scale that ResetCollectible restores on each disable.
 */
#include "rewards/loot/Loot.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/tween/MotionEquations.h"

engine::Transform* Loot::Graphic() const { return graphicHolder.Get() ? graphicHolder.Get() : GetTransform(); }

void Loot::Awake() {
    globalPools = GlobalPools::Instance;
    collectibleCollider = engine::Handle<engine::Collider>(GetComponent<engine::Collider>());
    // Read before ResetCollectible, which writes this value back to the graphic.
    initialLocalScale = Graphic()->LocalScale();
    ResetCollectible();
}

void Loot::Start() {
    if (!activatedOnStart) return;
    SetActivation(true);
    restingPoint = GetTransform()->Position();
}

void Loot::OnDisable() { ResetCollectible(); }

void Loot::Update() {
    if (collected) return;
    engine::Transform* g = Graphic();
    // Scaled by the frame time, so the speed does not depend on the frame rate: at 90 degrees per
    // second a 0.02 s frame turns 1.8 degrees. Multiplying from the left turns the graphic about
    // its parent's vertical axis, even when it is tilted.
    g->SetLocalRotation(engine::Quaternion::AngleAxis(rotationSpeed * engine::Time::DeltaTime(), {0, 1, 0}) *
                        g->LocalRotation());
}

void Loot::ResetCollectible() {
    GetGameObject()->SetLayer(0);
    isCollectible = false;
    Graphic()->SetLocalScale(initialLocalScale);
    if (engine::Collider* c = collectibleCollider.Get()) c->SetEnabled(true);
}

void Loot::SetActivation(bool active) {
    isCollectible = active;
    GetGameObject()->SetLayer(engine::kLootLayer);
    if (!active) return;
    if (engine::Collider* c = collectibleCollider.Get()) {
        c->SetEnabled(false);
        c->SetEnabled(true);
    }
}

// The scale is read as an argument before the routine's first step sets it to 0, so the growth
// ends at the size the pickup had.
void Loot::Show() { StartRoutine(Growing(GetTransform()->LocalScale())); }

engine::Routine Loot::Growing(engine::Vector3 to) {
    const double begin = engine::Time::TimeAsDouble();
    constexpr float kDuration = 0.2f;
    while (true) {
        const float p = static_cast<float>(engine::Time::TimeAsDouble() - begin) / kDuration;
        if (p >= 1) break;
        GetTransform()->SetLocalScale(to * p);
        co_await engine::NextFrame{};
    }
    GetTransform()->SetLocalScale(to);
}

void Loot::Hide() { Graphic()->SetLocalScale(engine::Vector3::Zero()); }

void Loot::Discard() {
    Hide();
    OnDiscarded.Invoke();
}

void Loot::MoveToCollector(engine::Transform* collector, void (Loot::*onReached)()) {
    OnCollectAnimationStarted.Invoke();
    // Ends a growth or an earlier flight that would go on writing scale or position. It must
    // precede StartRoutine, or it would stop the new flight as well.
    StopAllRoutines();
    moveToCollectorIE = StartRoutine(Flying(engine::Handle<engine::Transform>(collector), onReached));
    SetActivation(false);
}

engine::Routine Loot::Flying(engine::Handle<engine::Transform> collector, void (Loot::*onReached)()) {
    engine::Transform* t = GetTransform();
    engine::Transform* g = Graphic();
    const engine::Vector3 from = t->Position();
    const engine::Vector3 startScale = g->LocalScale();
    const double begin = engine::Time::TimeAsDouble();
    NorvoKit::EasingEquationsParameters back;
    back.EaseInOutBack.BackPower = 4;  // t^2 (5t - 4)
    bool sfxPlayed = false;
    engine::Vector3 target = from;
    while (true) {
        // Followed every frame, so a moving collector is still met; if it disappears, the flight
        // goes on to its last known position.
        if (engine::Transform* c = collector.Get()) target = c->Position() + collectorOffset;
        const float elapsed = static_cast<float>(engine::Time::TimeAsDouble() - begin);
        if (elapsed >= collectingDuration) break;
        const float p = elapsed / collectingDuration;
        // The graphic shrinks over the last tenth of the flight: at p 0.95 it has half its
        // starting scale, and it reaches 0 at p 1.
        if (p > 0.9f) g->SetLocalScale(startScale * (1 - (p - 0.9f) * 10));
        // The curve is negative until p 0.8, so the pickup first backs away: at p 0.5, e is
        // -0.375, more than a third of the distance in the opposite direction.
        const float e = NorvoKit::MotionEquations::GetEaseFloat(p, NorvoKit::MotionType::EaseInBack, back);
        float y = from.y + e * (target.y - from.y);
        // For a target above the start, this keeps the backward swing from sinking the pickup
        // below its starting height.
        if (y < from.y) y = from.y;
        else if (y > target.y) y = target.y;
        t->SetPosition({from.x + e * (target.x - from.x), y, from.z + e * (target.z - from.z)});
        // Passed at about p 0.96, just before arrival; the flag keeps the sound from repeating on
        // the frames that follow.
        if (e > 0.75f && !sfxPlayed) {
            if (collectionSFX.GetClip().IsSet()) NorvoKit::SFXPlayer::Play(collectionSFX);
            sfxPlayed = true;
        }
        co_await engine::NextFrame{};
    }
    // The loop ends without drawing p 1, so the end state is set here, before the callback reads
    // the position.
    g->SetLocalScale(engine::Vector3::Zero());
    t->SetPosition(target);
    if (onReached) (this->*onReached)();
}

void LootAutoPickup::CollectorInRange(engine::Transform* collector) {
    // Stays off during the flight, because SetActivation(false) returns before it reaches the
    // collider.
    if (engine::Collider* c = collectibleCollider.Get()) c->SetEnabled(false);
    MoveToCollector(collector, &Loot::Collect);
}

void LootAutoPickup::Collect() {
    collected = true;
    // Tried again here in case no pools instance existed yet when Awake ran.
    if (!globalPools) globalPools = GlobalPools::Instance;
    if (GlobalPools* pools = globalPools.Get(); pools && !collectVFXID.empty())
        if (engine::GameObject* fx = pools->RequestSceneObjectUnit(collectVFXID).Get())
            fx->GetTransform()->SetPosition(GetTransform()->Position());
    Hide();
    // Added before the event, so listeners that read the number find this pickup already counted.
    floatChange.Add(false);
    if (AllowEvents()) OnCollected.Invoke();
}

ENGINE_REGISTER(Loot) {
    using L = Loot;
    type.Name("Loot")
        .Base<engine::Component>()
        .Field("activatedOnStart", &L::activatedOnStart, "collectible from the level's start")
        .Field("requireRV", &L::requireRV, "not read")
        .Field("floatChange", &L::floatChange, "the saved number and amount the pickup gives")
        .Field("collectorLayerMask", &L::collectorLayerMask, "not read")
        .Field("graphicHolder", &L::graphicHolder, "the turning, shrinking graphic (the pickup itself when unset)")
        .Field("mainVFXHolder", &L::mainVFXHolder, "the pickup's own effect")
        .Field("collectVFXHolder", &L::collectVFXHolder, "where the collect effect sits")
        .Field("rotationSpeed", &L::rotationSpeed, "degrees per second about the vertical axis")
        .Field("collectorOffset", &L::collectorOffset, "added to the collector's position to give the flight target")
        .Field("collectionSFX", &L::collectionSFX, "played once during the flight")
        .Field("collectingDuration", &L::collectingDuration, "seconds of the flight")
        .Field("allowEvents", &L::allowEvents, "OnCollected is raised when collected")
        .Event("OnCollectAnimationStarted", &L::OnCollectAnimationStarted, "the flight to a collector starts")
        .Event("OnCollected", &L::OnCollected, "collected")
        .Event("OnDiscarded", &L::OnDiscarded, "discarded")
        .Method("Show", &L::Show)
        .Method("Hide", &L::Hide)
        .Method("Discard", &L::Discard)
        .Method("SetActivation", &L::SetActivation)
        .Method("AssignCollector", &L::AssignCollector)
        .Method("UnAssignCollector", &L::UnAssignCollector);
}

// Loot is named as the base, so only the field this class adds is listed.
ENGINE_REGISTER(LootAutoPickup) {
    type.Name("LootAutoPickup").Base<Loot>().Field("collectVFXID", &LootAutoPickup::collectVFXID, "pool id of the collect effect");
}
