/*
 * Tests what happens around a hit rather than the health arithmetic: camera shake, blood frame,
 * cries, haptic pulses, the hero's revive, and enemies whose death damages their neighbours.
 * HitReaction opens a level with one hero and drives its reactor and reviver through the hero's
 * own TakeDamage; Explosions does the same with enemies and their ExplodeOnDeath. Results are read
 * back from the shaker, the UI element, the sound ids, the log and the hit callbacks. Components
 * come from JSON, with a test's extra fields pasted into the component under test.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "combat/health/ExplodeOnDeath.h"
#include "combat/health/PlayerHitReactor.h"
#include "combat/health/PlayerReviver.h"
#include "engine/anim/Animator.h"
#include "engine/camera/VirtualCamera.h"
#include "kit/audio/SFXPlayer.h"
#include "tests/game/enemies/EnemiesFixture.h"
#include "tests/kit/audio/AudioFixture.h"
#include "tests/game/run/LevelFixture.h"

namespace {

// Die leads from any state to Dead with no blend, and there is no transition out of Dead. The
// animator therefore cannot get back to Idle by itself, which lets the revive test show that the
// reviver resets it.
const char* kController = R"({"type": "Engine.AnimatorController",
  "parameters": [{"name": "Die", "type": "trigger"}, {"name": "Pose", "type": "int", "default": 0}],
  "clips": [{"name": "idle", "length": 1, "loop": true}, {"name": "die", "length": 1, "loop": false}],
  "layers": [{"name": "Base Layer", "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "idle"}, {"name": "Dead", "clip": "die"}],
    "transitions": [{"any": true, "to": "Dead", "duration": 0, "conditions": [{"parameter": "Die", "mode": "if"}]}]}]})";

// The hero with its reactor (the blood frame on an overlay canvas under it), its reviver and an
// animator, in a level with the hub and the camera shaker.
std::string HeroWithReactor(const std::string& reactorFields) {
    // reactorFields lands inside the PlayerHitReactor object, after its last field, so it must be
    // empty or start with a comma. The hero's 0.5 s of extra immunity is part of the timings in
    // the revive test.
    return R"({"name": "Hero", "layer": 8, "components": [
      {"type": "NorvoKit.PlayerMotor"}, {"type": "Player"}, {"type": "CharacterAttacker"},
      {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false, "hasGotHitAnimation": false,
       "extraImmunityTime": 0.5},
      {"type": "Engine.Animator", "controller": "HeroAnim"},
      {"type": "PlayerReviver", "characterAnimator": "Hero"},
      {"type": "PlayerHitReactor", "playerCharactersContainer": "Roster", "canvasTransform": "Hero/BloodCanvas", "bloodUIE": "Hero/BloodCanvas/Frame")" +
           reactorFields + R"(}],
      "children": [{"name": "BloodCanvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}],
        "children": [{"name": "Frame", "components": [{"type": "UI.RectTransform"}, {"type": "UI.CanvasGroup"},
          {"type": "UI.UIElement", "startVisible": false}]}]}]})";
}

class HitReaction : public gametest::LevelTest {
protected:
    // A function and not a constructor, since the reactor's fields differ from test to test and
    // the ASSERT_ macros need a function that returns void. Call it first: health, reactor and
    // reviver are null until it has run.
    void Open(const std::string& reactorFields = "") {
        rt.WriteResource("HeroAnim.asset.json", kController);
        // A roster of one hero with two half-second cries and a two-second death cry.
        rt.WriteData("audio/cry1.wav", kittest::SilentWav(0.5));
        rt.WriteData("audio/cry2.wav", kittest::SilentWav(0.5));
        rt.WriteData("audio/death.wav", kittest::SilentWav(2));
        rt.WriteResource("Selected.asset.json", R"({"type": "NorvoKit.ScriptableFloat"})");
        rt.WriteResource("Heroes/Cryer.asset.json", R"({"type": "PlayableCharacter",
            "hitSFX": [{"clip": "audio/cry1.wav"}, {"clip": "audio/cry2.wav"}], "deathSFX": {"clip": "audio/death.wav"}})");
        rt.WriteResource("Roster.asset.json", R"({"type": "PlayableCharactersContainer", "characters": ["Heroes/Cryer"],
            "selectedCharacterSF": "Selected"})");
        rt.WriteResource("Norvo Settings/SFX Player.asset.json", R"({"type": "NorvoKit.SFXPlayerSettings"})");
        OpenLevel(HeroWithReactor(reactorFields) + "," + gametest::kCameraRig + "," + gametest::kHudCanvas + "," +
                  HubObject());
        engine::GameObject* h = engine::World::Current()->Find("Hero");
        ASSERT_TRUE(h);
        health = h->GetComponent<HealthyTarget>();
        reactor = h->GetComponent<PlayerHitReactor>();
        reviver = h->GetComponent<PlayerReviver>();
        ASSERT_TRUE(health && reactor && reviver && LevelManager::CameraShaker());
        ASSERT_EQ(LevelManager::PlayerHealthy(), health);
        NorvoKit::SFXPlayer::Initialize();
    }
    bool BloodShown() const { return reactor->bloodUIE->IsVisible(); }
    std::vector<std::string> Pulses() const {
        std::vector<std::string> out;
        // rfind with position 0 matches just at the start of the message, so this is a prefix
        // test. The log keeps earlier pulses until it is cleared.
        for (const auto& e : log.Entries())
            if (e.message.rfind("Haptics:", 0) == 0) out.push_back(e.message);
        return out;
    }
    HealthyTarget* health = nullptr;
    PlayerHitReactor* reactor = nullptr;
    PlayerReviver* reviver = nullptr;
};

}  // namespace

TEST_F(HitReaction, AHitShakesTheCameraAndEachHitRestartsTheBloodFrame) {
    Open(R"(, "camShakeDuration": 0.15, "camShakeAmp": 0.7, "canShakeFrequency": 0.3, "flashDuration": 0.2)");
    ASSERT_EQ(reactor->canvasTransform->Parent(), nullptr) << "the overlay is detached at creation";
    CameraShaker* shaker = LevelManager::CameraShaker();
    auto* cam = shaker->GetComponent<engine::VirtualCamera>();
    EXPECT_FALSE(BloodShown());

    health->TakeDamage(10, false, false);
    EXPECT_TRUE(shaker->IsShaking());
    EXPECT_FLOAT_EQ(cam->AmplitudeGain(), 0.7f);
    EXPECT_FLOAT_EQ(cam->FrequencyGain(), 0.3f);
    rt.Frames(1);
    EXPECT_TRUE(BloodShown());
    rt.Frames(6);  // 0.1 s in, a second hit starts the flash over
    health->TakeDamage(10, false, false);
    rt.Frames(9);  // 0.25 s after the first hit, 0.15 s after the second
    EXPECT_TRUE(BloodShown()) << "the first flash no longer ends it";
    // 13 frames after the second hit are 0.22 s, past both the 0.2 s flash and the 0.15 s shake.
    rt.Frames(4);
    EXPECT_FALSE(BloodShown());
    EXPECT_FALSE(shaker->IsShaking());
}

TEST_F(HitReaction, TheSelectedHeroCriesOneCryAtATimeAndTheKillingHitPlaysItsDeathCry) {
    using NorvoKit::SFXPlayer;
    Open();
    const int firstId = SFXPlayer::lastID + 1;  // the id the next sound gets
    health->TakeDamage(10, false, false);
    const int cry = reactor->hitSFXID;
    EXPECT_EQ(cry, firstId);
    EXPECT_TRUE(SFXPlayer::IsPlaying(cry));
    rt.Frames(6);
    health->TakeDamage(10, false, false);
    rt.Frames(6);
    health->TakeDamage(10, false, false);
    // Sound ids go up by one with a new sound, so an unchanged lastID proves that the two later
    // hits, 0.1 s and 0.2 s into the 0.5 s cry, started nothing.
    EXPECT_EQ(SFXPlayer::lastID, firstId) << "no new cry while the last one sounds";
    rt.Frames(24);  // 0.6 s after the first cry
    EXPECT_FALSE(SFXPlayer::IsPlaying(cry));
    health->TakeDamage(10, false, false);
    EXPECT_EQ(reactor->hitSFXID, firstId + 1) << "a new cry once the last has ended";

    // The killing hit, while that cry still sounds: the death cry plays, the cry id stays.
    health->TakeDamage(1000, false, false);
    EXPECT_EQ(SFXPlayer::lastID, firstId + 2);
    EXPECT_EQ(reactor->hitSFXID, firstId + 1);
    rt.Frames(60);
    EXPECT_TRUE(SFXPlayer::IsPlaying(firstId + 2)) << "the two-second death cry";

    // No cry without a selected hero, and none with moaning switched off.
    health->Respawn();
    // By the end of this second the last hit cry is long over, so the one-at-a-time rule cannot be
    // what keeps the next hits silent. The roster has one hero, which makes 4 a selection that
    // matches nobody.
    rt.Frames(60);
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Selected")->Set(4);
    health->TakeDamage(10, false, false);
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Selected")->Set(0);
    reactor->enableMoan = false;
    health->TakeDamage(10, false, false);
    EXPECT_EQ(SFXPlayer::lastID, firstId + 2);
}

TEST_F(HitReaction, SwitchedOffFeedbackStaysOffAndADisabledReactorStaysDeaf) {
    Open(R"(, "enableBloodFrame": false, "enableCamShake": false, "enableHapticFeedback": true,
            "emphasisDamageRange": {"Min": 0, "Max": 10})");
    health->TakeDamage(10, false, false);
    rt.Frames(2);
    EXPECT_FALSE(BloodShown());
    EXPECT_FALSE(LevelManager::CameraShaker()->IsShaking());
    EXPECT_EQ(Pulses().size(), 1u);

    // Disabling ends the reactor's listening and enabling does not start it again. To silence it
    // for a while, use a flag such as enableHapticFeedback, which takes effect on the next hit.
    reactor->SetEnabled(false);
    reactor->SetEnabled(true);
    health->TakeDamage(10, false, false);
    EXPECT_EQ(Pulses().size(), 1u) << "once disabled it does not listen again";
}

TEST_F(HitReaction, TheHapticPulseScalesWithTheDamageAcrossItsRange) {
    struct Case {
        float low, high;
        int damage;
        const char* pulse;
    } cases[] = {
        {10, 50, 5, "Haptics: emphasis amplitude 0.20 frequency 0.10"},
        {10, 50, 30, "Haptics: emphasis amplitude 0.60 frequency 0.50"},
        {10, 50, 80, "Haptics: emphasis amplitude 1.00 frequency 0.90"},
        {10, 10, 30, "Haptics: emphasis amplitude 0.20 frequency 0.10"},  // an empty range gives the low end
    };
    Open(R"(, "enableHapticFeedback": true, "emphasisAmplitudeRange": {"Min": 0.2, "Max": 1},
            "emphasisFrequencyRange": {"Min": 0.1, "Max": 0.9})");
    // The hits of this test add up to 175, more than the hero's 100, and the dead take no hits.
    // SetMaxHealth leaves the current health as it was, so Respawn is needed to fill it.
    health->SetMaxHealth(1000);
    health->Respawn();
    for (const Case& c : cases) {
        // The damage becomes a share of its range, held between 0 and 1, which then picks a point
        // in both output ranges. For 30 in 10..50 the share is 20 / 40 = 0.5, giving amplitude 0.2
        // + 0.5 * 0.8 = 0.6 and frequency 0.1 + 0.5 * 0.8 = 0.5; 5 is held at the low end and 80
        // at the high end.
        reactor->emphasisDamageRange = {c.low, c.high};
        log.Clear();
        health->TakeDamage(c.damage, false, false);
        EXPECT_THAT(Pulses(), testing::ElementsAre(c.pulse)) << c.low << ".." << c.high << " damage " << c.damage;
    }

    reactor->enableHapticFeedback = false;
    log.Clear();
    health->TakeDamage(30, false, false);
    EXPECT_TRUE(Pulses().empty());
}

TEST_F(HitReaction, AReviveResetsThePoseGrantsItsImmunityAndRespawnsFull) {
    Open();
    engine::Animator* anim = reviver->characterAnimator.Get();
    ASSERT_TRUE(anim);
    std::vector<std::string> events;
    // The listener notes immunity at the moment the revive is announced; a reviver that granted it
    // after Respawn would record "no".
    health->OnRevive.AddListener([&] { events.push_back(std::string("revive, immune ") + (health->IsImmune() ? "yes" : "no")); });
    anim->SetInteger("Pose", 3);
    health->TakeDamage(1000, false, false);
    anim->SetTrigger("Die");
    rt.Frames(2);
    ASSERT_TRUE(health->IsDead());
    ASSERT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "Dead");

    reviver->Revive();
    EXPECT_FALSE(health->IsDead());
    EXPECT_EQ(health->GetCurHealth(), 100);
    EXPECT_THAT(events, testing::ElementsAre("revive, immune yes")) << "immune before anything reacts to the revive";
    EXPECT_EQ(anim->GetInteger("Pose"), 0);
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "Idle");
    EXPECT_TRUE(health->IsImmune());

    // Another immunity that outlasts the revive's keeps the hero immune to its own end.
    health->SetImmuneForDuration("waveCompleteImmunity", 8, false);
    // The separate id matters: under one shared id, the first timer to end would release both. The
    // checks fall at 340 frames, 5.67 s, when the revive's 5.5 s have passed, and at 560 frames,
    // 9.33 s, when the other's 8 + 0.5 s have passed too.
    rt.Frames(60 * 5 + 40);  // past the revive's 5 s and its 0.5 s tail
    EXPECT_TRUE(health->IsImmune());
    health->TakeDamage(10, false, false);
    EXPECT_EQ(health->GetCurHealth(), 100);
    rt.Frames(60 * 3 + 40);
    EXPECT_FALSE(health->IsImmune());
    health->TakeDamage(10, false, false);
    EXPECT_EQ(health->GetCurHealth(), 90);
}

namespace {

// Enemies with a blast on death: the exploder's fields are appended to its ExplodeOnDeath.
class Explosions : public enemytest::EnemiesTest {
protected:
    Enemy* Plain(engine::Vector3 at, int health = 100) {
        Enemy* e = Spawn(R"({"type": "Enemy"})", at);
        // Setting the maximum does not fill the current health; the Respawn after it does.
        e->GetHealthyTarget()->SetMaxHealth(health);
        e->GetHealthyTarget()->Respawn();
        return e;
    }
    // The radius of 2 and the 50 damage are the basis for the positions and health values in the
    // tests below. fields goes in after the last field and must start with a comma when given.
    Enemy* Exploder(engine::Vector3 at, int health, const std::string& fields = "") {
        Enemy* e = Spawn(R"({"type": "Enemy"})", at,
                         R"(, {"type": "ExplodeOnDeath", "healthy": "", "damageSurroundingEnemies": true,
                               "damageRadius": 2, "surroundingEnemiesDamage": 50, "enemiesLayerMask": 1)" +
                             fields + "}");
        e->GetHealthyTarget()->SetMaxHealth(health);
        e->GetHealthyTarget()->Respawn();
        return e;
    }
    // Registration is what makes an enemy a possible target, so a test leaves one out of this list
    // to show that it is spared.
    void Ready(std::initializer_list<Enemy*> enemies) {
        rt.Frames(2);
        for (Enemy* e : enemies) EnemiesTracker::RegisterLiveEnemy(e);
    }
    // Each enemy's hits, as "<name> <damage>" in the order they land.
    void Record(Enemy* e, const std::string& name) {
        // The name is captured by value because the listener outlives this call, while hits
        // belongs to the fixture.
        e->GetHealthyTarget()->OnHit.AddListener(
            [this, name](float d) { hits.push_back(name + " " + std::to_string(static_cast<int>(d))); });
    }
    static int Health(Enemy* e) { return static_cast<int>(e->GetHealthyTarget()->GetCurHealth()); }
    std::vector<std::string> hits;
};

}  // namespace

TEST_F(Explosions, EachBlastHitsEveryLiveEnemyInItsRadiusOnceAndChainsThroughExploders) {
    // A bursts at the origin and kills the exploders B1 and B2 on either side, whose own blasts
    // reach three enemies each that A cannot reach. Their lists are longer than A's, so a blast
    // that went on through a neighbour's results instead of its own would hit some twice.
    Enemy* a = Exploder({0, 0, 0}, 10);
    Enemy* b1 = Exploder({1.5f, 0, 0}, 40);
    Enemy* b2 = Exploder({-1.5f, 0, 0}, 40);
    std::vector<std::pair<Enemy*, std::string>> named{{a, "A"}, {b1, "B1"}, {b2, "B2"}};
    // Seen from B1 at x = 1.5 these are 1.7 and 1.8 units away, inside the radius of 2; from A
    // they are 3.2 and 2.9 units away, outside it. B1 and B2 are 3 units apart and cannot hit each
    // other.
    const engine::Vector3 outer[] = {{3.2f, 0, 0}, {2.5f, 0, 1.5f}, {2.5f, 0, -1.5f}};
    for (int side : {1, 2})
        for (int i = 0; i < 3; ++i) {
            const engine::Vector3 p = outer[i];
            named.emplace_back(Plain({side == 1 ? p.x : -p.x, 0, p.z}), "D" + std::to_string(side) + "abc"[i]);
        }
    Enemy* far = Plain({8, 0, 8});
    named.emplace_back(far, "E");
    for (auto& [enemy, name] : named) {
        Record(enemy, name);
        EnemiesTracker::RegisterLiveEnemy(enemy);
    }
    rt.Frames(2);

    // The whole chain runs inside this one call. A has 10 health and dies; B1 and B2 have 40 and
    // die from 50; the plain enemies have 100 and are left with 50.
    a->GetHealthyTarget()->TakeDamage(10, true, false);
    EXPECT_THAT(hits, testing::UnorderedElementsAre("A 10", "B1 50", "B2 50", "D1a 50", "D1b 50", "D1c 50", "D2a 50",
                                                    "D2b 50", "D2c 50"))
        << "the dead A ignores the chained blasts; nobody is hit twice";
    EXPECT_EQ(Health(far), 100);
    EXPECT_FALSE(b1->GetHealthyTarget()->IsDeadByPlayer()) << "a blast kill is not the hero's";
    // Each chained blast runs inside A's, right after its exploder's hit.
    for (const char* side : {"1", "2"}) {
        const auto at = std::find(hits.begin(), hits.end(), std::string("B") + side + " 50");
        ASSERT_LT(at + 3, hits.end());
        // The first two letters, D1 or D2, tell whose neighbours were hit; the three entries right
        // after an exploder must be its own.
        for (int i = 1; i <= 3; ++i) EXPECT_EQ((at + i)->substr(0, 2), std::string("D") + side) << *(at + i);
    }
}

TEST_F(Explosions, BlastsSkipUnregisteredEnemiesPushWhenAskedAndFireAgainAfterARevive) {
    Enemy* a = Exploder({0, 0, 0}, 10, R"(, "pushSurroundingEnemies": true, "pushPower": 3, "pushDuration": 0.2)");
    Enemy* near = Plain({1.5f, 0, 0});
    Enemy* stranger = Plain({-1.5f, 0, 0});
    Ready({a, near});
    a->GetHealthyTarget()->TakeDamage(10, false, false);
    EXPECT_EQ(Health(near), 50);
    EXPECT_EQ(Health(stranger), 100) << "not in the live-enemy registry";
    // 30 frames, 0.5 s, let the 0.2 s push finish: 1.5 + 3 = 4.5.
    rt.Frames(30);
    EXPECT_NEAR(near->GetTransform()->Position().x, 4.5f, 0.2f) << "knocked 3 units away from the blast";

    // A pooled exploder reused: its next ordinary death bursts again.
    a->GetHealthyTarget()->Respawn();
    a->GetHealthyTarget()->TakeDamage(10, false, false);
    EXPECT_EQ(Health(near), 100 - 50) << "out of reach after the push";
    // The transform and the motor's agent are both moved, so the two agree on the position when
    // frames run. At 1 unit the enemy is in reach again with 50 health left, which the next blast
    // takes to 0.
    near->GetTransform()->SetPosition({1, 0, 0});
    near->GetMotor()->Agent()->Warp({1, 0, 0});
    rt.Frames(2);
    a->GetHealthyTarget()->Respawn();
    rt.Frames(2);
    a->GetHealthyTarget()->TakeDamage(10, false, false);
    EXPECT_EQ(Health(near), 0);

    // No blast at all when switched off.
    Enemy* quiet = Exploder({-6, 0, -6}, 10);
    quiet->GetComponent<ExplodeOnDeath>()->damageSurroundingEnemies = false;
    Enemy* victim = Plain({-5, 0, -6});
    // The victim is registered and 1 unit away, so the switch is what spares it.
    Ready({quiet, victim});
    quiet->GetHealthyTarget()->TakeDamage(10, false, false);
    EXPECT_EQ(Health(victim), 100);
}
