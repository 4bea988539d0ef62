/*
 * Moves one weapon object through a throw with a coroutine. Attack passes the target to Fire,
 * which detaches the weapon, aims it and starts C_SlashingThroughEnemies; that routine runs the
 * three stretches frame by frame and finally parents the weapon to mainParent again. canThrow
 * blocks attacks until then, while thrown lets Update spin the graphic. Each step calls
 * CutThroughEnemies, which records whom it has hit in a list shared by all boomerangs, emptied at
 * the turn and at the end.
 */
#include "combat/weapons/Boomerang.h"

#include <algorithm>

#include "engine/data/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "level/enemies/EnemiesTracker.h"

namespace {

// Shared by every boomerang: the collider buffer and the enemies cut in the current leg (only
// one boomerang flies at a time: the hero holds one weapon).
engine::Collider** CutBuffer() {
    static engine::Collider* buffer[Boomerang::kBufferSize] = {};
    return buffer;
}
std::vector<engine::Handle<Enemy>>& CutEnemies() {
    static std::vector<engine::Handle<Enemy>> cut;
    return cut;
}

constexpr float kArrivalSqrDistance = 0.01f;  // 0.1 units

}  // namespace

void Boomerang::OnCreated() {
    canThrow = true;
    if (CutEnemies().capacity() < kBufferSize) CutEnemies().reserve(kBufferSize);
}

// Taken before the first throw, because Fire detaches the weapon and the parent could not be read
// afterwards.
void Boomerang::Start() { mainParent = engine::Handle<engine::Transform>(GetTransform()->Parent()); }

void Boomerang::Update() {
    Weapon::Update();
    if (!thrown) return;
    // Multiplying the new turn on the left spins the graphic about an axis of its parent, not its
    // own tilted one. 900 degrees per second gives 15 degrees in a frame of 1/60 s.
    if (engine::Transform* g = graphicTransform.Get())
        g->SetLocalRotation(engine::Quaternion::AngleAxis(rotationSpeed * engine::Time::DeltaTime(), rotationDirection) *
                            g->LocalRotation());
}

void Boomerang::Attack() {
    // In flight: skipped, the cooldown kept, so the next throw follows the return at once.
    if (!canThrow) return;
    Weapon::Attack();
    Fire(TargetHealth());
}

void Boomerang::Fire(HealthyTarget* targetHealthy) {
    if (!targetHealthy || targetHealthy->IsDead()) return;
    engine::Transform* t = GetTransform();
    t->SetParent(nullptr, true);
    if (fireSFX.GetClip().IsSet()) NorvoKit::SFXPlayer::Play(fireSFX);
    if (engine::Transform* hand = mainParent.Get()) t->SetPosition(hand->Position());
    target = engine::Handle<HealthyTarget>(targetHealthy);
    targetDamagePoint = engine::Handle<engine::Transform>(targetHealthy->GetDamageTarget() ? targetHealthy->GetDamageTarget()
                                                                                          : targetHealthy->GetTransform());
    madeContact = false;
    const engine::Vector3 to = DamagePointPosition() - t->Position();
    // The facing matters after contact, when the routine flies on along it; too short a vector has
    // no direction, so the old rotation stays.
    if (to.SqrMagnitude() > 1e-8f) t->SetRotation(engine::Quaternion::LookRotation(to));
    StartRoutine(C_SlashingThroughEnemies());
    OnAttacked.Invoke();
}

bool Boomerang::TargetExists() const {
    // A pooled enemy goes back to its pool switched off, not destroyed.
    HealthyTarget* h = target.Get();
    return h && h->GetGameObject()->ActiveInHierarchy();
}

engine::Vector3 Boomerang::DamagePointPosition() const {
    if (engine::Transform* p = targetDamagePoint.Get()) return p->Position();
    // With the point gone the distance comes out as 0, which the outward loop takes as contact.
    return GetTransform()->Position();
}

void Boomerang::CutThroughEnemies() {
    engine::Collider** buffer = CutBuffer();
    const int found = engine::Physics::OverlapSphere(GetTransform()->Position(), boomerangRadius, buffer, kBufferSize, enemiesLayer);
    auto& cut = CutEnemies();
    for (int i = 0; i < found; ++i) {
        Enemy* enemy = buffer[i] ? EnemiesTracker::EnemyOf(buffer[i]->GetGameObject()) : nullptr;
        if (!enemy) continue;
        const engine::Handle<Enemy> handle(enemy);
        if (std::find(cut.begin(), cut.end(), handle) != cut.end()) continue;
        // Recorded before the damage and searched by enemy, so one with several colliders in the
        // sphere is hurt once.
        cut.push_back(handle);
        if (HealthyTarget* h = enemy->GetHealthyTarget()) h->TakeDamage(curDamage, true, isCriticalDamage);
    }
}

engine::Routine Boomerang::C_SlashingThroughEnemies() {
    engine::Transform* t = GetTransform();
    canThrow = false;
    thrown = true;
    prevPos = t->Position();
    curTravelDistance = 0;

    while (!madeContact && TargetExists()) {
        const engine::Vector3 point = DamagePointPosition();
        t->SetPosition(engine::Vector3::MoveTowards(t->Position(), point, forwardSpeed * engine::Time::DeltaTime()));
        curTravelDistance += (t->Position() - prevPos).Magnitude();
        CutThroughEnemies();
        if ((point - t->Position()).SqrMagnitude() < kArrivalSqrDistance) {
            if (HealthyTarget* h = target.Get()) h->TakeDamage(curDamage, true, isCriticalDamage);
            madeContact = true;
        }
        prevPos = t->Position();
        co_await engine::NextFrame{};
    }

    // The distance of the first stretch counts too: with a maximum of 8, a target reached after 3
    // units leaves 5 to fly, and one reached after 10 makes it turn back at once.
    while (curTravelDistance < maxTravelDistance) {
        engine::Vector3 forward = t->Forward();
        // Levelled, so a throw at a low or high point does not go on down or up past it.
        forward.y = 0;
        forward = forward.SqrMagnitude() > 1e-8f ? forward.Normalized() : engine::Vector3{0, 0, 1};
        t->SetPosition(t->Position() + forward * (forwardSpeed * engine::Time::DeltaTime()));
        curTravelDistance += (t->Position() - prevPos).Magnitude();
        CutThroughEnemies();
        prevPos = t->Position();
        co_await engine::NextFrame{};
    }

    CutEnemies().clear();  // every enemy can be cut again on the way back
    auto hand = [this] {
        engine::Transform* p = mainParent.Get();
        return p ? p->Position() : GetTransform()->Position();
    };
    // The hand is read anew each frame, so the boomerang follows a moving hero; it arrives only if
    // backwardSpeed outpaces the hand. Without a parent the distance is 0 and the loop is skipped.
    while ((hand() - t->Position()).SqrMagnitude() > kArrivalSqrDistance) {
        t->SetPosition(engine::Vector3::MoveTowards(t->Position(), hand(), backwardSpeed * engine::Time::DeltaTime()));
        CutThroughEnemies();
        co_await engine::NextFrame{};
    }

    // The next flight starts without clearing the list, so it must be left empty here.
    CutEnemies().clear();
    t->SetPosition(hand());
    t->SetParent(mainParent.Get(), true);
    t->SetRotation(engine::Quaternion::Identity());
    thrown = false;
    canThrow = true;
}

ENGINE_REGISTER(Boomerang) {
    using T = Boomerang;
    type.Name("Boomerang")
        .Base<Weapon>()
        .Field("graphicTransform", &T::graphicTransform, "the visible boomerang, spun while thrown")
        .Field("maxTravelDistance", &T::maxTravelDistance, "units of the outward path before it turns back")
        .Field("forwardSpeed", &T::forwardSpeed, "units per second out")
        .Field("backwardSpeed", &T::backwardSpeed, "units per second back")
        .Field("boomerangRadius", &T::boomerangRadius, "radius of the cutting sphere")
        .Field("rotationSpeed", &T::rotationSpeed, "spin in degrees per second")
        .Field("enemiesLayer", &T::enemiesLayer, "layers searched for enemies")
        .Field("fireSFX", &T::fireSFX, "played at each throw")
        .Field("rotationDirection", &T::rotationDirection, "spin axis");
}
