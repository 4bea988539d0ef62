#include "rewards/loot/LootDropper.h"

#include <optional>

#include "combat/health/Healthy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "rewards/loot/DroppedLootHandler.h"

namespace {
// The units of the drop being thrown. One list for every dropper: a drop hands its units to the
// throw at once, so the list is free again before the next drop, and it grows to the largest drop
// once instead of once per dropper (hundreds of pooled enemies each).
std::vector<engine::Handle<engine::Collider>>& DropGroup() {
    static std::vector<engine::Handle<engine::Collider>> group;
    return group;
}

// A roll picks at most one item per layer: room for that, made when the dropper is made.
void ReserveRoll(std::vector<const LootItem*>& picked, const LootLayersData* layers) {
    const size_t most = layers ? static_cast<size_t>(layers->GetLayersCount()) : 0;
    if (picked.capacity() < most) picked.reserve(most);
}
}  // namespace

void LootDropper::Awake() {
    globalPools = GlobalPools::Instance;
    healthy = engine::Handle<NorvoKit::Healthy>(GetComponent<NorvoKit::Healthy>());
    ReserveRoll(pickedItems, layersData.Get());
}

void LootDropper::OnEnable() {
    if (NorvoKit::Healthy* h = healthy.Get()) h->OnDeath.AddListener(this, &LootDropper::StartWaitingForLootDrop);
}

void LootDropper::OnDisable() {
    if (NorvoKit::Healthy* h = healthy.Get()) h->OnDeath.RemoveListener(this, &LootDropper::StartWaitingForLootDrop);
    // A drop still waiting belongs to the death that scheduled it, not to the unit's next life.
    CancelInvoke("DropLoot");
}

void LootDropper::StartWaitingForLootDrop() {
    const DropLootAnimationData* data = dropLootAnimationData.Get();
    Invoke("DropLoot", data ? data->PreSpawnDelay() : 0);
}

void LootDropper::DropLoot() {
    if (!GetGameObject()->ActiveInHierarchy()) return;
    const LootLayersData* layers = layersData.Get();
    if (!layers) return;
    NorvoKit::ScriptableFloat* luck = luckLvl.Get();
    ReserveRoll(pickedItems, layers);  // layers set after the dropper was made
    layers->Roll(luck ? luck->GetValue() : 0, pickedItems);
    if (pickedItems.empty()) return;
    if (!globalPools) globalPools = GlobalPools::Instance;
    GlobalPools* pools = globalPools.Get();
    if (!pools) return;
    const DropLootAnimationData* anim = dropLootAnimationData.Get();
    // The defaults are an asset of their own: made only when the dropper names none.
    std::optional<DropLootAnimationData> defaults;
    if (!anim) anim = &defaults.emplace();

    std::vector<engine::Handle<engine::Collider>>& group = DropGroup();
    group.clear();
    engine::Transform* spawner = customSpawner.Get();
    GatherUnits(pickedItems, lootAdderSF.Get(), *pools, *anim, GetTransform()->Position(), spawner, group);
    if (group.empty()) return;
    DroppedLootHandler::DropLootGroup(group, anim->ThrowRadius(), anim->ThrowForce(), anim->BouncePower(),
                                      anim->BounceCurve(), anim->BetweenSpawnsDelay(), spawner, anim->SpawnOffsetY());
}

void LootDropper::GatherUnits(const std::vector<const LootItem*>& picked, NorvoKit::ScriptableFloat* bonus,
                              GlobalPools& pools, const DropLootAnimationData& anim, engine::Vector3 origin,
                              engine::Transform* spawner, std::vector<engine::Handle<engine::Collider>>& group) {
    for (const LootItem* item : picked) {
        int n = item->GetValue();
        if (n == 0) continue;
        if (bonus && engine::Random::Value() > 0.5f) n += static_cast<int>(bonus->GetValue());
        if (n < 1) continue;
        LootData* kind = item->lootData.Get();
        if (!kind) continue;
        for (int i = 0; i < n; ++i) {
            engine::Handle<engine::Collider> unit = pools.RequestLootUnit(kind->PoolID());
            engine::Collider* c = unit.Get();
            if (!c) continue;  // the pool service has said why
            engine::Transform* t = c->GetTransform();
            if (!spawner) t->SetPosition(origin + engine::Vector3{0, anim.SpawnOffsetY(), 0});
            t->SetRotation(engine::Quaternion::Identity());
            group.push_back(unit);
            DroppedLootHandler::InitializeLoot(c, kind);
            // Invisible until its own throw starts; a collider of no size has no place in the
            // physics world, so it waits switched off too (its throw switches it on).
            t->SetLocalScale(engine::Vector3::Zero());
            c->SetEnabled(false);
        }
    }
}

void DropLootTest::Update() {
    engine::Input* in = engine::EventSystem::GetInput();
    if (!in)
        if (engine::Runtime* rt = engine::Runtime::Current()) in = &rt->GetInput();
    if (in && in->GetKeyDown(engine::Key::L))
        if (LootDropper* d = lootDropper.Get()) d->DropLoot();
}

ENGINE_REGISTER(LootDropper) {
    using L = LootDropper;
    type.Name("LootDropper")
        .Base<engine::Component>()
        .Field("luckLvl", &L::luckLvl, "the luck saved number of the layer roll")
        .Field("dropLootAnimationData", &L::dropLootAnimationData, "the throw tunables")
        .Field("lootAdderSF", &L::lootAdderSF, "bonus units added to a picked item half of the time")
        .Field("layersData", &L::layersData, "the layers to roll")
        .Field("customSpawner", &L::customSpawner, "units start from it instead of from the dropper")
        .Method("DropLoot", &L::DropLoot)
        .Method("StartWaitingForLootDrop", &L::StartWaitingForLootDrop);
}

ENGINE_REGISTER(DropLootTest) {
    type.Name("DropLootTest").Base<engine::Component>().Field("lootDropper", &DropLootTest::lootDropper, "the dropper to drop");
}
