/*
 * Steps a throw combo and sends one pooled knife at the current target per attack, while two
 * display knives sit in the hero's hands. Control comes from two sides: the base class calls
 * Attack, which sets the animator's step and then calls Fire, while the cues of the throw clip
 * show the hand knives. Both sides share isAggressive and the active state of those hand knives.
 * The pool is set up in OnCreated and the hero's animator and cue source are looked up in Start,
 * so cues are heard only from Start on.
 */
#include "combat/weapons/Knife.h"

#include <algorithm>

#include "combat/weapons/ThrowingArms.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "kit/audio/SFXPlayer.h"

void Knife::OnCreated() {
    comboAttacks = throwing::CheckedComboCount(GetGameObject()->Name(), comboAttacks);
    knivesPool.Initialize();
}

void Knife::Start() {
    // OnEnable can run before Start has found the cue source; the flag leaves the first
    // registration to Start.
    started_ = true;
    engine::Animator* a = throwing::HeroAnimator();
    playerAnimator = engine::Handle<engine::Animator>(a);
    clipEventRedirector = engine::Handle<NorvoKit::AnimationClipEventRedirector>(
        a ? a->GetGameObject()->GetComponent<NorvoKit::AnimationClipEventRedirector>() : nullptr);
    // With a hand missing, both knives stay where the weapon holds them.
    if (throwing::FindHandSockets(GetGameObject()->Name(), rightHandSocket, leftHandSocket)) {
        for (auto [knife, socket] : {std::pair{rightKnife.Get(), rightHandSocket.Get()}, std::pair{leftKnife.Get(), leftHandSocket.Get()}})
            if (knife) {
                // Position and rotation are cleared so that the knife sits exactly on its socket,
                // whatever offset it had under the weapon.
                knife->SetParent(socket, false);
                knife->SetLocalPosition({0, 0, 0});
                knife->SetLocalRotation(engine::Quaternion::Identity());
            }
    }
    ListenToCues(true);
}

void Knife::OnEnable() {
    Weapon::OnEnable();
    if (started_) ListenToCues(true);
}

void Knife::OnDisable() {
    Weapon::OnDisable();
    ListenToCues(false);
}

void Knife::ListenToCues(bool listen) {
    NorvoKit::AnimationClipEventRedirector* r = clipEventRedirector.Get();
    // listening_ keeps one registration per cue, so Start and OnEnable can both ask for it without
    // a cue being handled twice.
    if (!r || listen == listening_) return;
    listening_ = listen;
    if (listen) {
        r->OnEvent1.AddListener(this, &Knife::SpawnKnifeOnRightHand);
        r->OnEvent2.AddListener(this, &Knife::SpawnKnifeOnLeftHand);
    } else {
        r->OnEvent1.RemoveListener(this, &Knife::SpawnKnifeOnRightHand);
        r->OnEvent2.RemoveListener(this, &Knife::SpawnKnifeOnLeftHand);
    }
}

void Knife::ShowHandKnives(bool right, bool left) {
    if (engine::Transform* k = rightKnife.Get()) k->GetGameObject()->SetActive(right);
    if (engine::Transform* k = leftKnife.Get()) k->GetGameObject()->SetActive(left);
}

void Knife::SpawnKnifeOnRightHand() {
    // The isAggressive test keeps a cue that arrives after the target is lost from bringing back a
    // knife that OnSwitchToPassive has hidden.
    if (engine::Transform* k = rightKnife.Get(); k && isAggressive) k->GetGameObject()->SetActive(true);
}

void Knife::SpawnKnifeOnLeftHand() {
    if (engine::Transform* k = leftKnife.Get(); k && isAggressive) k->GetGameObject()->SetActive(true);
}

void Knife::Attack() {
    // The base call comes first because it settles curDamage and isCriticalDamage, which Fire
    // passes to the knife.
    Weapon::Attack();
    // The step moves on before the throw: with comboAttacks 3, the attacks after a reset use 1, 2,
    // 0, 1. With a single step the index stays 0.
    if (++currAttack >= comboAttacks) currAttack = 0;
    if (engine::Animator* a = playerAnimator.Get()) a->SetInteger(animatorAttackIndex, currAttack);
    Fire(TargetHealth());
}

void Knife::Fire(HealthyTarget* targetHealthy) {
    if (!targetHealthy || targetHealthy->IsDead()) return;
    ShowHandKnives(false, false);
    if (fireSFX.GetClip().IsSet()) NorvoKit::SFXPlayer::Play(fireSFX);
    if (engine::ParticleSystem* flash = muzzleFlashPS.Get()) flash->Play();
    Bullet* knife = knivesPool.RequestUnit(nullptr, true, true).Get();
    // Without a unit from the pool the sound and flash have already played, but OnAttacked is not
    // raised.
    if (!knife) return;
    engine::Transform* from = knifeSpawnPoint ? knifeSpawnPoint.Get() : GetTransform();
    knife->GetTransform()->SetPositionAndRotation(from->Position(), from->Rotation());
    knife->Initialize(curDamage, targetHealthy, &knivesPool, true, true, isCriticalDamage);
    OnAttacked.Invoke();
}

void Knife::OnSwitchToPassive() {
    ShowHandKnives(false, false);
    if (resetComboOnPassive) currAttack = 0;
}

void Knife::OnDisarm() {
    DestroyPoolProjectiles(knivesPool);
    // The hand knives live under the hero's sockets, outside the weapon.
    engine::World* world = engine::World::Current();
    if (engine::Transform* k = rightKnife.Get()) world->Destroy(k->GetGameObject());
    if (engine::Transform* k = leftKnife.Get()) world->Destroy(k->GetGameObject());
}

void Knife::OnDestroy() { OrphanTakenProjectiles(knivesPool); }

// Estimates damage per second from base values only, without boosters or critical hits. The count
// of further enemies is clamped to between 0 and 0.5, so a penetration count of 3 gives 0.5 and a
// count of 0 gives 0. With d = 20, a further damage of 8 and a cooldown of 0.5 s the result is 28
// / 0.5 = 56.
float Knife::GetDPS(float baseCharacterDamage) const {
    const float d = static_cast<float>(baseDamage) + baseCharacterDamage;
    const PenetratingBullet* knife = FirstProjectileOf<PenetratingBullet>(knivesPool);
    // Half a further enemy on average for a knife that goes through at all.
    const float further = knife ? knife->EstimatePenetrationDamage(
                                      d, std::min(std::max(static_cast<float>(knife->GetPenetrationCount()), 0.0f), 0.5f), d)
                                : 0;
    return (d + further) / baseAttackCooldown;
}

ENGINE_REGISTER(Knife) {
    using T = Knife;
    type.Name("Knife")
        .Base<Weapon>()
        .Field("resetComboOnPassive", &T::resetComboOnPassive, "going passive restarts the combo")
        .Field("comboAttacks", &T::comboAttacks, "throw animations in the combo (at least 1)")
        .Field("knifeSpawnPoint", &T::knifeSpawnPoint, "where the thrown knives leave from")
        .Field("knivesPool", &T::knivesPool, "the weapon's own penetrating knives")
        .Field("muzzleFlashPS", &T::muzzleFlashPS, "optional flash at each throw")
        .Field("rightKnife", &T::rightKnife, "the knife shown in the right hand")
        .Field("leftKnife", &T::leftKnife, "the knife shown in the left hand")
        .Field("fireSFX", &T::fireSFX, "played at each throw")
        .Method("SpawnKnifeOnRightHand", &T::SpawnKnifeOnRightHand)
        .Method("SpawnKnifeOnLeftHand", &T::SpawnKnifeOnLeftHand);
}
