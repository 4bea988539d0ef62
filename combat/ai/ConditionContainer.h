#pragma once
// One link of a transition's chain of conditions, as the designer fills it: either a condition
// data asset (the enemy arms its own copy) or one of the built-in inline conditions, by type.

#include <memory>

#include "combat/ai/EnemyConditions.h"
#include "combat/ai/StateCondition.h"

enum class ConditionType { DistanceFromPlayer = 0, SelfHealth = 1, ScriptableFloat = 2, PlayerHealth = 3, ElapsedTime = 4, AttackState = 5 };

class ConditionContainer {
public:
    // Loaded in place and never copied: moves only while the loader fills its list.
    ConditionContainer() = default;
    ConditionContainer(ConditionContainer&&) noexcept = default;
    ConditionContainer& operator=(ConditionContainer&&) noexcept = default;
    ConditionContainer(const ConditionContainer&) = delete;
    ConditionContainer& operator=(const ConditionContainer&) = delete;

    // When set, a copy of it is used; after initialization this names the copy.
    engine::Handle<NorvoKit::AI::CustomStateCondition> customCondition;
    ConditionType conditionType = ConditionType::DistanceFromPlayer;
    DistanceFromPlayerCondition distanceFromPlayerCondition;
    SelfHealthCondition selfHealthCondition;
    ScriptableFloatCondition scriptableFloatCondition;
    PlayerHealthCondition playerHealthCondition;
    StateElapsedTimeCondition elapsedTimeCondition;
    AttackStateCondition attackStateCondition;
    // The chosen condition: one of the members above or the owned copy; stable once initialized.
    NorvoKit::AI::IStateCondition* selectedCondition = nullptr;

    // Picks the condition (copying the custom one) and initializes it.
    void Initialize(NorvoKit::AI::AIController* controller, int layerIndex);
    NorvoKit::AI::IStateCondition* GetCondition() const { return selectedCondition; }

private:
    std::unique_ptr<NorvoKit::AI::CustomStateCondition> customCopy_;
};
