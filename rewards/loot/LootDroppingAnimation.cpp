/*
 * Moves a thrown pickup along a two-part path inside a routine. The single-pickup DropLoot starts
 * Throwing on the pickup itself: it picks a random final point, flies a curve over the first part
 * of the way, then eases over the rest with a bounce on top. The list overload starts Sampling on
 * the default loot host, which draws points and discards them. No state is kept here between
 * calls, and the phase lengths and the split of the way come from DroppedLootHandler.
 */
#include "rewards/loot/LootDroppingAnimation.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/nav/Navigation.h"
#include "engine/time/Time.h"
#include "kit/tween/MotionEquations.h"
#include "rewards/loot/DroppedLootHandler.h"

engine::Vector3 LootDroppingAnimation::FinalPoint(engine::Vector3 start, float throwRadius) {
    const engine::Vector2 disc = engine::Random::InsideUnitCircle();
    // The disc is laid over x and z, so the raw point keeps the start's height: radius 2 and a
    // sample of (0.5, -0.5) give an offset of (1, 0, -1). A navigation hit replaces all three
    // coordinates.
    const engine::Vector3 raw = start + engine::Vector3{disc.x * throwRadius, 0, disc.y * throwRadius};
    engine::NavHit hit;
    return engine::Navigation::SamplePosition(raw, kNavSampleDistance, kNavAreaMask, hit) ? hit.position : raw;
}

void LootDroppingAnimation::DropLoot(Loot* loot, float throwRadius, float throwForce, float bouncePower,
                                     const engine::AnimationCurve& bounceCurve) {
    if (!loot) return;
    // The routine outlives this call, so it takes the curve by value and does not depend on the
    // caller's reference.
    loot->StartRoutine(Throwing(engine::Handle<Loot>(loot), throwRadius, throwForce, bouncePower, bounceCurve));
}

void LootDroppingAnimation::DropLoot(const std::vector<engine::Handle<engine::GameObject>>& objects,
                                     float throwRadius, float throwForce, float bouncePower,
                                     const engine::AnimationCurve& bounceCurve, float betweenSpawnsDelay) {
    (void)throwForce;
    (void)bouncePower;
    (void)bounceCurve;
    if (DroppedLootHost* host = DroppedLootHandler::DefaultPlayer())
        host->StartRoutine(Sampling(objects, throwRadius, betweenSpawnsDelay));
}

engine::Routine LootDroppingAnimation::Throwing(engine::Handle<Loot> loot, float throwRadius, float throwForce,
                                                float bouncePower, engine::AnimationCurve bounceCurve) {
    Loot* l = loot.Get();
    if (!l) co_return;
    engine::Transform* t = l->GetTransform();
    const engine::Vector3 start = t->Position();
    const engine::Vector3 final = FinalPoint(start, throwRadius);
    // Stored before the first movement, so the resting point is already the end of the throw while
    // the pickup is in the air.
    l->SetRestingPoint(final);
    const engine::Vector3 landing = start + (final - start) * DroppedLootHandler::kLandingShare;
    // A quadratic curve rises half way to its control point, so a throwForce of 4 lifts the middle
    // of the arc 2 units above the straight line.
    const engine::Vector3 control = (start + landing) * 0.5f + engine::Vector3{0, throwForce, 0};
    double begin = engine::Time::TimeAsDouble();
    while (true) {
        const float p = static_cast<float>(engine::Time::TimeAsDouble() - begin) / DroppedLootHandler::kArcDuration;
        if (p >= 1) break;
        t->SetPosition(NorvoKit::QBezier::GetPointOnQuadraticCurve(p, start, control, landing));
        co_await engine::NextFrame{};
    }
    // The loop leaves without drawing p = 1, so the exact landing point is set here, where the
    // bounce starts.
    t->SetPosition(landing);
    l->SetActivation(true);
    begin = engine::Time::TimeAsDouble();
    while (true) {
        const float p = static_cast<float>(engine::Time::TimeAsDouble() - begin) / DroppedLootHandler::kBounceDuration;
        if (p >= 1) break;
        // Eases out: half way through the bounce time (p = 0.5), k is already 0.75.
        const float k = std::clamp(1 - (1 - p) * (1 - p), 0.0f, 1.0f);
        // The bounce rises over the eased way's own height each frame (not over the height the
        // last frame left, which would lift the pickup a little more every frame).
        t->SetPosition(landing + (final - landing) * k + engine::Vector3{0, bounceCurve.Evaluate(p) * bouncePower, 0});
        co_await engine::NextFrame{};
    }
}

engine::Routine LootDroppingAnimation::Sampling(std::vector<engine::Handle<engine::GameObject>> objects,
                                                float throwRadius, float betweenSpawnsDelay) {
    const engine::WaitForSeconds stagger(betweenSpawnsDelay);
    for (const auto& o : objects) {
        if (engine::GameObject* g = o.Get()) (void)FinalPoint(g->GetTransform()->Position(), throwRadius);
        // The wait is outside the null test, so an object that is gone still takes its turn in the
        // pacing.
        co_await stagger;
    }
}
