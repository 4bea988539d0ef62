#pragma once
// DynamicPool<T>: pre-made units handed out from the front and given back at the end, so that
// bullets, enemies, loot, damage numbers and effects are reused instead of created and destroyed
// during play. A flexible pool grows by cloning a sample unit (made once, when the pool is
// initialised, from the first unit) up to its size limit; growth only adds, units are never
// destroyed by the pool. A pool with a designer-set warmCount makes that many units ready when it
// is initialised (at scene load), so that a burst of requests in play clones and wakes nothing.
//
// T is a scene object (engine::GameObject), a component type, or a plain class with a default
// constructor. Scene objects and components are held by handle (a unit destroyed elsewhere reads
// null and is dropped when it reaches the front); plain units are shared with their taker.
// Available units sit in a double-ended queue: requests pop the front, releases push the back.
// Main thread only.

#include <algorithm>
#include <deque>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/BlockRecycler.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "kit/core/NorvoDebugger.h"

namespace NorvoKit {

template <class T>
class DynamicPool {
public:
    static constexpr bool kSceneObject = std::is_same_v<T, engine::GameObject>;
    static constexpr bool kComponent = std::is_base_of_v<engine::Component, T>;
    static constexpr bool kGeneral = !std::is_base_of_v<engine::Object, T>;
    static_assert(kSceneObject || kComponent || (kGeneral && std::is_default_constructible_v<T>),
                  "a pool holds scene objects, components or default-constructible plain classes");

    // How the pool refers to a unit: a handle for scene objects and components, shared ownership
    // for plain classes.
    using Unit = std::conditional_t<kGeneral, std::shared_ptr<T>, engine::Handle<T>>;
    // A queue of units. Its blocks come from the engine's reused blocks: units taken from the
    // front and given back at the end move the queue along its blocks, and a freed block is the
    // next one it needs, so a pool in steady use allocates nothing.
    using Queue = std::deque<Unit, engine::RecyclingAllocator<Unit>>;
    // Raised with each unit growth makes; the pointer is valid for the call.
    using UnitEvent = engine::Event<T*>;

    // The available units; the front is handed out first.
    Queue pool;
    // Parent of the units in the pool and of new clones.
    engine::Handle<engine::Transform> poolHolder;
    // Grow when empty.
    bool flexibleSize = true;
    // Maximum total number of units when growing; 0 means no limit.
    int sizeLimit = 0;
    // Units are switched off while in the pool.
    bool deactivateUnitsInPool = true;
    UnitEvent OnNewUnitCreated;
    // Units made ready before play: a flexible pool grows to this many in all when it is
    // initialised (within its size limit) and wakes each of them (Warm). 0 leaves the pool as built.
    int warmCount = 0;
    // Set by a successful Initialize.
    bool initialized = false;
    // Total number of units, available and taken.
    int curPoolMaxSize = 0;
    // Units handed out and not yet given back, in the order taken. A deque: units come back
    // mostly oldest first (effects that play out), and erasing near the front then moves only
    // the few units before it instead of the whole list.
    Queue takenUnits;
    // The clone template for growth; never handed out.
    engine::Handle<engine::GameObject> sampleUnit;
    bool isSceneObject = false;
    bool isComponent = false;
    bool isGeneralObject = false;

    // Sets the five designer fields for a pool built in code; does not initialise.
    void Construct(std::deque<Unit> units, engine::Transform* holder, bool flexible, int limit, bool deactivate) {
        pool.assign(units.begin(), units.end());
        poolHolder = holder;
        flexibleSize = flexible;
        sizeLimit = limit;
        deactivateUnitsInPool = deactivate;
    }

    // Switches the pre-made units off and, for a flexible pool, clones the sample from the first
    // unit, then warms the pool to warmCount. An empty pool stays uninitialised and can never grow.
    void Initialize() {
        if (initialized) {
            Log(NorvoDebugger::LogType::Info, "The pool is alreayd initialized, no need to do it again.");
            return;
        }
        isSceneObject = kSceneObject;
        isComponent = kComponent;
        isGeneralObject = kGeneral;
        if (pool.empty()) {
            Log(NorvoDebugger::LogType::Verbose,
                "The pool is empty. Make sure there's at least one unit inside the pool before initializing it.");
            return;
        }
        if constexpr (!kGeneral) {
            if (deactivateUnitsInPool)
                for (const Unit& unit : pool)
                    if (engine::GameObject* o = GetUnitSceneObject(unit); o && o->ActiveSelf()) o->SetActive(false);
            if (flexibleSize)
                if (engine::GameObject* first = GetUnitSceneObject(pool.front()))
                    sampleUnit = engine::Instantiate(first, poolHolder.Get());
        }
        curPoolMaxSize = static_cast<int>(pool.size());
        initialized = true;
        if (warmCount > 0) Warm(warmCount);
    }

    // Grows the pool to `units` in all (within its size limit) and wakes every unit waiting in it
    // that has not woken yet. A unit waits switched off, and its components wake at its first
    // switch on: without this their effects and lists would be made in the frame that first hands
    // it out. Switched on and off here, nothing of it plays (an effect starts and stops unseen; no
    // frame updates it). Cost: one object tree copy per unit made, so it runs ahead of play (at
    // initialisation, at a weapon's equip). A pool that is not initialised or not flexible is left
    // as it is.
    void Warm(int units) {
        if (!initialized || !flexibleSize) return;
        if (sizeLimit > 0) units = std::min(units, sizeLimit);
        if (curPoolMaxSize < units) ExpandPool(units - curPoolMaxSize);
        if constexpr (!kGeneral) {
            if (!deactivateUnitsInPool) return;
            for (const Unit& unit : pool) {
                engine::GameObject* o = GetUnitSceneObject(unit);
                if (!o || o->ActiveSelf() || !HasSleepingComponents(o)) continue;
                o->SetActive(true);
                o->SetActive(false);
            }
        }
    }

    // The first available unit, growing by one when empty and allowed; null (with an Info line)
    // when none can be had. Re-parents under `newParent` when it is given or `forceUnparent` is
    // set (null then detaches), keeping the local placement; switches the unit on when asked.
    Unit RequestUnit(engine::Transform* newParent, bool activateUnit, bool forceUnparent) {
        DropDeadUnits();
        if (pool.empty() && CanGrow()) ExpandPool(1);
        if (pool.empty()) {
            Log(NorvoDebugger::LogType::Info, "Th pool doesn't contain any available units.");
            return Unit{};
        }
        return Take(newParent, newParent != nullptr || forceUnparent, activateUnit);
    }

    // True when a request may give a unit: one is waiting, or the pool may still grow. A caller
    // handing out many units in one step asks first, so a pool run dry is not asked (and does not
    // log its Info line) once per unit.
    bool CanRequest() const { return !pool.empty() || CanGrow(); }

    // Up to `unitsNeeded` units in a new list, front first. A fixed pool short of units, or a
    // flexible one at its size limit, gives an empty list; below the limit it grows as far as it
    // may and gives what it reaches.
    std::vector<Unit> RequestUnits(int unitsNeeded, engine::Transform* newParent, bool activateUnit) {
        std::vector<Unit> out;
        DropDeadUnits();
        int available = static_cast<int>(pool.size());
        if (available < unitsNeeded) {
            if (!flexibleSize || !initialized) {
                Log(NorvoDebugger::LogType::Verbose, "Th pool doesn't contain any available units.");
                return out;
            }
            if (sizeLimit > 0) {
                const int room = sizeLimit - curPoolMaxSize;
                if (room <= 0) return out;
                unitsNeeded = std::min(unitsNeeded, available + room);
            }
            ExpandPool(unitsNeeded - available);
            unitsNeeded = std::min(unitsNeeded, static_cast<int>(pool.size()));
        }
        out.reserve(static_cast<size_t>(std::max(unitsNeeded, 0)));
        for (int i = 0; i < unitsNeeded; ++i) out.push_back(Take(newParent, newParent != nullptr, activateUnit));
        return out;
    }

    // Gives a taken unit back to the end of the pool, switched off when the pool does so and
    // under the pool holder when `reparent`. A unit that is not taken is reported and skipped.
    void ReleaseUnit(const Unit& unit, bool reparent) {
        if (!Release(unit, reparent))
            Log(NorvoDebugger::LogType::Verbose, "The unit you're trying to release is not in the taken units list.");
    }
    // ReleaseUnit for each unit of the list, in order.
    void ReleaseUnits(const std::vector<Unit>& units, bool reparent) {
        for (const Unit& unit : units)
            if (!Release(unit, reparent))
                Log(NorvoDebugger::LogType::Verbose, "On of the units you're trying to release is not in the taken units list.");
    }

    engine::Transform* GetPoolHolder() const { return poolHolder.Get(); }
    engine::GameObject* GetSampleUnit() const { return sampleUnit.Get(); }
    // A new list: the available units, then the taken ones in the order taken.
    std::vector<Unit> GetAllPoolUnits() const {
        std::vector<Unit> all(pool.begin(), pool.end());
        all.insert(all.end(), takenUnits.begin(), takenUnits.end());
        return all;
    }
    // The live list of taken units.
    Queue& GetAllTakenUnits() { return takenUnits; }
    const Queue& GetAllTakenUnits() const { return takenUnits; }

    // Adds `newUnits` units at the end of the pool: new instances of a plain class, or clones of
    // the sample under the pool holder. Raises OnNewUnitCreated for each. Cost: one object tree
    // copy per unit, so pools are warmed up ahead of play (warmCount, Warm).
    void ExpandPool(int newUnits) {
        int made = 0;
        for (int i = 0; i < newUnits; ++i) {
            Unit unit;
            if constexpr (kGeneral) {
                unit = std::make_shared<T>();
            } else {
                engine::GameObject* sample = sampleUnit.Get();
                if (!sample) break;  // nothing to clone: an uninitialised or fixed pool
                engine::GameObject* clone = engine::Instantiate(sample, poolHolder.Get());
                if (!clone) break;
                if constexpr (kSceneObject) unit = clone;
                else unit = clone->GetComponent<T>();
            }
            pool.push_back(unit);
            ++made;
            OnNewUnitCreated.Invoke(Raw(unit));
        }
        curPoolMaxSize += made;
    }

    // The unit's scene object: the unit itself, its component's object, or null for plain units.
    static engine::GameObject* GetUnitSceneObject(const Unit& unit) {
        if constexpr (kGeneral) {
            (void)unit;
            return nullptr;
        } else if constexpr (kSceneObject) {
            return unit.Get();
        } else {
            T* c = unit.Get();
            return c ? c->GetGameObject() : nullptr;
        }
    }

private:
    static T* Raw(const Unit& unit) {
        if constexpr (kGeneral) return unit.get();
        else return unit.Get();
    }

    // True when a component of the object, or of a child that switches on with it, has not woken
    // (an effect's root may carry none: its particles sit on a child).
    static bool HasSleepingComponents(const engine::GameObject* o) {
        for (const auto& c : o->Components())
            if (!c->IsAwake()) return true;
        for (const engine::Transform* child : o->GetTransform()->Children())
            if (const engine::GameObject* g = child->GetGameObject(); g && g->ActiveSelf() && HasSleepingComponents(g)) return true;
        return false;
    }

    bool CanGrow() const {
        // Without a successful initialisation there is no sample to clone.
        return flexibleSize && initialized && (sizeLimit == 0 || curPoolMaxSize < sizeLimit);
    }

    // Units destroyed outside the pool (with their scene) can no longer be handed out.
    void DropDeadUnits() {
        if constexpr (!kGeneral) {
            while (!pool.empty() && !pool.front().Get()) {
                pool.pop_front();
                --curPoolMaxSize;
            }
        }
    }

    Unit Take(engine::Transform* newParent, bool reparent, bool activate) {
        Unit unit = pool.front();
        pool.pop_front();
        takenUnits.push_back(unit);
        if constexpr (!kGeneral) {
            if (engine::GameObject* o = GetUnitSceneObject(unit)) {
                if (reparent) o->GetTransform()->SetParent(newParent, false);
                if (activate && !o->ActiveSelf()) o->SetActive(true);
            }
        }
        return unit;
    }

    bool Release(const Unit& unit, bool reparent) {
        auto it = std::find(takenUnits.begin(), takenUnits.end(), unit);
        if (it == takenUnits.end()) return false;
        takenUnits.erase(it);
        pool.push_back(unit);
        if constexpr (!kGeneral) {
            if (engine::GameObject* o = GetUnitSceneObject(unit)) {
                if (deactivateUnitsInPool && o->ActiveSelf()) o->SetActive(false);
                if (reparent) o->GetTransform()->SetParent(poolHolder.Get(), false);
            }
        }
        return true;
    }

    static void Log(NorvoDebugger::LogType type, const char* message) { NorvoDebugger::Log("Dynamic Pool", message, type); }
};

// Registers the designer fields of DynamicPool<T> under `name` (call from an ENGINE_REGISTER block).
template <class T>
void DefineDynamicPool(engine::ClassBuilder<DynamicPool<T>>& type, std::string name) {
    using D = DynamicPool<T>;
    type.Name(std::move(name))
        .Field("pool", &D::pool, "the pre-made units; the first is handed out first and is the clone sample")
        .Field("poolHolder", &D::poolHolder, "parent of the units in the pool and of new clones")
        .Field("flexibleSize", &D::flexibleSize, "grow by cloning when empty")
        .Field("sizeLimit", &D::sizeLimit, "maximum number of units when growing; 0 means no limit")
        .Field("deactivateUnitsInPool", &D::deactivateUnitsInPool, "switch units off while they are in the pool")
        .Field("warmCount", &D::warmCount,
               "units made ready (cloned and woken) when the pool is initialised, so that play never grows it up to this many; "
               "0 for none")
        .Field("OnNewUnitCreated", &D::OnNewUnitCreated);
}

}  // namespace NorvoKit
