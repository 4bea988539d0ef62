/*
 * Checks how a generic player object is rebuilt as the selected hero, and how skins are loaded,
 * replaced and refused by name. The hero tests write a roster, spawn the player template and
 * inspect its motor, health, weapons, rig and animator. The skin tests save or request a skin
 * name, then follow the object that appears under the holder and count the change events.
 * Background loads need frames to finish, while immediate ones are checked straight after the
 * call, so the waits between steps are part of each case.
 */
#include "combat/hero/ObjectSkinner.h"
#include "combat/hero/PlayerSkinner.h"
#include "engine/core/World.h"
#include "engine/fx/MaterialColors.h"

#include "HeroFixture.h"

namespace gametest {
namespace {

using engine::LogLevel;

class HeroBuilder : public HeroTest {
protected:
    // The template starts with the weapon point inside the Old rig and with the health component's
    // renderers aimed at Old. Building a hero must therefore rescue the point before that rig goes
    // and aim the renderers at the new body. The speed of 3 and health of 100 differ from the
    // heroes' numbers, so a value left over from the template shows up.
    HeroBuilder() {
        rt.WriteResource("Player.template.json", R"({"root": {"name": "Player", "components": [
            {"type": "PlayerSkinner", "playableCharactersContainer": "Roster", "rigHolder": "RigHolder", "animator": "",
             "weaponHoldingPoint": "RigHolder/Old/WeaponPoint", "damagePoint": "DamagePoint", "characterAttacker": "",
             "motor": "", "playerHealthy": ""},
            {"type": "Engine.Animator"},
            {"type": "Engine.Rigidbody"},
            {"type": "CharacterAttacker"},
            {"type": "HealthyTarget", "maxHealth": 100, "renderers": ["RigHolder/Old"]},
            {"type": "NorvoKit.PlayerMotor", "movementSpeed": 3}],
          "children": [
            {"name": "RigHolder", "children": [{"name": "Old", "components": [{"type": "Engine.MaterialColors"}],
                                                "children": [{"name": "WeaponPoint"}]}]},
            {"name": "DamagePoint", "position": [0, 1, 0]}]}})");
        // A rig of three parts whose root names the hand and the chest.
        rt.WriteResource("Rigs/Knight.template.json", R"({"root": {"name": "Knight", "components": [
            {"type": "PlayableCharacterReferences", "weaponHoldingPoint": "Body/Hand", "damagePoint": "Body/Chest",
             "movementSpeedAnimationMultiplier": 1.5}],
          "children": [
            {"name": "Body", "components": [{"type": "Engine.MaterialColors"}],
             "children": [{"name": "Hand", "position": [0.5, 0, 0]}, {"name": "Chest", "position": [0, 1.2, 0]}]},
            {"name": "Cape", "position": [0, 0, -0.4], "components": [{"type": "Engine.MaterialColors"}]},
            {"name": "Hat", "position": [0, 2, 0]}]}})");
        // This rig has no PlayableCharacterReferences, which is the case where the points and the
        // animation speed get no guidance from the rig.
        rt.WriteResource("Rigs/Plain.template.json", R"({"root": {"name": "Plain", "children": [{"name": "Blob"}]}})");
    }
    // The template refers to the roster by path, so WriteRoster has to come first. The frame that
    // runs before returning lets the replaced rig disappear, which the child lists in the tests
    // depend on.
    PlayerSkinner* SpawnPlayer() {
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate("Player"));
        rt.Frames(1);
        return o ? o->GetComponent<PlayerSkinner>() : nullptr;
    }
    // Lists direct children only, in their order under the parent, so a leftover or an extra
    // nesting level changes the result.
    static std::vector<std::string> ChildNames(engine::Transform* t) {
        std::vector<std::string> names;
        for (engine::Transform* c : t->Children()) names.push_back(c->GetGameObject()->Name());
        return names;
    }
};

// The selected hero's numbers, weapons, rig, anchors and animation set replace the generic ones.
TEST_F(HeroBuilder, BuildsTheSelectedHero) {
    // Knight sits at index 1, so falling back to the first hero would fail. At level 3 its damage
    // is 20 + 5 * 2 = 30 and its health 150 + 10 * 2 = 170, while speed has no step and stays 4.5.
    WriteRoster({{.name = "Ranger", .rig = "Rigs/Plain"},
                 {.name = "Knight", .level = 3, .damage = 20, .damageStep = 5, .health = 150, .healthStep = 10, .speed = 4.5f,
                  .rig = "Rigs/Knight"}},
                1);
    PlayerSkinner* skinner = SpawnPlayer();
    ASSERT_NE(skinner, nullptr);
    engine::GameObject* player = skinner->GetGameObject();

    EXPECT_FLOAT_EQ(player->GetComponent<NorvoKit::PlayerMotor>()->GetNormalMovementSpeed(), 4.5f);
    EXPECT_EQ(player->GetComponent<HealthyTarget>()->GetMaxHealth(), 170);
    auto* attacker = player->GetComponent<CharacterAttacker>();
    EXPECT_FLOAT_EQ(attacker->baseCharacterDamage, 30);
    ASSERT_EQ(attacker->weapons.size(), 1u);
    EXPECT_EQ(attacker->weapons[0].Get(), engine::Resources::LoadTemplate("Weapons/KnightGun"));

    engine::Transform* holder = player->GetTransform()->Find("RigHolder");
    // The rig's parts hang straight under the holder, without a Knight object between them. The
    // paths below therefore start at RigHolder/Body.
    EXPECT_EQ(ChildNames(holder), (std::vector<std::string>{"Body", "Cape", "Hat"})) << "the old rig and the empty root are gone";
    EXPECT_FLOAT_EQ(holder->Find("Cape")->LocalPosition().z, -0.4f) << "parts keep their placement";

    engine::Transform* weapon = player->GetTransform()->Find("RigHolder/Body/Hand/WeaponPoint");
    ASSERT_NE(weapon, nullptr) << "the weapon point survived the old rig and sits in the hand";
    // The hand sits at x 0.5 in the body, so a local 0 means the point was placed exactly on the
    // hand.
    EXPECT_FLOAT_EQ(weapon->LocalPosition().x, 0);
    ASSERT_NE(skinner->GetDamagePoint(), nullptr);
    EXPECT_EQ(skinner->GetDamagePoint()->Parent(), holder->Find("Body/Chest"));
    // The damage point had y 1 in the template. Reading 0 shows that its offset was cleared when
    // it moved to the chest.
    EXPECT_FLOAT_EQ(skinner->GetDamagePoint()->LocalPosition().y, 0);

    auto* animator = player->GetComponent<engine::Animator>();
    EXPECT_EQ(animator->RuntimeController(), engine::Resources::Load<engine::RuntimeAnimatorController>("Anim/Knight"));
    EXPECT_EQ(animator->Avatar(), "KnightAvatar");
    EXPECT_FLOAT_EQ(animator->GetFloat("MovementSpeedMultiplier"), 1.5f);

    // The health flashes the hero's own body, not the destroyed generic one.
    auto& renderers = player->GetComponent<HealthyTarget>()->renderers;
    // The rig has three parts, but Hat carries no MaterialColors, so only Body and Cape are
    // gathered.
    ASSERT_EQ(renderers.size(), 2u);
    EXPECT_EQ(renderers[0].Get(), holder->Find("Body")->GetGameObject()->GetComponent<engine::MaterialColors>());
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0);
}

// Maximum health is the "Health" value taken to the nearest integer, half to even.
TEST_F(HeroBuilder, HealthRoundsHalfToEven) {
    // Of two neighbouring halves, 104.5 must go down to 104 and 105.5 up to 106. Rounding halves
    // up would give 105 for the first, and cutting off the fraction would give 105 for the second.
    // The steps are 0, so level plays no part.
    WriteRoster({{.name = "Low", .health = 104.5f, .healthStep = 0, .rig = "Rigs/Plain"},
                 {.name = "High", .health = 105.5f, .healthStep = 0, .rig = "Rigs/Plain"}});
    for (auto [index, expected] : {std::pair{0, 104}, std::pair{1, 106}}) {
        // The selection is read when a player is built, so it has to change before the spawn.
        Number("Roster/Selected")->Set(static_cast<float>(index));
        PlayerSkinner* skinner = SpawnPlayer();
        EXPECT_EQ(skinner->GetComponent<HealthyTarget>()->GetMaxHealth(), expected) << index;
    }
}

// A rig without references leaves the points where the first step and the scene put them and the
// animation speed at its default; a selection outside the roster builds the first hero, logged.
TEST_F(HeroBuilder, NoReferencesAndNoSelection) {
    // One hero means that 0 is the only valid index, and 7 lies outside. The speed of 7 differs
    // from the template's 3, which proves that the hero was built and the generic object not just
    // left as it was.
    WriteRoster({{.name = "Ranger", .speed = 7, .rig = "Rigs/Plain"}}, 7);
    PlayerSkinner* skinner = SpawnPlayer();
    engine::GameObject* player = skinner->GetGameObject();
    EXPECT_FLOAT_EQ(player->GetComponent<NorvoKit::PlayerMotor>()->GetNormalMovementSpeed(), 7);
    EXPECT_EQ(ChildNames(player->GetTransform()->Find("RigHolder")), (std::vector<std::string>{"Blob"}));
    // Find takes a path from the player, so this also shows that the point was moved out of the
    // rig and not placed under RigHolder.
    EXPECT_NE(player->GetTransform()->Find("WeaponPoint"), nullptr) << "directly under the player object";
    EXPECT_EQ(skinner->GetDamagePoint()->Parent(), player->GetTransform());
    EXPECT_FLOAT_EQ(player->GetComponent<engine::Animator>()->GetFloat("MovementSpeedMultiplier"), 1);
    EXPECT_THAT(Messages(), ::testing::Contains("PlayerSkinner: no hero at the selected index 7; building the first hero, Ranger"));
}

class Skins : public HeroTest {
protected:
    Skins() {
        for (const char* skin : {"Wood", "Gold"})
            rt.WriteResource(std::string("Skins/Crate/") + skin + ".template.json",
                             std::string(R"({"root": {"name": ")") + skin + R"(", "components": [{"type": "Engine.MaterialColors"}]}})");
        rt.WriteResource("Secret.template.json", R"({"root": {"name": "Secret"}})");
    }
    // The template is written again on each call because the autoload flag is part of its JSON.
    // The listener is added before any frame runs, so a skin loaded in the background at the first
    // frame is still counted.
    ObjectSkinner* SpawnCrate(bool autoLoad) {
        rt.WriteResource("Crate.template.json", std::string(R"({"root": {"name": "Crate", "components": [{"type": "ObjectSkinner",
            "objectID": "Crate", "skinsPath": "Skins/Crate", "defaultSkin": "Wood", "skinHolder": "Holder", "autoLoadSavedSkin": )") +
                                                    (autoLoad ? "true" : "false") + R"(}], "children": [{"name": "Holder"}]}})");
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate("Crate"));
        auto* skinner = o->GetComponent<ObjectSkinner>();
        skinner->OnSkinChanged.AddListener([this] { ++changes; });
        return skinner;
    }
    // Adds up the changes of all crates a test spawns, and not those of a single one.
    int changes = 0;
};

// The saved skin loads in the background at the first frame, under the holder and named like its
// template; asking for the shown skin again only logs; another replaces it; the default serves
// when nothing is saved.
TEST_F(Skins, LoadsTheSavedSkinOnceAndReplacesIt) {
    // The key is the crate's objectID followed by _SKIN. It must be saved before the spawn, since
    // the load starts at the first frame.
    engine::PlayerPrefs::SetString("Crate_SKIN", "Gold");
    ObjectSkinner* skinner = SpawnCrate(true);
    // A background load takes no fixed number of frames, so the test waits for the skin itself and
    // gives up at the limit.
    ASSERT_TRUE(rt.RunUntil([&] { return skinner->CurrentSkin() != nullptr; }, 10));
    engine::GameObject* gold = skinner->CurrentSkin();
    EXPECT_EQ(gold->Name(), "Gold");
    EXPECT_EQ(gold->GetTransform()->Parent()->GetGameObject()->Name(), "Holder");
    EXPECT_EQ(changes, 1);

    // Passing false asks for a background load. The three frames give a needless reload time to
    // show, and comparing pointers would catch a second Gold put in place of the first.
    skinner->LoadSkin("Gold", false);
    rt.Frames(3);
    EXPECT_EQ(skinner->CurrentSkin(), gold);
    EXPECT_EQ(changes, 1);
    EXPECT_THAT(Messages(), ::testing::Contains("No need to load the skin again."));

    // Passing true loads at once, so the new skin is checked without running a frame. The old one
    // leaves the holder only after the next frame.
    skinner->LoadSkin("Wood", true);
    EXPECT_EQ(skinner->CurrentSkin()->Name(), "Wood");
    EXPECT_EQ(changes, 2);
    rt.Frames(1);
    EXPECT_EQ(skinner->GetTransform()->Find("Holder")->ChildCount(), 1u) << "the previous skin is destroyed";

    // Without this the saved Gold would load again and the default would not be tried.
    engine::PlayerPrefs::DeleteAll();
    ObjectSkinner* fresh = SpawnCrate(true);
    ASSERT_TRUE(rt.RunUntil([&] { return fresh->CurrentSkin() != nullptr; }, 10));
    EXPECT_EQ(fresh->CurrentSkin()->Name(), "Wood");
}

// A skin name that could leave the skins folder is refused, whether saved or asked for.
TEST_F(Skins, RefusesPathsInSkinNames) {
    for (const char* name : {"../Secret", "..", "a/b", "a\\b"}) {
        // The log is cleared on each pass so that the count below is exact: one error for the
        // saved name at the first frames and one for the direct request.
        log.Clear();
        engine::PlayerPrefs::SetString("Crate_SKIN", name);
        ObjectSkinner* skinner = SpawnCrate(true);
        rt.Frames(3);
        EXPECT_EQ(skinner->CurrentSkin(), nullptr) << name;
        skinner->LoadSkin(name, true);
        EXPECT_EQ(skinner->CurrentSkin(), nullptr) << name;
        EXPECT_EQ(log.Count(LogLevel::Error), 2) << name;
        EXPECT_THAT(Messages(), ::testing::Contains(std::string("The skin name \"") + name +
                                                    "\" is refused: a skin name holds no path separator or \"..\"."));
    }
}

// A group applies one skin to every skinner; it checks only its first skinner's skin, and a
// skin that does not load is logged.
TEST_F(Skins, GroupChecksItsFirstSkinner) {
    // A is set to autoload but is also controlled by its group, which must win. A names no
    // skinsPath of its own, yet it receives Gold below, so the group's path serves it.
    rt.WriteResource("Group.template.json", R"({"root": {"name": "Group", "components": [{"type": "GroupObjectSkinner",
        "objectSkinners": ["A", "B"], "objectID": "Crates", "skinsPath": "Skins/Crate", "defaultSkin": "Wood"}],
      "children": [{"name": "A", "components": [{"type": "ObjectSkinner", "controlledByGroup": true, "autoLoadSavedSkin": true}]},
                   {"name": "B", "components": [{"type": "ObjectSkinner", "controlledByGroup": true, "skinsPath": "Skins/Crate"}]}]}})");
    engine::GameObject* group = engine::Instantiate(engine::Resources::LoadTemplate("Group"));
    auto* skins = group->GetComponent<GroupObjectSkinner>();
    auto* a = group->GetTransform()->Find("A")->GetGameObject()->GetComponent<ObjectSkinner>();
    auto* b = group->GetTransform()->Find("B")->GetGameObject()->GetComponent<ObjectSkinner>();
    int groupChanges = 0;
    skins->OnSkinChanged.AddListener([&] { ++groupChanges; });
    rt.Frames(3);
    EXPECT_EQ(a->CurrentSkin(), nullptr) << "a skinner driven by its group loads nothing itself";

    skins->LoadSkin("Gold");
    // Waits for B, the second of the two, and then expects A to have its skin as well. The group
    // reports one change for the pair.
    ASSERT_TRUE(rt.RunUntil([&] { return b->CurrentSkin() != nullptr; }, 10));
    EXPECT_EQ(a->CurrentSkin()->Name(), "Gold");
    EXPECT_EQ(groupChanges, 1);

    // B changes without the group knowing. A still shows Gold, so the repeated request for Gold is
    // turned down and B keeps Wood.
    b->LoadSkin("Wood", true);
    skins->LoadSkin("Gold");
    rt.Frames(3);
    EXPECT_EQ(b->CurrentSkin()->Name(), "Wood") << "the group only looks at its first skinner";
    EXPECT_EQ(groupChanges, 1);
    EXPECT_THAT(Messages(), ::testing::Contains("No need to load the skin again."));

    skins->LoadSkin("Missing");
    rt.Frames(3);
    EXPECT_THAT(Messages(), ::testing::Contains("Couldn't load the skin."));
    // A skin that fails to load leaves the one already shown in place.
    EXPECT_EQ(a->CurrentSkin()->Name(), "Gold");
}

}  // namespace
}  // namespace gametest
