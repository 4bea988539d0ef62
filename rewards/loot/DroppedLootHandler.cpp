/*
 * Runs loot throws as routines on one host object that outlives scene loads. A unit has to pass
 * through InitializeLoot first, which makes its record in lootDic; both drop methods skip units
 * without one. Single and group drops end in StartThrow, which keeps one running throw per unit,
 * and DroppingLoot then moves the unit along an arc, makes it collectible at the landing and
 * bounces it to rest. The launch hooks at the end set up and clear the shared static state.
 */
#include "rewards/loot/DroppedLootHandler.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "engine/core/GameObject.h"
#include "engine/core/Launch.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/tween/MotionEquations.h"

std::unordered_map<uint64_t, DroppedLootHandler::LootGOData> DroppedLootHandler::lootDic;
std::vector<LootData*> DroppedLootHandler::allLootData;
engine::Handle<DroppedLootHost> DroppedLootHandler::defaultPlayer;

void DroppedLootHandler::Initialize() {
    // Records of an earlier run of the process name objects of a world that is gone.
    lootDic.clear();
    // Dropped before DefaultPlayer runs, which would otherwise hand back whatever host the old
    // handle still resolves to.
    defaultPlayer.Reset();
    DefaultPlayer();
    LoadAllLootData();
}

void DroppedLootHandler::Shutdown() {
    lootDic.clear();
    allLootData.clear();
    defaultPlayer.Reset();
}

DroppedLootHost* DroppedLootHandler::DefaultPlayer() {
    // Resolved through the handle on each call, so a destroyed host is replaced at the next use.
    // The result is null while no world is current, and callers have to check for it.
    if (DroppedLootHost* host = defaultPlayer.Get()) return host;
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;
    engine::GameObject* o = world->CreateObject("DefaultLootDropper");
    world->SurviveLoads(o);
    defaultPlayer = engine::Handle<DroppedLootHost>(o->AddComponent<DroppedLootHost>());
    return defaultPlayer.Get();
}

void DroppedLootHandler::LoadAllLootData() { allLootData = engine::Resources::LoadAll<LootData>(LootData::kFolder); }

void DroppedLootHandler::InitializeLoot(engine::Collider* unit, LootData* kind) {
    if (!unit) return;
    const uint64_t key = Key(unit->Id());
    auto found = lootDic.find(key);
    // A unit registered again keeps its record: only the host is refreshed. The old
    // droppingLootEnum stays, so StartThrow can still stop a throw left over from before.
    if (found != lootDic.end()) {
        found->second.player = engine::Handle<engine::Component>(DefaultPlayer());
    } else {
        found = lootDic.emplace(key, LootGOData{engine::Handle<engine::Component>(DefaultPlayer()), kind, {}, false}).first;
    }
    // Has to come before ActivateLoot below; run after it, this would put the unit back on layer
    // 0, out of the magnets' scan.
    ResetLoot(unit);
    if (kind && kind->DropSFX().GetClip().IsSet()) NorvoKit::SFXPlayer::Play(kind->DropSFX());
    if (kind && kind->ActivatedOnStart()) ActivateLoot(unit);
}

void DroppedLootHandler::ResetLoot(engine::Collider* unit) {
    if (!unit) return;
    unit->GetGameObject()->SetLayer(0);
    unit->SetEnabled(true);
    if (LootGOData* record = GetLootGOData(unit)) record->flyingToCollector = false;
}

void DroppedLootHandler::ActivateLoot(engine::Collider* unit) {
    if (!unit) return;
    engine::GameObject* o = unit->GetGameObject();
    o->SetLayer(engine::kLootLayer);
    unit->SetEnabled(true);
    // Layer and collider are set first, so components woken by the switch find them in place. Both
    // calls happen within one step, so DroppingLoot's released check on the next frame sees an
    // active object.
    o->SetActive(false);
    o->SetActive(true);
}

const engine::AnimationCurve* DroppedLootHandler::KeptCurve(const engine::AnimationCurve& curve) {
    // A handful of distinct curves in the whole game (one per drop animation asset and the
    // default); a deque keeps their places as it grows.
    static std::deque<engine::AnimationCurve> kept;
    const auto same = [&curve](const engine::AnimationCurve& k) {
        const auto& a = k.Keys();
        const auto& b = curve.Keys();
        // Sizes are compared before the bytes, so memcmp stays inside both arrays, and empty
        // arrays skip it because their data pointer may be null. Equality is bytewise: keys
        // holding 0.0 and -0.0 count as different and merely cost a second kept copy.
        return k.preWrap == curve.preWrap && k.postWrap == curve.postWrap && a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(engine::Keyframe)) == 0);
    };
    for (const engine::AnimationCurve& k : kept)
        if (same(k)) return &k;
    return &kept.emplace_back(curve);
}

void DroppedLootHandler::StartThrow(engine::Collider* unit, LootGOData& record, float throwRadius, float throwForce,
                                    float bouncePower, const engine::AnimationCurve* bounceCurve) {
    engine::Component* host = record.player.Get();
    if (!host) {
        host = DefaultPlayer();
        record.player = engine::Handle<engine::Component>(host);
    }
    if (!host) return;
    // Two live throws would both write the unit's position every frame, so the earlier one is
    // stopped before the new one starts.
    if (record.droppingLootEnum.IsValid()) host->StopRoutine(record.droppingLootEnum);
    record.droppingLootEnum = {};
    record.droppingLootEnum = host->StartRoutine(
        DroppingLoot(engine::Handle<engine::Collider>(unit), throwRadius, throwForce, bouncePower, bounceCurve));
}

void DroppedLootHandler::DropLoot(engine::Collider* unit, float throwRadius, float throwForce, float bouncePower,
                                  const engine::AnimationCurve& bounceCurve) {
    LootGOData* record = GetLootGOData(unit);
    if (!record) return;
    StartThrow(unit, *record, throwRadius, throwForce, bouncePower, KeptCurve(bounceCurve));
}

void DroppedLootHandler::DropLootGroup(const std::vector<engine::Handle<engine::Collider>>& units, float throwRadius,
                                       float throwForce, float bouncePower, const engine::AnimationCurve& bounceCurve,
                                       float betweenSpawnsDelay, engine::Transform* spawner, float spawnOffsetY) {
    DroppedLootHost* host = DefaultPlayer();
    if (!host) return;
    // The routine outlives this call, so it gets its own copy of the unit list, a handle in place
    // of the raw spawner pointer, and the kept curve instead of the caller's reference.
    host->StartRoutine(DroppingLootGroup(UnitGroup(units), throwRadius, throwForce, bouncePower, KeptCurve(bounceCurve),
                                         betweenSpawnsDelay, engine::Handle<engine::Transform>(spawner), spawnOffsetY));
}

void DroppedLootHandler::StopLootRoutine(engine::Collider* unit) {
    LootGOData* record = GetLootGOData(unit);
    if (!record || !record->droppingLootEnum.IsValid()) return;
    // The unit stays where the throw had brought it; stopped during the arc, it is still on layer
    // 0, because ActivateLoot runs only at the landing.
    if (engine::Component* host = record->player.Get()) host->StopRoutine(record->droppingLootEnum);
}

DroppedLootHandler::LootGOData* DroppedLootHandler::GetLootGOData(const engine::Collider* unit) {
    if (!unit) return nullptr;
    auto found = lootDic.find(Key(unit->Id()));
    // The pointer survives later registrations, since unordered_map does not move its elements
    // when it grows, but not the clearing in Initialize or Shutdown. Do not keep it across a
    // co_await.
    return found == lootDic.end() ? nullptr : &found->second;
}

std::vector<LootData*> DroppedLootHandler::GetAllAutoCollectLootData() {
    std::vector<LootData*> out;
    for (LootData* kind : allLootData)
        if (kind && kind->AutoCollectOnLevelCompletion()) out.push_back(kind);
    return out;
}

LootData* DroppedLootHandler::GetLootDataByPoolId(const std::string& poolId) {
    for (LootData* kind : allLootData)
        if (kind && kind->PoolID() == poolId) return kind;
    return nullptr;
}

engine::Routine DroppedLootHandler::DroppingLootGroup(UnitGroup units, float throwRadius, float throwForce,
                                                      float bouncePower, const engine::AnimationCurve* bounceCurve,
                                                      float betweenSpawnsDelay,
                                                      engine::Handle<engine::Transform> spawner, float spawnOffsetY) {
    const bool hasSpawner = spawner.Get() != nullptr;
    const engine::WaitForSeconds stagger(betweenSpawnsDelay);
    for (size_t i = 0; i < units.size(); ++i) {
        // Unit and record are looked up at the unit's own turn, because either may have gone
        // during the waits before it.
        engine::Collider* unit = units[i].Get();
        LootGOData* record = GetLootGOData(unit);
        if (unit && record) {
            // A spawner that is gone leaves the unit where it was placed.
            if (hasSpawner)
                if (engine::Transform* s = spawner.Get())
                    unit->GetTransform()->SetPosition(s->Position() + engine::Vector3{0, spawnOffsetY, 0});
            StartThrow(unit, *record, throwRadius, throwForce, bouncePower, bounceCurve);
        }
        // Awaited for a skipped unit too, so the turns keep their spacing: at 0.05 s the fifth
        // unit goes about 0.2 s after the first.
        co_await stagger;
    }
}

engine::Routine DroppedLootHandler::DroppingLoot(engine::Handle<engine::Collider> unit, float throwRadius,
                                                 float throwForce, float bouncePower,
                                                 const engine::AnimationCurve* bounceCurve) {
    engine::Collider* c = unit.Get();
    if (!c) co_return;
    engine::GameObject* object = c->GetGameObject();
    engine::Transform* t = c->GetTransform();
    const engine::Vector3 start = t->Position();
    const engine::Vector2 disc = engine::Random::InsideUnitCircle();
    // The flat disc is laid on the ground plane: its y becomes the world's z, and the height stays
    // that of the start.
    const engine::Vector3 raw = start + engine::Vector3{disc.x * throwRadius, 0, disc.y * throwRadius};
    t->SetLocalScale(engine::Vector3::One());
    c->SetEnabled(true);
    // Off the mesh, the nearest mesh point within reach; with none there, the raw point itself.
    engine::NavHit hit;
    const engine::Vector3 final =
        engine::Navigation::SamplePosition(raw, kNavSampleDistance, NavMeshAreaMask, hit) ? hit.position : raw;
    // From (0,0,0) to a final point (1,0,0), the landing is (0.8,0,0) and, with throwForce 5, the
    // control point is (0.4,5,0). A quadratic curve reaches half the control height, so this arc
    // peaks at 2.5.
    const engine::Vector3 landing = start + (final - start) * kLandingShare;
    const engine::Vector3 control = (start + landing) * 0.5f + engine::Vector3{0, throwForce, 0};

    // A unit given back to its pool meanwhile (a scene change resets the pools) is left alone.
    const auto released = [&] { return !unit.Get() || !object->ActiveSelf(); };
    double begin = engine::Time::TimeAsDouble();
    while (true) {
        // Subtracted as doubles and only then narrowed: a float clock would lose the small frame
        // steps after a long session.
        const float elapsed = static_cast<float>(engine::Time::TimeAsDouble() - begin);
        if (elapsed >= kArcDuration) break;
        t->SetPosition(NorvoKit::QBezier::GetPointOnQuadraticCurve(elapsed / kArcDuration, start, control, landing));
        co_await engine::NextFrame{};
        // Needed after every wait, before t or c is used again, since both are raw pointers. The
        // handle is tested first, so a destroyed unit's object is not touched.
        if (released()) co_return;
    }
    // The bounce has its own clock. Its first pass has p near 0 and so k near 0, which puts the
    // unit at the landing point that the arc loop left undrawn.
    begin = engine::Time::TimeAsDouble();
    ActivateLoot(c);
    while (true) {
        const float elapsed = static_cast<float>(engine::Time::TimeAsDouble() - begin);
        if (elapsed >= kBounceDuration) break;
        const float p = elapsed / kBounceDuration;
        // Eases out: at p 0.5, k is 0.75, so three quarters of the remaining fifth of the way is
        // covered in half the time.
        const float k = std::clamp(1 - (1 - p) * (1 - p), 0.0f, 1.0f);
        t->SetPosition(landing + (final - landing) * k + engine::Vector3{0, bounceCurve->Evaluate(p) * bouncePower, 0});
        co_await engine::NextFrame{};
        if (released()) co_return;
    }
    // Searched again because the map may have been cleared during the waits. The early exits above
    // leave the handle set; only a throw that ran to its end clears it here.
    if (LootGOData* record = GetLootGOData(c)) record->droppingLootEnum = {};
}

namespace {
// The two constants exist for the side effect of their initialisers, which register the hooks
// during static initialisation; nothing reads them, hence maybe_unused.
[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::AfterSceneLoad, &DroppedLootHandler::Initialize, "DroppedLootHandler.Initialize");
[[maybe_unused]] const bool registeredEnd = engine::LaunchHooks::Register(
    engine::LaunchStage::RuntimeEnded, &DroppedLootHandler::Shutdown, "DroppedLootHandler.Shutdown");
}  // namespace

ENGINE_REGISTER(DroppedLootHost) { type.Name("DroppedLootHost").Base<engine::Component>(); }
