/*
 * Reads controllers and clip overrides from JSON into plain structs and looks up their clips and
 * parameters by name. Reading is tolerant: a faulty element is reported through the LoadContext
 * and skipped or repaired, and the rest still loads, so the Read functions return an object even
 * for bad input. Order matters inside a controller: parameters come first, then clips, then
 * layers, and in a layer the states before the transitions, because later parts are checked
 * against earlier ones. LoadContext scopes nest along with the reading, which gives a report its
 * path in the document.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <nlohmann/json.hpp>

#include "engine/data/FieldCodecs.h"
#include "engine/data/LoadContext.h"

namespace engine {

// The pointer goes into the clips vector, so it is valid only until that vector changes. Names
// match exactly, case included.
const AnimationClip* AnimatorController::FindClip(const std::string& clipName) const {
    for (const AnimationClip& c : clips)
        if (c.name == clipName) return &c;
    return nullptr;
}

// Returns an index into parameters, or -1; callers must test for that before indexing.
int AnimatorController::FindParameter(const std::string& parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

// Looks up by the original clip's name, not the replacement's. With "Attack" overridden by a clip
// named "BowShot", asking for "Attack" gives BowShot, while asking for "BowShot" goes on to the
// base and gives null unless the base has a clip of that name.
const AnimationClip* AnimatorOverrideController::ResolveClip(const std::string& clipName) const {
    auto it = overrides.find(clipName);
    if (it != overrides.end()) return &it->second;
    return baseController ? baseController->FindClip(clipName) : nullptr;
}

namespace {

using Json = nlohmann::json;

// The loader's way with a hand-laid object: every key in its own path segment, unknown keys warn.
template <class F>
void ForEachKey(const Json& j, std::initializer_list<std::string_view> known, const char* what, LoadContext& ctx, F&& read) {
    // Expects an object: iterators over other JSON types have no keys, so callers check the type
    // first.
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        // An unknown key is a warning and not an error, and it never reaches read.
        if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
            ctx.Warning(std::string("unknown field of ") + what + "; it is ignored");
            continue;
        }
        read(it.key(), it.value());
    }
}

// Reads j[key] into out when present (a bad value keeps out and is reported at the key).
template <class T>
bool ReadKey(const Json& j, const char* key, T& out, LoadContext& ctx) {
    auto it = j.find(key);
    // The result says whether the key is present, not whether its value was good: a bad value
    // still returns true. Callers rely on this to tell an absent key from a default value.
    if (it == j.end()) return false;
    LoadContext::Scope s(ctx, key);
    FieldCodec<T>::Read(*it, out, ctx);
    return true;
}

// Calls read(element) for each element of j[key], each in its own "[i]" segment; an element that
// is not an object is reported and skipped.
template <class F>
void ForEachElement(const Json& j, const char* key, LoadContext& ctx, F&& read) {
    auto it = j.find(key);
    if (it == j.end()) return;
    LoadContext::Scope s(ctx, key);
    // An absent key is simply an empty list, but a value of another type is reported once and
    // nothing is read from it.
    if (!it->is_array()) return ctx.Error("expected an array, found " + DescribeJsonType(*it));
    for (size_t i = 0; i < it->size(); ++i) {
        // The index scope stays open while read runs, so errors in nested keys and lists are
        // reported under this element.
        LoadContext::Scope at(ctx, LoadContext::IndexSegment(i));
        if (!(*it)[i].is_object()) {
            ctx.Error("expected an object, found " + DescribeJsonType((*it)[i]));
            continue;
        }
        read((*it)[i]);
    }
}

// Reports at j[key] (or at the object itself when key is null).
void ErrorAtKey(const char* key, const std::string& message, LoadContext& ctx) {
    if (!key) return ctx.Error(message);
    LoadContext::Scope s(ctx, key);
    ctx.Error(message);
}

bool ExpectObject(const Json& j, const char* what, LoadContext& ctx) {
    if (j.is_object()) return true;
    ctx.Error(std::string("expected ") + what + ", found " + DescribeJsonType(j));
    return false;
}

AnimationClip ReadClip(const Json& j, LoadContext& ctx) {
    AnimationClip clip;
    // The reader passed here does nothing: the pass only warns about unknown keys. Values are
    // fetched by name below, so their order in the data has no effect.
    ForEachKey(j, {"name", "length", "loop", "events"}, "an animation clip", ctx, [](const std::string&, const Json&) {});
    ReadKey(j, "name", clip.name, ctx);
    ReadKey(j, "length", clip.length, ctx);
    if (clip.length < 0) {
        ErrorAtKey("length", "a clip cannot be shorter than 0 s; using 0", ctx);
        clip.length = 0;
    }
    ReadKey(j, "loop", clip.loop, ctx);
    ForEachElement(j, "events", ctx, [&](const Json& e) {
        ForEachKey(e, {"time", "function", "int", "float", "string"}, "an animation event", ctx,
                   [](const std::string&, const Json&) {});
        AnimationEvent ev;
        ReadKey(e, "time", ev.time, ctx);
        ReadKey(e, "function", ev.functionName, ctx);
        // Leaves only this event's lambda, so the clip keeps its other events. Most checks in the
        // nested readers below skip an element in the same way.
        if (ev.functionName.empty()) return ErrorAtKey("function", "an animation event needs a method name; it is skipped", ctx);
        // An event carries at most one argument, and int wins over float, float over string. With
        // "int": 2 and "float": 0.5 the event is an Int event and the float is not read. With none
        // of the keys the argument kind keeps its default.
        if (ReadKey(e, "int", ev.intParameter, ctx)) ev.argument = AnimationEvent::Argument::Int;
        else if (ReadKey(e, "float", ev.floatParameter, ctx)) ev.argument = AnimationEvent::Argument::Float;
        else if (ReadKey(e, "string", ev.stringParameter, ctx)) ev.argument = AnimationEvent::Argument::String;
        clip.events.push_back(std::move(ev));
    });
    // Events may be listed in any order but are kept by rising time. The sort is stable, so events
    // at the same time keep their order in the data: times 0.5, 0.2, 0.5 become 0.2, then the
    // first 0.5, then the second.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return clip;
}

bool ReadConditionMode(const Json& j, ConditionMode& mode, LoadContext& ctx) {
    static const std::pair<const char*, ConditionMode> names[] = {
        {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},     {"equals", ConditionMode::Equals},
        {"notEqual", ConditionMode::NotEqual}, {"if", ConditionMode::If}, {"ifNot", ConditionMode::IfNot}};
    // A condition without a mode tests a bool or trigger for being set; on a float or int
    // parameter ModeFits later rejects it.
    std::string text = "if";
    // ReadKey returns true even for a bad value and leaves text at "if". Comparing the error count
    // catches that case, which would otherwise turn a malformed mode into a valid If condition.
    int before = ctx.Errors();
    ReadKey(j, "mode", text, ctx);
    if (ctx.Errors() != before) return false;
    for (const auto& [n, m] : names) {
        if (text == n) {
            mode = m;
            return true;
        }
    }
    ErrorAtKey("mode", "unknown value \"" + text + "\" (known: greater, less, equals, notEqual, if, ifNot)", ctx);
    return false;
}

// Whether the mode can test a parameter of that type.
bool ModeFits(ConditionMode mode, AnimatorParameterType type) {
    // If and IfNot go with bools and triggers, ordering tests with both number types, and equality
    // with ints only, so an Equals on a float parameter is refused.
    switch (mode) {
        case ConditionMode::If:
        case ConditionMode::IfNot: return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        case ConditionMode::Greater:
        case ConditionMode::Less: return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
        case ConditionMode::Equals:
        case ConditionMode::NotEqual: return type == AnimatorParameterType::Int;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::Read(const nlohmann::json& j, LoadContext& ctx) {
    auto ctrl = std::make_shared<AnimatorController>();
    // The caller gets an empty controller here, not null.
    if (!ExpectObject(j, "an animator controller {parameters, clips, layers}", ctx)) return ctrl;
    ForEachKey(j, {"name", "parameters", "clips", "layers"}, "an animator controller", ctx,
               [](const std::string&, const Json&) {});
    ReadKey(j, "name", ctrl->name, ctx);

    ForEachElement(j, "parameters", ctx, [&](const Json& p) {
        ForEachKey(p, {"name", "type", "default"}, "an animator parameter", ctx, [](const std::string&, const Json&) {});
        AnimatorParameter param;
        ReadKey(p, "name", param.name, ctx);
        // The first declaration of a name stays and later ones are skipped, so names are unique
        // and FindParameter has one answer.
        if (param.name.empty() || ctrl->FindParameter(param.name) >= 0)
            return ErrorAtKey("name", param.name.empty() ? "a parameter needs a name; it is skipped"
                                                         : "parameter '" + param.name + "' is declared twice; it is skipped", ctx);
        // A parameter that gives no type is a float.
        std::string type = "float";
        ReadKey(p, "type", type, ctx);
        if (type == "float") {
            param.type = AnimatorParameterType::Float;
            ReadKey(p, "default", param.defaultFloat, ctx);
        } else if (type == "int") {
            param.type = AnimatorParameterType::Int;
            ReadKey(p, "default", param.defaultInt, ctx);
        } else if (type == "bool") {
            param.type = AnimatorParameterType::Bool;
            ReadKey(p, "default", param.defaultBool, ctx);
        } else if (type == "trigger") {
            // No default is read for a trigger; the key is still a known one, so giving it brings
            // no warning.
            param.type = AnimatorParameterType::Trigger;
        } else {
            return ErrorAtKey("type", "unknown value \"" + type + "\" (known: float, int, bool, trigger); the parameter is skipped", ctx);
        }
        ctrl->parameters.push_back(std::move(param));
    });

    ForEachElement(j, "clips", ctx, [&](const Json& c) {
        // The whole clip is read before its name is checked, so faults inside a clip that ends up
        // skipped are reported too.
        AnimationClip clip = ReadClip(c, ctx);
        if (clip.name.empty() || ctrl->FindClip(clip.name))
            return ErrorAtKey("name", clip.name.empty() ? "a clip needs a name; it is skipped"
                                                        : "clip '" + clip.name + "' is declared twice; it is skipped", ctx);
        ctrl->clips.push_back(std::move(clip));
    });

    // Counts the layers that were objects, not positions in the array: if element 0 is skipped as
    // a non-object, element 1 becomes the base layer.
    size_t li = 0;
    ForEachElement(j, "layers", ctx, [&](const Json& l) {
        ForEachKey(l, {"name", "weight", "defaultState", "states", "transitions"}, "an animator layer", ctx,
                   [](const std::string&, const Json&) {});
        AnimatorLayer layer;
        // Three unnamed layers become "Base Layer", "Layer 1" and "Layer 2". Only the first has
        // weight 1 by default; an upper layer stays at 0 unless the data gives its weight.
        layer.name = li == 0 ? "Base Layer" : "Layer " + std::to_string(li);
        layer.weight = li == 0 ? 1.0f : 0.0f;
        ++li;
        ReadKey(l, "name", layer.name, ctx);
        ReadKey(l, "weight", layer.weight, ctx);
        // Holds the layer by reference, so it sees the states read so far: while states are read
        // it finds duplicates, and afterwards it checks the default state and the transitions.
        auto hasState = [&layer](const std::string& n) {
            return std::any_of(layer.states.begin(), layer.states.end(), [&](const AnimatorState& s) { return s.name == n; });
        };
        // Clears a name that is not a float parameter, so a name left in the state is either
        // empty, meaning none, or a declared float. The message is built before the clearing
        // because it quotes the name.
        auto checkFloatParam = [&](const char* key, std::string& name) {
            if (name.empty()) return;
            int idx = ctrl->FindParameter(name);
            if (idx < 0 || ctrl->parameters[idx].type != AnimatorParameterType::Float) {
                ErrorAtKey(key, "no float parameter '" + name + "'; it is ignored", ctx);
                name.clear();
            }
        };
        ForEachElement(l, "states", ctx, [&](const Json& s) {
            ForEachKey(s, {"name", "clip", "speed", "speedParameter", "cycleOffsetParameter"}, "an animator state", ctx,
                       [](const std::string&, const Json&) {});
            AnimatorState state;
            ReadKey(s, "name", state.name, ctx);
            if (state.name.empty() || hasState(state.name))
                return ErrorAtKey("name", state.name.empty() ? "a state needs a name; it is skipped"
                                                             : "state '" + state.name + "' is declared twice; it is skipped", ctx);
            ReadKey(s, "clip", state.clip, ctx);
            if (!state.clip.empty() && !ctrl->FindClip(state.clip)) {
                // The state stays, without a clip, so transitions to and from it remain valid.
                ErrorAtKey("clip", "no clip '" + state.clip + "'; the state plays nothing", ctx);
                state.clip.clear();
            }
            ReadKey(s, "speed", state.speed, ctx);
            ReadKey(s, "speedParameter", state.speedParameter, ctx);
            checkFloatParam("speedParameter", state.speedParameter);
            ReadKey(s, "cycleOffsetParameter", state.cycleOffsetParameter, ctx);
            checkFloatParam("cycleOffsetParameter", state.cycleOffsetParameter);
            layer.states.push_back(std::move(state));
        });
        // The first state is the default when the key is absent. A layer without states has an
        // empty default.
        layer.defaultState = layer.states.empty() ? "" : layer.states.front().name;
        ReadKey(l, "defaultState", layer.defaultState, ctx);
        if (!layer.defaultState.empty() && !hasState(layer.defaultState)) {
            ErrorAtKey("defaultState", "no state '" + layer.defaultState + "'; using the first state", ctx);
            layer.defaultState = layer.states.empty() ? "" : layer.states.front().name;
        }

        // Any-state transitions are gathered apart so that they come first in the layer, each
        // group keeping its order in the data. Listed as state A, any B, state C, any D, they end
        // up as B, D, A, C.
        std::vector<AnimatorTransition> fromAny, fromState;
        ForEachElement(l, "transitions", ctx, [&](const Json& t) {
            ForEachKey(t, {"from", "any", "to", "conditions", "exitTime", "duration", "fixedDuration", "offset",
                           "canTransitionToSelf"},
                       "an animator transition", ctx, [](const std::string&, const Json&) {});
            AnimatorTransition tr;
            ReadKey(t, "any", tr.fromAnyState, ctx);
            ReadKey(t, "from", tr.from, ctx);
            ReadKey(t, "to", tr.to, ctx);
            // With "any" set, "from" is not checked, as the transition has no single source state.
            if (!tr.fromAnyState && !hasState(tr.from))
                return ErrorAtKey("from", "no state '" + tr.from + "'; the transition is dropped", ctx);
            if (!hasState(tr.to)) return ErrorAtKey("to", "no state '" + tr.to + "'; the transition is dropped", ctx);
            // Having the key is what turns the exit time on, so an exitTime of 0 counts as one and
            // differs from leaving it out.
            tr.hasExitTime = ReadKey(t, "exitTime", tr.exitTime, ctx);
            ReadKey(t, "duration", tr.duration, ctx);
            // A negative duration becomes 0 without a report: -0.25 is stored as 0.
            tr.duration = std::max(0.0f, tr.duration);
            ReadKey(t, "fixedDuration", tr.fixedDuration, ctx);
            ReadKey(t, "offset", tr.offset, ctx);
            ReadKey(t, "canTransitionToSelf", tr.canTransitionToSelf, ctx);
            ForEachElement(t, "conditions", ctx, [&](const Json& c) {
                ForEachKey(c, {"parameter", "mode", "threshold"}, "a transition condition", ctx,
                           [](const std::string&, const Json&) {});
                AnimatorCondition cond;
                ReadKey(c, "parameter", cond.parameter, ctx);
                // These returns drop one condition and keep the transition with those that remain;
                // the check after the list handles a transition left with none.
                if (!ReadConditionMode(c, cond.mode, ctx)) return;
                ReadKey(c, "threshold", cond.threshold, ctx);
                int idx = ctrl->FindParameter(cond.parameter);
                if (idx < 0) return ErrorAtKey("parameter", "no parameter '" + cond.parameter + "'; the condition is dropped", ctx);
                if (!ModeFits(cond.mode, ctrl->parameters[idx].type))
                    return ErrorAtKey("mode", "this mode cannot test parameter '" + cond.parameter + "'; the condition is dropped", ctx);
                tr.conditions.push_back(std::move(cond));
            });
            // Tested after the conditions are filtered, so a transition whose conditions were all
            // dropped goes too, unless it has an exit time. One with neither would have nothing to
            // hold it back. The null key reports at the transition itself.
            if (!tr.hasExitTime && tr.conditions.empty())
                return ErrorAtKey(nullptr, "a transition needs conditions or an exit time; it is dropped", ctx);
            (tr.fromAnyState ? fromAny : fromState).push_back(std::move(tr));
        });
        layer.transitions = std::move(fromAny);
        for (auto& tr : fromState) layer.transitions.push_back(std::move(tr));
        ctrl->layers.push_back(std::move(layer));
    });
    return ctrl;
}

std::shared_ptr<AnimatorOverrideController> AnimatorOverrideController::Read(
    const nlohmann::json& j, LoadContext& ctx, std::shared_ptr<const AnimatorController> base) {
    auto ovr = std::make_shared<AnimatorOverrideController>();
    // Set before the type check, so even malformed data gives an override that resolves to the
    // base's clips.
    ovr->baseController = std::move(base);
    if (!ExpectObject(j, "an override controller {overrides}", ctx)) return ovr;
    ForEachKey(j, {"name", "overrides"}, "an override controller", ctx, [](const std::string&, const Json&) {});
    ReadKey(j, "name", ovr->name, ctx);
    ForEachElement(j, "overrides", ctx, [&](const Json& o) {
        ForEachKey(o, {"original", "clip"}, "a clip override", ctx, [](const std::string&, const Json&) {});
        std::string original;
        ReadKey(o, "original", original, ctx);
        // Catches misspelt names, which no lookup would ever match. Without a base there is
        // nothing to check against, and any name is accepted.
        if (ovr->baseController && !ovr->baseController->FindClip(original))
            return ErrorAtKey("original", "the base controller has no clip '" + original + "'; the override is dropped", ctx);
        auto c = o.find("clip");
        // Checked here because ReadClip walks the keys and needs an object.
        if (c == o.end() || !c->is_object())
            return ErrorAtKey("clip", "expected a clip object; the override is dropped", ctx);
        LoadContext::Scope s(ctx, "clip");
        // Stored under the original's name, while the clip keeps its own. If an original is listed
        // twice the later entry replaces the earlier, unlike a controller's clips, where the first
        // stays.
        ovr->overrides[original] = ReadClip(*c, ctx);
    });
    return ovr;
}

}  // namespace engine
