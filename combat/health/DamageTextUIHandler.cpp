/*
 * Turns a hit into a world text borrowed from a pool, placed near the hit point and animated by a
 * coroutine that gives it back when done. Both kinds of number meet in Spawn, which places the
 * text and starts the routine; the ordinary path then recolours it. The pool and the colour asset
 * are shared static handles filled by the start-up hook, and without a pool no number is shown.
 */
#include "combat/health/DamageTextUIHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Launch.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "kit/pools/GlobalPools.h"
#include "kit/tween/MotionEquations.h"

engine::Handle<GlobalPools> DamageTextUIHandler::globalPool;
engine::Handle<DamageTextUIColors> DamageTextUIHandler::data;

engine::Color DamageTextUIColors::Pick(const std::vector<engine::Color>& colors) {
    if (colors.empty()) return engine::Color::White();
    // Relies on the integer Range leaving out its upper bound: with 3 colours the index has to be
    // 0, 1 or 2.
    return colors[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(colors.size())))];
}

void DamageTextUIHandler::Initialize() {
    globalPool = GlobalPools::Instance;
    data = engine::Handle<DamageTextUIColors>(engine::Resources::Load<DamageTextUIColors>(kColorsPath));
}

void DamageTextUIHandler::DisplayDamageTxt(engine::Vector3 targetPos, float damageAmount, bool isPlayer, bool isCrit) {
    if (isCrit) DisplayCriticalDamageTxt(targetPos, damageAmount);
    else DisplayNormalDamageTxt(targetPos, damageAmount, isPlayer);
}

namespace {
// The pool ids as the pools' look-ups take them, made once (the critical one is too long to be
// built on every hit without a heap block).
const std::string& NormalPoolId() {
    static const std::string id = DamageTextUIHandler::txtPoolID;
    return id;
}
const std::string& CriticalPoolId() {
    static const std::string id = DamageTextUIHandler::critTxtPoolID;
    return id;
}
}  // namespace

void DamageTextUIHandler::DisplayNormalDamageTxt(engine::Vector3 targetPos, float damageAmount, bool isPlayer) {
    engine::WorldText* text = Spawn(NormalPoolId(), targetPos, damageAmount);
    if (!text) return;
    // Without the colour asset the text keeps whatever colour it came with.
    if (DamageTextUIColors* colors = data.Get())
        text->color = isPlayer ? colors->GetRandomPlayerDamageColor() : colors->GetRandomEnemyDamageColor();
}

void DamageTextUIHandler::DisplayCriticalDamageTxt(engine::Vector3 targetPos, float damageAmount) {
    Spawn(CriticalPoolId(), targetPos, damageAmount);
}

engine::WorldText* DamageTextUIHandler::Spawn(const std::string& poolId, engine::Vector3 targetPos, float damageAmount) {
    // The pools of the running game, found again when the ones taken at start-up are gone.
    if (!globalPool) globalPool = GlobalPools::Instance;
    GlobalPools* pools = globalPool.Get();
    if (!pools) return nullptr;
    engine::WorldText* text = pools->RequestDamageTxtUnitIfFree(poolId).Get();
    if (!text) return nullptr;
    engine::Transform* t = text->GetTransform();
    // Place and scale are set before the routine starts, because FloatAway takes both as its
    // starting values. The scale needs the reset: an earlier float left a reused text at zero, and
    // starting from zero would keep it invisible.
    t->SetPosition(targetPos + engine::Vector3{engine::Random::Range(-kJitter, kJitter), 0, 0});
    t->SetLocalScale(engine::Vector3::One());
    text->text = engine::Format("{0}", damageAmount);
    text->StartRoutine(FloatAway(engine::Handle<engine::WorldText>(text)));
    return text;
}

engine::Routine DamageTextUIHandler::FloatAway(engine::Handle<engine::WorldText> text) {
    const engine::Vector3 start = text->GetTransform()->Position();
    const engine::Vector3 startScale = text->GetTransform()->LocalScale();
    const double begin = engine::Time::TimeAsDouble();
    while (true) {
        // Progress comes from the clock and not from counted frames, so the frame rate does not
        // change the length: 0.375 s in, t is 0.5 and the number is half a unit up.
        const float elapsed = static_cast<float>(engine::Time::TimeAsDouble() - begin);
        if (elapsed >= kFloatDuration) break;
        const float t = elapsed / kFloatDuration;
        engine::Transform* tr = text->GetTransform();
        tr->SetPosition(engine::Vector3::Lerp(start, start + engine::Vector3{0, kRise, 0}, t));
        tr->SetLocalScale(startScale * (1 - NorvoKit::MotionEquations::EaseIn(t, 2)));
        co_await engine::NextFrame{};
    }
    // The loop ends before it draws t = 1, so the end pose is set here. The release comes last,
    // because the pool may lend the text out again afterwards.
    text->GetTransform()->SetPosition(start + engine::Vector3{0, kRise, 0});
    text->GetTransform()->SetLocalScale(engine::Vector3::Zero());
    if (GlobalPools* pools = globalPool.Get()) pools->ReleaseDamageTxtUnit(text);
}

namespace {
// Static initialisation runs this for the side effect of adding the hook; the variable's value is
// not read.
[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::AfterSceneLoad, &DamageTextUIHandler::Initialize, "DamageTextUIHandler.Initialize");
}  // namespace

ENGINE_REGISTER(DamageTextUIColors) {
    type.Name("DamageTextUIColors")
        .Base<engine::Asset>()
        .Field("enemyDamageColors", &DamageTextUIColors::enemyDamageColors, "colours of numbers over enemies")
        .Field("playerDamageColors", &DamageTextUIColors::playerDamageColors, "colours of numbers over the hero");
}
