#pragma once
// LootDroppingAnimation: the older throw for the older pickups (Loot): the same arc and bounce as
// the loot-drop host's, run on the pickup itself, landing on the navigation mesh near its final
// point (within 5 units, area mask 1; the raw point when there is none) and remembered as its
// resting point. Nothing in the game calls it.

#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/GameObject.h"
#include "rewards/loot/Loot.h"

class LootDroppingAnimation {
public:
    static constexpr float kNavSampleDistance = 5;
    static constexpr int kNavAreaMask = 1;

    // Throws one pickup from where it stands: 0.8 s of arc, then collectible and 0.5 s of bounce.
    static void DropLoot(Loot* loot, float throwRadius, float throwForce, float bouncePower,
                         const engine::AnimationCurve& bounceCurve);
    // Picks a final point for each object in turn, `betweenSpawnsDelay` apart; moves nothing.
    static void DropLoot(const std::vector<engine::Handle<engine::GameObject>>& objects, float throwRadius,
                         float throwForce, float bouncePower, const engine::AnimationCurve& bounceCurve,
                         float betweenSpawnsDelay);

private:
    static engine::Vector3 FinalPoint(engine::Vector3 start, float throwRadius);
    static engine::Routine Throwing(engine::Handle<Loot> loot, float throwRadius, float throwForce, float bouncePower,
                                    engine::AnimationCurve bounceCurve);
    static engine::Routine Sampling(std::vector<engine::Handle<engine::GameObject>> objects, float throwRadius,
                                    float betweenSpawnsDelay);
};
