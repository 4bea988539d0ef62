#pragma once
// One behaviour slot of an AI state, as the designer fills it: either a behaviour data asset
// (the enemy runs its own copy of it) or one of the built-in inline behaviours, picked by type.

#include <memory>

#include "combat/ai/CharacterBehaviour.h"
#include "combat/ai/EnemyBehaviours.h"
#include "level/enemies/AttackBehaviour.h"

namespace NorvoKit::AI {

enum class BehaviourType { ChasePlayer = 0, GoToRandomPoint = 1, Attack = 2, Idle = 3 };

class BehaviourContainer {
public:
    // Loaded in place and never copied: moves only while the loader fills its list.
    BehaviourContainer() = default;
    BehaviourContainer(BehaviourContainer&&) noexcept = default;
    BehaviourContainer& operator=(BehaviourContainer&&) noexcept = default;
    BehaviourContainer(const BehaviourContainer&) = delete;
    BehaviourContainer& operator=(const BehaviourContainer&) = delete;

    // When set, a copy of it is used; after initialization this names the copy.
    engine::Handle<CharacterCustomBehaviour> customBehaviour;
    BehaviourType behaviourType = BehaviourType::ChasePlayer;
    ChasePlayerBehaviour chasePlayerBehaviour;
    GoToRandomPointBehaviour goToRandomPointBehaviour;
    AttackBehaviour attackBehaviour;
    IdleBehaviour idleBehaviour;
    // The chosen behaviour: one of the members above or the owned copy; stable once initialized.
    ICharacterBehaviour* selectedBehaviour = nullptr;

    // Picks the behaviour (copying the custom one) and initializes it with its owners.
    void Initialize(AIController* controller, CharacterState* state);
    ICharacterBehaviour* GetBehaviour() const { return selectedBehaviour; }

private:
    std::unique_ptr<CharacterCustomBehaviour> customCopy_;
};

}  // namespace NorvoKit::AI
