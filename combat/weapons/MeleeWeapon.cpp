/*
 * Swings a combo whose timing is driven by the animation clip instead of a fixed cooldown. Attack
 * gathers the colliders in the current step's box into hitColliders, OnAttackLanded deals damage
 * to that list, and OnAttackAnimEnd starts the cooldown and picks the next step. The three share
 * currAttack, which has to stay the same from the start of a swing to its end cue so that the box,
 * the trail and the animation belong to one step.
 */
#include "combat/weapons/MeleeWeapon.h"

#include "combat/health/Healthy.h"
#include "combat/weapons/ThrowingArms.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "level/run/LevelManager.h"

namespace {
// One buffer serves all melee weapons, so its content is valid only until the next query. Attack
// copies the results into handles at once for that reason.
engine::Collider** SwingBuffer() {
    static engine::Collider* buffer[MeleeWeapon::kBufferSize] = {};
    return buffer;
}
}  // namespace

void MeleeWeapon::OnCreated() {
    if (comboAttacks.empty())
        engine::Log::Error(GetGameObject()->Name() + ": the melee combo has no step; the weapon does not swing.");
    // A swing finds at most kBufferSize colliders, so with this reserve the list does not have to
    // grow in the middle of a fight.
    hitColliders.reserve(kBufferSize);
}

void MeleeWeapon::Start() {
    started_ = true;
    playerHealthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
    engine::Animator* a = throwing::HeroAnimator();
    playerAnimator = engine::Handle<engine::Animator>(a);
    animationClipEventRedirector = engine::Handle<NorvoKit::AnimationClipEventRedirector>(
        a ? a->GetGameObject()->GetComponent<NorvoKit::AnimationClipEventRedirector>() : nullptr);
    ListenToCues(true);
}

void MeleeWeapon::OnEnable() {
    Weapon::OnEnable();
    if (started_) ListenToCues(true);
}

void MeleeWeapon::OnDisable() {
    Weapon::OnDisable();
    ListenToCues(false);
}

void MeleeWeapon::ListenToCues(bool listen) {
    NorvoKit::AnimationClipEventRedirector* r = animationClipEventRedirector.Get();
    // The comparison with listening_ makes repeated calls harmless: Start and OnEnable cannot
    // register the same cue twice.
    if (!r || listen == listening_) return;
    listening_ = listen;
    if (listen) {
        r->OnEvent1.AddListener(this, &MeleeWeapon::OnAttackAnimEnd);
        r->OnEvent2.AddListener(this, &MeleeWeapon::OnAttackLanded);
    } else {
        r->OnEvent1.RemoveListener(this, &MeleeWeapon::OnAttackAnimEnd);
        r->OnEvent2.RemoveListener(this, &MeleeWeapon::OnAttackLanded);
    }
}

void MeleeWeapon::ShowTrail(int step, bool shown) {
    // A step outside the combo is ignored, so an empty combo needs no check by the caller.
    if (step < 0 || step >= static_cast<int>(comboAttacks.size())) return;
    engine::ParticleSystem* trail = comboAttacks[static_cast<size_t>(step)].trailPS.Get();
    if (!trail) return;
    if (shown) trail->Play();
    else trail->Stop();
}

// Weapon::Attack is not called, so there is no critical roll and OnAttack has to be called here.
// The far-off nextAttackTime holds further swings back until OnAttackAnimEnd writes a real time
// over it.
void MeleeWeapon::Attack() {
    if (comboAttacks.empty()) return;
    // No further swing before this one's end cue.
    nextAttackTime = 100000000;
    OnAttack();
    ShowTrail(currAttack, true);
    hitColliders.clear();
    // The box centre is turned from the hero's local space into world space, and the box takes the
    // hero's rotation. The extents are half sizes, so 0.5 covers 1 unit along that axis. Without a
    // hero the list stays empty and the swing plays but hits nothing.
    if (NorvoKit::Healthy* hero = playerHealthy.Get()) {
        const ComboAttack& step = comboAttacks[static_cast<size_t>(currAttack)];
        engine::Transform* t = hero->GetTransform();
        engine::Collider** buffer = SwingBuffer();
        const int found = engine::Physics::OverlapBox(t->TransformPoint(step.attackAreaCentre), step.attackAreaExtents,
                                                      t->Rotation(), buffer, kBufferSize, enemiesLayer);
        for (int i = 0; i < found; ++i) hitColliders.emplace_back(buffer[i]);
    }
    if (engine::Animator* a = playerAnimator.Get()) a->SetInteger(animatorAttackIndex, currAttack);
    OnAttacked.Invoke();
}

void MeleeWeapon::OnAttackLanded() {
    // The list holds handles because an enemy may be destroyed between the start of the swing and
    // this cue; such entries give null and are skipped. The list is not emptied here but at the
    // next Attack.
    for (const auto& c : hitColliders)
        if (engine::Collider* collider = c.Get())
            if (auto* h = collider->GetGameObject()->GetComponent<HealthyTarget>()) h->TakeDamage(_curDamage, true, false);
}

void MeleeWeapon::OnAttackAnimEnd() {
    UpdateNextAttackTime();
    if (comboAttacks.empty()) return;
    // resetCombo is used up only when resetComboOnPassive is set. Otherwise the combo goes on in
    // order, with three steps 0, 1, 2, 0.
    if (resetComboOnPassive && resetCombo) {
        resetCombo = false;
        for (int i = 0; i < static_cast<int>(comboAttacks.size()); ++i) ShowTrail(i, false);
        currAttack = 0;
    } else {
        ShowTrail(currAttack, false);
        if (++currAttack >= static_cast<int>(comboAttacks.size())) currAttack = 0;
    }
}

// Only a flag is set, since a swing under way still needs currAttack. Going passive between swings
// at step 2 therefore still plays step 2 next, and step 0 after it.
void MeleeWeapon::OnSwitchToPassive() { resetCombo = true; }

ENGINE_REGISTER(ComboAttack) {
    type.Name("ComboAttack")
        .Field("attackAreaCentre", &ComboAttack::attackAreaCentre, "centre of the step's box in the hero's local space")
        .Field("attackAreaExtents", &ComboAttack::attackAreaExtents, "half size of the box")
        .Field("trailPS", &ComboAttack::trailPS, "optional effect shown during the swing");
}

ENGINE_REGISTER(MeleeWeapon) {
    using T = MeleeWeapon;
    type.Name("MeleeWeapon")
        .Base<Weapon>()
        .Field("enemiesLayer", &T::enemiesLayer, "layers of the attack boxes")
        .Field("resetComboOnPassive", &T::resetComboOnPassive, "going passive restarts the combo at the next swing's end")
        .Field("comboAttacks", &T::comboAttacks, "the combo steps, in order")
        .Field("drawCurrentAttackAreaGizmos", &T::drawCurrentAttackAreaGizmos, "editor drawing of the current box only")
        .Field("drawAllAttackAreaGizmos", &T::drawAllAttackAreaGizmos, "editor drawing of every box only")
        .Method("OnAttackLanded", &T::OnAttackLanded)
        .Method("OnAttackAnimEnd", &T::OnAttackAnimEnd);
}
