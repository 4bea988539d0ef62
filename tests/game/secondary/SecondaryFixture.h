#pragma once
// Secondary weapons in a headless level: saved numbers under "W/", weapon data assets with their
// cards under "Weapons2/", and a probe weapon (Tests.ProbeWeapon) that records what the base asks
// of a concrete weapon. The level is the hub's standard one (hero, camera, HUD, hub).

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "combat/health/HealthyTarget.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/enemies/Enemy.h"
#include "secondary/framework/SecondaryWeapon.h"
#include "tests/game/run/LevelFixture.h"

namespace secondarytest {

// Fires on every timer end; holds itself while firing when holdOnActivate is set.
class ProbeWeapon : public SecondaryWeapon {
public:
    bool holdOnActivate = false;
    int initialized = 0, unlocks = 0, activations = 0, lockUnlocked = 0;
    std::vector<std::string>* journal = nullptr;  // set by a test to see the order of calls

protected:
    void OnInitialize() override { ++initialized; }
    void OnUnlock() override { ++unlocks; }
    void OnActivate() override {
        ++activations;
        if (journal) journal->push_back("OnActivate");
        if (holdOnActivate) Hold();
    }
    void OnTimerFinish() override { Activate(); }
    void OnLockUnlocked() override { ++lockUnlocked; }
};

class SecondaryTest : public gametest::LevelTest {
protected:
    SecondaryTest() {
        for (const char* p : {"Damage", "Duration", "Cooldown", "Size"})
            rt.WriteResource(std::string("Props/") + p + ".asset.json",
                             std::string(R"({"type": "UpgradableItemPropertyData", "displayName": ")") + p + "\"}");
    }

    // Writes and loads the saved number "W/<name>".
    NorvoKit::ScriptableFloat* Num(const std::string& name, float value = 0, const std::string& extra = "") {
        rt.WriteResource("W/" + name + ".asset.json", R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": )" +
                                                          std::to_string(value) + extra + "}");
        return engine::Resources::Load<NorvoKit::ScriptableFloat>("W/" + name);
    }

    // A weapon's data "Weapons2/<name>" with its card "Weapons2/<name>Card" (disabled by default,
    // adding 1 to W/<name>Level), level and experience numbers, a link and the four properties
    // (start values; the equation adds `step` a level). `extra` adds JSON members to the data.
    std::string WriteWeaponData(const std::string& name, int unlockAt, float damage, float duration, float cooldown,
                                float size, const std::string& extra = "", int levelCap = 5, float step = 1) {
        const std::string base = "Weapons2/" + name;
        Num(name + "Level");
        Num(name + "WLevel", 1);
        Num(name + "Exp");
        for (const char* p : {"Damage", "Duration", "Cooldown", "Size"}) Num(name + p);
        rt.WriteResource(base + "Card.asset.json", R"({"type": "AwardUnlocker", "enabledByDefault": false,
            "targetAwardSF": "W/)" + name + R"(Level", "unlockValue": 1, "icon": ")" + name + "\"}");
        rt.WriteResource(base + "Link.asset.json", R"({"type": "ScriptableFloatsEquationLink", "level": "W/)" + name +
                                                       R"(WLevel", "experience": "W/)" + name +
                                                       R"(Exp", "linkingEquation": {"startValue": 10}})");
        auto prop = [&](const char* p, float start) {
            return R"({"PropertyData": "Props/)" + std::string(p) + R"(", "PropertySF": "W/)" + name + p +
                   R"(", "propertyEquation": {"startValue": )" + std::to_string(start) +
                   R"(, "direction": "Increasing", "coefficient": )" + std::to_string(step) + "}}";
        };
        rt.WriteResource(base + ".asset.json",
                         R"({"type": "SecondaryWeaponData", "levelCap": )" + std::to_string(levelCap) +
                             R"(, "unlockedAtLevel": )" + std::to_string(unlockAt) + R"(, "unlockedAward": ")" + base +
                             R"(Card", "pointsToLevelEquationLink": ")" + base + R"(Link", "upgradableProperties": [)" +
                             prop("Damage", damage) + ", " + prop("Duration", duration) + ", " + prop("Cooldown", cooldown) +
                             ", " + prop("Size", size) + "]" + extra + "}");
        return base;
    }
    static SecondaryWeaponData* Data(const std::string& name) {
        return engine::Resources::Load<SecondaryWeaponData>("Weapons2/" + name);
    }
    static NorvoKit::ScriptableFloat* Saved(const std::string& name) {
        return engine::Resources::Load<NorvoKit::ScriptableFloat>("W/" + name);
    }

    // A scene object holding the probe weapon; `fields` are extra JSON members of the component.
    static std::string ProbeObject(const std::string& name, const std::string& fields) {
        return R"({"name": ")" + name + R"(", "components": [{"type": "Tests.ProbeWeapon")" +
               (fields.empty() ? "" : ", " + fields) + "}]}";
    }
    void OpenLevelWith(const std::string& objects) {
        OpenLevel(std::string(gametest::kHero) + "," + gametest::kCameraRig + "," + gametest::kHudCanvas + "," +
                  HubObject() + (objects.empty() ? "" : "," + objects));
    }
    // A level with a navigation floor (inner area 30 x 30 inside 40 x 40), ground, a hero with a
    // rigid body, the live-enemy registry and the hub, then `objects`.
    void OpenArena(const std::string& objects) {
        EnemiesTracker::UnregisterAllLiveEnemy();
        OpenLevel(std::string(R"(
          {"name": "Floor", "components": [{"type": "Engine.NavSurface", "area": 0, "size": [40, 0, 40]}]},
          {"name": "Inner", "components": [{"type": "Engine.NavSurface", "area": 3, "size": [30, 0, 30]}]},
          {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "Engine.BoxCollider", "size": [60, 1, 60]}]},
          {"name": "Hero", "layer": 8, "components": [
            {"type": "Engine.Rigidbody", "freezeRotation": true}, {"type": "Engine.CapsuleCollider"},
            {"type": "NorvoKit.PlayerMotor", "movementSpeed": 6}, {"type": "Player", "lootCollector": "Hero/Magnet"},
            {"type": "CharacterAttacker"}, {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false}],
            "children": [{"name": "Magnet", "components": [{"type": "LootCollector", "detectionRadius": 3}]}]},
          {"name": "Registry", "components": [{"type": "EnemiesTracker"}]},)") +
                  gametest::kCameraRig + "," + gametest::kHudCanvas + "," + HubObject() +
                  (objects.empty() ? "" : "," + objects));
    }
    // An enemy on layer 9 at a position, registered as targetable; `extra` adds JSON members to
    // its enemy component, `motor` to its motor.
    Enemy* SpawnEnemy(engine::Vector3 at, int health = 30, const std::string& extra = "", const std::string& motor = "",
                      const std::string& colliders = R"({"type": "Engine.SphereCollider", "radius": 0.5})") {
        const std::string path = "Enemies/E" + std::to_string(++enemies_);
        rt.WriteResource(path + ".template.json", R"({"root": {"name": "Enemy)" + std::to_string(enemies_) +
                                                      R"(", "layer": 9, "components": [
            {"type": "Engine.NavMeshAgent", "acceleration": 100}, )" + colliders + R"(,
            {"type": "HealthyTarget", "maxHealth": )" + std::to_string(health) +
                                                      R"(, "flashOnDamage": false, "hasGotHitAnimation": false, "motor": ""},
            {"type": "NorvoKit.NavCharacterMotor", "movementSpeed": 4)" + motor + R"(},
            {"type": "Enemy", "myAnimator": "Body")" + extra + R"(}],
            "children": [{"name": "Body", "components": [{"type": "Engine.Animator"}]}]}})");
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate(path), at, engine::Quaternion::Identity());
        Enemy* e = o ? o->GetComponent<Enemy>() : nullptr;
        if (e) EnemiesTracker::RegisterLiveEnemy(e);
        return e;
    }
    static engine::Vector3 HeroPosition() { return LevelManager::PlayerHealthy()->GetTransform()->Position(); }
    static void SortEnemies() { EnemiesTracker::Sort(HeroPosition()); }
    static int Health(Enemy* e) { return static_cast<int>(e->GetHealthyTarget()->GetCurHealth()); }

    template <class T>
    static T* Find(const std::string& objectName) {
        engine::GameObject* o = engine::World::Current()->Find(objectName);
        return o ? o->GetComponent<T>() : nullptr;
    }

    int enemies_ = 0;
};

}  // namespace secondarytest
