/*
 * Runs a repeating treasure chest cycle: a countdown ends, the next enemy registered becomes the
 * carrier, its death throws the chest, and collecting the chest freezes the game and opens a
 * screen that gives out items and cards. Closing the screen draws a new delay and clears the flags
 * that gate the cycle. The chest is collected through its loot kind's event or through the trigger
 * component, and both paths end in the same guarded method. One chest object is reused throughout,
 * and it can also be raised from the ground without a carrier.
 */
#include "rewards/drops/TreasureChestSpawner.h"

#include <algorithm>
#include <cmath>

#include "combat/health/HealthyTarget.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/nav/Navigation.h"
#include "engine/time/Time.h"
#include "kit/core/TimeMachine.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/enemies/Enemy.h"
#include "level/modes/EnemiesHandler.h"
#include "level/run/LevelManager.h"
#include "rewards/awards/Award.h"
#include "rewards/awards/AwardBadges.h"
#include "rewards/awards/AwardsCategory.h"
#include "rewards/awards/AwardsManager.h"
#include "rewards/loot/DroppedLootHandler.h"

engine::Handle<TreasureChestSpawner> TreasureChestSpawner::Instance;

// The rise holds for luck levels above the start and up to the cap, the cap included. With
// Probability 0.2, a rate of 0.05, start 1 and cap 5, luck 1 gives 0.2, luck 3 gives 0.3, luck 5
// gives 0.4, and luck 6 falls back to 0.2. The result is not limited to 1; PickAwards treats
// anything from 1 up as certain.
float TreasureChestSpawner::AwardLayerData::GetProbability(int luck) const {
    if (IsAffectedByLuck && StartingLuckLevel < luck && luck <= CapLuckLevel)
        return Probability + ProbabilityIncreaseRate * static_cast<float>(luck - StartingLuckLevel);
    return Probability;
}

void TreasureChestSpawner::Awake() {
    // Set in Awake so that TreasureChest, which reads Instance in its Start, can find it.
    Instance = engine::Handle<TreasureChestSpawner>(this);
    if (engine::World* world = engine::World::Current())
        awardsManager = engine::Handle<AwardsManager>(world->FindObjectOfType<AwardsManager>(true));
    playerHealthy = LevelManager::playerHealthy;
}

void TreasureChestSpawner::Start() {
    if (engine::Collider* chest = treasureChest.Get()) chest->GetGameObject()->SetActive(false);
    if (engine::GameObject* cam = chestCam.Get()) cam->SetActive(false);
    if (engine::UIElementGroup* screen = chestUIEG.Get()) screen->Hide(true);
    remainingCooldown = startDropDelay.GetRandomValue();
    awardBadges = AwardBadges::Instance;
    if (engine::World* world = engine::World::Current())
        enemiesHandler = engine::Handle<EnemiesHandler>(world->FindObjectOfType<EnemiesHandler>());
}

void TreasureChestSpawner::OnEnable() {
    if (LootData* kind = chestLootData.Get()) movedListener_ = kind->OnMovedToCollector.AddListener(this, &TreasureChestSpawner::OnLootCollected);
    // A carrier chosen before a disable is still the target, so the death listener that OnDisable
    // dropped is put back.
    if (targetEnemy) ListenToTarget(true);
}

void TreasureChestSpawner::OnDisable() {
    if (LootData* kind = chestLootData.Get()) kind->OnMovedToCollector.RemoveListener(movedListener_);
    movedListener_ = 0;
    ListenToTarget(false);
    StopListeningToSpawns();
    // Nothing of an open chest screen outlives the spawner.
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kControllerId);
}

void TreasureChestSpawner::Update() {
    if (isTimerFinished) return;
    if (remainingCooldown <= 0) {
        // The flag makes this branch run once per cycle; without it each frame would add another
        // listener. Only CloseChestUI clears it, so no new carrier is sought while a chest is out.
        isTimerFinished = true;
        if (EnemiesHandler* director = enemiesHandler.Get()) {
            isListeningToEnemiesHandler = true;
            spawnListener_ = director->OnSpawnedUnitRegistered.AddListener(this, &TreasureChestSpawner::OnSpawnedUnitRegistered);
        }
    } else {
        remainingCooldown -= engine::Time::DeltaTime();
    }
}

void TreasureChestSpawner::StopListeningToSpawns() {
    // The flag allows a call when nothing is attached, as can happen from OnDisable.
    if (!isListeningToEnemiesHandler) return;
    if (EnemiesHandler* director = enemiesHandler.Get()) director->OnSpawnedUnitRegistered.RemoveListener(spawnListener_);
    isListeningToEnemiesHandler = false;
    spawnListener_ = 0;
}

// The first unit registered after the countdown becomes the carrier, and listening ends with that
// registration, so later spawns do not replace it.
void TreasureChestSpawner::OnSpawnedUnitRegistered(Enemy* enemy) {
    if (!targetEnemy && enemy) {
        targetEnemy = engine::Handle<Enemy>(enemy);
        ListenToTarget(true);
    }
    StopListeningToSpawns();
}

// Detaches first whatever the argument, so calling it twice with true leaves one listener and one
// death call. The health object listened to has its own handle, so the removal reaches the right
// one even if targetEnemy has changed since.
void TreasureChestSpawner::ListenToTarget(bool on) {
    if (NorvoKit::Healthy* h = listenedTarget_.Get()) h->OnDeath.RemoveListener(deathListener_);
    listenedTarget_.Reset();
    deathListener_ = 0;
    if (!on) return;
    Enemy* carrier = targetEnemy.Get();
    NorvoKit::Healthy* health = carrier ? carrier->GetHealthyTarget() : nullptr;
    if (!health) return;
    listenedTarget_ = engine::Handle<NorvoKit::Healthy>(health);
    deathListener_ = health->OnDeath.AddListener(this, &TreasureChestSpawner::OnTargetDeath);
}

// The place of death is read before the carrier is forgotten. Nothing drops without a director or
// once the director is complete, but the carrier is forgotten either way.
void TreasureChestSpawner::OnTargetDeath() {
    Enemy* carrier = targetEnemy.Get();
    EnemiesHandler* director = enemiesHandler.Get();
    if (carrier && director && !director->IsComplete()) DropChest(carrier->GetTransform()->Position());
    ListenToTarget(false);
    targetEnemy.Reset();
}

// The chest is placed before it is activated, so it does not appear at its last spot, and its
// scale is zeroed after InitializeLoot and before the throw. Without animation data a
// default-built set supplies the tunables. A missing chest or loot kind ends the call before
// chestAlive is set.
void TreasureChestSpawner::DropChest(engine::Vector3 point) {
    engine::Collider* chest = treasureChest.Get();
    LootData* kind = chestLootData.Get();
    if (!chest || !kind) return;
    chestAlive = true;
    const DropLootAnimationData defaults;
    const DropLootAnimationData* anim = chestDropAnimationData.Get() ? chestDropAnimationData.Get() : &defaults;
    engine::Transform* t = chest->GetTransform();
    t->SetPosition(point + engine::Vector3{0, anim->SpawnOffsetY(), 0});
    t->SetRotation(engine::Quaternion::Identity());
    chest->GetGameObject()->SetActive(true);
    DroppedLootHandler::InitializeLoot(chest, kind);
    t->SetLocalScale(engine::Vector3::Zero());
    DroppedLootHandler::DropLoot(chest, anim->ThrowRadius(), anim->ThrowForce(), anim->BouncePower(), anim->BounceCurve());
}

void TreasureChestSpawner::OnLootCollected(LootData*) { CollectChest(); }

void TreasureChestSpawner::SetJoystick(bool on) {
    LevelManager* hub = LevelManager::Instance.Get();
    if (NorvoKit::Joystick* stick = hub ? hub->Joystick() : nullptr) on ? stick->Activate() : stick->Deactivate();
}

// Reached from both the loot event and the trigger, which can fire for the same chest; the flag
// lets only the first call through, and CloseChestUI clears it for the next chest.
void TreasureChestSpawner::CollectChest() {
    if (isCollected) return;
    isCollected = true;
    OnChestCollected.Invoke();
    // The zero scale is held under this spawner's id and has to be removed under the same id,
    // which CloseChestUI and OnDisable do; otherwise the game would stay frozen.
    NorvoKit::TimeMachine::SetTimeScale(kControllerId, 0);
    if (engine::Collider* chest = treasureChest.Get()) {
        // The chest may still fly to the magnet: it stops there, put back to full size.
        DroppedLootHandler::StopLootRoutine(chest);
        chest->GetTransform()->SetLocalScale(engine::Vector3::One());
        chest->GetGameObject()->SetActive(false);
    }
    SetJoystick(false);
    if (engine::GameObject* scene = chestCollectionScreenGO.Get()) scene->SetActive(true);
    if (engine::GameObject* cam = chestCam.Get()) cam->SetActive(true);
    if (engine::UIElementGroup* screen = chestUIEG.Get()) screen->Show(false);
    // The slots are shared from chest to chest, so they are hidden here and ShowItems turns on
    // just the ones it fills.
    for (auto& slot : itemSlots)
        if (ItemSlot* s = slot.Get()) s->GetGameObject()->SetActive(false);
}

// Adds at most one card from each layer, in layer order, and no card twice across the layers.
void TreasureChestSpawner::PickAwards(int luck) {
    pickedAwards.clear();
    AwardsManager* manager = awardsManager.Get();
    for (const AwardLayerData& layer : awardLayersData) {
        const float p = layer.GetProbability(luck);
        // Skips the layer with chance 1 - p: at p = 0.25 a value under 0.75 skips it, and at p = 1
        // no value does.
        if (engine::Random::Value() < 1 - p) continue;
        availableAwardsCategories.clear();
        allAvailableAwardsInLayer.clear();
        for (const auto& c : layer.awardsCategory)
            if (AwardsCategory* category = c.Get()) {
                availableAwardsCategories.push_back(category);
                if (manager) {
                    const auto& list = manager->GetAvailableAwardsList(category->GetID());
                    allAvailableAwardsInLayer.insert(allAvailableAwardsInLayer.end(), list.begin(), list.end());
                }
            }
        Award* drawn = nullptr;
        // Each draw removes its entry from the candidates, so the loop ends even when the cards
        // left are all picked already.
        while (!allAvailableAwardsInLayer.empty()) {
            // The index is capped because a random value of exactly 1 would point past the end:
            // with 4 candidates, 0.6 gives index 2, while 1.0 gives 4, cut to 3.
            const size_t i = std::min(allAvailableAwardsInLayer.size() - 1,
                                      static_cast<size_t>(engine::Random::Value() * static_cast<float>(allAvailableAwardsInLayer.size())));
            drawn = allAvailableAwardsInLayer[i];
            allAvailableAwardsInLayer.erase(allAvailableAwardsInLayer.begin() + static_cast<std::ptrdiff_t>(i));
            if (std::find(pickedAwards.begin(), pickedAwards.end(), drawn) == pickedAwards.end()) break;
        }
        // The loop can also end by running out of candidates, with its last draw a duplicate, so
        // the test is repeated; in that case the layer adds nothing.
        if (drawn && std::find(pickedAwards.begin(), pickedAwards.end(), drawn) == pickedAwards.end()) pickedAwards.push_back(drawn);
    }
}

// Grants and shows the contents in one pass, items first and cards after them. Granting is tied to
// the slot index: the first entry past the last slot ends the pass, and too many items mean no
// cards are drawn. An empty handle inside the slot list is different, as its entry is given but
// not displayed.
void TreasureChestSpawner::ShowItems() {
    NorvoKit::ScriptableFloat* luck = luckLvl.Get();
    const float luckValue = luck ? luck->GetValue() : 0;
    pickedItems.clear();
    if (const LootLayersData* layers = layersData.Get()) layers->Roll(luckValue, pickedItems);
    bool overflow = false;
    auto slotAt = [&](size_t i) -> ItemSlot* {
        if (i >= itemSlots.size()) {
            overflow = true;
            return nullptr;
        }
        return itemSlots[i].Get();
    };
    size_t next = 0;  // the slot after the last one shown
    for (size_t i = 0; i < pickedItems.size(); ++i) {
        const LootItem* item = pickedItems[i];
        const int q = item->GetValue();
        if (q == 0) continue;
        // The slot follows the item's place in the roll, so an item of value 0 leaves a gap.
        // Values 3, 0 and 5 fill slots 0 and 2, and the cards begin at slot 3; values 3 and 0 fill
        // slot 0, and the cards begin at slot 1.
        ItemSlot* slot = slotAt(i);
        if (overflow) break;
        LootData* kind = item->lootData.Get();
        if (kind)
            if (NorvoKit::ScriptableFloat* target = kind->GetFloatChange().GetFloat()) target->Add(static_cast<float>(q), false);
        const ItemData* data = kind ? kind->GetItemData() : nullptr;
        if (slot) {
            slot->GetGameObject()->SetActive(true);
            slot->InitializeSlot(data, q);
        }
        if (data) roundCollectedItems[data] += q;
        next = i + 1;
    }
    if (!overflow) {
        // The cards use a whole luck level, with halves going to the even number: 2.5 gives 2 and
        // 3.5 gives 4. The item roll above gets the unrounded value.
        PickAwards(engine::Mathf::RoundHalfEven(luckValue));
        AwardsManager* manager = awardsManager.Get();
        for (size_t j = 0; j < pickedAwards.size(); ++j) {
            ItemSlot* slot = slotAt(next + j);
            if (overflow) break;
            Award* card = pickedAwards[j];
            if (slot) {
                slot->GetGameObject()->SetActive(true);
                const AwardBadges* badges = awardBadges.Get();
                slot->InitializeSlot(card->GetTitle(), card->GetDescription(), card->GetIcon(), "", 1,
                                     badges ? badges->GetBadgeIcon(card->GetBadge()) : std::string());
            }
            if (manager) manager->Reward(card, true);
        }
    }
    if (overflow)
        engine::Log::Error("Treasure chest " + GetGameObject()->Name() + ": the chest holds more than its " + std::to_string(itemSlots.size()) +
                               " slots; what is past the last slot is not given",
                           this);
    // The contents panel takes over from the chest scene here, while time stays frozen until
    // CloseChestUI.
    if (engine::UIElementGroup* items = itemsUIEG.Get()) items->Show(true);
    if (engine::UIElementGroup* screen = chestUIEG.Get()) screen->Hide(true);
    if (engine::GameObject* scene = chestCollectionScreenGO.Get()) scene->SetActive(false);
    if (engine::GameObject* cam = chestCam.Get()) cam->SetActive(false);
}

void TreasureChestSpawner::Flash() {
    if (engine::Animator* a = chestFlashAnimator.Get()) a->SetTrigger("Flash");
}

// Starts the next cycle. The flags are cleared together because Update counts down only while
// isTimerFinished is false, and CollectChest works only while isCollected is false.
void TreasureChestSpawner::CloseChestUI() {
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kControllerId);
    remainingCooldown = repeatDropDelay.GetRandomValue();
    chestAlive = canBeOpened = isCollected = isTimerFinished = false;
    if (engine::UIElementGroup* items = itemsUIEG.Get()) items->Hide(false);
    SetJoystick(true);
    // Enemies may be close when time resumes, so the hero gets a short immunity, but only if the
    // tracker counts any.
    if (EnemiesTracker::Instance && EnemiesTracker::Count() > 0)
        if (NorvoKit::Healthy* h = playerHealthy.Get()) h->SetImmuneForDuration(kImmunityId, kImmunityDuration, true);
}

void TreasureChestSpawner::ShowChest() {
    chestAlive = true;
    StartRoutine(ShowingChest());
}

engine::Routine TreasureChestSpawner::ShowingChest() {
    engine::Collider* chest = treasureChest.Get();
    if (!chest) co_return;
    const float angle = engine::Random::Range(0.0f, 6.2831853f);
    // The square root spreads the points evenly over the disc. A quarter of its area lies within
    // half the radius, and a random value of 0.25 gives just that, 12.5; without the root the
    // points would crowd the centre.
    const float r = 25.0f * std::sqrt(engine::Random::Value());
    engine::Vector3 point{r * std::cos(angle), 0, r * std::sin(angle)};
    engine::NavHit hit;
    // Only x and z of the point found are used, since the rise sets the height itself. When
    // nothing is found, the random point stays.
    if (engine::Navigation::SamplePosition(point, 25, NavMeshAreaMask, hit)) point = hit.position;
    chest->GetTransform()->SetPosition({point.x, -1, point.z});
    chest->GetGameObject()->SetActive(true);
    const float start = engine::Time::TimeSinceStart();
    // With a showDuration of 0 the loop is not entered, so the division inside never meets a zero.
    while (engine::Time::TimeSinceStart() - start < showDuration) {
        const float t = NorvoKit::MotionEquations::GetEaseFloat((engine::Time::TimeSinceStart() - start) / showDuration,
                                                                showAnimationEasingType);
        // The chest is looked up again after each wait, since it may be gone by then. An eased
        // value of 0.25 puts it at height -0.75.
        if (engine::Collider* c = treasureChest.Get()) c->GetTransform()->SetPosition({point.x, -1 + t, point.z});
        co_await engine::NextFrame{};
    }
    // Frames rarely land on the exact end time, so the final height is set outright.
    if (engine::Collider* c = treasureChest.Get()) c->GetTransform()->SetPosition({point.x, 0, point.z});
    canBeOpened = true;
}

void TreasureChest::Start() {
    if (::Player* p = LevelManager::Player()) playerTransform = engine::Handle<engine::Transform>(p->GetTransform());
    else if (NorvoKit::Healthy* h = LevelManager::PlayerHealthy()) playerTransform = engine::Handle<engine::Transform>(h->GetTransform());
    // An assigned spawner is kept; the shared instance only fills an empty field.
    if (!spawner) spawner = TreasureChestSpawner::Instance;
}

void TreasureChest::OnTriggerEnter(engine::Collider* other) {
    engine::Transform* hero = playerTransform.Get();
    TreasureChestSpawner* owner = spawner.Get();
    if (!other || !hero || !owner) return;
    // Layers are compared, not objects, so any collider on the hero's layer collects the chest.
    if (other->GetGameObject()->Layer() == hero->GetGameObject()->Layer()) owner->CollectChest();
}

ENGINE_REGISTER(TreasureChestSpawner::AwardLayerData) {
    using A = TreasureChestSpawner::AwardLayerData;
    type.Name("TreasureChestSpawner.AwardLayerData")
        .Field("awardsCategory", &A::awardsCategory, "the categories the card is drawn from")
        .Field("Probability", &A::Probability, "chance 0..1 that the layer adds a card")
        .Field("IsAffectedByLuck", &A::IsAffectedByLuck, "raise the chance with the luck level")
        .Field("ProbabilityIncreaseRate", &A::ProbabilityIncreaseRate, "added chance per luck level above the start")
        .Field("StartingLuckLevel", &A::StartingLuckLevel, "the luck level the rise starts from")
        .Field("CapLuckLevel", &A::CapLuckLevel, "above this luck level the plain chance holds");
}

ENGINE_REGISTER(TreasureChestSpawner) {
    using T = TreasureChestSpawner;
    // The registered names are strings separate from the members, so renaming a member does not
    // change them. Cycle state such as remainingCooldown and isCollected is not registered.
    type.Name("TreasureChestSpawner")
        .Base<engine::Component>()
        .Field("chestDropAnimationData", &T::chestDropAnimationData, "throw tunables of the chest")
        .Field("treasureChest", &T::treasureChest, "the chest (one per level, reused)")
        .Field("showDuration", &T::showDuration, "rise time of the chest rising out of the ground")
        .Field("showAnimationEasingType", &T::showAnimationEasingType, "easing of that rise")
        .Field("startDropDelay", &T::startDropDelay, "game seconds before the first chest's carrier is chosen")
        .Field("repeatDropDelay", &T::repeatDropDelay, "game seconds before each later chest's carrier is chosen")
        .Field("chestCam", &T::chestCam, "the camera filming the chest scene")
        .Field("chestCollectionScreenGO", &T::chestCollectionScreenGO, "the chest scene shown while the chest opens")
        .Field("chestUIEG", &T::chestUIEG, "the chest screen")
        .Field("itemsUIEG", &T::itemsUIEG, "the contents panel")
        .Field("itemSlots", &T::itemSlots, "the content slots in display order")
        .Field("chestFlashAnimator", &T::chestFlashAnimator, "plays the flash (trigger \"Flash\")")
        .Field("chestLootData", &T::chestLootData, "the chest's own loot kind")
        .Field("luckLvl", &T::luckLvl, "luck level of both rolls")
        .Field("layersData", &T::layersData, "item layers (may be empty)")
        .Field("awardLayersData", &T::awardLayersData, "card layers")
        .Event("OnChestCollected", &T::OnChestCollected)
        .Method("CollectChest", &T::CollectChest)
        .Method("ShowItems", &T::ShowItems)
        .Method("Flash", &T::Flash)
        .Method("CloseChestUI", &T::CloseChestUI)
        .Method("ShowChest", &T::ShowChest);
}

ENGINE_REGISTER(TreasureChest) {
    type.Name("TreasureChest").Base<engine::Component>().Field("spawner", &TreasureChest::spawner, "the chest spawner");
}
