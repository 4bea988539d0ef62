#pragma once
// AnimatorController: the authored state machine of a character's animations, as data. It lists
// the parameters game code drives (triggers, bools, ints, floats), the clips (name, length, loop,
// timed events that call a method by name on the animated object), and layers of states joined
// by transitions on those parameters. There is no skeletal motion: the game needs the timing,
// the parameters and the events. Controllers are shared assets; AnimatorRuntime plays one.

#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

class LoadContext;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

// A timed cue in a clip: at `time` seconds into the clip the animator calls `functionName` on the
// animated object's components, with the argument of `argument` kind.
struct AnimationEvent {
    enum class Argument { None, Int, Float, String };
    float time = 0;
    std::string functionName;
    Argument argument = Argument::None;
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
};

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds at speed 1
    bool loop = false;
    std::vector<AnimationEvent> events;  // sorted by time when loaded
};

enum class ConditionMode { Greater, Less, Equals, NotEqual, If, IfNot };

// One test on a parameter: If / IfNot read a bool or trigger; Greater / Less compare a float or
// int with the threshold; Equals / NotEqual compare an int.
struct AnimatorCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

// A way out of a state (or out of any state when `fromAnyState`). It is taken when every
// condition holds and, with `hasExitTime`, once the state's normalized time passes `exitTime`.
// Triggers among its conditions are consumed when it is taken.
struct AnimatorTransition {
    bool fromAnyState = false;
    std::string from;  // state name; unused for any-state transitions
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;          // normalized time of the source state
    float duration = 0;          // blend time: seconds, or a share of the source clip
    bool fixedDuration = true;   // duration in seconds (true) or in source clip lengths
    float offset = 0;            // normalized time at which the destination starts
    bool canTransitionToSelf = true;  // any-state transitions only
};

struct AnimatorState {
    std::string name;
    std::string clip;            // clip name; empty for an empty state of length 0
    float speed = 1;
    std::string speedParameter;  // float parameter multiplying speed; empty for none
    std::string cycleOffsetParameter;  // float parameter giving the normalized start; empty for none
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;
    std::string defaultState;    // the first state when empty
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // checked in order, any-state ones first
};

class AnimatorController {
public:
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorLayer> layers;

    // The clip of that name, or null.
    const AnimationClip* FindClip(const std::string& clipName) const;
    // Index of the parameter of that name, or -1.
    int FindParameter(const std::string& parameterName) const;

    // Reads a controller: {"name", "parameters": [{"name", "type": "float"|"int"|"bool"|
    // "trigger", "default"}], "clips": [{"name", "length", "loop", "events": [{"time",
    // "function", "int"|"float"|"string"}]}], "layers": [{"name", "weight", "defaultState",
    // "states": [{"name", "clip", "speed", "speedParameter", "cycleOffsetParameter"}],
    // "transitions": [{"from" (or "any": true), "to", "conditions": [{"parameter", "mode":
    // "greater"|"less"|"equals"|"notEqual"|"if"|"ifNot", "threshold"}], "exitTime", "duration",
    // "fixedDuration", "offset", "canTransitionToSelf"}]}]}. A transition with "exitTime" has an
    // exit time. Every problem names the file, the path and the field in the loader's format;
    // the offending parameter, clip, state, transition or condition is dropped.
    static std::shared_ptr<AnimatorController> Read(const nlohmann::json& j, LoadContext& ctx);
};

// A controller that plays another controller's state machine with some clips replaced by name
// (a weapon's own attack clips on the hero's machine).
class AnimatorOverrideController {
public:
    std::string name;
    std::shared_ptr<const AnimatorController> baseController;
    std::map<std::string, AnimationClip> overrides;  // original clip name -> replacement

    // The clip a state naming `clipName` plays: the override, else the base controller's clip.
    const AnimationClip* ResolveClip(const std::string& clipName) const;

    // Reads {"name", "overrides": [{"original": name, "clip": {clip as in a controller}}]}; the
    // base controller is given by the caller (resolved by path when the asset loads).
    static std::shared_ptr<AnimatorOverrideController> Read(const nlohmann::json& j, LoadContext& ctx,
                                                            std::shared_ptr<const AnimatorController> base);
};

}  // namespace engine
