/*
 * Builds the shared state machines that animators play from the JSON sections of loaded assets,
 * and registers the asset types under their data names. A plain controller assembles its sections
 * into one object and reads it in OnEnable. An override takes its base's machine in its own
 * OnEnable, so the base must have been enabled first.
 */
#include "engine/anim/AnimatorAssets.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/LoadContext.h"
#include "engine/data/Registry.h"

namespace engine {

void AnimatorControllerAsset::OnEnable() {
    // With no section set, controller_ is left alone, so a machine given through SetController is
    // not replaced by an empty one.
    if (!parameters.IsSet() && !clips.IsSet() && !layers.IsSet()) return;  // made in code
    nlohmann::json j = nlohmann::json::object();
    j["name"] = Name();
    if (parameters.IsSet()) j["parameters"] = *parameters.json;
    if (clips.IsSet()) j["clips"] = *clips.json;
    if (layers.IsSet()) j["layers"] = *layers.json;
    LoadContext ctx(Path() + ".asset.json");
    controller_ = AnimatorController::Read(j, ctx);
}

std::shared_ptr<const AnimatorController> AnimatorOverrideControllerAsset::Controller() const {
    // Once built, the override answers with the base it was read against, so machine and
    // replacements match even if the handle is changed later.
    if (override_) return override_->baseController;
    const AnimatorControllerAsset* base = controller.Get();
    return base ? base->Controller() : nullptr;
}

void AnimatorOverrideControllerAsset::OnEnable() {
    // Keeps an override set in code, and makes a second OnEnable do nothing.
    if (override_) return;
    const AnimatorControllerAsset* base = controller.Get();
    std::shared_ptr<const AnimatorController> machine = base ? base->Controller() : nullptr;
    if (!machine) {
        Log::Error(Path() + ".asset.json: controller: an override controller needs a base controller");
        return;
    }
    // Without an overrides section the list is empty, and every clip resolves to the base's own.
    nlohmann::json j = {{"name", Name()}, {"overrides", overrides.IsSet() ? *overrides.json : nlohmann::json::array()}};
    LoadContext ctx(Path() + ".asset.json");
    override_ = AnimatorOverrideController::Read(j, ctx, machine);
}

}  // namespace engine

ENGINE_REGISTER(engine::RuntimeAnimatorController) {
    type.Name("Engine.RuntimeAnimatorController").Base<engine::Asset>();
}

ENGINE_REGISTER(engine::AnimatorControllerAsset) {
    type.Name("Engine.AnimatorController")
        .Base<engine::RuntimeAnimatorController>()
        .Field("parameters", &engine::AnimatorControllerAsset::parameters, "[{name, type, default}]")
        .Field("clips", &engine::AnimatorControllerAsset::clips, "[{name, length, loop, events}]")
        .Field("layers", &engine::AnimatorControllerAsset::layers, "[{name, weight, defaultState, states, transitions}]");
}

ENGINE_REGISTER(engine::AnimatorOverrideControllerAsset) {
    type.Name("Engine.AnimatorOverrideController")
        .Base<engine::RuntimeAnimatorController>()
        .Field("controller", &engine::AnimatorOverrideControllerAsset::controller, "the base controller's path")
        .Field("overrides", &engine::AnimatorOverrideControllerAsset::overrides, "[{original, clip}]");
}
