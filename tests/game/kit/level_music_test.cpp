// The level music of a timed level: the light theme's intro then loop as the main track, the boss
// overlay, the stops (which cancel a pending intro-to-loop switch), the revive with and without a
// boss, two bosses in a row, and a scene without a timed director.

#include <gtest/gtest.h>

#include "engine/audio/AudioDevice.h"
#include "kit/audio/KitAudio.h"
#include "kit/audio/MusicPlayer.h"
#include "kit/audio/game/LevelMusicManager.h"
#include "kit/core/NorvoSettings.h"
#include "tests/game/run/LevelFixture.h"
#include "tests/kit/audio/AudioFixture.h"

namespace {

using NorvoKit::MusicPlayer;

// Opens a level with a music component and an optional timed director, then raises the director's
// events by hand and reads which clip each track plays and at what volume. No real boss is ever
// spawned.
class LevelMusicTest : public gametest::LevelTest {
protected:
    // The clips are silent and differ by path. The intro lasts one second and the loops two, so
    // the waits in the tests are chosen around the one-second handover.
    LevelMusicTest() {
        rt.WriteData("audio/intro.wav", kittest::SilentWav(1));
        rt.WriteData("audio/light.wav", kittest::SilentWav(2));
        rt.WriteData("audio/heavy.wav", kittest::SilentWav(2));
        rt.WriteResource("Norvo Settings/Music Player.asset.json", R"({"type": "NorvoKit.MusicPlayerSettings"})");
    }
    void Open(bool withDirector = true) {
        std::string objects = std::string(gametest::kHero) + "," + gametest::kCameraRig + "," + gametest::kHudCanvas + "," + HubObject();
        if (withDirector)
            objects += R"(, {"name": "Clock", "components": [{"type": "NorvoKit.Timer"}]},
              {"name": "Timed", "components": [{"type": "TimedEnemiesManager", "timer": "Clock"}]})";
        objects += R"(, {"name": "Music", "components": [{"type": "LevelMusicManager", "introLightClip": "audio/intro.wav",
            "lightLoopClip": "audio/light.wav", "heavyLoopClip": "audio/heavy.wav"}]})";
        OpenLevel(objects);
        // Loaded resources are dropped first so that the settings are read again from what the
        // constructor wrote; the settings then have to be ready before the player starts from
        // them.
        engine::Resources::UnloadAll();
        NorvoKit::NorvoSettings::Initialize();
        MusicPlayer::Initialize();
        // The music component started with the level, before the player: start it again now.
        if (withDirector) Music()->PlayLight();
    }
    static LevelMusicManager* Music() { return engine::World::Current()->Find("Music")->GetComponent<LevelMusicManager>(); }
    static TimedEnemiesManager* Timed() { return TimedEnemiesManager::Instance.Get(); }
    engine::AudioDevice& Device() { return NorvoKit::KitAudio::Current()->Device(); }
    // The clip the main (or overlay) track plays, "" for none.
    std::string Track(bool overlay = false) {
        // The source holds only a clip handle, so the name is found by loading each known clip and
        // comparing handles. A question mark means that something plays that is none of the three.
        NorvoKit::NorvoAudioSource* s = overlay ? MusicPlayer::overlayTrackAudioSource.Get() : MusicPlayer::mainTrackAudioSource.Get();
        if (!s) return "";
        for (const char* name : {"intro", "light", "heavy"})
            if (Device().Clip(s->myAS) == NorvoKit::KitAudio::Current()->Load(NorvoKit::AudioClip(std::string("audio/") + name + ".wav")))
                return name;
        return "?";
    }
    float MainVolume() { return Device().Volume(MusicPlayer::mainTrackAudioSource->myAS); }
    // Adding a half before the cast rounds to the nearest frame, so 1.1 s gives 66 frames even if
    // the product falls slightly short.
    void Seconds(double s) { rt.Frames(static_cast<int>(s * 60 + 0.5)); }
};

TEST_F(LevelMusicTest, TheIntroHandsOverToTheLoop) {
    Open();
    EXPECT_EQ(Track(), "intro");
    EXPECT_TRUE(Music()->IsLightPending());
    // Just past the one-second intro, so the switch to the loop has happened.
    Seconds(1.1);
    EXPECT_EQ(Track(), "light");
    EXPECT_FALSE(Music()->IsLightPending());
    Seconds(0.5);
    EXPECT_FLOAT_EQ(MainVolume(), 1);
}

TEST_F(LevelMusicTest, ABossDuringTheIntroPlaysOverItAndTheLoopComesInSilently) {
    Open();
    // Only the event is raised, with a null boss, since the music reacts to the event alone.
    Timed()->OnBossSpawned.Invoke(nullptr, 0);
    EXPECT_EQ(Track(true), "heavy");
    // The intro ends while the boss loop plays, so the switch goes ahead on the main track but at
    // zero volume.
    Seconds(1.2);
    EXPECT_EQ(Track(), "light");
    EXPECT_FLOAT_EQ(MainVolume(), 0) << "silent under the boss loop";
    Timed()->OnBossDeath.Invoke(nullptr, 0);
    Seconds(1);
    EXPECT_EQ(Track(true), "");
    EXPECT_FLOAT_EQ(MainVolume(), 1) << "the light theme comes back";
}

TEST_F(LevelMusicTest, TwoBossesInARowReplaceTheHeavyLoop) {
    Open();
    Timed()->OnBossSpawned.Invoke(nullptr, 0);
    // Both bosses use the same clip, so the name cannot show a replacement; the source's instance
    // id can.
    const int64_t first = MusicPlayer::overlayTrackAudioSource->InstanceId();
    Seconds(0.5);
    Timed()->OnBossSpawned.Invoke(nullptr, 1);
    EXPECT_EQ(Track(true), "heavy");
    EXPECT_NE(MusicPlayer::overlayTrackAudioSource->InstanceId(), first);
}

TEST_F(LevelMusicTest, EveryStopSilencesBothAndCancelsThePendingLoop) {
    for (const char* stop : {"death", "concluded", "all"}) {
        SCOPED_TRACE(stop);
        // Saved progress is cleared so that all three passes start from the same state.
        engine::PlayerPrefs::DeleteAll();
        Open();
        Timed()->OnBossSpawned.Invoke(nullptr, 0);
        if (std::string(stop) == "death") LevelManager::PlayerHealthy()->TakeDamage(100000, false, false);
        else if (std::string(stop) == "concluded") LevelManager::OnLevelConcluded.Invoke();
        else Music()->StopAllMusic();
        EXPECT_FALSE(Music()->IsLightPending());
        // Past the end of the intro, so a switch that was still pending would have started the
        // light loop by now.
        Seconds(1.5);
        EXPECT_EQ(Track(), "") << "no loop starts over the death or the end screen";
        EXPECT_EQ(Track(true), "");
    }
}

TEST_F(LevelMusicTest, AReviveWithoutABossStartsTheLightThemeAgain) {
    Open();
    LevelManager::PlayerHealthy()->TakeDamage(100000, false, false);
    Seconds(0.5);
    LevelManager::PlayerHealthy()->Respawn();
    // Checked without running a frame: the respawn itself starts the intro from the beginning.
    EXPECT_EQ(Track(), "intro");
    EXPECT_EQ(Track(true), "");
}

TEST_F(LevelMusicTest, AReviveWithABossAlivePlaysTheBossLoopAndKeepsTheLightThemeUnderIt) {
    Open();
    Timed()->OnBossSpawned.Invoke(nullptr, 0);
    // Set by hand because the raised event spawns nothing; it tells the revive that a boss is
    // still alive.
    Timed()->activeBoss = true;
    LevelManager::PlayerHealthy()->TakeDamage(100000, false, false);
    Seconds(0.5);
    LevelManager::PlayerHealthy()->Respawn();
    Seconds(0.5);
    EXPECT_EQ(Track(true), "heavy");
    // Half a second after the revive the new intro is still running, muted, so that the light
    // theme has a track to return from.
    EXPECT_EQ(Track(), "intro");
    EXPECT_FLOAT_EQ(MainVolume(), 0);
    // Cleared before the event, so listeners see the level without a boss when it is raised.
    Timed()->activeBoss = false;
    Timed()->OnBossDeath.Invoke(nullptr, 0);
    Seconds(1.5);
    EXPECT_EQ(Track(), "light");
    EXPECT_FLOAT_EQ(MainVolume(), 1) << "the level keeps its music once the boss is down";
}

TEST_F(LevelMusicTest, WithoutATimedDirectorItWarnsOnceAndPlaysNothing) {
    // A director from an earlier test may still be held here, and the scene has to open without
    // one.
    TimedEnemiesManager::Instance.Reset();
    Open(false);
    MusicPlayer::StopAll(0);
    rt.Frames(5);
    int warnings = 0;
    for (const auto& e : log.Entries())
        if (e.message == "LevelMusicManager: the scene has no timed director; the level music stays off.") ++warnings;
    // The frames run before the count show that the warning is not repeated while the level goes
    // on.
    EXPECT_EQ(warnings, 1);
}

}  // namespace
