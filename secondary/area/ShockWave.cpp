/*
 * Damages and pushes back the enemies around the hero in one burst. The squared radius is worked
 * out ahead of time by CalculateWaveSqrSize, at initialisation and from the size number's change
 * event, which is subscribed while the component is enabled. LaunchShockWave shows the effect,
 * collects the enemies in range into hits_, then hurts and pushes them in a second pass. It
 * finishes by restarting the timer.
 */
#include "secondary/area/ShockWave.h"

#include "combat/health/HealthyTarget.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "kit/audio/SFXPlayer.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"
#include "secondary/framework/SecondaryWeaponMeter.h"

using engine::Mathf;
using engine::Vector3;

void ShockWave::OnEnable() {
    SecondaryWeapon::OnEnable();
    if (NorvoKit::ScriptableFloat* size = ShockWaveSizeSF.Get()) {
        // Remembers the object subscribed to, so OnDisable removes the listener from that one even
        // if ShockWaveSizeSF has been reassigned meanwhile.
        listenedSize_ = ShockWaveSizeSF;
        sizeListener_ = size->OnChange.AddListener(this, &ShockWave::OnShockWaveSizeChanged);
    }
}

void ShockWave::OnDisable() {
    SecondaryWeapon::OnDisable();
    if (NorvoKit::ScriptableFloat* size = listenedSize_.Get()) size->OnChange.RemoveListener(sizeListener_);
    listenedSize_.Reset();
    sizeListener_ = 0;
}

void ShockWave::OnInitialize() {
    playerMotor = engine::Handle<NorvoKit::PlayerMotor>(LevelManager::PlayerMotor());
    CalculateWaveSqrSize();
}

void ShockWave::OnShockWaveSizeChanged(bool hidden) {
    (void)hidden;
    CalculateWaveSqrSize();
}

void ShockWave::CalculateWaveSqrSize() {
    NorvoKit::ScriptableFloat* size = ShockWaveSizeSF.Get();
    const float radius = (size ? size->GetValue() : 0.0f) + DataSize();
    // Kept squared so that it compares directly with the registry's squared distances: a radius of
    // 4 is stored as 16.
    shockWaveSqrSize = radius * radius;
}

int ShockWave::Damage() const {
    NorvoKit::ScriptableFloat* own = damageSF.Get();
    // Each part loses its own fraction: 2.6 and 1.7 give 2 + 1 = 3, not 4.
    return Mathf::Truncate(own ? own->GetValue() : 0.0f) + Mathf::Truncate(DataDamage());
}

void ShockWave::LaunchShockWave() {
    SecondaryWeaponMeterScope scope;
    Debug(": Launch Shockwave!");
    NorvoKit::PlayerMotor* hero = playerMotor.Get();
    if (engine::GameObject* vfx = shockVFX.Get(); vfx && hero) {
        NorvoKit::ScriptableFloat* size = ShockWaveSizeSF.Get();
        // With the default ratio 0.25 and range 0.5 to 3, a radius of 6 gives scale 1.5 and a
        // radius of 20 is cut from 5 to 3.
        const float s = Mathf::Clamp(((size ? size->GetValue() : 0.0f) + DataSize()) * shockVFXSizeRatio,
                                     shockVFXSizeRange.Min, shockVFXSizeRange.Max);
        engine::Transform* t = vfx->GetTransform();
        t->SetParent(hero->GetTransform(), false);
        t->SetLocalScale(Vector3(s, s, s));
        t->SetLocalPosition(Vector3(0, 0.05f, 0));
        // A wave still showing from the last burst starts over.
        if (vfx->ActiveSelf()) vfx->SetActive(false);
        vfx->SetActive(true);
    }
    if (shockSFX.Clip().IsSet()) NorvoKit::SFXPlayer::Play(shockSFX, false);

    hits_.clear();
    for (const engine::Handle<Enemy>& entry : EnemiesTracker::SpawnedUnits()) {
        Enemy* enemy = entry.Get();
        if (!enemy) continue;
        const float d2 = EnemiesTracker::SqrDistanceOf(enemy);
        // Stopping here relies on the registry being ordered from nearest to farthest; in any
        // other order, enemies in range after this one would be missed.
        if (d2 > shockWaveSqrSize) break;
        hits_.push_back({entry, d2});
    }
    const Vector3 center = hero ? hero->GetTransform()->Position() : GetTransform()->Position();
    const int damage = Damage();
    for (const Hit& hit : hits_) {
        Enemy* enemy = hit.enemy.Get();
        HealthyTarget* health = enemy ? enemy->GetHealthyTarget() : nullptr;
        // An earlier hit of this wave may have set off something that took it.
        if (!health || health->IsDead()) continue;
        {
            SecondaryWeaponMeterDamage metered;
            health->TakeDamage(damage, false, false);
        }
        if (NorvoKit::CharacterMotor* motor = health->GetMotor()) {
            // Falls with the squared distance: at radius 4, an enemy 2 away has closeness 1 - 4/16
            // = 0.75, so with pushBackAmount 2.5 the push is 1.875 and the next argument 0.375. At
            // the rim both reach 0.
            const float closeness = shockWaveSqrSize > 0 ? 1 - hit.sqrDistance / shockWaveSqrSize : 0.0f;
            motor->PushBack(center, closeness * pushBackAmount, closeness * 0.5f, false);
        }
    }
    // Empties the list but keeps its storage for the next wave.
    hits_.clear();
    if (CameraShaker* shaker = LevelManager::CameraShaker()) shaker->ShakeCam(0.1f);
    RestartTimer();
}

ENGINE_REGISTER(ShockWave) {
    using T = ShockWave;
    type.Name("ShockWave")
        .Base<SecondaryWeapon>()
        .Field("pushBackAmount", &T::pushBackAmount, "push power at the hero's position")
        .Field("damageSF", &T::damageSF, "damage, added to the data's Damage")
        .Field("ShockWaveSizeSF", &T::ShockWaveSizeSF, "radius, added to the data's Size")
        .Field("shockSFX", &T::shockSFX, "one-shot sound of the wave")
        .Field("shockVFX", &T::shockVFX, "the wave effect, shown around the hero")
        .Field("shockVFXSizeRatio", &T::shockVFXSizeRatio, "effect scale per unit of radius")
        .Field("shockVFXSizeRange", &T::shockVFXSizeRange, "bounds of the effect scale")
        .Method("LaunchShockWave", &T::LaunchShockWave);
}
