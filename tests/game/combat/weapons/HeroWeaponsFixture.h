#pragma once
// The weapons arena with a stand-in hero model (a Player whose animator carries the cue
// redirector, and the two tagged hands) and weapon templates made from inline JSON.

#include <string>
#include <vector>

#include "combat/hero/Player.h"
#include "kit/core/SmallBehaviours.h"
#include "tests/game/combat/weapons/WeaponsFixture.h"

namespace weapontest {

// The projectile children of the test weapons, by kind.
constexpr const char* kPlainShot =
    R"({"name": "Shot", "components": [{"type": "Bullet", "mesh": "Pool/Shot/Body", "trailPS": "Pool/Shot/Trail"}],
        "children": [{"name": "Body"}, {"name": "Trail", "components": [{"type": "Engine.ParticleSystem"}]}]})";
constexpr const char* kOrb =
    R"({"name": "Shot", "components": [{"type": "AOEBullet", "mesh": "Pool/Shot/Body", "aoeRadius": 2, "secondryDamagePercentage": 40, "enemiesLayer": 512}],
        "children": [{"name": "Body"}]})";
constexpr const char* kKnife =
    R"({"name": "Shot", "components": [{"type": "PenetratingBullet", "mesh": "Pool/Shot/Body", "penetrationCount": 3,
        "damagePercentageReductionPerPenetration": 20, "enemiesLayer": 512}], "children": [{"name": "Body"}]})";
constexpr const char* kStar =
    R"({"name": "Shot", "components": [{"type": "RicochetBullet", "mesh": "Pool/Shot/Body", "maxTargets": 4,
        "secondryDamagePercentage": 30, "enemiesLayer": 512}], "children": [{"name": "Body"}]})";

class HeroWeaponsTest : public WeaponsTest {
protected:
    // A weapon template: `kind` with `fields`, a muzzle 1 unit up, a pool holder "Pool" with one
    // projectile, and `children` (more JSON objects, with a leading comma).
    std::string Template(const std::string& kind, const std::string& fields, const std::string& shot,
                         const std::string& children = "") {
        const std::string path = "Test/Ranged" + std::to_string(++templates_);
        rt.WriteResource(path + ".template.json", R"({"root": {"name": "Weapon", "components": [{"type": ")" + kind +
                                                      R"(", )" + fields + R"(}], "children": [
            {"name": "Muzzle", "position": [0, 1, 0], "children": [{"name": "Flash", "components": [{"type": "Engine.ParticleSystem"}]}]},
            {"name": "Pool", "children": [)" + shot + "]}" + children + "]}}");
        return path;
    }
    template <class T>
    T* Arm(const std::string& path) {
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate(path), hero->GetTransform());
        T* w = o ? o->GetComponent<T>() : nullptr;
        if (!w) return nullptr;
        w->Activate();
        w->OnEquip(true);
        return w;
    }
    // The stand-in hero model: a Player with the animator (and its cue redirector) on "Model",
    // and the hands tagged as the rigs tag them, unless `withLeftHand` is false.
    void HeroModel(bool withLeftHand = true) {
        rt.WriteResource("Test/HeroControls.asset.json", R"({"type": "Engine.AnimatorController",
            "parameters": [{"name": "Attack Index", "type": "int"}], "clips": [{"name": "idle", "length": 1, "loop": true}],
            "layers": [{"name": "Base", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "idle"}]}]})");
        rt.WriteResource("Test/HeroModel.template.json", R"({"root": {"name": "HeroModel", "components": [
            {"type": "Player", "animator": "Model"}], "children": [
            {"name": "Model", "components": [{"type": "Engine.Animator", "controller": "Test/HeroControls"},
                                             {"type": "NorvoKit.AnimationClipEventRedirector"}], "children": [
              {"name": "RightHand", "tag": "RightHandSocket", "position": [0.5, 1, 0.3]})" +
                                                             std::string(withLeftHand ? R"(,
              {"name": "LeftHand", "tag": "LeftHandSocket", "position": [-0.5, 1, 0.3]})" : "") + "]}]}}");
        model = engine::Instantiate(engine::Resources::LoadTemplate("Test/HeroModel"), hero->GetTransform());
        animator = model->GetComponent<Player>()->GetAnimator();
        cues = animator->GetGameObject()->GetComponent<NorvoKit::AnimationClipEventRedirector>();
    }
    // Damage of each shot as it leaves the weapon.
    template <class W>
    void RecordDamage(W* w, BulletsPool& pool) {
        damages.clear();
        w->OnAttacked.AddListener([this, &pool] {
            Bullet* last = pool.GetAllTakenUnits().back().Get();
            damages.push_back(last ? last->damage : -1);
        });
    }
    static bool Shown(const engine::Handle<engine::Transform>& t) { return t && t->GetGameObject()->ActiveSelf(); }

    int templates_ = 0;
    engine::GameObject* model = nullptr;
    engine::Animator* animator = nullptr;
    NorvoKit::AnimationClipEventRedirector* cues = nullptr;
    std::vector<int> damages;
};

}  // namespace weapontest
