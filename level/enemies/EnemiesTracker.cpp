/*
 * Keeps the registry of live enemies and, at intervals, sorts it by distance to the hero.
 * Registering adds an enemy to a list and two maps, and unregistering takes it out of all three;
 * lookups by enemy or scene object then need no search through the list. Sort measures each
 * distance again, reorders the list nearest first and clears out enemies destroyed without
 * unregistering. The registry is static, so the tracker's Awake empties it for the new scene.
 */
#include "level/enemies/EnemiesTracker.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "combat/health/Healthy.h"
#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "kit/ui/input/Joystick.h"
#include "level/run/CameraShaker.h"
#include "level/run/LevelManager.h"  // its accessors need the classes above complete

engine::Handle<EnemiesTracker> EnemiesTracker::Instance;
EnemyEvent EnemiesTracker::OnSpawnedUnitRegistered;
std::vector<engine::Handle<Enemy>> EnemiesTracker::spawnedUnits;
// Keyed by the enemy's own id, while spawnedUnitEnemies is keyed by the id of its scene object;
// the two must not be mixed up.
std::unordered_map<engine::ObjectId, float, EnemiesTracker::IdHash> EnemiesTracker::unitsSqrDistances;
std::unordered_map<engine::ObjectId, engine::Handle<Enemy>, EnemiesTracker::IdHash> EnemiesTracker::spawnedUnitEnemies;

namespace {
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The sort's scratch list, kept so a sort allocates nothing once it has grown.
std::vector<std::pair<float, engine::Handle<Enemy>>>& Scratch() {
    static std::vector<std::pair<float, engine::Handle<Enemy>>> s;
    return s;
}
// Map nodes of unregistered enemies, kept for the next registrations: units come and go by the
// hundred a minute, so once the registry has held its most units it allocates nothing.
template <class Map>
std::vector<typename Map::node_type>& SpareNodes() {
    static std::vector<typename Map::node_type> spare;
    return spare;
}
template <class Map, class V>
void Put(Map& map, engine::ObjectId key, V value) {
    if (auto it = map.find(key); it != map.end()) {
        it->second = std::move(value);
        return;
    }
    auto& spare = SpareNodes<Map>();
    if (spare.empty()) {
        map.emplace(key, std::move(value));
        return;
    }
    // A node taken out of its map may be given a new key, which an element inside the map may not.
    // The lookup above has ruled the key out, so the insertion cannot meet a duplicate.
    typename Map::node_type node = std::move(spare.back());
    spare.pop_back();
    node.key() = key;
    node.mapped() = std::move(value);
    map.insert(std::move(node));
}
template <class Map>
void Drop(Map& map, typename Map::iterator it) {
    SpareNodes<Map>().push_back(map.extract(it));
}
}  // namespace

void EnemiesTracker::RegisterLiveEnemy(Enemy* enemy) {
    if (!enemy || IsRegistered(enemy)) return;
    spawnedUnits.emplace_back(enemy);
    // Infinity marks an enemy not measured yet: until the next sort it counts as farthest, which
    // matches its place at the end of the list.
    Put(unitsSqrDistances, enemy->Id(), kInfinity);
    if (engine::GameObject* o = enemy->GetGameObject()) Put(spawnedUnitEnemies, o->Id(), engine::Handle<Enemy>(enemy));
}

void EnemiesTracker::UnregisterLiveEnemy(Enemy* enemy) {
    if (!enemy || !IsRegistered(enemy)) return;
    const engine::ObjectId id = enemy->Id();
    // The remaining enemies keep their order, so the list stays sorted without another pass.
    std::erase_if(spawnedUnits, [id](const engine::Handle<Enemy>& h) { return h.Id() == id; });
    if (auto it = unitsSqrDistances.find(id); it != unitsSqrDistances.end()) Drop(unitsSqrDistances, it);
    // The enemy's scene object is mapped under its own id, as registered: found directly rather
    // than by walking every entry (hundreds of scattered nodes, at every death).
    if (const engine::GameObject* o = enemy->GetGameObject()) {
        // The id is compared because a second Enemy on the same object would have replaced this
        // entry, and that one must stay.
        if (auto it = spawnedUnitEnemies.find(o->Id()); it != spawnedUnitEnemies.end() && it->second.Id() == id)
            Drop(spawnedUnitEnemies, it);
        return;
    }
    // Reached only when the enemy has no scene object left to look up, so every entry is checked.
    for (auto it = spawnedUnitEnemies.begin(); it != spawnedUnitEnemies.end();) {
        // Taken before Drop, since extracting the node makes its iterator useless for stepping on.
        auto next = std::next(it);
        if (it->second.Id() == id) Drop(spawnedUnitEnemies, it);
        it = next;
    }
}

void EnemiesTracker::UnregisterAllLiveEnemy() {
    spawnedUnits.clear();
    unitsSqrDistances.clear();
    spawnedUnitEnemies.clear();
}

// The distance map decides what counts as registered, so each path that adds or removes an enemy
// must keep it in step with the list.
bool EnemiesTracker::IsRegistered(const Enemy* enemy) { return enemy && unitsSqrDistances.count(enemy->Id()) != 0; }

float EnemiesTracker::SqrDistanceOf(const Enemy* enemy) {
    if (!enemy) return kInfinity;
    auto it = unitsSqrDistances.find(enemy->Id());
    return it == unitsSqrDistances.end() ? kInfinity : it->second;
}

Enemy* EnemiesTracker::EnemyOf(const engine::GameObject* object) {
    if (!object) return nullptr;
    auto it = spawnedUnitEnemies.find(object->Id());
    return it == spawnedUnitEnemies.end() ? nullptr : it->second.Get();
}

void EnemiesTracker::Sort(engine::Vector3 heroPosition) {
    auto& scratch = Scratch();
    scratch.clear();
    for (const engine::Handle<Enemy>& h : spawnedUnits) {
        Enemy* enemy = h.Get();
        if (!enemy) {
            // The handle still gives the id after the enemy is gone, which is enough to remove its
            // distance.
            unitsSqrDistances.erase(h.Id());
            continue;  // destroyed without unregistering
        }
        const float d2 = (enemy->GetTransform()->Position() - heroPosition).SqrMagnitude();
        unitsSqrDistances[h.Id()] = d2;
        scratch.emplace_back(d2, h);
    }
    // The sizes differ only if the loop skipped a destroyed enemy, so the walk through the object
    // map is saved in the usual case.
    if (scratch.size() != spawnedUnits.size())
        std::erase_if(spawnedUnitEnemies, [](const auto& entry) { return !entry.second.Get(); });
    // Squared distances 9, 1 and 4 come out as 1, 4, 9. Enemies at equal distance may swap places
    // from one sort to the next.
    std::sort(scratch.begin(), scratch.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    spawnedUnits.resize(scratch.size());
    for (size_t i = 0; i < scratch.size(); ++i) spawnedUnits[i] = scratch[i].second;
}

void EnemiesTracker::Awake() {
    Instance = engine::Handle<EnemiesTracker>(this);
    // Enemies registered before this point are dropped as well, so registration has to come after
    // the tracker's Awake.
    UnregisterAllLiveEnemy();
}

void EnemiesTracker::Start() {
    playerHealthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
    nextSortTime = engine::Time::TimeSinceStart() + sortingInterval;
}

void EnemiesTracker::Update() {
    NorvoKit::Healthy* hero = playerHealthy.Get();
    // Without a living hero there is no point to measure from; order and distances stay as last
    // sorted.
    if (!hero || hero->IsDead()) return;
    const float now = engine::Time::TimeSinceStart();
    if (now <= nextSortTime) return;
    Sort(hero->GetTransform()->Position());
    // Counted from this frame, so sorts are at least one interval apart, and a distance read in
    // between can be that old.
    nextSortTime = now + sortingInterval;
}

ENGINE_REGISTER(EnemiesTracker) { type.Name("EnemiesTracker").Base<engine::Component>(); }
