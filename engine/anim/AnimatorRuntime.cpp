/*
 * Turns an authored controller into tables of indices and pointers, then plays them step by step.
 * Bind resolves the names and Rebind loads the defaults. Each Update then moves the clip times,
 * lets a layer start at most one transition, and gathers crossed events in pending_ for dispatch
 * at the end. Setters and the transition scan meet in paramsVersion_: a write that changes a value
 * must raise it, or a layer whose last scan took nothing keeps skipping its conditions. The tables
 * point into the objects held by controller_ and override_, so replacing either requires a new
 * Bind.
 */
#include "engine/anim/AnimatorRuntime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace engine {

namespace {
// A loop step spanning more cycles than this reports only the last ones: a clip far shorter
// than a frame would otherwise flood the handler.
constexpr double kMaxLoopCyclesPerStep = 1000;

const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

// Length used for normalized time: an empty state runs as a 1 s clip that plays nothing.
double StateLength(const AnimationClip* clip) { return clip ? clip->length : 1.0; }
}  // namespace

AnimatorRuntime::AnimatorRuntime(std::shared_ptr<const AnimatorController> controller) {
    SetController(std::move(controller));
}

// The override goes first because Bind resolves clips through override_ whenever it is set.
void AnimatorRuntime::SetController(std::shared_ptr<const AnimatorController> controller) {
    override_.reset();
    controller_ = std::move(controller);
    Bind();
}

// A null override also clears the controller, which leaves no layers, so Update returns early.
void AnimatorRuntime::SetOverrideController(std::shared_ptr<const AnimatorOverrideController> overrideController) {
    override_ = std::move(overrideController);
    controller_ = override_ ? override_->baseController : nullptr;
    Bind();
}

// Returns a reference, so the case without a controller needs an empty list that outlives the
// call.
const std::vector<AnimatorParameter>& AnimatorRuntime::Parameters() const {
    static const std::vector<AnimatorParameter> none;
    return controller_ ? controller_->parameters : none;
}

// Rebuilds the tables from controller_ and override_. Clearing warned_ lets a problem be reported
// again for the new binding.
void AnimatorRuntime::Bind() {
    warned_.clear();
    params_.clear();
    paramIndex_.clear();
    layers_.clear();
    if (!controller_) return;
    const AnimatorController& c = *controller_;
    for (const AnimatorParameter& p : c.parameters) {
        Param param;
        param.hash = StringToHash(p.name);
        param.type = p.type;
        // On a duplicate name emplace keeps the first index, but the entry is still pushed, so
        // params_ stays parallel to controller_->parameters. Rebind and the warnings index both
        // with the same number.
        paramIndex_.emplace(param.hash, static_cast<int>(params_.size()));
        params_.push_back(param);
    }
    auto paramOf = [this](const std::string& name) {
        if (name.empty()) return -1;
        auto it = paramIndex_.find(StringToHash(name));
        return it == paramIndex_.end() ? -1 : it->second;
    };
    for (const AnimatorLayer& l : c.layers) {
        Layer layer;
        for (const AnimatorState& s : l.states) {
            State st;
            st.def = &s;
            // A clip name that resolves to nothing leaves clip null, and the state then runs like
            // an empty one.
            if (!s.clip.empty()) st.clip = override_ ? override_->ResolveClip(s.clip) : c.FindClip(s.clip);
            st.nameHash = StringToHash(s.name);
            st.speedParam = paramOf(s.speedParameter);
            st.cycleOffsetParam = paramOf(s.cycleOffsetParameter);
            if (s.name == l.defaultState) layer.defaultState = static_cast<int>(layer.states.size());
            layer.states.push_back(st);
        }
        // Covers an empty default name and one that matches no state. A layer without states keeps
        // -1 and is never advanced.
        if (layer.defaultState < 0 && !layer.states.empty()) layer.defaultState = 0;
        auto stateOf = [&layer](const std::string& name) {
            for (size_t i = 0; i < layer.states.size(); ++i)
                if (layer.states[i].def->name == name) return static_cast<int>(i);
            return -1;
        };
        for (const AnimatorTransition& t : l.transitions) {
            Transition tr;
            tr.def = &t;
            // -1 stands for any state here, but stateOf also gives -1 for an unknown name. The
            // check below drops the unknown ones, so later code can read -1 as any state.
            tr.from = t.fromAnyState ? -1 : stateOf(t.from);
            tr.to = stateOf(t.to);
            tr.exitTime = t.hasExitTime;
            if (tr.to < 0 || (!t.fromAnyState && tr.from < 0)) continue;  // the loader reported it
            bool ok = true;
            for (const AnimatorCondition& cond : t.conditions) {
                int p = paramOf(cond.parameter);
                // The whole transition goes, not just the condition, since with one test fewer it
                // would fire too easily.
                if (p < 0) {
                    ok = false;
                    break;
                }
                tr.conditions.push_back({p, cond.mode, cond.threshold});
            }
            if (ok) layer.transitions.push_back(std::move(tr));
        }
        layers_.push_back(std::move(layer));
    }
    // Room for the events of a usual step (each layer's current and next state crossing every
    // event of their clips once), so a character's first strike or death queues without growing.
    size_t room = 0;
    // Two states per layer can advance in one step. If the fullest clip of a layer has 3 events,
    // that layer adds 6 places.
    for (const Layer& layer : layers_) {
        size_t most = 0;
        for (const State& st : layer.states)
            if (st.clip) most = std::max(most, st.clip->events.size());
        room += 2 * most;
    }
    if (pending_.capacity() < room) pending_.reserve(room);
    Rebind();
}

// Values are written directly here, not through Change, so the version is raised once up front to
// void earlier quiet scans. Parameters must be restored before ResetLayers, because entering a
// state may read its cycle offset parameter.
void AnimatorRuntime::Rebind() {
    ++paramsVersion_;
    if (controller_) {
        for (size_t i = 0; i < params_.size(); ++i) {
            const AnimatorParameter& def = controller_->parameters[i];
            Param& p = params_[i];
            p.f = def.defaultFloat;
            p.i = def.defaultInt;
            // A trigger starts unset whatever default was authored for it.
            p.b = def.type == AnimatorParameterType::Bool ? def.defaultBool : false;
            p.dampVelocity = 0;
        }
    }
    ResetLayers();
}

void AnimatorRuntime::ResetLayers() {
    for (Layer& layer : layers_) {
        layer.current = -1;
        layer.next = -1;
        if (layer.defaultState >= 0) EnterState(layer, layer.defaultState);
    }
}

// Converts the normalized offset to clip seconds: 0.25 on a 2 s clip starts at 0.5 s. It is read
// on entry, so changing the parameter later does not move a running state.
double AnimatorRuntime::StartTime(const State& s) const {
    if (s.cycleOffsetParam < 0) return 0;
    return params_[s.cycleOffsetParam].f * StateLength(s.clip);
}

// Read again at each step, so a parameter change acts at once. A negative or NaN product becomes
// 0: the state holds still and does not play backwards.
float AnimatorRuntime::StateSpeed(const State& s) const {
    float v = s.def->speed * (s.speedParam >= 0 ? params_[s.speedParam].f : 1.0f);
    return v > 0 ? v : 0;
}

// Marking the state fresh makes an event placed exactly at the start time due on the next advance.
void AnimatorRuntime::EnterState(Layer& layer, int state) {
    layer.current = state;
    layer.time = StartTime(layer.states[state]);
    layer.fresh = true;
    layer.next = -1;
}

void AnimatorRuntime::Update(float deltaTime) {
    // Written as a negation so that NaN is refused too. A step of 0 passes: no time moves, but
    // transitions are scanned and events at a fresh state's start fire.
    if (!(deltaTime >= 0) || speed_ == 0 || layers_.empty()) return;
    float dt = deltaTime * speed_;
    for (Layer& layer : layers_) UpdateLayer(layer, dt);
    if (pending_.empty()) return;
    // Dispatch after the states have moved, from a private list, so a handler may set
    // parameters, swap the controller or even update the animator again.
    std::vector<AnimationEvent> fired;
    // The swap leaves pending_ empty before the first call, so a nested Update queues and
    // dispatches its own events without touching this list. Events come layer by layer and, within
    // a blend, the source state's before the destination's.
    fired.swap(pending_);
    if (eventHandler_)
        for (const AnimationEvent& e : fired) eventHandler_(e);
    fired.clear();
    if (pending_.empty()) pending_.swap(fired);  // keep the capacity
}

void AnimatorRuntime::UpdateLayer(Layer& layer, float dt) {
    if (layer.current < 0) return;
    // During a blend both states advance and queue events, but no transition is looked at, so a
    // trigger set meanwhile waits for a later scan.
    if (layer.next >= 0) {
        AdvanceState(layer.states[layer.current], layer.time, layer.fresh, dt);
        AdvanceState(layer.states[layer.next], layer.nextTime, layer.nextFresh, dt);
        // Blend time follows the animator's speed but not the speed of either state.
        layer.transitionElapsed += dt;
        if (layer.transitionElapsed >= layer.transitionDuration) {
            // The destination keeps the time it gathered during the blend and does not restart.
            layer.current = layer.next;
            layer.time = layer.nextTime;
            layer.fresh = layer.nextFresh;
            layer.next = -1;
        }
        return;
    }
    // Kept from before the advance, because exit times of looping states are tested as a crossing
    // between the old and new time.
    double prev = layer.time;
    const State& state = layer.states[layer.current];
    AdvanceState(state, layer.time, layer.fresh, dt);
    const bool quiet = layer.quietState == layer.current && layer.quietVersion == paramsVersion_;
    // The first transition that passes wins, so list order is priority.
    for (const Transition& t : layer.transitions) {
        if (quiet && !t.exitTime) continue;
        if (t.from >= 0 && t.from != layer.current) continue;
        // Without this, a bool held true on an any-state transition would restart its own
        // destination again and again.
        if (t.from < 0 && t.to == layer.current && !t.def->canTransitionToSelf) continue;
        if (t.exitTime && !ExitTimeReached(t, state, prev, layer.time)) continue;
        if (!ConditionsHold(t)) continue;
        StartTransition(layer, t);
        layer.quietState = -1;
        return;
    }
    // Reached when nothing was taken. Transitions with an exit time are still tested next step,
    // since their result can change with time alone.
    layer.quietState = layer.current;
    layer.quietVersion = paramsVersion_;
}

// Events in the span (prev, now] are queued, so one lying on the border of two steps fires once. A
// fresh state also includes prev itself, otherwise an event at time 0 would be lost.
void AnimatorRuntime::AdvanceState(const State& state, double& time, bool& fresh, float dt) {
    double prev = time;
    time += static_cast<double>(dt) * StateSpeed(state);
    bool inclusive = fresh;
    fresh = false;
    const AnimationClip* clip = state.clip;
    if (!clip || clip->events.empty()) return;
    double now = time;
    auto due = [&](double t) { return (t > prev || (inclusive && t >= prev)) && t <= now; };
    double len = clip->length;
    // Time runs on past the end of a held clip, and events placed beyond its length are left out.
    if (!clip->loop || len <= 0) {
        for (const AnimationEvent& e : clip->events)
            if (e.time <= std::max(len, 0.0) && due(e.time)) pending_.push_back(e);
        return;
    }
    // Visits each loop the step touches. With length 1, prev 0.9 and now 1.1, loops 0 and 1 are
    // checked: an event at 0.95 is due in loop 0 and one at 0 is due in loop 1, at time 1.0.
    double c0 = std::floor(prev / len), c1 = std::floor(now / len);
    c0 = std::max(c0, c1 - kMaxLoopCyclesPerStep);
    for (double c = c0; c <= c1; c += 1) {
        for (const AnimationEvent& e : clip->events) {
            if (e.time > len) continue;
            if (due(c * len + e.time)) pending_.push_back(e);
        }
    }
}

bool AnimatorRuntime::ExitTimeReached(const Transition& t, const State& s, double prevTime, double time) const {
    double len = StateLength(s.clip);
    if (len <= 0) return true;
    double prevN = prevTime / len, nowN = time / len, e = t.def->exitTime;
    bool loop = s.clip && s.clip->loop;
    // Stays true once passed, so the conditions may come to hold later while the clip is held at
    // its end.
    if (!loop) return nowN >= e;
    // For a looping state this is true just in the step that crosses the exit time; conditions
    // failing in that step miss it.
    if (e >= 1) return prevN < e && nowN >= e;
    // A looping state checks an exit time below 1 once in every loop.
    return std::floor(nowN - e) > std::floor(prevN - e);
}

// An empty list holds, so a transition without conditions depends on its exit time alone, or fires
// at once if it has none.
bool AnimatorRuntime::ConditionsHold(const Transition& t) const {
    for (const Condition& c : t.conditions) {
        const Param& p = params_[c.param];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If: ok = p.b; break;
            case ConditionMode::IfNot: ok = !p.b; break;
            case ConditionMode::Greater:
                // Both comparisons are strict: a value equal to the threshold passes neither
                // Greater nor Less.
                ok = p.type == AnimatorParameterType::Int ? p.i > c.threshold : p.f > c.threshold;
                break;
            case ConditionMode::Less:
                ok = p.type == AnimatorParameterType::Int ? p.i < c.threshold : p.f < c.threshold;
                break;
            // The cast drops the fraction, so a threshold of 2.9 compares as 2.
            case ConditionMode::Equals: ok = p.i == static_cast<int>(c.threshold); break;
            case ConditionMode::NotEqual: ok = p.i != static_cast<int>(c.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

void AnimatorRuntime::StartTransition(Layer& layer, const Transition& t) {
    // Triggers are consumed when the transition starts, not when its blend ends. Layers update in
    // order, so a later layer no longer sees a trigger that an earlier one took in the same step.
    for (const Condition& c : t.conditions)
        if (params_[c.param].type == AnimatorParameterType::Trigger && params_[c.param].b) {
            params_[c.param].b = false;
            ++paramsVersion_;
        }
    const State& dest = layer.states[t.to];
    // The authored offset and the cycle offset add up: 0.5 and 0.25 on a 2 s clip start at 1.5 s.
    double destStart = t.def->offset * StateLength(dest.clip) + StartTime(dest);
    float duration = t.def->duration;
    // A share of the source clip at speed 1: 0.25 of a 0.8 s clip blends for 0.2 s.
    if (!t.def->fixedDuration) duration *= static_cast<float>(StateLength(layer.states[layer.current].clip));
    if (duration <= 0) {
        EnterState(layer, t.to);
        // EnterState set the time from the cycle offset alone, so it is replaced by the start that
        // includes the transition's offset.
        layer.time = destStart;
        return;
    }
    layer.next = t.to;
    layer.nextTime = destStart;
    layer.nextFresh = true;
    layer.transitionElapsed = 0;
    layer.transitionDuration = duration;
}

AnimatorRuntime::StateInfo AnimatorRuntime::Info(const Layer& layer, int state, double time) const {
    StateInfo info;
    if (state < 0) return info;
    const State& s = layer.states[state];
    info.valid = true;
    info.name = s.def->name;
    info.nameHash = s.nameHash;
    // Reports 0 for an empty state, although its normalized time is counted over 1 s.
    info.length = s.clip ? s.clip->length : 0.0f;
    info.loop = s.clip && s.clip->loop;
    double len = StateLength(s.clip);
    // At 5 s into a 2 s clip this gives 2.5. A clip without length counts as finished.
    info.normalizedTime = len > 0 ? static_cast<float>(time / len) : 1.0f;
    return info;
}

AnimatorRuntime::StateInfo AnimatorRuntime::CurrentStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    const Layer& l = layers_[layer];
    return Info(l, l.current, l.time);
}

// Without a running transition next is -1, and Info then returns an invalid result without using
// the old nextTime.
AnimatorRuntime::StateInfo AnimatorRuntime::NextStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    const Layer& l = layers_[layer];
    return Info(l, l.next, l.nextTime);
}

bool AnimatorRuntime::IsInTransition(int layer) const {
    return layer >= 0 && layer < LayerCount() && layers_[layer].next >= 0;
}

void AnimatorRuntime::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                                      float clampWeight) {
    auto c01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    lookAt_.weight = c01(weight);
    lookAt_.bodyWeight = c01(bodyWeight);
    lookAt_.headWeight = c01(headWeight);
    lookAt_.eyesWeight = c01(eyesWeight);
    lookAt_.clampWeight = c01(clampWeight);
}

// ---- parameters ----

bool AnimatorRuntime::FirstWarning(int hash) const { return warned_.insert(hash).second; }

// For fixed texts; callers that must build a message ask FirstWarning themselves before doing so.
void AnimatorRuntime::WarnOnce(int hash, std::string_view what) const {
    if (FirstWarning(hash)) Warn(what);
}

void AnimatorRuntime::Warn(std::string_view what) const {
    std::string message = "Animator";
    if (controller_ && !controller_->name.empty()) message += " '" + controller_->name + "'";
    message += ": ";
    message += what;
    Log::Warning(message);
}

// Records the hash as warned, so the Find that follows with the same hash stays silent and the log
// shows the name, not a number. Without a controller it leaves the warning to Find.
int AnimatorRuntime::Checked(std::string_view name) const {
    int hash = StringToHash(name);
    if (controller_ && !HasParameter(hash) && FirstWarning(hash)) Warn("no parameter '" + std::string(name) + "'");
    return hash;
}

const AnimatorRuntime::Param* AnimatorRuntime::Find(int hash, AnimatorParameterType type) const {
    if (!controller_) {
        // Key 0 in warned_ holds this one message, whichever parameter was asked for.
        WarnOnce(0, "no controller is set; parameter ignored");
        return nullptr;
    }
    auto it = paramIndex_.find(hash);
    if (it == paramIndex_.end()) {
        if (FirstWarning(hash)) Warn("no parameter with hash " + std::to_string(hash));
        return nullptr;
    }
    const Param& p = params_[it->second];
    // A trigger may be read as a bool, which lets GetBool answer for both. SetBool therefore has
    // to refuse triggers itself.
    bool fits = p.type == type || (type == AnimatorParameterType::Bool && p.type == AnimatorParameterType::Trigger);
    if (!fits) {
        if (FirstWarning(hash))
            Warn("parameter '" + controller_->parameters[it->second].name + "' is a " + TypeName(p.type) +
                 ", not a " + TypeName(type));
        return nullptr;
    }
    return &p;
}

AnimatorRuntime::Param* AnimatorRuntime::Find(int hash, AnimatorParameterType type) {
    // Casting const away is sound because this overload runs on a non-const object, whose params_
    // are writable.
    return const_cast<Param*>(static_cast<const AnimatorRuntime*>(this)->Find(hash, type));
}

// The trigger stays set until a transition consumes it or it is reset; setting it twice still
// counts once.
void AnimatorRuntime::SetTrigger(int hash) {
    if (Param* p = Find(hash, AnimatorParameterType::Trigger)) Change(p->b, true);
}

void AnimatorRuntime::ResetTrigger(int hash) {
    if (Param* p = Find(hash, AnimatorParameterType::Trigger)) Change(p->b, false);
}

void AnimatorRuntime::SetBool(int hash, bool value) {
    Param* p = Find(hash, AnimatorParameterType::Bool);
    if (p && p->type == AnimatorParameterType::Bool) Change(p->b, value);
    else if (p && FirstWarning(hash))
        Warn("parameter '" + controller_->parameters[paramIndex_[hash]].name + "' is a trigger, not a bool");
}

void AnimatorRuntime::SetInteger(int hash, int value) {
    if (Param* p = Find(hash, AnimatorParameterType::Int)) Change(p->i, value);
}

void AnimatorRuntime::SetFloat(int hash, float value) {
    if (Param* p = Find(hash, AnimatorParameterType::Float)) {
        Change(p->f, value);
        // A direct set ends any smoothing, so the next damped call starts from rest.
        p->dampVelocity = 0;
    }
}

void AnimatorRuntime::SetFloat(int hash, float value, float dampTime, float deltaTime) {
    Param* p = Find(hash, AnimatorParameterType::Float);
    if (!p) return;
    if (dampTime <= 0) {
        Change(p->f, value);
        p->dampVelocity = 0;
        return;
    }
    // A zero, negative or NaN step leaves both the value and its velocity alone.
    if (!(deltaTime > 0)) return;
    // Each call makes one step, so the caller repeats it every frame to reach the target. The
    // infinite limit leaves the rate of change uncapped.
    Change(p->f, Mathf::SmoothDamp(p->f, value, p->dampVelocity, dampTime, Mathf::Infinity, deltaTime));
}

bool AnimatorRuntime::GetBool(int hash) const {
    const Param* p = Find(hash, AnimatorParameterType::Bool);
    return p && p->b;
}

int AnimatorRuntime::GetInteger(int hash) const {
    const Param* p = Find(hash, AnimatorParameterType::Int);
    return p ? p->i : 0;
}

// A missing parameter reads as 0, just like a real zero; HasParameter tells them apart without
// logging.
float AnimatorRuntime::GetFloat(int hash) const {
    const Param* p = Find(hash, AnimatorParameterType::Float);
    return p ? p->f : 0.0f;
}

}  // namespace engine
