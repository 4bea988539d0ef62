#pragma once
// Floating damage numbers. DamageTextUIColors is the data asset of the colours ordinary numbers
// take (reds over the hero, whites and yellows over enemies); DamageTextUIHandler shows one pooled
// world text per hit, a little to the side of the hit point, that rises 1 unit and shrinks away
// in 0.75 s before going back to its pool. Critical numbers come from their own pool and keep
// their pooled colour.

#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/data/Asset.h"
#include "engine/math/Vector.h"
#include "engine/render/ShapeRenderer.h"

class GlobalPools;

class DamageTextUIColors : public engine::Asset {
public:
    std::vector<engine::Color> enemyDamageColors;
    std::vector<engine::Color> playerDamageColors;
    // A uniform pick; white for an empty list.
    engine::Color GetRandomEnemyDamageColor() const { return Pick(enemyDamageColors); }
    engine::Color GetRandomPlayerDamageColor() const { return Pick(playerDamageColors); }

private:
    static engine::Color Pick(const std::vector<engine::Color>& colors);
};

class DamageTextUIHandler {
public:
    static constexpr const char* txtPoolID = "damageText";
    static constexpr const char* critTxtPoolID = "criticalDamageText";
    static constexpr const char* kColorsPath = "DamageText/DamageTextUIColors";
    // Seconds a number floats, and how far it rises.
    static constexpr float kFloatDuration = 0.75f;
    static constexpr float kRise = 1;
    // Largest sideways offset from the hit point, along world x.
    static constexpr float kJitter = 0.5f;

    static engine::Handle<GlobalPools> globalPool;
    static engine::Handle<DamageTextUIColors> data;

    // Start-up hook after the first scene: takes the global pools and loads the colour lists.
    static void Initialize();
    // Critical numbers go to the critical pool (the player flag is not used for them).
    static void DisplayDamageTxt(engine::Vector3 targetPos, float damageAmount, bool isPlayer, bool isCrit);
    static void DisplayNormalDamageTxt(engine::Vector3 targetPos, float damageAmount, bool isPlayer);
    static void DisplayCriticalDamageTxt(engine::Vector3 targetPos, float damageAmount);

private:
    // The number from the pool, or null when the pool is missing or has none to give (a dense
    // fight runs it dry: the hit then shows no number, and the pool is not asked, so it logs no
    // line per refused hit).
    static engine::WorldText* Spawn(const std::string& poolId, engine::Vector3 targetPos, float damageAmount);
    static engine::Routine FloatAway(engine::Handle<engine::WorldText> text);
};
