#pragma once
// Animator: the animation state machine of a character's model, as a component. It plays the
// controller asset named in data (a RuntimeAnimatorController: a controller or an override),
// keeps the parameters game code sets by name or by hash, and is advanced once per frame after
// every Update and before LateUpdate, by the frame's scaled time (unscaled with
// `unscaledTime`), times `speed`. Speed 0 freezes it: no time passes, no event fires, no
// transition is taken (frozen enemies).
//
// Clip events call a method BY NAME on every component of the animated object that registered
// a method of that name ("Event1" on the kit's redirector, "FootStep" on a sound player), with
// the event's int, float or string argument when the method takes one of those, or none. An
// event no component of the object answers logs one warning per name. The methods of every event
// name of the bound clips are resolved when the controller is bound and kept (Rebind, or a change
// in the object's components, resolves again at the next fire), so a fire walks no component list,
// compares no names and, after the animator's creation, allocates nothing.
//
// Components of the object that also derive from AnimatorLookAtReceiver get the look-at pass
// right after each advance, where they set the look-at weights and position for the presenter.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorAssets.h"
#include "engine/anim/AnimatorRuntime.h"
#include "engine/core/Component.h"

namespace engine {

class MethodInfo;

// Mixed into a component to take part in its object's animator look-at pass.
class AnimatorLookAtReceiver {
public:
    virtual ~AnimatorLookAtReceiver() = default;
    // Called after the animator advanced; `layer` is the layer index (0 for the base layer).
    virtual void OnAnimatorLookAt(int layer) = 0;
};

class Animator : public Component {
public:
    using StateInfo = AnimatorRuntime::StateInfo;

    Handle<RuntimeAnimatorController> controller;  // by path in data
    std::string avatar;          // the rig name the presenter maps the model to
    float speed = 1;             // playback rate; 0 freezes
    bool unscaledTime = false;   // advance by real time (menus over a paused game)
    // Off (the default), disabling the animator or deactivating its object rewinds it as Rebind
    // does, so an object shown again (a pooled enemy, a chest opened a second time) plays from its
    // default state; on, it goes on where it stopped.
    bool keepAnimatorStateOnDisable = false;

    // Stable hash of a parameter or state name (the same in every run and build).
    static constexpr int StringToHash(std::string_view name) { return AnimatorRuntime::StringToHash(name); }

    // Plays another controller or override from its default state with default parameters. Called
    // before the animator's creation, creation keeps it and the parameters set since.
    void SetRuntimeAnimatorController(RuntimeAnimatorController* newController);
    RuntimeAnimatorController* RuntimeController() const { return controller.Get(); }
    // Swaps the avatar; call Rebind afterwards, as the kit does.
    void SetAvatar(std::string newAvatar);
    const std::string& Avatar() const { return avatar; }
    // Puts every parameter back to its default and every layer at the start of its default state.
    void Rebind() {
        resolved_.clear();
        runtime_.Rebind();
    }
    // Advances by deltaTime seconds now (times speed); Advance(0) after Rebind applies the
    // default state at once. The frame loop calls it with the frame's time.
    void Advance(float deltaTime);

    bool HasParameter(std::string_view name) const { return runtime_.HasParameter(name); }
    bool HasParameter(int hash) const { return runtime_.HasParameter(hash); }
    void SetTrigger(std::string_view name) { runtime_.SetTrigger(name); }
    void SetTrigger(int hash) { runtime_.SetTrigger(hash); }
    void ResetTrigger(std::string_view name) { runtime_.ResetTrigger(name); }
    void ResetTrigger(int hash) { runtime_.ResetTrigger(hash); }
    void SetBool(std::string_view name, bool value) { runtime_.SetBool(name, value); }
    void SetBool(int hash, bool value) { runtime_.SetBool(hash, value); }
    void SetInteger(std::string_view name, int value) { runtime_.SetInteger(name, value); }
    void SetInteger(int hash, int value) { runtime_.SetInteger(hash, value); }
    void SetFloat(std::string_view name, float value) { runtime_.SetFloat(name, value); }
    void SetFloat(int hash, float value) { runtime_.SetFloat(hash, value); }
    // Damped: moves toward value over about dampTime seconds, for one step of deltaTime.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
        runtime_.SetFloat(name, value, dampTime, deltaTime);
    }
    void SetFloat(int hash, float value, float dampTime, float deltaTime) {
        runtime_.SetFloat(hash, value, dampTime, deltaTime);
    }
    bool GetBool(std::string_view name) const { return runtime_.GetBool(name); }
    bool GetBool(int hash) const { return runtime_.GetBool(hash); }
    int GetInteger(std::string_view name) const { return runtime_.GetInteger(name); }
    int GetInteger(int hash) const { return runtime_.GetInteger(hash); }
    float GetFloat(std::string_view name) const { return runtime_.GetFloat(name); }
    float GetFloat(int hash) const { return runtime_.GetFloat(hash); }

    int LayerCount() const { return runtime_.LayerCount(); }
    StateInfo GetCurrentAnimatorStateInfo(int layer) const { return runtime_.CurrentStateInfo(layer); }
    StateInfo GetNextAnimatorStateInfo(int layer) const { return runtime_.NextStateInfo(layer); }
    bool IsInTransition(int layer) const { return runtime_.IsInTransition(layer); }

    // Look-at data for the presenter (set in the look-at pass).
    void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                         float clampWeight = 0.5f) {
        runtime_.SetLookAtWeight(weight, bodyWeight, headWeight, eyesWeight, clampWeight);
    }
    void SetLookAtPosition(Vector3 position) { runtime_.SetLookAtPosition(position); }
    const AnimatorRuntime::LookAt& GetLookAt() const { return runtime_.GetLookAt(); }

    // The runtime it wraps (for tools and tests).
    const AnimatorRuntime& Runtime() const { return runtime_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The methods an event name calls on the object's components, resolved once per binding.
    struct ResolvedEvent {
        std::vector<std::pair<Handle<Component>, const MethodInfo*>> calls;
    };
    void Bind();
    // The object's look-at receivers, found again only when its component list changed (another
    // count or another last component: components are added at the end), so an advance casts no
    // component of an object that has none.
    void RefreshLookAtReceivers();
    const ResolvedEvent& Resolve(const std::string& functionName);
    void Dispatch(const AnimationEvent& e);

    AnimatorRuntime runtime_;
    std::unordered_map<std::string, ResolvedEvent> resolved_;
    bool bound_ = false;  // a controller was bound (at creation, or by SetRuntimeAnimatorController before it)
    // The component list the names were resolved for: its count and its last component's instance
    // id (components are added at the end), so a component removed and another added resolves again.
    size_t resolvedComponentCount_ = 0;
    int64_t resolvedLastComponent_ = -1;
    // Resolves every event name of the bound clips.
    void ResolveClipEvents();
    std::unordered_set<std::string> unanswered_;  // event names already warned about
    std::vector<Handle<Component>> lookAtReceivers_;
    size_t receiversComponentCount_ = 0;
    int64_t receiversLastComponent_ = -1;  // instance id of the last component when found; -1: never
};

}  // namespace engine
