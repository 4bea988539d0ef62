// An animation clip as a designer-set field (a component that waits for a clip's length names
// the clip and its length in data: {"name": "Logo", "length": 1.5}). Its cues are read by the
// animator controller from the controller's own data, not from here.

#include "engine/anim/AnimatorController.h"
#include "engine/data/Registry.h"

ENGINE_REGISTER(engine::AnimationClip) {
    type.Name("Engine.AnimationClip")
        .Field("name", &engine::AnimationClip::name, "the clip's name")
        .Field("length", &engine::AnimationClip::length, "seconds at speed 1")
        .Field("loop", &engine::AnimationClip::loop, "plays again from the start when it ends");
}
