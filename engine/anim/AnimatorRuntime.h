#pragma once
// AnimatorRuntime: one character's animator at run time. It plays an AnimatorController (or an
// override of one): keeps the parameter values game code sets by name or by hash, advances the
// current state of every layer by the frame's time, takes transitions when their conditions
// hold, and reports the clip events it crosses, in time order, to one handler (the component
// wrapping it calls the named method on the object's components). Speed 0 freezes it: no time
// passes, no event fires and no transition is taken (frozen enemies). Look-at weights and the
// look-at point are only kept here for the presenter.
// Not thread-safe; main thread only. The controller is shared and must not change while played.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/math/Vector.h"

namespace engine {

class AnimatorRuntime {
public:
    // Receives every clip event crossed during Update, in order, after the states have moved.
    using EventHandler = std::function<void(const AnimationEvent&)>;

    // What a layer is playing (the source state while a transition runs).
    struct StateInfo {
        bool valid = false;
        std::string_view name;       // valid while the controller is kept
        int nameHash = 0;            // StringToHash(name)
        float normalizedTime = 0;    // whole part counts loops; grows past 1 on a held clip
        float length = 0;            // clip seconds at speed 1
        bool loop = false;
    };

    // Look-at request for the presenter, as the last look-at pass set it.
    struct LookAt {
        float weight = 0;
        float bodyWeight = 0;
        float headWeight = 1;
        float eyesWeight = 0;
        float clampWeight = 0.5f;
        Vector3 position;
    };

    AnimatorRuntime() = default;
    explicit AnimatorRuntime(std::shared_ptr<const AnimatorController> controller);

    // Stable 32-bit FNV-1a hash of a parameter or state name; the same in every run and build,
    // so components may compute it once at construction.
    static constexpr int StringToHash(std::string_view name) {
        uint32_t h = 2166136261u;
        for (char c : name) {
            h ^= static_cast<uint8_t>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }

    // Plays a new controller (null stops animating); parameters and states start from defaults.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    // Plays the override's base machine with its clips replaced; rebinds like SetController.
    void SetOverrideController(std::shared_ptr<const AnimatorOverrideController> overrideController);
    // The state machine being played (the override's base when an override is set), or null.
    const AnimatorController* Controller() const { return controller_.get(); }
    const AnimatorOverrideController* OverrideController() const { return override_.get(); }
    // The avatar is only a name the presenter maps to a model rig; swap it, then Rebind.
    void SetAvatar(std::string avatar) { avatar_ = std::move(avatar); }
    const std::string& Avatar() const { return avatar_; }

    void SetEventHandler(EventHandler handler) { eventHandler_ = std::move(handler); }
    // Calls `f(event)` for every event of every clip the bound states play (an event of a clip
    // two states share comes twice).
    template <class F>
    void ForEachClipEvent(F&& f) const {
        for (const Layer& layer : layers_)
            for (const State& state : layer.states)
                if (state.clip)
                    for (const AnimationEvent& e : state.clip->events) f(e);
    }

    // Puts every parameter back to its default and every layer at the start of its default
    // state, with no transition running.
    void Rebind();

    // Advances by deltaTime seconds (times Speed()). Negative steps are ignored.
    void Update(float deltaTime);

    // Playback rate; 0 freezes time, events and transitions. Negative values are taken as 0.
    void SetSpeed(float speed) { speed_ = speed > 0 ? speed : 0; }
    float Speed() const { return speed_; }

    // Parameters. Unknown names or hashes and type mismatches log one warning per parameter and
    // change nothing; getters then return 0 / false.
    const std::vector<AnimatorParameter>& Parameters() const;
    bool HasParameter(int hash) const { return paramIndex_.count(hash) != 0; }
    bool HasParameter(std::string_view name) const { return HasParameter(StringToHash(name)); }
    void SetTrigger(int hash);
    void SetTrigger(std::string_view name) { SetTrigger(Checked(name)); }
    void ResetTrigger(int hash);
    void ResetTrigger(std::string_view name) { ResetTrigger(Checked(name)); }
    void SetBool(int hash, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(Checked(name), value); }
    void SetInteger(int hash, int value);
    void SetInteger(std::string_view name, int value) { SetInteger(Checked(name), value); }
    void SetFloat(int hash, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(Checked(name), value); }
    // Moves the float toward value with critically damped smoothing over about dampTime seconds,
    // for one step of deltaTime; the smoothing velocity is kept per parameter. dampTime <= 0
    // sets the value at once.
    void SetFloat(int hash, float value, float dampTime, float deltaTime);
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
        SetFloat(Checked(name), value, dampTime, deltaTime);
    }
    // A bool, or whether a trigger is set.
    bool GetBool(int hash) const;
    bool GetBool(std::string_view name) const { return GetBool(Checked(name)); }
    int GetInteger(int hash) const;
    int GetInteger(std::string_view name) const { return GetInteger(Checked(name)); }
    float GetFloat(int hash) const;
    float GetFloat(std::string_view name) const { return GetFloat(Checked(name)); }

    // States.
    int LayerCount() const { return static_cast<int>(layers_.size()); }
    StateInfo CurrentStateInfo(int layer = 0) const;
    // The destination while a transition runs; invalid otherwise.
    StateInfo NextStateInfo(int layer = 0) const;
    bool IsInTransition(int layer = 0) const;

    // Look-at data (set in the look-at pass, read by the presenter).
    void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                         float clampWeight = 0.5f);
    void SetLookAtPosition(Vector3 position) { lookAt_.position = position; }
    const LookAt& GetLookAt() const { return lookAt_; }

private:
    struct Param {
        int hash = 0;
        AnimatorParameterType type = AnimatorParameterType::Float;
        float f = 0;
        int i = 0;
        bool b = false;
        float dampVelocity = 0;
    };
    struct Condition {
        int param = -1;
        ConditionMode mode = ConditionMode::If;
        float threshold = 0;
    };
    struct State {
        const AnimatorState* def = nullptr;
        const AnimationClip* clip = nullptr;
        int nameHash = 0;
        int speedParam = -1;
        int cycleOffsetParam = -1;
    };
    struct Transition {
        const AnimatorTransition* def = nullptr;
        int from = -1;  // -1: any state
        int to = -1;
        bool exitTime = false;  // def->hasExitTime, kept beside the rest the scan reads
        std::vector<Condition> conditions;
    };
    struct Layer {
        std::vector<State> states;
        std::vector<Transition> transitions;
        int defaultState = -1;
        int current = -1;
        double time = 0;       // clip seconds since the state started
        bool fresh = true;     // events exactly at `time` still due (state just entered)
        int next = -1;         // destination of the running transition, or -1
        double nextTime = 0;
        bool nextFresh = true;
        float transitionElapsed = 0;
        float transitionDuration = 0;
        // The last scan of the current state's transitions took none: the state it ran in and the
        // parameters' version then. Conditions read only parameters, so while both are the same
        // the transitions without an exit time still fail and only those with one are looked at.
        int quietState = -1;
        uint32_t quietVersion = 0;
    };

    void Bind();
    void ResetLayers();
    // Sets a parameter's value, bumping the version when it changes (floats compared bit for bit:
    // the same bits read the same in every condition, NaN included).
    template <class V>
    void Change(V& slot, V value) {
        if constexpr (std::is_floating_point_v<V>) {
            if (std::memcmp(&slot, &value, sizeof(V)) == 0) return;
        } else if (slot == value) {
            return;
        }
        slot = value;
        ++paramsVersion_;
    }
    void UpdateLayer(Layer& layer, float dt);
    // Moves one state's clip time by dt and queues the events crossed.
    void AdvanceState(const State& state, double& time, bool& fresh, float dt);
    bool ConditionsHold(const Transition& t) const;
    bool ExitTimeReached(const Transition& t, const State& s, double prevTime, double time) const;
    void StartTransition(Layer& layer, const Transition& t);
    void EnterState(Layer& layer, int state);
    double StartTime(const State& s) const;
    float StateSpeed(const State& s) const;
    StateInfo Info(const Layer& layer, int state, double time) const;
    Param* Find(int hash, AnimatorParameterType type);
    const Param* Find(int hash, AnimatorParameterType type) const;
    // A warning is written once per hash and runtime binding; the message of one already written is
    // never built, so asking again and again for a missing parameter allocates nothing.
    bool FirstWarning(int hash) const;
    void WarnOnce(int hash, std::string_view what) const;
    void Warn(std::string_view what) const;
    // The name's hash; warns once, naming it, when the controller has no such parameter.
    int Checked(std::string_view name) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::shared_ptr<const AnimatorOverrideController> override_;
    std::string avatar_;
    EventHandler eventHandler_;
    float speed_ = 1;
    std::vector<Param> params_;
    // Bumped by every change of a parameter's value (sets, resets, a transition consuming a
    // trigger, Rebind).
    uint32_t paramsVersion_ = 1;
    std::unordered_map<int, int> paramIndex_;
    std::vector<Layer> layers_;
    std::vector<AnimationEvent> pending_;
    LookAt lookAt_;
    mutable std::unordered_set<int> warned_;
};

}  // namespace engine
