#pragma once
// TreasureChestSpawner: the treasure chests of a wave run. After a random delay (game time) the
// next enemy the wave director spawns carries the chest; when it dies (while the waves are not
// complete) the chest is thrown out of it like a loot unit. The hero's magnet (or the chest's own
// trigger) collects it: the game stops under "TreasureChest", the chest scene and its camera come
// on and the chest screen shows; the chest's opening animation calls `ShowItems`, which rolls the
// item layers (each amount added to its saved number at once) and the card layers (each card
// taken at once through the awards manager) into the screen's slots. Closing resumes the game,
// restarts the delay and, with enemies alive, makes the hero immune for 5 s.
//
// One chest object per level, reused. The chest camera is a virtual camera of the highest
// priority, rigid so it settles while the game is stopped; it films the chest scene, placed apart
// from the arena. More contents than slots stop at the last slot: nothing past it is granted or
// shown, and an error names the chest.

#include <map>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/Ranges.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/tween/MotionEquations.h"
#include "meta/items/ItemSlot.h"
#include "rewards/loot/DropLootAnimationData.h"
#include "rewards/loot/LootData.h"
#include "rewards/loot/LootLayersData.h"

class Award;
class AwardBadges;
class AwardsCategory;
class AwardsManager;
class Enemy;
class EnemiesHandler;
namespace NorvoKit {
class Healthy;
}

class TreasureChestSpawner : public engine::Component {
public:
    static constexpr const char* kControllerId = "TreasureChest";
    static constexpr const char* kImmunityId = "TreasureChestSpawner";
    static constexpr float kImmunityDuration = 5;
    static constexpr int NavMeshAreaMask = 8;

    // One card layer: a chance (optionally rising with luck) to add one card from its categories.
    struct AwardLayerData {
        std::vector<engine::Handle<AwardsCategory>> awardsCategory;
        float Probability = 0;
        bool IsAffectedByLuck = false;
        float ProbabilityIncreaseRate = 0;
        int StartingLuckLevel = 0;
        int CapLuckLevel = 0;

        // The chance at this luck level: raised by the rate per level above the start, up to the
        // cap; the plain chance above the cap.
        float GetProbability(int luckLvl) const;
    };

    static engine::Handle<TreasureChestSpawner> Instance;

    engine::Handle<DropLootAnimationData> chestDropAnimationData;
    engine::Handle<engine::Collider> treasureChest;
    float showDuration = 1;
    NorvoKit::EasingType showAnimationEasingType;
    NorvoKit::FloatRange startDropDelay{30, 60};
    NorvoKit::FloatRange repeatDropDelay{60, 90};
    engine::Handle<engine::GameObject> chestCam;
    engine::Handle<engine::GameObject> chestCollectionScreenGO;
    engine::Handle<engine::UIElementGroup> chestUIEG;
    engine::Handle<engine::UIElementGroup> itemsUIEG;
    std::vector<engine::Handle<ItemSlot>> itemSlots;
    engine::Handle<engine::Animator> chestFlashAnimator;
    engine::Handle<LootData> chestLootData;
    engine::Handle<NorvoKit::ScriptableFloat> luckLvl;
    engine::Handle<LootLayersData> layersData;
    std::vector<AwardLayerData> awardLayersData;

    // Run-time state.
    bool isTimerFinished = false;
    engine::Handle<Enemy> targetEnemy;
    engine::Handle<EnemiesHandler> enemiesHandler;
    engine::Handle<AwardsManager> awardsManager;
    engine::Handle<NorvoKit::Healthy> playerHealthy;
    float remainingCooldown = 0;
    bool chestAlive = false;
    bool canBeOpened = false;
    bool isCollected = false;
    engine::Handle<AwardBadges> awardBadges;
    std::vector<Award*> allAvailableAwardsInLayer;
    std::vector<const LootItem*> pickedItems;
    std::vector<Award*> pickedAwards;
    std::vector<AwardsCategory*> availableAwardsCategories;
    std::map<const ItemData*, int> roundCollectedItems;
    bool isListeningToEnemiesHandler = false;
    engine::Event<> OnChestCollected;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Opens the chest screen; at most once per chest.
    void CollectChest();
    // Rolls and shows the contents (the opening animation's event).
    void ShowItems();
    // The flash animation (the opening animation's event).
    void Flash();
    // The screen's close button.
    void CloseChestUI();
    // Throws the chest out at a point.
    void DropChest(engine::Vector3 point);
    // The chest rises out of the ground at a random point of the arena instead.
    void ShowChest();
    const std::map<const ItemData*, int>& GetCollectedItemsDictionary() const { return roundCollectedItems; }
    // The card roll into pickedAwards.
    void PickAwards(int luck);

private:
    void OnLootCollected(LootData* kind);
    void OnSpawnedUnitRegistered(Enemy* enemy);
    void OnTargetDeath();
    void ListenToTarget(bool on);
    void StopListeningToSpawns();
    engine::Routine ShowingChest();
    void SetJoystick(bool on);

    engine::ListenerId movedListener_ = 0, spawnListener_ = 0, deathListener_ = 0;
    engine::Handle<NorvoKit::Healthy> listenedTarget_;
};

// TreasureChest: the chest's trigger. Another collider on the hero's layer entering it collects
// the chest.
class TreasureChest : public engine::Component {
public:
    engine::Handle<engine::Transform> playerTransform;
    engine::Handle<TreasureChestSpawner> spawner;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void Initialize(TreasureChestSpawner* owner) { spawner = engine::Handle<TreasureChestSpawner>(owner); }
};
