#pragma once
// LauncherArm, LauncherArmSocket, LauncherMissile: the launcher arm weapon. Unlocking mounts a
// mechanical arm at the hero's socket; it sways idly on smooth noise. When the cooldown ends it
// looks, every half second, at the registry's nearest enemy only, and once that one is within
// sqrSearchRange of the hero it aims, fires its one missile and recoils. The missile homes on its
// target's damage point and bursts: every registered enemy in the burst radius that is not
// immune is frozen ("NitrogenArm") and tinted icy for the freeze's length, then thaws with the tint
// fading. It deals no damage. The missile returns to the arm resetAfter seconds after a burst (or
// after losing its target), growing back in place.

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include "combat/health/HealthyTarget.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/physics/Collider.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/Ranges.h"
#include "kit/pools/DynamicPool.h"
#include "level/enemies/Enemy.h"
#include "secondary/framework/IdTable.h"
#include "secondary/framework/SecondaryWeapon.h"

namespace NorvoKit {
class PlayerMotor;
}
class LauncherArm;

// The mount point on the hero.
class LauncherArmSocket : public engine::Component {
public:
    engine::Handle<engine::GameObject> currArm;
    engine::Event<> onArmMounted;
    engine::Event<> onArmEjected;

    void MountArm(engine::GameObject* arm);
    engine::GameObject* EjectCurrArm();
    bool HasArm() const { return currArm.Get() != nullptr; }
};

class LauncherMissile : public engine::Component {
public:
    static constexpr int kMaxTargets = 100;
    static constexpr float kThawFade = 0.5f;
    static constexpr float kRegrowDuration = 0.25f;
    static constexpr const char* kFreezeId = "NitrogenArm";

    engine::Handle<LauncherArm> launcherArm;
    engine::Handle<engine::GameObject> mesh;
    float speed = 20;
    float resetAfter = 3;
    uint32_t targetLayerMask = 0;
    engine::Color freezeColor{0, 1, 1, 1};
    engine::Handle<NorvoKit::ScriptableFloat> effectDurationSF;
    engine::Handle<NorvoKit::ScriptableFloat> explosionSizeSF;
    engine::Handle<engine::GameObject> explosionVFX;
    float explosionVFXSizeRatio = 0.25f;
    NorvoKit::FloatRange explosionVFXSizeRange{0.5f, 2};
    engine::Handle<engine::GameObject> launchVFX;
    // Run time.
    std::array<engine::Collider*, kMaxTargets> nearestTargets{};
    engine::Vector3 defaultPos;
    engine::Vector3 defaultScale{1, 1, 1};
    engine::Quaternion defaultRotation;
    bool isMoving = false;
    engine::Handle<HealthyTarget> target;
    engine::Handle<engine::Transform> targetDamagePoint;
    // One record per frozen enemy: the game time it thaws at (a later burst moves it), the frame
    // of the last burst that froze it, and its death listener.
    struct Frozen {
        engine::Handle<HealthyTarget> health;
        engine::Handle<Enemy> enemy;
        double thawAt = 0;
        int64_t frozenFrame = 0;
        engine::ListenerId deathListener = 0;
        uint32_t deathWatch = 0;  // the index of its death listener's watch in deathWatches_
    };
    // Room for every enemy a level keeps out, frozen at once (the records, their death watches,
    // the thaw and fade lists).
    static constexpr size_t kFrozenRoom = 512;
    IdTable<Frozen> tickingCooldownDic{kFrozenRoom};
    engine::RoutineHandle deactivatingEnum;
    int damage = 0;
    engine::Handle<engine::Transform> parent;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    void Launch(int damageValue, HealthyTarget* targetHealth);
    void SetTarget(HealthyTarget* targetHealth);
    void Explode();
    bool IsFrozenByMe(const Enemy* enemy) const;
    // The burst radius: explosionSizeSF plus the arm's data "Size".
    float ExplosionSize() const;

private:
    void Freeze();
    // Keeps a frozen enemy's record: its death listener, and the thaw at `thawAt` (game time).
    void KeepFrozen(Enemy* enemy, HealthyTarget* health, double thawAt);
    void OnFrozenDeath(engine::ObjectId enemyId);
    // A frozen enemy's death listener: it names its enemy, so a death clears that enemy's record
    // alone (the death event names nobody, and reading every frozen enemy's health to find the dead
    // one cost a read of each of a few hundred per death). Kept at a fixed place while listening.
    struct DeathWatch {
        LauncherMissile* missile = nullptr;
        engine::ObjectId enemyId;
        void OnDied() { missile->OnFrozenDeath(enemyId); }
    };
    std::deque<DeathWatch> deathWatches_;
    std::vector<uint32_t> freeDeathWatches_;
    void ListenToDeath(Frozen& record, engine::ObjectId enemyId, HealthyTarget* health);
    void StopListeningToDeath(const Frozen& record);
    static void Tint(HealthyTarget* health, engine::Color color);
    // Sets the colours in tintTargets_, then empties it.
    void TintAll();
    // The countdowns of every frozen enemy and the fades after their thaws, in one routine that
    // runs while any is left: an enemy thaws in the first frame after the burst that froze it
    // last at or past its thaw time, and its tint fades over kThawFade from there.
    engine::Routine WatchingThaws();
    engine::Routine Returning(float after);

    bool started_ = false;
    bool returnBegun_ = false;
    // The tints fading after a thaw: an enemy frozen again stops fading and shows frozen.
    struct Fading {
        engine::Handle<HealthyTarget> health;
        engine::ObjectId enemyId;
        float from = 0;  // the thaw's game time (seconds since the start)
    };
    std::vector<Fading> fading_;
    // The records that thaw in a frame, taken out of the table before any is let go.
    std::vector<std::pair<engine::ObjectId, Frozen>> thawing_;
    engine::RoutineHandle thawWatch_;
    // The bodies tinted together, with their colours.
    struct TintTarget {
        HealthyTarget* health = nullptr;
        engine::Color color;
        engine::MaterialColors* holder = nullptr;  // its one renderer's colours, found by TintAll
    };
    std::vector<TintTarget> tintTargets_;
    // The enemies a burst freezes, while it freezes them.
    std::array<Enemy*, kMaxTargets> burstEnemies_{};
    std::array<HealthyTarget*, kMaxTargets> burstHealth_{};
};

class LauncherArm : public SecondaryWeapon {
public:
    static constexpr float kSearchInterval = 0.5f;
    static constexpr float kAimDuration = 0.25f;
    static constexpr float kSettleDuration = 1;
    static constexpr float kBackToSwayDuration = 0.5f;

    engine::Handle<LauncherMissile> missile;
    engine::Handle<engine::GameObject> armGO;
    float sqrSearchRange = 225;
    uint32_t targetLayerMask = 0;
    engine::Handle<engine::Transform> shoulderJoint;
    engine::Handle<engine::Transform> elbowJoint;
    engine::Handle<engine::Transform> wristJoint;
    engine::Handle<engine::Transform> launcherJoint;
    NorvoKit::FloatRange shoulderForwardAngleRange{-45, -25};
    float shoulderMotionNoiseSpeed = 1;
    float shoulderMotionSeed = 0;
    NorvoKit::FloatRange elbowForwardAngleRange{-45, 45};
    float elbowMotionNoiseSpeed = 1;
    float elbowMotionSeed = 500;
    NorvoKit::FloatRange wristSideAngleRange{-45, 45};
    float wristMotionNoiseSpeed = 1;
    float wristMotionSeed = 1000;
    engine::AnimationCurve recoilCurve;
    float recoilDuration = 1;
    NorvoKit::SFXClip shootSFX;
    NorvoKit::DynamicPool<engine::GameObject> explosionsPool;
    // Run time.
    engine::Handle<HealthyTarget> target;
    engine::Handle<LauncherArmSocket> armSocket;
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;
    bool lockShoulderMovement = false;
    bool lockElbowMovement = false;
    bool lockWristMovement = false;
    engine::Event<> OnTargetFound;

    void LateUpdate() override;

    // Called by name every half second once the cooldown has ended.
    void FindNearestEnemy();
    void LaunchMissile();
    void MountArm();
    // A burst effect, given back once it has played out (looked at from the frame after it is
    // lit).
    engine::GameObject* RequestExplosion();
    void ReleaseExplosion(engine::GameObject* effect);
    bool IsLaunching() const { return launchEnum_.IsValid(); }

protected:
    void OnInitialize() override;
    void OnUnlock() override { MountArm(); }
    void OnActivate() override { LaunchMissile(); }
    void OnTimerFinish() override;
    void OnLockUnlocked() override;

private:
    engine::Routine Launching();
    engine::Routine ReleasingPlayedOutBursts();
    engine::Vector3 WristSwayForward() const;
    float Sway(float noiseSpeed, float seed, const NorvoKit::FloatRange& range) const;
    engine::Vector3 AimPoint() const;

    engine::RoutineHandle launchEnum_;
    engine::Vector3 lastAim_;
    // The bursts in play, oldest first, with the frame each was lit in. One routine looks at them
    // all every frame: a routine per burst made the arm's routine records grow (an allocation in
    // the middle of a fight) whenever more bursts than ever before were in play at once.
    struct BurstInPlay {
        engine::Handle<engine::GameObject> effect;
        int64_t litFrame = 0;
    };
    std::vector<BurstInPlay> burstsInPlay_;
    engine::RoutineHandle burstsWatch_;
};
