#pragma once
// DropLootAnimationData: the tunables of a loot throw, shared by the droppers that name it: how
// long after a death the units pop out, how high and how far they fly, and how they bounce.

#include "engine/anim/AnimationCurve.h"
#include "engine/data/Asset.h"

class DropLootAnimationData : public engine::Asset {
public:
    float preSpawnDelay = 0;         // seconds of game time between the death and the drop
    float throwForce = 5;            // height added to the arc's middle control point
    float throwRadius = 1.5f;        // radius of the disc in which each unit's final point is drawn
    float spawnOffsetY = 0;          // height above the origin at which units appear
    float betweenSpawnsDelay = 0.05f;  // seconds of game time between the units of one drop
    engine::AnimationCurve bounceCurve;  // vertical bounce over the bounce phase, sampled at 0..1
    float bouncePower = 0.5f;        // multiplier of the bounce curve

    float PreSpawnDelay() const { return preSpawnDelay; }
    float ThrowForce() const { return throwForce; }
    float ThrowRadius() const { return throwRadius; }
    float SpawnOffsetY() const { return spawnOffsetY; }
    float BetweenSpawnsDelay() const { return betweenSpawnsDelay; }
    const engine::AnimationCurve& BounceCurve() const { return bounceCurve; }
    float BouncePower() const { return bouncePower; }
};
