// A wave-level boss's theme: laid over the battle loop when the boss enters, stopped by its death,
// the run's conclusion or its release, the battle loop coming back; a boss stops only its own theme.

#include <gtest/gtest.h>

#include "engine/audio/AudioDevice.h"
#include "kit/audio/KitAudio.h"
#include "kit/audio/MusicPlayer.h"
#include "kit/core/NorvoSettings.h"
#include "level/bosses/BossThemeOverlay.h"
#include "tests/game/run/LevelFixture.h"
#include "tests/kit/audio/AudioFixture.h"

namespace {

using NorvoKit::MusicPlayer;

// Builds one boss as scene JSON. It starts inactive, so a test picks the moment it enters by
// activating it, and playOnStart is false, so activation alone does not make the TrackPlayer start
// by itself. Both fades last 0.25 s, which the waits in the tests outlast.
std::string Boss(const char* name, const char* theme) {
    return std::string(R"({"name": ")") + name + R"(", "active": false, "components": [
        {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false},
        {"type": "TrackPlayer", "track": "audio/)" + theme + R"(.wav", "isOverlay": true, "playOnStart": false,
         "fadeInDuration": 0.25, "fadeOutDuration": 0.25},
        {"type": "BossThemeOverlay"}]})";
}

// Every test starts from the same point: the battle loop already playing as the main track and
// both bosses present but inactive.
class BossThemeTest : public gametest::LevelTest {
protected:
    BossThemeTest() {
        rt.WriteData("audio/battle.wav", kittest::SilentWav(2));
        rt.WriteData("audio/themeA.wav", kittest::SilentWav(2));
        rt.WriteData("audio/themeB.wav", kittest::SilentWav(2));
        rt.WriteResource("Norvo Settings/Music Player.asset.json", R"({"type": "NorvoKit.MusicPlayerSettings"})");
        OpenLevel(std::string(gametest::kHero) + "," + gametest::kCameraRig + "," + gametest::kHudCanvas + "," +
                  HubObject() + R"(, {"name": "Music", "components": [{"type": "TrackPlayer", "track": "audio/battle.wav",
                  "playOnStart": false, "fadeInDuration": 0.25}]},)" + Boss("BossA", "themeA") + "," + Boss("BossB", "themeB"));
        // The order matters: the settings asset is written above, cached resources are dropped,
        // the settings are read, and the music player is initialised before the first Play.
        engine::Resources::UnloadAll();
        NorvoKit::NorvoSettings::Initialize();
        MusicPlayer::Initialize();
        Find("Music")->GetComponent<NorvoKit::TrackPlayer>()->Play();
        // 30 frames, twice the 0.25 s fade-in, so the loop is at full volume before a test begins.
        Seconds(0.5);
    }
    // A scene object by name, active or not.
    static engine::GameObject* Find(const char* name) {
        if (engine::GameObject* o = engine::World::Current()->Find(name)) return o;
        // Bosses start inactive, so the second search includes inactive objects. It reaches just
        // the objects with a BossThemeOverlay; another inactive object gives null.
        for (BossThemeOverlay* b : engine::World::Current()->FindObjectsOfType<BossThemeOverlay>(true))
            if (b->GetGameObject()->Name() == name) return b->GetGameObject();
        return nullptr;
    }
    engine::AudioDevice& Device() { return NorvoKit::KitAudio::Current()->Device(); }
    // The clip the main (or overlay) track plays, "" for none.
    std::string Track(bool overlay = false) {
        // The clip is recognised by comparing what the device holds for the source with each
        // loaded file. An empty result means there is no source at all, while "?" means a source
        // whose clip is none of the three.
        NorvoKit::NorvoAudioSource* s =
            overlay ? MusicPlayer::overlayTrackAudioSource.Get() : MusicPlayer::mainTrackAudioSource.Get();
        if (!s) return "";
        for (const char* name : {"battle", "themeA", "themeB"})
            if (Device().Clip(s->myAS) == NorvoKit::KitAudio::Current()->Load(NorvoKit::AudioClip(std::string("audio/") + name + ".wav")))
                return name;
        return "?";
    }
    // Needs a main track source; unlike Track, it does not check for a missing one.
    float MainVolume() { return Device().Volume(MusicPlayer::mainTrackAudioSource->myAS); }
    // Adding 0.5 rounds to the nearest frame, so 0.6 s gives 36 frames even if the product falls
    // just below 36.
    void Seconds(double s) { rt.Frames(static_cast<int>(s * 60 + 0.5)); }
};

TEST_F(BossThemeTest, EveryEndOfTheBossStopsItsThemeAndBringsTheBattleLoopBack) {
    for (const char* end : {"death", "concluded", "released"}) {
        SCOPED_TRACE(end);
        engine::GameObject* boss = Find("BossA");
        boss->SetActive(true);
        Seconds(0.6);
        EXPECT_EQ(Track(true), "themeA");
        EXPECT_EQ(Track(), "battle");
        EXPECT_FLOAT_EQ(MainVolume(), 0) << "the battle loop is silent under the theme";
        // The damage is far above the boss's 100 health, so one hit kills it.
        if (std::string(end) == "death") boss->GetComponent<NorvoKit::Healthy>()->TakeDamage(100000, false, false);
        else if (std::string(end) == "concluded") LevelManager::OnLevelConcluded.Invoke();
        else boss->SetActive(false);
        // 72 frames leave room for the theme to fade out and the battle loop to fade in.
        Seconds(1.2);
        EXPECT_EQ(Track(true), "");
        EXPECT_FLOAT_EQ(MainVolume(), 1) << "the battle loop comes back";
        // The same boss serves the next pass, so it is put back to inactive and alive; otherwise
        // the next SetActive(true) would change nothing.
        boss->SetActive(false);
        boss->GetComponent<NorvoKit::Healthy>()->Respawn();
    }
}

TEST_F(BossThemeTest, ABossStopsOnlyItsOwnTheme) {
    Find("BossA")->SetActive(true);
    Seconds(0.6);
    Find("BossB")->SetActive(true);
    Seconds(0.6);
    // BossB entered second and took over the overlay. If that failed, the steps below would prove
    // nothing about ownership.
    ASSERT_EQ(Track(true), "themeB");
    Find("BossA")->GetComponent<NorvoKit::Healthy>()->TakeDamage(100000, false, false);
    // Four times the fade-out, so a theme wrongly stopped by BossA's death would be gone by the
    // next check.
    Seconds(1);
    EXPECT_EQ(Track(true), "themeB") << "the boss still fighting keeps its theme";
    Find("BossB")->GetComponent<NorvoKit::Healthy>()->TakeDamage(100000, false, false);
    Seconds(1.2);
    EXPECT_EQ(Track(true), "");
    EXPECT_FLOAT_EQ(MainVolume(), 1);
}

TEST_F(BossThemeTest, ABossBackFromItsPoolPlaysItsThemeAgain) {
    engine::GameObject* boss = Find("BossA");
    boss->SetActive(true);
    // Death and release come in the same frame, before the theme has had time to fade in, which is
    // the tightest order a pooled boss can meet.
    boss->GetComponent<NorvoKit::Healthy>()->TakeDamage(100000, false, false);
    boss->SetActive(false);
    boss->GetComponent<NorvoKit::Healthy>()->Respawn();
    Seconds(1.2);
    boss->SetActive(true);
    Seconds(0.6);
    EXPECT_EQ(Track(true), "themeA");
    // Checks the component's own flag beside the clip, so the two must agree after the reuse.
    EXPECT_TRUE(boss->GetComponent<BossThemeOverlay>()->IsThemePlaying());
}

}  // namespace
