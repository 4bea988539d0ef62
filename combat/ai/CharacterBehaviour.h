#pragma once
// AI behaviours: what an enemy does while one of its states runs (chase, wander, attack...).
// A state executes its behaviours one at a time; a behaviour reports that its work is done by
// completing, or that it gave up by terminating itself, and the state then moves on. Ticks come
// from the state, per frame or per physics step as the behaviour's update method says.
//
// Two forms share the contract: CharacterBehaviour is written inline in the enemy's template (so
// each enemy has its own), CharacterCustomBehaviour is a data asset authored once and copied for
// every enemy when its controller initializes, so run-time state never leaks between enemies.

#include <string>

#include "combat/ai/UpdateMethod.h"
#include "engine/core/Event.h"
#include "engine/data/Asset.h"
#include "engine/data/Registry.h"

namespace NorvoKit::AI {

class AIController;
class CharacterState;

class ICharacterBehaviour {
public:
    virtual ~ICharacterBehaviour() = default;
    // Editor debug drawing; nothing in the game draws it.
    virtual void DrawGizmos() = 0;
    virtual void Initialize(AIController* controller, CharacterState* state) = 0;
    virtual void Execute() = 0;
    virtual void Tick() = 0;
    virtual void FixedTick() = 0;
    virtual void Terminate() = 0;
    virtual UpdateMethod GetUpdateMethod() const = 0;
    virtual engine::Event<>& OnExecutedEvent() = 0;
    virtual engine::Event<>& OnCompletedEvent() = 0;
    virtual engine::Event<>& OnTerminatedEvent() = 0;
    // The behaviour's class name, as the debug lines show it.
    virtual const char* BehaviourName() const = 0;
};

// The members and plumbing both behaviour forms share: the three events, the update method, the
// owners, and the operations that run the hooks. `Root` is what the form is besides a behaviour:
// a plain record (inline) or a data asset.
template <class Root>
class BehaviourParts : public Root, public ICharacterBehaviour {
public:
    UpdateMethod updateMethod = UpdateMethod::PerFrame;
    engine::Event<> onExecuted;
    engine::Event<> onCompleted;
    engine::Event<> onTerminated;
    AIController* controller = nullptr;
    CharacterState* state = nullptr;

    // Stores both owners, then OnInitialize.
    void Initialize(AIController* owner, CharacterState* ownerState) override {
        controller = owner;
        state = ownerState;
        OnInitialize();
    }
    // OnExecute, then raises onExecuted.
    void Execute() override {
        OnExecute();
        onExecuted.Invoke();
    }
    void Tick() override { OnTick(); }
    void FixedTick() override { OnFixedTick(); }
    // OnTerminate, then raises onTerminated.
    void Terminate() override {
        OnTerminate();
        onTerminated.Invoke();
    }
    UpdateMethod GetUpdateMethod() const override { return updateMethod; }
    engine::Event<>& OnExecutedEvent() override { return onExecuted; }
    engine::Event<>& OnCompletedEvent() override { return onCompleted; }
    engine::Event<>& OnTerminatedEvent() override { return onTerminated; }

    // The work is done: OnComplete, then raises onCompleted (the state moves on).
    virtual void Complete() {
        OnComplete();
        onCompleted.Invoke();
    }

protected:
    virtual void OnInitialize() {}
    virtual void OnExecute() {}
    virtual void OnTick() {}
    virtual void OnFixedTick() {}
    virtual void OnTerminate() {}
    virtual void OnComplete() {}
    virtual void OnDrawGizmos() {}
};

// What an inline behaviour is besides a behaviour: nothing, a record inside the template.
struct InlineRecord {};

// The inline behaviour base: a plain serializable record inside the enemy's template. The
// controller and state pointers are the owners of this record (it lives inside the state), set
// once at initialization.
class CharacterBehaviour : public BehaviourParts<InlineRecord> {
public:
    void DrawGizmos() override { OnDrawGizmos(); }
    // Writes the start line when the controller debugs, then as the shared part.
    void Execute() override;
    const char* BehaviourName() const override { return "CharacterBehaviour"; }
};

// The data-asset behaviour base. Enemies run copies (BehaviourContainer makes them), never the
// asset itself.
class CharacterCustomBehaviour : public BehaviourParts<engine::Asset> {
public:
    void DrawGizmos() override {}
    const char* BehaviourName() const override { return "CharacterCustomBehaviour"; }
};

// Registers the inline base's authored fields on a derived record (plain records load only the
// fields their own registration lists).
template <class T>
void AddCharacterBehaviourFields(engine::ClassBuilder<T>& type) {
    type.Field("updateMethod", static_cast<UpdateMethod T::*>(&T::updateMethod), "when the state ticks it")
        .Field("onExecuted", static_cast<engine::Event<> T::*>(&T::onExecuted))
        .Field("onCompleted", static_cast<engine::Event<> T::*>(&T::onCompleted))
        .Field("onTerminated", static_cast<engine::Event<> T::*>(&T::onTerminated));
}

}  // namespace NorvoKit::AI
