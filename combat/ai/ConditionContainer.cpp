/*
 * Turns one authored link of a condition chain into a single running condition, and registers what
 * the designer fills in. Initialize tries the condition asset first, falls back to the built-in
 * member named by the type, then passes the controller and layer index to the one chosen.
 * GetCondition returns null until that has run. A built-in choice points into the container
 * itself, so the container must stay where it is afterwards.
 */
#include "combat/ai/ConditionContainer.h"

#include "engine/core/Log.h"

void ConditionContainer::Initialize(NorvoKit::AI::AIController* controller, int layerIndex) {
    // Cleared so that the test below depends on this call alone; a pointer left by an earlier call
    // would skip the built-in choice.
    selectedCondition = nullptr;
    if (NorvoKit::AI::CustomStateCondition* original = customCondition.Get()) {
        customCopy_ = original->CloneAs<NorvoKit::AI::CustomStateCondition>();
        if (customCopy_) {
            // From here on the field names the enemy's own copy, not the asset that other enemies
            // also start from.
            customCondition = engine::Handle<NorvoKit::AI::CustomStateCondition>(customCopy_.get());
            selectedCondition = customCopy_.get();
        } else {
            engine::Log::Error("The AI condition \"" + original->Name() + "\" cannot be copied; the link uses its built-in condition.");
        }
    }
    // Reached both when no asset is set and when copying it failed.
    if (!selectedCondition) {
        switch (conditionType) {
            case ConditionType::DistanceFromPlayer: selectedCondition = &distanceFromPlayerCondition; break;
            case ConditionType::SelfHealth: selectedCondition = &selfHealthCondition; break;
            case ConditionType::ScriptableFloat: selectedCondition = &scriptableFloatCondition; break;
            case ConditionType::PlayerHealth: selectedCondition = &playerHealthCondition; break;
            case ConditionType::ElapsedTime: selectedCondition = &elapsedTimeCondition; break;
            case ConditionType::AttackState: selectedCondition = &attackStateCondition; break;
            // A number outside the enum, such as 9, falls back to the distance condition, so the
            // Initialize call below has an object to work on.
            default: selectedCondition = &distanceFromPlayerCondition; break;
        }
    }
    selectedCondition->Initialize(controller, layerIndex);
}

ENGINE_REGISTER(ConditionContainer) {
    using C = ConditionContainer;
    engine::Registry::DefineEnum<ConditionType>("ConditionType", {{"DistanceFromPlayer", 0},
                                                                  {"SelfHealth", 1},
                                                                  {"ScriptableFloat", 2},
                                                                  {"PlayerHealth", 3},
                                                                  {"ElapsedTime", 4},
                                                                  {"AttackState", 5}});
    type.Name("ConditionContainer")
        .Field("customCondition", &C::customCondition, "a condition asset; each enemy arms a copy")
        .Field("conditionType", &C::conditionType, "the built-in condition used when no asset is set")
        .Field("distanceFromPlayerCondition", &C::distanceFromPlayerCondition)
        .Field("selfHealthCondition", &C::selfHealthCondition)
        .Field("scriptableFloatCondition", &C::scriptableFloatCondition)
        .Field("playerHealthCondition", &C::playerHealthCondition)
        .Field("elapsedTimeCondition", &C::elapsedTimeCondition)
        .Field("attackStateCondition", &C::attackStateCondition);
}
