#pragma once
// The AI of an enemy that thinks for itself: a layered state machine whose states run behaviours
// and whose transitions wait on chains of conditions. Designers author it all in the enemy's
// template: layers, their states, each state's behaviour slots and outgoing transitions, each
// transition's chain of condition links. Each layer has one active state; the controller ticks
// the layers in order each frame and each physics step while it is switched on. The enemy switches
// it off and on (freeze, death, revive); switching on restarts each layer's active state.
//
// Ownership: the controller owns its layers, a layer its states and any-state transitions, a
// state its behaviour slots and transitions, a transition its condition links. The back pointers
// (`controller` fields) point at these owners, set once at creation; nothing is added or removed
// after that, so the addresses stay put. Everything runs on the main thread and every event is
// synchronous: a behaviour that completes inside Execute moves its state on before Execute returns.

#include <cstdint>
#include <string>
#include <vector>

#include "combat/ai/Blackboard.h"
#include "combat/ai/BehaviourContainer.h"
#include "combat/ai/ConditionContainer.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

class HealthyTarget;
class SmartEnemy;
namespace NorvoKit {
class AnimationClipEventRedirector;
class Healthy;
class NavCharacterMotor;
class NavCharacterMotorAnimator;
}  // namespace NorvoKit

namespace NorvoKit::AI {

class StatesLayer;

// An outgoing edge of a state (or of "any state"): taken when its chain of conditions is
// fulfilled link after link, or, with executeOnStateCompletion, when its state completes.
class StateTransition {
public:
    // Loaded in place and never copied: moves only while the loader fills its list.
    StateTransition() = default;
    StateTransition(StateTransition&&) noexcept = default;
    StateTransition& operator=(StateTransition&&) noexcept = default;
    StateTransition(const StateTransition&) = delete;
    StateTransition& operator=(const StateTransition&) = delete;

    bool mute = false;  // never armed, never taken
    int targetStateIndex = 0;
    bool executeOnStateCompletion = false;
    std::vector<ConditionContainer> conditionsContainer;  // the ordered chain
    AIController* controller = nullptr;
    int statesLayerIndex = 0;
    int currConditionIndex = 0;  // the newest armed link
    // Ticks of the armed polled conditions, per frame and per physics step.
    std::vector<IStateCondition*> currConditionsTick;
    std::vector<IStateCondition*> currConditionsFixedTick;
    // Raised with targetStateIndex when the whole chain is fulfilled.
    engine::Event<int> OnAllConditionFulfilled;

    bool IsMuted() const { return mute; }
    int TargetStateIndex() const { return targetStateIndex; }
    bool ExecuteOnStateCompletion() const { return executeOnStateCompletion; }
    std::vector<IStateCondition*>& CurrConditionsTick() { return currConditionsTick; }
    std::vector<IStateCondition*>& CurrConditionsFixedTick() { return currConditionsFixedTick; }

    // Stores the owners and, for a condition-driven transition, initializes its links.
    void Initialize(AIController* controller, int layerIndex, int stateIndex);
    // Arms the chain from its first link (muted: nothing).
    void Activate();
    // Disarms every link (muted: nothing).
    void Deactivate();
    void DeactivateAllConditions();
    // Whether link k is armed.
    bool IsArmed(int k) const { return k >= 0 && k < static_cast<int>(armed_.size()) && armed_[k]; }

private:
    void Arm(int k);
    void Disarm(int k);
    void Advance();
    void StepBack();
    IStateCondition* Link(int k) const { return conditionsContainer[static_cast<size_t>(k)].GetCondition(); }

    friend class StatesLayer;
    // Keeps the layer's count of armed polled conditions (a link added to or taken from a tick list).
    void Counted(int ticks, int fixedTicks);
    std::vector<char> armed_;
    StatesLayer* layer_ = nullptr;  // the layer holding this transition, set by its Initialize
    // Which layer handler hears this transition's OnAllConditionFulfilled (none when detached).
    enum class Listener : uint8_t { None, State, AnyState };
    Listener listener_ = Listener::None;
};

// One state of a layer: runs its behaviours in order (optionally looping) or in random order.
class CharacterState {
public:
    // Loaded in place and never copied: moves only while the loader fills its list.
    CharacterState() = default;
    CharacterState(CharacterState&&) noexcept = default;
    CharacterState& operator=(CharacterState&&) noexcept = default;
    CharacterState(const CharacterState&) = delete;
    CharacterState& operator=(const CharacterState&) = delete;

    enum class ExecutionMethod { Ordered = 0, Random = 1 };

    std::string Name;
    ExecutionMethod executionMethod = ExecutionMethod::Ordered;
    bool loop = false;  // ordered: start over after the last behaviour instead of completing
    std::vector<BehaviourContainer> behavioursContainer;
    std::vector<StateTransition> stateTransitions;  // in priority order
    engine::Event<> onStarted;
    engine::Event<> onCompleted;
    // The running behaviour's per-frame and physics-step ticks (null when unbound).
    ICharacterBehaviour* normalTickAction = nullptr;
    ICharacterBehaviour* fixedTickAction = nullptr;
    bool isPlaying = false;
    // The bag of random execution: indices of the behaviours not yet run in this cycle.
    std::vector<int> availableBehaviours;
    int currentBehaviourIndex = -1;
    AIController* controller = nullptr;
    Blackboard blackboard;  // local; cleared whenever the state ends

    void Initialize(AIController* controller, int layerIndex, int stateIndex);
    // Starts playing from the first behaviour (or a random one).
    void StartState();
    // Ends the state as done: stops the running behaviour and raises onCompleted.
    void Complete();
    // Ends the state without raising onCompleted.
    void Terminate();
    void ExecuteNextBehaviour();
    void ExecuteRandomBehaviour();
    void ExecuteBehaviour(int index);
    // The running behaviour's ticks.
    void Tick();
    void FixedTick();

    Blackboard& GetBlackboard() { return blackboard; }
    const std::string& GetName() const { return Name; }
    std::vector<StateTransition>& GetStateTransitions() { return stateTransitions; }
    bool IsPlaying() const { return isPlaying; }

private:
    void OnBehaviourFinished(int index);
    void Stop(bool completed);
    int BehaviourCount() const { return static_cast<int>(behavioursContainer.size()); }

    bool listening_ = false;  // to the running behaviour's completed and terminated events
    // Guards a state whose behaviours all finish inside their own Execute: after a whole round
    // of such finishes in one call, the next behaviour waits for the state's next frame tick
    // instead of recursing without end.
    int executeDepth_ = 0;
    int nestedStarts_ = 0;
    int pendingBehaviour_ = -1;
};

// One layer of the machine: a list of states with one active, plus transitions armed whatever
// state is active.
class StatesLayer {
public:
    // Loaded in place and never copied: moves only while the loader fills its list.
    StatesLayer() = default;
    StatesLayer(StatesLayer&&) noexcept = default;
    StatesLayer& operator=(StatesLayer&&) noexcept = default;
    StatesLayer(const StatesLayer&) = delete;
    StatesLayer& operator=(const StatesLayer&) = delete;

    std::string layerName;
    int defaultStateIndex = 0;  // clamped to the states at initialization
    std::vector<StateTransition> anyStateTransitions;
    std::vector<CharacterState> states;
    float stateElapsedTime = 0;  // game seconds since the active state was activated
    AIController* controller = nullptr;
    int activeStateIndex = -1;

    void Initialize(AIController* controller, int layerIndex);
    // Enters the state at index (nothing when it already plays): stops the active one, starts
    // this one and arms its transitions and the any-state transitions.
    void ActivateState(int index);
    // Stops the state at index and disarms its transitions and the any-state transitions.
    void TerminateState(int index);
    void TerminateCurrentState() { TerminateState(activeStateIndex); }
    void ReactivatedCurrentState() { ActivateState(activeStateIndex); }
    // Per-frame and physics-step ticks; only the frame tick advances the elapsed time.
    void Tick(float deltaTime);
    void FixedTick();

    float GetElapsedTime() const { return stateElapsedTime; }
    CharacterState* GetState(int i);
    CharacterState* GetActiveState() { return GetState(activeStateIndex); }
    int GetActiveStateIndex() const { return activeStateIndex; }
    const std::string& GetName() const { return layerName; }

private:
    void OnStateTransition(int target);
    void OnAnyStateTransition(int target);
    void OnStateCompleted();
    void Detach(StateTransition& t);
    void LogTransition(int target) const;
    bool ValidIndex(int i) const { return i >= 0 && i < static_cast<int>(states.size()); }

    // Transitions taken while states are being entered (a condition that holds as soon as it is
    // armed) nest; past one hop per state the next hop waits for the layer's next tick, so two
    // states whose conditions both hold cannot recurse without end.
    enum class Pending : uint8_t { None, State, AnyState, Completion };
    bool Defer(Pending kind, int target);
    void RunPending();
    int activationDepth_ = 0;
    Pending pending_ = Pending::None;
    int pendingTarget_ = -1;

    int layerIndex_ = 0;
    // Polled conditions armed in the tick lists of the layer's transitions (any state's and every
    // state's): at 0 a tick has no list to walk, the usual case for a chasing enemy.
    friend class StateTransition;
    int armedTicks_ = 0;
    int armedFixedTicks_ = 0;
    // Bumped on every change of the active state, so a tick loop stops once its state changed.
    uint64_t generation_ = 0;
    bool listeningCompletion_ = false;
};

class AIController : public engine::Component {
public:
    engine::Handle<engine::Animator> myAnimator;
    std::vector<StatesLayer> layers;  // ticked in order
    bool activeOnEnable = true;
    bool debugEnabled = false;
    Blackboard _blackboard;  // the global blackboard
    // Found at creation on the enemy's object (the redirector on the animator's).
    engine::Handle<::SmartEnemy> smartEnemy;
    engine::Handle<NavCharacterMotor> navMotor;
    engine::Handle<AnimationClipEventRedirector> animEventRedirector;
    // The motor animator on the animator's object (walking and death animations).
    engine::Handle<NavCharacterMotorAnimator> navAnimator;
    engine::Handle<::HealthyTarget> healthy;
    engine::Handle<engine::Collider> myCollider;
    bool isActivated = false;
    // The hero's health, from the level hub at creation.
    engine::Handle<NorvoKit::Healthy> playerHealthy;

    engine::Animator* MyAnimator() const { return myAnimator.Get(); }
    ::SmartEnemy* SmartEnemy() const;
    NavCharacterMotor* NavMotor() const;
    AnimationClipEventRedirector* AnimEventRedirector() const;
    NavCharacterMotorAnimator* NavAnimator() const;
    ::HealthyTarget* Healthy() const;
    NorvoKit::Healthy* PlayerHealthy() const;
    bool DebugEnabled() const { return debugEnabled; }
    bool IsActivated() const { return isActivated; }

    // Switches the machine on (restarting each layer's active state) or off (stopping it).
    void SetActivation(bool activated);
    StatesLayer* GetLayer(int layerIndex);
    // Stores go under the plate (the controller's board, or the state's for a Local plate).
    void AddObjectToBlackboard(const Plate& plate, engine::GameObject* go, CharacterState* state);
    engine::GameObject* GetObjectFromBlackboard(const Plate& plate, CharacterState* state);
    void RemoveObjectFromBlackboard(const Plate& plate, CharacterState* state);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    Blackboard* BoardOf(const Plate& plate, CharacterState* state);
};

}  // namespace NorvoKit::AI
