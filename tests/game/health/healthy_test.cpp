/*
 * Checks the health component on its own: damage, death, revival, healing, immunity, saved health
 * and a maximum that can be scaled from outside. Where callbacks matter, Record collects them as
 * strings in events, so a test can compare their exact order as well as the numbers. TakeDamage,
 * Heal and Respawn act at once; frames are stepped for timed immunity and for activating an
 * inactive object. Saved values and ScriptableFloat assets are set up before the spawn that uses
 * them.
 */
#include "combat/health/Healthy.h"

#include <gmock/gmock.h>

#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "tests/game/health/HealthFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using NorvoKit::Healthy;

namespace {
using Health = gametest::HealthTest;
constexpr const char* kPlain = R"({"type": "NorvoKit.Healthy", "maxHealth": 100, "defense": 5})";
}  // namespace

TEST_F(Health, DamageTakesDefenseOffAndRaisesHitThenDeathThenTheDeathAnimation) {
    Healthy* h = Spawn(kPlain, "", 7);
    ASSERT_NE(h, nullptr);
    Record(h);
    // Defense comes off first: 25 - 5 = 20, leaving 80; then 3 - 5 counts as 0; then 500 - 5 =
    // 495. The hit event carries the damage after defense, not the health lost, which is why the
    // last one says 495 although 80 points were left.
    h->TakeDamage(25, false, false);
    EXPECT_EQ(h->GetCurHealth(), 80);
    h->TakeDamage(3, false, false);
    EXPECT_EQ(h->GetCurHealth(), 80) << "damage under the defense lowers nothing but is still a hit";
    h->TakeDamage(500, true, true);
    EXPECT_EQ(h->GetCurHealth(), 0) << "health never goes below 0";
    EXPECT_TRUE(h->IsDead());
    EXPECT_TRUE(h->IsDeadByPlayer());
    EXPECT_EQ(h->GetGameObject()->Layer(), 0) << "the dead leave their layer";
    EXPECT_THAT(events, ElementsAre("hit 20", "hit 0", "hit 495", "death", "death animation critical"));

    events.clear();
    h->TakeDamage(10, false, false);
    EXPECT_THAT(events, IsEmpty()) << "the dead take no damage";
    h->Respawn();
    EXPECT_EQ(h->GetCurHealth(), 100);
    EXPECT_FALSE(h->IsDeadByPlayer());
    EXPECT_EQ(h->GetGameObject()->Layer(), 7) << "a revive restores the layer";
    EXPECT_THAT(events, ElementsAre("revive"));
}

TEST_F(Health, ImmunityIsHeldPerIdAndTheEffectFollowsRequestsThatAskForIt) {
    Healthy* h = Spawn(R"({"type": "NorvoKit.Healthy", "immunityPS": "Shield"})",
                       R"({"name": "Shield", "active": false, "components": [{"type": "Engine.ParticleSystem"}]})");
    engine::GameObject* shield = h->immunityPS->GetGameObject();
    Record(h);

    // Immunity is a set of ids and holds while one is left. One id is active and decides whether
    // the effect plays; here waveCompleteImmunity asks for none, so the shield stays off.
    h->SetImmune("waveCompleteImmunity", false);
    EXPECT_TRUE(h->IsImmune());
    EXPECT_FALSE(shield->ActiveSelf());
    h->TakeDamage(50, false, false);
    EXPECT_EQ(h->GetCurHealth(), 100);
    EXPECT_THAT(events, IsEmpty()) << "an immune character raises nothing";

    h->SetImmune("PlayerReviver", true);
    EXPECT_TRUE(shield->ActiveSelf()) << "a request with the effect takes over";
    h->SetImmune("playerDeactivated", false);
    EXPECT_TRUE(shield->ActiveSelf()) << "one without the effect does not hide it";
    h->SetImmune("PlayerReviver", false);
    EXPECT_TRUE(shield->ActiveSelf()) << "the active id asking again without the effect is not announced";

    h->RemoveImmunity("PlayerReviver");
    EXPECT_TRUE(h->IsImmune());
    EXPECT_FALSE(shield->ActiveSelf()) << "the next active id shows no effect";
    // Removing an id that is not held changes nothing; immunity ends when the last of the two real
    // ones goes.
    h->RemoveImmunity("not held");
    h->RemoveImmunity("waveCompleteImmunity");
    h->RemoveImmunity("playerDeactivated");
    EXPECT_FALSE(h->IsImmune());
    h->TakeDamage(50, false, false);
    EXPECT_EQ(h->GetCurHealth(), 50);

    h->SetImmune("", true);
    EXPECT_FALSE(h->IsImmune()) << "an empty id is refused";
}

TEST_F(Health, TimedImmunityLastsItsDurationAndTheExtraTailLastsLongerWithoutTheEffect) {
    Healthy* h = Spawn(R"({"type": "NorvoKit.Healthy", "extraImmunityTime": 1, "immunityPS": "Shield"})",
                       R"({"name": "Shield", "active": false, "components": [{"type": "Engine.ParticleSystem"}]})");
    engine::GameObject* shield = h->immunityPS->GetGameObject();
    h->SetImmuneForDuration("Jetpack", 5, true);
    EXPECT_TRUE(h->IsImmune());
    EXPECT_TRUE(shield->ActiveSelf());
    // At 60 frames a second the checks fall at 4.9 s, 5.1 s, 5.8 s and 6.1 s, around the end of
    // the effect at 5 s and of the immunity at 5 + 1 = 6 s.
    rt.Frames(60 * 5 - 6);
    EXPECT_TRUE(shield->ActiveSelf()) << "still within 5 s";
    rt.Frames(12);
    EXPECT_TRUE(h->IsImmune()) << "the tail holds on";
    EXPECT_FALSE(shield->ActiveSelf()) << "the effect ends with the 5 s";
    rt.Frames(60 - 18);
    EXPECT_TRUE(h->IsImmune()) << "still within 6 s";
    rt.Frames(18);
    EXPECT_FALSE(h->IsImmune()) << "6 s in all";

    // Two timed immunities under one id: the first to end releases it.
    h->extraImmunityTime = 0;
    h->SetImmuneForDuration("CrateDropper", 1, false);
    // The second request starts at 0.5 s and would run to 5.5 s, but the check at 66 frames, 1.1
    // s, finds the id gone: the first timer removed it at 1 s. Immunities that must not cut each
    // other short need separate ids.
    rt.Frames(30);
    h->SetImmuneForDuration("CrateDropper", 5, false);
    rt.Frames(36);
    EXPECT_FALSE(h->IsImmune());
}

TEST_F(Health, TheSavedHealthKeyFollowsHitsHealsClearsAndResets) {
    Healthy* h = Spawn(R"({"type": "NorvoKit.Healthy", "id": "Player"})");
    // The key is the id followed by _health. The -1 default cannot be mistaken for a stored value,
    // so these reads also prove that the key exists.
    h->TakeDamage(30, false, false);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Player_health", -1), 70);
    h->Heal(10, true);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Player_health", -1), 80);
    h->ClearSavedData();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Player_health", -1), 100);
    EXPECT_EQ(h->GetCurHealth(), 80) << "clearing writes the maximum for the next load only";
    h->Reset();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Player_health"));
    EXPECT_EQ(h->GetCurHealth(), 100);

    // The next load takes the saved health; a blank id saves nothing.
    engine::PlayerPrefs::SetInt("Player_health", 40);
    Healthy* reloaded = Spawn(R"({"type": "NorvoKit.Healthy", "id": "Player"})");
    EXPECT_EQ(reloaded->GetCurHealth(), 40);
    Healthy* blank = Spawn(R"({"type": "NorvoKit.Healthy", "id": "  "})");
    blank->TakeDamage(10, false, false);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("  _health"));
}

TEST_F(Health, ASavedHealthOfZeroGivesASilentlyDeadCharacterWithItsBarHidden) {
    // Zero is a real saved value, distinct from having no key: the character is created dead
    // instead of with full health.
    engine::PlayerPrefs::SetInt("Ghost_health", 0);
    Healthy* h = Spawn(R"({"type": "NorvoKit.Healthy", "id": "Ghost", "healthbar": "Bar"})",
                       R"({"name": "Bar", "components": [{"type": "NorvoKit.Healthbar"}]})", 8);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->IsDead());
    EXPECT_FALSE(h->healthbar->GetGameObject()->ActiveSelf());
    EXPECT_EQ(h->GetGameObject()->Layer(), 0);
    Record(h);
    // The character was spawned on layer 8 and death moved it to 0, so the original had to be
    // remembered before the move for Respawn to restore it.
    h->Respawn();
    EXPECT_EQ(h->GetGameObject()->Layer(), 8) << "the layer it had before the silent death";
    EXPECT_EQ(h->GetCurHealth(), 100);
}

TEST_F(Health, HealAddsUpToTheMaximumAndIgnoresDeath) {
    Healthy* h = Spawn(kPlain);
    Record(h);
    // The heal event carries the points gained: 0 at full health, then 30 of the 50 asked for,
    // because 70 + 30 reaches the maximum.
    h->Heal(20, true);
    h->TakeDamage(35, false, false);
    h->Heal(50, true);
    h->TakeDamage(500, false, false);
    // Death is a state of its own, not health at 0: the character goes up to 10 points and still
    // counts as dead.
    h->Heal(10, true);
    EXPECT_EQ(h->GetCurHealth(), 10);
    EXPECT_TRUE(h->IsDead()) << "healing does not revive";
    EXPECT_THAT(events, ElementsAre("heal 0", "hit 30", "heal 30", "hit 495", "death", "death animation", "heal 10"));
}

TEST_F(Health, AddingToTheMirroredNumberHealsByThatShareWithoutSettingItAgain) {
    rt.WriteResource("HeroHealth.asset.json", R"({"type": "NorvoKit.ScriptableFloat"})");
    auto* mirror = engine::Resources::Load<NorvoKit::ScriptableFloat>("HeroHealth");
    Healthy* h = Spawn(R"({"type": "NorvoKit.Healthy", "maxHealth": 200, "outHealthSF": "HeroHealth"})");
    EXPECT_FLOAT_EQ(mirror->GetValue(), 1);
    h->TakeDamage(100, false, false);
    EXPECT_FLOAT_EQ(mirror->GetValue(), 0.5f);
    int changes = 0;
    // Added after the damage, so the count covers the Add alone. 0.25 of the maximum 200 is 50
    // points, and 100 + 50 = 150. Writing the new health back to the mirror would raise a second
    // change.
    mirror->OnChange.AddListener([&](bool) { ++changes; });
    mirror->Add(0.25f);
    EXPECT_EQ(h->GetCurHealth(), 150);
    EXPECT_EQ(changes, 1) << "only the add itself changed the number";
    EXPECT_THAT(Messages(), ::testing::Contains("On Health SF Added"));
}

TEST_F(Health, TheMaximumTakesSetMaxHealthAndTheWholeMultiplier) {
    rt.WriteResource("Mult.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": 1.9})");
    auto* mult = engine::Resources::Load<NorvoKit::ScriptableFloat>("Mult");
    auto* t = Spawn<HealthyTarget>(R"({"type": "HealthyTarget", "maxHealth": 50, "healthMultiplierSF": "Mult"})");
    EXPECT_EQ(t->GetMaxHealth(), 50) << "1.9 counts as 1";
    t->TakeDamage(20, false, false);
    // The multiplier is cut to a whole number of at least 1 and applied to the maximum as it
    // stands: 50 * 3 = 150, then 2.7 counts as 2 and gives 300, then 0.5 counts as 1 and leaves
    // 300.
    mult->Set(3);
    EXPECT_EQ(t->GetMaxHealth(), 150);
    EXPECT_EQ(t->GetCurHealth(), 150) << "a multiplier change refills";
    mult->Set(2.7f);
    EXPECT_EQ(t->GetMaxHealth(), 300) << "each change builds on the current maximum";
    mult->Set(0.5f);
    EXPECT_EQ(t->GetMaxHealth(), 300) << "below 1 counts as 1: a living character never sits at 0 health";
    EXPECT_EQ(t->GetCurHealth(), 300);
    EXPECT_FALSE(t->IsDead());

    // A maximum given before creation survives it; it never changes the current health.
    rt.WriteResource("Preset.template.json", R"({"root": {"name": "Preset", "active": false,
      "components": [{"type": "NorvoKit.Healthy", "maxHealth": 100}]}})");
    engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate("Preset"));
    Healthy* preset = o->GetComponent<Healthy>();
    // The object is still inactive, so this replaces the template's 100 before creation has filled
    // the health; both values then come out as 40.
    preset->SetMaxHealth(40);
    o->SetActive(true);
    rt.Frames(1);
    EXPECT_EQ(preset->GetMaxHealth(), 40);
    EXPECT_EQ(preset->GetCurHealth(), 40);
    preset->TakeDamage(10, false, false);
    preset->SetMaxHealth(80);
    EXPECT_EQ(preset->GetCurHealth(), 30);
    EXPECT_FLOAT_EQ(preset->GetCurHealthNormalized(), 30.0f / 80.0f);
}

TEST_F(Health, TheMaximumFollowsTheMaxHealthFactorAndARiseHealsWhatItAdds) {
    rt.WriteResource("Factor.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": 1})");
    auto* factor = engine::Resources::Load<NorvoKit::ScriptableFloat>("Factor");
    Healthy* h = Spawn(R"({"type": "NorvoKit.Healthy", "maxHealth": 100, "maxHealthFactorSF": "Factor"})");
    h->TakeDamage(50, false, false);
    // The factor scales the base maximum, not the last result: 100 * 1.2 = 120, and later 200 *
    // 1.005 = 201 although the maximum stood at 240 just before.
    factor->Add(0.2f);
    EXPECT_EQ(h->GetMaxHealth(), 120);
    EXPECT_EQ(h->GetCurHealth(), 70) << "the 20 points the maximum gained";
    h->SetMaxHealth(200);
    EXPECT_EQ(h->GetMaxHealth(), 240) << "a new base maximum is scaled too";
    factor->Set(1.005f);
    EXPECT_EQ(h->GetMaxHealth(), 201) << "to the nearest whole number";
    EXPECT_EQ(h->GetCurHealth(), 70) << "a fall heals nothing";
    factor->Set(0.2f);
    EXPECT_EQ(h->GetMaxHealth(), 40);
    EXPECT_EQ(h->GetCurHealth(), 40) << "the current health never exceeds the maximum";
    h->TakeDamage(1000, false, false);
    // The maximum rises from 40 to 200 * 2 = 400, which would bring a living character 360 points.
    factor->Set(2);
    EXPECT_EQ(h->GetCurHealth(), 0) << "the dead gain no health";
}
