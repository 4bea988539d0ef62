/*
 * Runs a character's AI as layers of state machines, where a controller ticks its layers, a layer
 * ticks its active state, and a state runs one behaviour at a time. Beside the behaviours,
 * transitions arm chains of conditions, and a chain whose last link is fulfilled makes the layer
 * switch states. Behaviours and conditions report back through events, often from inside the call
 * that started them, so armed flags, listening flags and a generation counter decide which reports
 * still count. Initialization adds the listeners once and must come before any activation. Loops
 * of instant changes are cut off and resumed on a later tick.
 */
#include "combat/ai/AIController.h"

#include <algorithm>

#include "combat/health/HealthyTarget.h"
#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include "combat/motors/NavCharacterMotorAnimator.h"
#include "engine/core/Log.h"
#include "kit/core/SmallBehaviours.h"
#include "kit/ui/input/Joystick.h"
#include "level/enemies/Enemy.h"
#include "level/run/CameraShaker.h"
#include "level/run/LevelManager.h"  // its accessors need the classes above complete
#include "engine/core/Random.h"
#include "engine/time/Time.h"

namespace NorvoKit::AI {

namespace {
const char* const kAIPrefix = "<Color=Yellow>AI Controller : </color> ";

// Removes the first match and keeps the order of the rest; the result tells Disarm whether the
// link was being ticked at all.
bool EraseOne(std::vector<IStateCondition*>& list, IStateCondition* c) {
    auto it = std::find(list.begin(), list.end(), c);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
}  // namespace

// ---- transitions -------------------------------------------------------------------------------

void StateTransition::Initialize(AIController* owner, int layerIndex, int stateIndex) {
    // The listeners added below capture this transition's address, so it must stay where it is in
    // memory once initialized.
    controller = owner;
    statesLayerIndex = layerIndex;
    // Sized even for a completion transition, so IsArmed has a flag to read when Detach later
    // walks its links.
    armed_.assign(conditionsContainer.size(), 0);
    if (executeOnStateCompletion) return;
    if (conditionsContainer.empty())
        engine::Log::Warning("An AI transition of state " + std::to_string(stateIndex) + " to state " +
                                 std::to_string(targetStateIndex) + " has no conditions; it is never taken.",
                             owner ? owner->GetGameObject() : nullptr);
    for (size_t k = 0; k < conditionsContainer.size(); ++k) {
        conditionsContainer[k].Initialize(owner, layerIndex);
        IStateCondition* c = conditionsContainer[k].GetCondition();
        const int link = static_cast<int>(k);
        // Heard only while the link is armed; listening for good keeps arming free of allocation.
        c->GetOnFulfilledEvent().AddListener([this, link] {
            // A fulfilled link stays armed while the chain moves on, which lets it still report
            // that it no longer holds.
            if (IsArmed(link)) Advance();
        });
        c->GetOnUnFulfilledEvent().AddListener([this, link] {
            if (IsArmed(link)) StepBack();
        });
    }
    // A link is in a tick list at most once, so this capacity is enough and arming during play
    // does not allocate.
    currConditionsTick.reserve(conditionsContainer.size());
    currConditionsFixedTick.reserve(conditionsContainer.size());
}

// Starts the chain at its first link. If that condition already holds, the whole transition may be
// taken before this returns, so callers must check whether the layer has moved on.
void StateTransition::Activate() {
    if (mute || executeOnStateCompletion || conditionsContainer.empty()) return;
    currConditionIndex = 0;
    Arm(0);
}

void StateTransition::Deactivate() {
    if (mute) return;
    DeactivateAllConditions();
}

void StateTransition::DeactivateAllConditions() {
    for (int k = 0; k < static_cast<int>(conditionsContainer.size()); ++k) Disarm(k);
}

// Activates one link and, if it is still waiting afterwards, puts it on the tick lists its update
// method asks for. An armed link is disarmed first, so it is never listed or counted twice.
void StateTransition::Arm(int k) {
    if (IsArmed(k)) Disarm(k);
    // Set before Activate, because the fulfilled listener ignores links that are not armed and an
    // instant fulfilment would be lost.
    armed_[static_cast<size_t>(k)] = 1;
    IStateCondition* c = Link(k);
    // May fulfil at once and so move the chain on (or take the transition) before it returns.
    c->Activate();
    // A link that was fulfilled or disarmed inside Activate goes on no tick list, and so is not
    // counted either.
    if (!IsArmed(k) || c->IsFulfilled()) return;
    switch (c->GetUpdateMethod()) {
        case UpdateMethod::PerFrame:
            currConditionsTick.push_back(c);
            Counted(1, 0);
            break;
        case UpdateMethod::PerPhysicsStep:
            currConditionsFixedTick.push_back(c);
            Counted(0, 1);
            break;
        case UpdateMethod::Both:
            currConditionsTick.push_back(c);
            currConditionsFixedTick.push_back(c);
            Counted(1, 1);
            break;
        case UpdateMethod::None: break;
    }
}

// Keeps the layer's totals of ticked links in step with the lists, which lets the layer skip
// walking its transitions when a total is zero. Each change to a list needs its matching call
// here.
void StateTransition::Counted(int ticks, int fixedTicks) {
    if (!layer_) return;
    layer_->armedTicks_ += ticks;
    layer_->armedFixedTicks_ += fixedTicks;
}

void StateTransition::Disarm(int k) {
    IStateCondition* c = Link(k);
    if (!c || !IsArmed(k)) return;  // completion transitions' links are never initialized
    // Cleared before Deactivate, so an event the condition raises while shutting down cannot move
    // the chain.
    armed_[static_cast<size_t>(k)] = 0;
    c->Deactivate();
    // The totals drop only by what was really erased, since a link fulfilled inside Activate was
    // never listed.
    const bool ticked = EraseOne(currConditionsTick, c);
    const bool fixedTicked = EraseOne(currConditionsFixedTick, c);
    Counted(ticked ? -1 : 0, fixedTicked ? -1 : 0);
}

// Moves to the next link, or reports the target state after the last one. With three links,
// fulfilling link 0 arms link 1, and fulfilling link 2 makes next equal 3, which takes the
// transition.
void StateTransition::Advance() {
    const int next = currConditionIndex + 1;
    if (next >= static_cast<int>(conditionsContainer.size())) {
        OnAllConditionFulfilled.Invoke(targetStateIndex);
        return;
    }
    currConditionIndex = next;
    Arm(next);
}

// Gives up the current link and returns to the one before it. With link 2 current, link 2 is
// disarmed and link 1, which Advance left armed, becomes current again; the index does not go
// below 0.
void StateTransition::StepBack() {
    Disarm(currConditionIndex);
    if (currConditionIndex > 0) --currConditionIndex;
}

// ---- states ------------------------------------------------------------------------------------

void CharacterState::Initialize(AIController* owner, int layerIndex, int stateIndex) {
    controller = owner;
    if (behavioursContainer.empty())
        engine::Log::Warning("The AI state \"" + Name + "\" has no behaviours.", owner ? owner->GetGameObject() : nullptr);
    for (size_t i = 0; i < behavioursContainer.size(); ++i) {
        behavioursContainer[i].Initialize(owner, this);
        ICharacterBehaviour* b = behavioursContainer[i].GetBehaviour();
        const int index = static_cast<int>(i);
        // Completed and terminated both count as finished. The index test drops reports from
        // behaviours other than the current one, and the flag drops a second report from the same
        // one.
        auto finished = [this, index] {
            if (listening_ && currentBehaviourIndex == index) OnBehaviourFinished(index);
        };
        b->OnCompletedEvent().AddListener(finished);
        b->OnTerminatedEvent().AddListener(finished);
    }
    for (auto& t : stateTransitions) t.Initialize(owner, layerIndex, stateIndex);
    availableBehaviours.reserve(behavioursContainer.size());
}

// Puts the state in play and starts its first behaviour. An ordered state whose behaviours all
// finish at once can already be completed when this returns.
void CharacterState::StartState() {
    if (controller && controller->DebugEnabled())
        engine::Log::Info(std::string(kAIPrefix) + "State [" + Name + "] is started", controller->GetGameObject());
    isPlaying = true;
    onStarted.Invoke();
    // With -1 as the current index, the ordered path starts at behaviour 0.
    currentBehaviourIndex = -1;
    pendingBehaviour_ = -1;
    if (executionMethod == ExecutionMethod::Random) ExecuteRandomBehaviour();
    else ExecuteNextBehaviour();
}

// With three behaviours, finishing index 2 goes back to 0 when looping and completes the state
// otherwise. An ordered state with no behaviours completes as soon as it starts, or stays in play
// doing nothing if it loops.
void CharacterState::ExecuteNextBehaviour() {
    const int count = BehaviourCount();
    if (currentBehaviourIndex < count - 1) ExecuteBehaviour(currentBehaviourIndex + 1);
    else if (loop) {
        if (count > 0) ExecuteBehaviour(0);
    } else {
        Complete();
    }
}

// Draws from a bag of indices so that no behaviour repeats until the bag is empty, though the last
// of one bag may be the first of the next. This path never completes the state, so only a
// transition or a switch-off ends it.
void CharacterState::ExecuteRandomBehaviour() {
    const int count = BehaviourCount();
    if (count == 0) return;
    if (availableBehaviours.empty())
        for (int i = 0; i < count; ++i) availableBehaviours.push_back(i);
    const int pick = engine::Random::Range(0, static_cast<int>(availableBehaviours.size()));
    const int index = availableBehaviours[static_cast<size_t>(pick)];
    availableBehaviours.erase(availableBehaviours.begin() + pick);
    ExecuteBehaviour(index);
}

void CharacterState::ExecuteBehaviour(int index) {
    if (index < 0 || index >= BehaviourCount()) return;
    currentBehaviourIndex = index;
    // Counts behaviours started from inside another's Execute, to stop endless recursion. With
    // three looping behaviours that finish instantly, 0 runs, then 1 and 2 nested, and the third
    // nested start, 0 again, is left for Tick.
    if (executeDepth_ > 0 && ++nestedStarts_ >= BehaviourCount()) {
        // A whole round finished inside Execute calls: go on at the next frame tick.
        pendingBehaviour_ = index;
        return;
    }
    ICharacterBehaviour* b = behavioursContainer[static_cast<size_t>(index)].GetBehaviour();
    listening_ = true;
    // The tick targets are set before Execute because Execute may finish this behaviour and start
    // the next; setting them afterwards would overwrite the newer one's.
    switch (b->GetUpdateMethod()) {
        case UpdateMethod::PerFrame: normalTickAction = b; break;
        case UpdateMethod::PerPhysicsStep: fixedTickAction = b; break;
        case UpdateMethod::Both:
            normalTickAction = b;
            fixedTickAction = b;
            break;
        case UpdateMethod::None:
            normalTickAction = nullptr;
            fixedTickAction = nullptr;
            break;
    }
    ++executeDepth_;
    b->Execute();
    // Only the return of the outermost Execute clears the count, so the limit covers the whole
    // nested round.
    if (--executeDepth_ == 0) nestedStarts_ = 0;
}

void CharacterState::OnBehaviourFinished(int) {
    // Dropped first, so a behaviour that reports both completion and termination moves the state
    // on once.
    listening_ = false;
    normalTickAction = nullptr;
    fixedTickAction = nullptr;
    if (executionMethod == ExecutionMethod::Random) ExecuteRandomBehaviour();
    else ExecuteNextBehaviour();
}

void CharacterState::Complete() { Stop(true); }
void CharacterState::Terminate() { Stop(false); }

// Shared end of a state. Only a completed state raises onCompleted; a terminated one ends without
// telling the layer.
void CharacterState::Stop(bool completed) {
    if (controller && controller->DebugEnabled())
        engine::Log::Info(std::string(kAIPrefix) + "State [" + Name + (completed ? "] is Completed" : "] is Terminated"),
                          controller->GetGameObject());
    isPlaying = false;
    // The state's own plates are gone before the behaviour's Terminate runs; anything that must
    // outlive the state belongs on the global blackboard.
    blackboard.ClearAllMembers();
    normalTickAction = nullptr;
    fixedTickAction = nullptr;
    // Must precede the Terminate call below, or the behaviour's terminated event would start the
    // next behaviour in a state that is ending.
    listening_ = false;
    const bool started = pendingBehaviour_ < 0;  // a behaviour waiting for its tick never ran
    pendingBehaviour_ = -1;
    // After an ordered completion the index still points at the last behaviour, so that one
    // receives Terminate although it has already finished.
    if (started && currentBehaviourIndex >= 0 && currentBehaviourIndex < BehaviourCount())
        behavioursContainer[static_cast<size_t>(currentBehaviourIndex)].GetBehaviour()->Terminate();
    // Comes last because the layer's listener may start another state, or this one again, before
    // returning.
    if (completed) onCompleted.Invoke();
}

void CharacterState::Tick() {
    if (!isPlaying) return;
    if (pendingBehaviour_ >= 0) {
        const int index = pendingBehaviour_;
        // Cleared before the call, since a round of instant behaviours may set it again. Starting
        // the waiting behaviour takes the place of this frame's tick.
        pendingBehaviour_ = -1;
        ExecuteBehaviour(index);
        return;
    }
    if (normalTickAction) normalTickAction->Tick();
}

void CharacterState::FixedTick() {
    if (isPlaying && fixedTickAction) fixedTickAction->FixedTick();
}

// ---- layers ------------------------------------------------------------------------------------

void StatesLayer::Initialize(AIController* owner, int layerIndex) {
    controller = owner;
    layerIndex_ = layerIndex;
    if (states.empty()) {
        engine::Log::Warning("The AI layer \"" + layerName + "\" has no states.", owner ? owner->GetGameObject() : nullptr);
        activeStateIndex = -1;
    } else {
        // An index outside the list is pulled to the nearest state: with three states, 7 becomes 2
        // and -4 becomes 0.
        defaultStateIndex = std::clamp(defaultStateIndex, 0, static_cast<int>(states.size()) - 1);
        activeStateIndex = defaultStateIndex;
    }
    for (size_t i = 0; i < states.size(); ++i) {
        CharacterState& s = states[i];
        const int index = static_cast<int>(i);
        // Before the states initialise: a transition counts its armed links into this layer.
        for (auto& t : s.stateTransitions) t.layer_ = this;
        s.Initialize(owner, layerIndex, index);
        // These listeners hold addresses of this layer and its transitions, so neither the layers
        // nor their lists may be resized or moved after this.
        s.onCompleted.AddListener([this, index] {
            if (listeningCompletion_ && activeStateIndex == index) OnStateCompleted();
        });
        for (auto& t : s.stateTransitions) {
            StateTransition* tp = &t;
            t.OnAllConditionFulfilled.AddListener([this, tp](int target) {
                if (tp->listener_ == StateTransition::Listener::State) OnStateTransition(target);
            });
        }
    }
    for (auto& t : anyStateTransitions) {
        t.layer_ = this;
        t.Initialize(owner, layerIndex, -1);
        StateTransition* tp = &t;
        t.OnAllConditionFulfilled.AddListener([this, tp](int target) {
            if (tp->listener_ == StateTransition::Listener::AnyState) OnAnyStateTransition(target);
        });
    }
}

CharacterState* StatesLayer::GetState(int i) { return ValidIndex(i) ? &states[static_cast<size_t>(i)] : nullptr; }

// Ends the active state, starts the given one, then arms its transitions and the any-state ones.
// Starting or arming can itself trigger another change of state, which then runs nested inside
// this call.
void StatesLayer::ActivateState(int index) {
    if (states.empty()) return;
    if (!ValidIndex(index)) {
        engine::Log::Error("The AI layer \"" + layerName + "\" has no state " + std::to_string(index) + ".",
                           controller ? controller->GetGameObject() : nullptr);
        return;
    }
    CharacterState& state = states[static_cast<size_t>(index)];
    // A state in play is left alone, so a caller that wants a restart has to terminate it first.
    if (state.IsPlaying()) return;
    stateElapsedTime = 0;
    // Has to run while activeStateIndex still names the old state, because the any-state
    // transitions to detach are chosen by it.
    TerminateState(activeStateIndex);
    activeStateIndex = index;
    pending_ = Pending::None;
    // Each change of state raises the counter, so a copy that no longer matches means a nested
    // call took over and this one must stop arming.
    const uint64_t generation = ++generation_;
    // Set before StartState, which may complete the state before it returns.
    listeningCompletion_ = true;
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(activationDepth_);
    state.StartState();
    // The state may have completed (and the layer moved on, or gone idle) inside its start: its
    // transitions are then not armed.
    if (generation != generation_ || !state.IsPlaying()) return;
    // List order is priority here: the first transition whose conditions already hold is taken at
    // once, and the rest are not armed.
    for (auto& t : state.stateTransitions) {
        if (t.executeOnStateCompletion) continue;
        t.listener_ = StateTransition::Listener::State;
        t.Activate();
        if (generation != generation_) return;
    }
    for (auto& t : anyStateTransitions) {
        // A transition into the state that is already active is skipped; TerminateState and
        // OnStateCompleted use the same test when detaching.
        if (t.executeOnStateCompletion || t.targetStateIndex == activeStateIndex) continue;
        t.listener_ = StateTransition::Listener::AnyState;
        t.Activate();
        if (generation != generation_) return;
    }
}

void StatesLayer::Detach(StateTransition& t) {
    // Cleared before the links are disarmed, so a late report from the chain finds nobody to act
    // on it.
    t.listener_ = StateTransition::Listener::None;
    if (!t.mute) t.DeactivateAllConditions();
}

void StatesLayer::TerminateState(int index) {
    if (!ValidIndex(index) || !states[static_cast<size_t>(index)].IsPlaying()) return;
    // Tells any ActivateState or tick loop further up the stack that its state is gone.
    ++generation_;
    pending_ = Pending::None;
    CharacterState& state = states[static_cast<size_t>(index)];
    state.Terminate();
    listeningCompletion_ = false;
    for (auto& t : state.stateTransitions)
        if (!t.executeOnStateCompletion) Detach(t);
    for (auto& t : anyStateTransitions)
        if (!t.executeOnStateCompletion && t.targetStateIndex != activeStateIndex) Detach(t);
}

void StatesLayer::LogTransition(int target) const {
    if (!controller || !controller->DebugEnabled()) return;
    const std::string from = ValidIndex(activeStateIndex) ? states[static_cast<size_t>(activeStateIndex)].Name : "";
    const std::string to = ValidIndex(target) ? states[static_cast<size_t>(target)].Name : "";
    engine::Log::Info(std::string(kAIPrefix) + "Execute State Transition : [" + from + " ->> " + to + "]",
                      controller->GetGameObject());
}

// Puts a change off once activations are nested deeper than the number of states. With two states
// whose transitions hold at once, A, B and A again start at depths 1, 2 and 3, and the change
// asked for at depth 3 waits for the next Tick.
bool StatesLayer::Defer(Pending kind, int target) {
    if (activationDepth_ <= static_cast<int>(states.size())) return false;
    pending_ = kind;
    pendingTarget_ = target;
    return true;
}

void StatesLayer::RunPending() {
    const Pending kind = pending_;
    // Cleared before dispatch, because the handler may defer again and that new request must
    // survive.
    pending_ = Pending::None;
    switch (kind) {
        case Pending::State: OnStateTransition(pendingTarget_); break;
        case Pending::AnyState: OnAnyStateTransition(pendingTarget_); break;
        case Pending::Completion: OnStateCompleted(); break;
        case Pending::None: break;
    }
}

void StatesLayer::OnStateTransition(int target) {
    if (Defer(Pending::State, target)) return;
    CharacterState* active = GetActiveState();
    if (!active) return;
    // All of the state's chains are detached before the switch, so no sibling can also fire while
    // the states change.
    for (auto& t : active->stateTransitions) Detach(t);
    LogTransition(target);
    // A transition to its own state restarts the state.
    if (target == activeStateIndex) TerminateState(activeStateIndex);
    ActivateState(target);
}

void StatesLayer::OnAnyStateTransition(int target) {
    if (Defer(Pending::AnyState, target)) return;
    // Disarms the chains but leaves their listener role, since ActivateState sets it again for
    // those it arms.
    for (auto& t : anyStateTransitions)
        if (!t.mute) t.DeactivateAllConditions();
    LogTransition(target);
    ActivateState(target);
}

void StatesLayer::OnStateCompleted() {
    // Comes before the deferral, so a completion waiting for its tick is not reported a second
    // time.
    listeningCompletion_ = false;
    if (Defer(Pending::Completion, -1)) return;
    ++generation_;
    CharacterState* state = GetActiveState();
    if (!state) return;
    int target = -1;
    // The first unmuted completion transition wins, but the loop runs on because each transition
    // has to be detached. TerminateState will not do it later, as it ignores a state that is no
    // longer playing.
    for (auto& t : state->stateTransitions) {
        if (target < 0 && !t.mute && t.executeOnStateCompletion) target = t.targetStateIndex;
        Detach(t);
    }
    for (auto& t : anyStateTransitions)
        if (!t.executeOnStateCompletion && t.targetStateIndex != activeStateIndex) Detach(t);
    // Without a completion transition the layer stays on the completed state, nothing armed,
    // until the controller is switched off and on again.
    if (target < 0) return;
    LogTransition(target);
    ActivateState(target);
}

// Order within a frame: deferred change, any-state conditions, the state's own conditions, then
// the behaviour. A change of state caused by a condition ends the tick, so the new state's
// behaviour is first ticked on the next frame.
void StatesLayer::Tick(float deltaTime) {
    stateElapsedTime += deltaTime;
    if (pending_ != Pending::None) RunPending();
    CharacterState* active = GetActiveState();
    // No armed link wants a frame tick, so the walk over the transitions is skipped.
    if (armedTicks_ == 0) {
        if (active) active->Tick();
        return;
    }
    // Read after RunPending, which may itself change the state and raise the counter.
    const uint64_t generation = generation_;
    // Index loops: a tick may arm or disarm links of the list it is in.
    for (auto& t : anyStateTransitions)
        for (size_t i = 0; i < t.currConditionsTick.size(); ++i) {
            t.currConditionsTick[i]->Tick();
            if (generation != generation_) return;
        }
    CharacterState* state = GetActiveState();
    if (!state) return;
    for (auto& t : state->stateTransitions)
        for (size_t i = 0; i < t.currConditionsTick.size(); ++i) {
            t.currConditionsTick[i]->Tick();
            if (generation != generation_) return;
        }
    state->Tick();
}

// The physics-step twin of Tick. It does not run deferred changes, which wait for the next frame
// tick.
void StatesLayer::FixedTick() {
    if (armedFixedTicks_ == 0) {
        if (CharacterState* active = GetActiveState()) active->FixedTick();
        return;
    }
    const uint64_t generation = generation_;
    for (auto& t : anyStateTransitions)
        for (size_t i = 0; i < t.currConditionsFixedTick.size(); ++i) {
            // Conditions have one Tick for both rates, so a condition set to Both is called from
            // here and from the frame tick.
            t.currConditionsFixedTick[i]->Tick();
            if (generation != generation_) return;
        }
    CharacterState* state = GetActiveState();
    if (!state) return;
    for (auto& t : state->stateTransitions)
        for (size_t i = 0; i < t.currConditionsFixedTick.size(); ++i) {
            t.currConditionsFixedTick[i]->Tick();
            if (generation != generation_) return;
        }
    state->FixedTick();
}

// ---- controller --------------------------------------------------------------------------------

::SmartEnemy* AIController::SmartEnemy() const { return smartEnemy.Get(); }
NavCharacterMotor* AIController::NavMotor() const { return navMotor.Get(); }
AnimationClipEventRedirector* AIController::AnimEventRedirector() const { return animEventRedirector.Get(); }
::HealthyTarget* AIController::Healthy() const { return healthy.Get(); }
NavCharacterMotorAnimator* AIController::NavAnimator() const { return navAnimator.Get(); }
NorvoKit::Healthy* AIController::PlayerHealthy() const { return playerHealthy.Get(); }

void AIController::Awake() {
    smartEnemy = engine::Handle<::SmartEnemy>(GetComponent<::SmartEnemy>());
    navMotor = engine::Handle<NavCharacterMotor>(GetComponent<NavCharacterMotor>());
    if (engine::Animator* animator = myAnimator.Get()) {
        // Both helpers are looked up on the animator's object; without an animator their handles
        // stay empty and the accessors return null.
        animEventRedirector = engine::Handle<AnimationClipEventRedirector>(animator->GetComponent<AnimationClipEventRedirector>());
        navAnimator = engine::Handle<NavCharacterMotorAnimator>(animator->GetComponent<NavCharacterMotorAnimator>());
    }
    healthy = engine::Handle<::HealthyTarget>(GetComponent<::HealthyTarget>());
    myCollider = engine::Handle<engine::Collider>(GetComponent<engine::Collider>());
    playerHealthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
    // Runs after the lookups above, so behaviours and conditions can already reach these
    // components through their owner.
    for (size_t i = 0; i < layers.size(); ++i) layers[i].Initialize(this, static_cast<int>(i));
    if (debugEnabled) engine::Log::Info("AI Controller is Initialized", GetGameObject());
}

void AIController::OnEnable() {
    if (activeOnEnable) SetActivation(true);
}

void AIController::SetActivation(bool activated) {
    // Repeating the current setting does nothing, so states are not restarted by a second
    // switch-on.
    if (activated == isActivated) return;
    isActivated = activated;
    for (auto& layer : layers) {
        if (activated) layer.ReactivatedCurrentState();
        else layer.TerminateCurrentState();
    }
}

StatesLayer* AIController::GetLayer(int layerIndex) {
    if (layerIndex < 0 || layerIndex >= static_cast<int>(layers.size())) return nullptr;
    return &layers[static_cast<size_t>(layerIndex)];
}

void AIController::Update() {
    if (!isActivated) return;
    const float dt = engine::Time::DeltaTime();
    for (auto& layer : layers) {
        layer.Tick(dt);
        // Checked after each layer, so the layers that follow are not ticked once the AI is off.
        if (!isActivated) return;  // switched off by something a tick set off
    }
}

void AIController::FixedUpdate() {
    if (!isActivated) return;
    for (auto& layer : layers) {
        layer.FixedTick();
        if (!isActivated) return;
    }
}

// Global plates share the controller's board; others use the given state's, which is emptied when
// that state stops. A local plate without a state has no board, so adding and removing do nothing
// and a lookup returns null.
Blackboard* AIController::BoardOf(const Plate& plate, CharacterState* state) {
    if (plate.plateType == PlateType::Global) return &_blackboard;
    return state ? &state->blackboard : nullptr;
}

void AIController::AddObjectToBlackboard(const Plate& plate, engine::GameObject* go, CharacterState* state) {
    if (debugEnabled)
        engine::Log::Info("<color=blue><b>Adding plate " + plate.id + " containing " + (go ? go->Name() : std::string("nothing")) +
                              ".</b></color>",
                          GetGameObject());
    if (Blackboard* board = BoardOf(plate, state)) board->AddMember(plate.id, go);
}

engine::GameObject* AIController::GetObjectFromBlackboard(const Plate& plate, CharacterState* state) {
    if (debugEnabled) engine::Log::Info("<color=blue><b>Getting plate " + plate.id + ".</b></color>", GetGameObject());
    Blackboard* board = BoardOf(plate, state);
    return board ? board->GetMember(plate.id) : nullptr;
}

void AIController::RemoveObjectFromBlackboard(const Plate& plate, CharacterState* state) {
    if (debugEnabled) engine::Log::Info("<color=blue><b>Removing plate " + plate.id + ".</b></color>", GetGameObject());
    if (Blackboard* board = BoardOf(plate, state)) board->RemoveMember(plate.id);
}

}  // namespace NorvoKit::AI

ENGINE_REGISTER(NorvoKit::AI::StateTransition) {
    using T = NorvoKit::AI::StateTransition;
    // Only the authored settings are listed; the armed flags, tick lists and layer link are built
    // at initialization.
    type.Name("NorvoKit.AI.StateTransition")
        .Field("mute", &T::mute, "a muted transition is never armed nor taken")
        .Field("targetStateIndex", &T::targetStateIndex, "the state entered when it is taken")
        .Field("executeOnStateCompletion", &T::executeOnStateCompletion, "taken when its state completes, not on conditions")
        .Field("conditionsContainer", &T::conditionsContainer, "the ordered chain of conditions")
        .Field("OnAllConditionFulfilled", &T::OnAllConditionFulfilled);
}

ENGINE_REGISTER(NorvoKit::AI::CharacterState) {
    using S = NorvoKit::AI::CharacterState;
    // The numbers must agree with the values of the enum itself.
    engine::Registry::DefineEnum<S::ExecutionMethod>("NorvoKit.AI.CharacterState.ExecutionMethod",
                                                     {{"Ordered", 0}, {"Random", 1}});
    type.Name("NorvoKit.AI.CharacterState")
        .Field("Name", &S::Name, "shown in the debug lines")
        .Field("executionMethod", &S::executionMethod, "Ordered or Random")
        .Field("loop", &S::loop, "ordered: start over after the last behaviour instead of completing")
        .Field("behavioursContainer", &S::behavioursContainer, "the behaviours")
        .Field("stateTransitions", &S::stateTransitions, "outgoing transitions, in priority order")
        .Field("onStarted", &S::onStarted)
        .Field("onCompleted", &S::onCompleted);
}

ENGINE_REGISTER(NorvoKit::AI::StatesLayer) {
    using L = NorvoKit::AI::StatesLayer;
    // States are referred to by position, so reordering the list changes what defaultStateIndex
    // and each targetStateIndex mean.
    type.Name("NorvoKit.AI.StatesLayer")
        .Field("layerName", &L::layerName, "name")
        .Field("defaultStateIndex", &L::defaultStateIndex, "the first state")
        .Field("anyStateTransitions", &L::anyStateTransitions, "transitions armed whatever state is active")
        .Field("states", &L::states, "the states");
}

ENGINE_REGISTER(NorvoKit::AI::AIController) {
    using C = NorvoKit::AI::AIController;
    // The other component handles are not listed because Awake fills them.
    type.Name("NorvoKit.AI.AIController")
        .Base<engine::Component>()
        .Field("myAnimator", &C::myAnimator, "the enemy's animator")
        .Field("layers", &C::layers, "the layers, ticked in order")
        .Field("activeOnEnable", &C::activeOnEnable, "switch on when the component is enabled")
        .Field("debugEnabled", &C::debugEnabled, "write the AI's debug lines to the log")
        .Method("SetActivation", &C::SetActivation);
}
