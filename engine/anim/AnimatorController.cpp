#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/JsonFields.h"

namespace engine {

const AnimationClip* AnimatorController::FindClip(const std::string& clipName) const {
    for (const AnimationClip& c : clips)
        if (c.name == clipName) return &c;
    return nullptr;
}

int AnimatorController::FindParameter(const std::string& parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

const AnimationClip* AnimatorOverrideController::ResolveClip(const std::string& clipName) const {
    auto it = overrides.find(clipName);
    if (it != overrides.end()) return &it->second;
    return baseController ? baseController->FindClip(clipName) : nullptr;
}

namespace {

AnimationClip ReadClip(const FieldReader& r) {
    r.WarnUnknownKeys({"name", "length", "loop", "events"});
    AnimationClip clip;
    clip.name = r.String("name", "");
    clip.length = r.Float("length", 1);
    if (clip.length < 0) {
        r.Warn("length", "a clip cannot be shorter than 0 s; using 0");
        clip.length = 0;
    }
    clip.loop = r.Bool("loop", false);
    FieldReader events = r.Child("events");
    for (size_t i = 0; i < events.Size(); ++i) {
        FieldReader e = events.Element(i);
        e.WarnUnknownKeys({"time", "function", "int", "float", "string"});
        AnimationEvent ev;
        ev.time = e.Float("time", 0);
        ev.functionName = e.String("function", "");
        if (ev.functionName.empty()) {
            e.Warn("function", "an animation event needs a method name; skipped");
            continue;
        }
        if (e.Has("int")) {
            ev.argument = AnimationEvent::Argument::Int;
            ev.intParameter = e.Int("int", 0);
        } else if (e.Has("float")) {
            ev.argument = AnimationEvent::Argument::Float;
            ev.floatParameter = e.Float("float", 0);
        } else if (e.Has("string")) {
            ev.argument = AnimationEvent::Argument::String;
            ev.stringParameter = e.String("string", "");
        }
        clip.events.push_back(std::move(ev));
    }
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return clip;
}

bool ReadConditionMode(const FieldReader& r, ConditionMode& mode) {
    static const std::pair<const char*, ConditionMode> names[] = {
        {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},     {"equals", ConditionMode::Equals},
        {"notEqual", ConditionMode::NotEqual}, {"if", ConditionMode::If}, {"ifNot", ConditionMode::IfNot}};
    std::string text = r.String("mode", "if");
    for (const auto& [n, m] : names) {
        if (text == n) {
            mode = m;
            return true;
        }
    }
    r.Warn("mode", "unknown condition mode '" + text + "' (greater, less, equals, notEqual, if, ifNot)");
    return false;
}

// Whether the mode can test a parameter of that type.
bool ModeFits(ConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
        case ConditionMode::If:
        case ConditionMode::IfNot: return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        case ConditionMode::Greater:
        case ConditionMode::Less: return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
        case ConditionMode::Equals:
        case ConditionMode::NotEqual: return type == AnimatorParameterType::Int;
    }
    return false;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j, const std::string& trace) {
    auto ctrl = std::make_shared<AnimatorController>();
    FieldReader root(j, trace);
    if (!root.IsObject()) {
        root.Warn("", "expected an animator controller object; using an empty controller");
        return ctrl;
    }
    root.WarnUnknownKeys({"name", "parameters", "clips", "layers"});
    ctrl->name = root.String("name", "");

    FieldReader params = root.Child("parameters");
    for (size_t i = 0; i < params.Size(); ++i) {
        FieldReader p = params.Element(i);
        p.WarnUnknownKeys({"name", "type", "default"});
        AnimatorParameter param;
        param.name = p.String("name", "");
        if (param.name.empty() || ctrl->FindParameter(param.name) >= 0) {
            p.Warn("name", param.name.empty() ? "a parameter needs a name; skipped"
                                              : "parameter '" + param.name + "' is declared twice; skipped");
            continue;
        }
        std::string type = p.String("type", "float");
        if (type == "float") {
            param.type = AnimatorParameterType::Float;
            param.defaultFloat = p.Float("default", 0);
        } else if (type == "int") {
            param.type = AnimatorParameterType::Int;
            param.defaultInt = p.Int("default", 0);
        } else if (type == "bool") {
            param.type = AnimatorParameterType::Bool;
            param.defaultBool = p.Bool("default", false);
        } else if (type == "trigger") {
            param.type = AnimatorParameterType::Trigger;
        } else {
            p.Warn("type", "unknown parameter type '" + type + "' (float, int, bool, trigger); skipped");
            continue;
        }
        ctrl->parameters.push_back(std::move(param));
    }

    FieldReader clips = root.Child("clips");
    for (size_t i = 0; i < clips.Size(); ++i) {
        FieldReader c = clips.Element(i);
        AnimationClip clip = ReadClip(c);
        if (clip.name.empty() || ctrl->FindClip(clip.name)) {
            c.Warn("name", clip.name.empty() ? "a clip needs a name; skipped" : "clip '" + clip.name + "' is declared twice; skipped");
            continue;
        }
        ctrl->clips.push_back(std::move(clip));
    }

    FieldReader layers = root.Child("layers");
    for (size_t li = 0; li < layers.Size(); ++li) {
        FieldReader l = layers.Element(li);
        l.WarnUnknownKeys({"name", "weight", "defaultState", "states", "transitions"});
        AnimatorLayer layer;
        layer.name = l.String("name", li == 0 ? "Base Layer" : "Layer " + std::to_string(li));
        layer.weight = l.Float("weight", li == 0 ? 1.0f : 0.0f);
        auto hasState = [&layer](const std::string& n) {
            return std::any_of(layer.states.begin(), layer.states.end(), [&](const AnimatorState& s) { return s.name == n; });
        };
        auto checkFloatParam = [&](const FieldReader& s, const char* key, std::string& name) {
            if (name.empty()) return;
            int idx = ctrl->FindParameter(name);
            if (idx < 0 || ctrl->parameters[idx].type != AnimatorParameterType::Float) {
                s.Warn(key, "no float parameter '" + name + "'; ignored");
                name.clear();
            }
        };
        FieldReader states = l.Child("states");
        for (size_t si = 0; si < states.Size(); ++si) {
            FieldReader s = states.Element(si);
            s.WarnUnknownKeys({"name", "clip", "speed", "speedParameter", "cycleOffsetParameter"});
            AnimatorState state;
            state.name = s.String("name", "");
            if (state.name.empty() || hasState(state.name)) {
                s.Warn("name", state.name.empty() ? "a state needs a name; skipped" : "state '" + state.name + "' is declared twice; skipped");
                continue;
            }
            state.clip = s.String("clip", "");
            if (!state.clip.empty() && !ctrl->FindClip(state.clip)) {
                s.Warn("clip", "no clip '" + state.clip + "'; the state plays nothing");
                state.clip.clear();
            }
            state.speed = s.Float("speed", 1);
            state.speedParameter = s.String("speedParameter", "");
            checkFloatParam(s, "speedParameter", state.speedParameter);
            state.cycleOffsetParameter = s.String("cycleOffsetParameter", "");
            checkFloatParam(s, "cycleOffsetParameter", state.cycleOffsetParameter);
            layer.states.push_back(std::move(state));
        }
        layer.defaultState = l.String("defaultState", layer.states.empty() ? "" : layer.states.front().name);
        if (!layer.defaultState.empty() && !hasState(layer.defaultState)) {
            l.Warn("defaultState", "no state '" + layer.defaultState + "'; using the first state");
            layer.defaultState = layer.states.empty() ? "" : layer.states.front().name;
        }

        FieldReader transitions = l.Child("transitions");
        std::vector<AnimatorTransition> fromAny, fromState;
        for (size_t ti = 0; ti < transitions.Size(); ++ti) {
            FieldReader t = transitions.Element(ti);
            t.WarnUnknownKeys({"from", "any", "to", "conditions", "exitTime", "duration", "fixedDuration", "offset",
                               "canTransitionToSelf"});
            AnimatorTransition tr;
            tr.fromAnyState = t.Bool("any", false);
            tr.from = t.String("from", "");
            tr.to = t.String("to", "");
            if (!tr.fromAnyState && !hasState(tr.from)) {
                t.Warn("from", "no state '" + tr.from + "'; transition dropped");
                continue;
            }
            if (!hasState(tr.to)) {
                t.Warn("to", "no state '" + tr.to + "'; transition dropped");
                continue;
            }
            tr.hasExitTime = t.Has("exitTime");
            tr.exitTime = t.Float("exitTime", 1);
            tr.duration = std::max(0.0f, t.Float("duration", 0));
            tr.fixedDuration = t.Bool("fixedDuration", true);
            tr.offset = t.Float("offset", 0);
            tr.canTransitionToSelf = t.Bool("canTransitionToSelf", true);
            FieldReader conds = t.Child("conditions");
            for (size_t ci = 0; ci < conds.Size(); ++ci) {
                FieldReader c = conds.Element(ci);
                c.WarnUnknownKeys({"parameter", "mode", "threshold"});
                AnimatorCondition cond;
                cond.parameter = c.String("parameter", "");
                if (!ReadConditionMode(c, cond.mode)) continue;
                cond.threshold = c.Float("threshold", 0);
                int idx = ctrl->FindParameter(cond.parameter);
                if (idx < 0) {
                    c.Warn("parameter", "no parameter '" + cond.parameter + "'; condition dropped");
                    continue;
                }
                if (!ModeFits(cond.mode, ctrl->parameters[idx].type)) {
                    c.Warn("mode", "this mode cannot test parameter '" + cond.parameter + "'; condition dropped");
                    continue;
                }
                tr.conditions.push_back(std::move(cond));
            }
            if (!tr.hasExitTime && tr.conditions.empty()) {
                t.Warn("", "a transition needs conditions or an exit time; dropped");
                continue;
            }
            (tr.fromAnyState ? fromAny : fromState).push_back(std::move(tr));
        }
        layer.transitions = std::move(fromAny);
        for (auto& tr : fromState) layer.transitions.push_back(std::move(tr));
        ctrl->layers.push_back(std::move(layer));
    }
    return ctrl;
}

std::shared_ptr<AnimatorOverrideController> AnimatorOverrideController::FromJson(
    const nlohmann::json& j, const std::string& trace, std::shared_ptr<const AnimatorController> base) {
    auto ovr = std::make_shared<AnimatorOverrideController>();
    ovr->baseController = std::move(base);
    FieldReader root(j, trace);
    if (!root.IsObject()) {
        root.Warn("", "expected an override controller object; no clip is replaced");
        return ovr;
    }
    root.WarnUnknownKeys({"name", "overrides"});
    ovr->name = root.String("name", "");
    FieldReader list = root.Child("overrides");
    for (size_t i = 0; i < list.Size(); ++i) {
        FieldReader o = list.Element(i);
        o.WarnUnknownKeys({"original", "clip"});
        std::string original = o.String("original", "");
        if (ovr->baseController && !ovr->baseController->FindClip(original)) {
            o.Warn("original", "the base controller has no clip '" + original + "'; override dropped");
            continue;
        }
        FieldReader c = o.Child("clip");
        if (!c.IsObject()) {
            o.Warn("clip", "expected a clip object; override dropped");
            continue;
        }
        ovr->overrides[original] = ReadClip(c);
    }
    return ovr;
}

}  // namespace engine
