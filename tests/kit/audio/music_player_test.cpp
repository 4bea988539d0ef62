/*
 * Exercises the static music player, which holds one main track and one overlay in slots while
 * tracks that are fading out live on only in its map of playing clips. A test first writes the
 * settings and launches the player, then plays tracks and runs frames, and reads the outcome from
 * the slots, the map and the null device. Scene loads drive the tests of the automatic default
 * track. The last test works without the fixture, because it has to end one runtime and start
 * another itself.
 */
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/SceneManager.h"
#include "kit/core/GameReset.h"
#include "tests/kit/audio/AudioFixture.h"

using namespace NorvoKit;

namespace {

class Music : public kittest::AudioTest {
protected:
    // Both accessors read the slot anew on each call and give null when it is empty. Once another
    // track takes the slot they return that track's source, so a test that follows an outgoing
    // track must keep the pointer from before.
    NorvoAudioSource* Main() { return MusicPlayer::mainTrackAudioSource.Get(); }
    NorvoAudioSource* Overlay() { return MusicPlayer::overlayTrackAudioSource.Get(); }
    // A build of `count` empty scenes.
    void Build(int count) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            const std::string path = "scenes/S" + std::to_string(i) + ".scene.json";
            rt.WriteData(path, R"({"objects": []})");
            paths.push_back(path);
        }
        // A scene's place in this list is the index it is loaded by: Build(3) makes S0 to S2,
        // loaded as 0 to 2.
        engine::SceneManager::SetBuildList(DataDir(), paths);
    }
    std::string DataDir() { return rt.DataDir().string(); }
};

TEST_F(Music, NewMainTrackWaitsForThePreviousFadeWhenAsked) {
    LaunchMusic();
    const int first = MusicPlayer::Play(two, 1, 0, 0, false, true);
    // Taken before the next play, because Main() will then give the new track's source.
    NorvoAudioSource* old = Main();
    const int second = MusicPlayer::Play(one, 1, 0, 1, true, true);
    EXPECT_EQ(second, first + 1);
    EXPECT_TRUE(MusicPlayer::IsPlayingMain(second));
    EXPECT_FALSE(MusicPlayer::IsPlaying(first)) << "the old track left its slot when its fade began";
    EXPECT_FALSE(Sounding(Main())) << "the new track starts when the old one has faded out";
    Seconds(0.5);
    EXPECT_LT(Volume(old), 0.9f);
    EXPECT_TRUE(Sounding(old));
    // With the half second above this makes 1.05 s, just past the one-second fade that the new
    // track waits for.
    Seconds(0.55);
    EXPECT_FALSE(Sounding(old));
    EXPECT_TRUE(Sounding(Main()));
    // The faded track has left the map, so only the new one remains.
    EXPECT_EQ(MusicPlayer::playingClips.size(), 1u);
}

TEST_F(Music, MainTrackStartedUnderAnOverlayStaysSilentUntilTheOverlayEnds) {
    LaunchMusic();
    MusicPlayer::Play(two, 1, 0, 0, false, true);
    const int overlay = MusicPlayer::PlayOverlay(one, 1, 0, 0.2f, false, true);
    EXPECT_TRUE(MusicPlayer::IsPlayingOverlay(overlay));
    // Outlasts the 0.2 s fade given to the overlay play, so the next main track starts with the
    // overlay fully in charge.
    Seconds(0.3);
    const int main = MusicPlayer::Play(two, 0.8f, 0, 0, false, true);
    EXPECT_TRUE(MusicPlayer::IsPlayingMain(main));
    Seconds(0.5);
    EXPECT_FLOAT_EQ(Volume(Main()), 0.0f);
    EXPECT_TRUE(Sounding(Main()));
    MusicPlayer::StopOverlay(0);
    EXPECT_EQ(Overlay(), nullptr);
    // The main track comes back gradually: it is partway up after 0.25 s and at its full 0.8 by
    // 0.6 s.
    Seconds(0.25);
    EXPECT_GT(Volume(Main()), 0.1f);
    EXPECT_LT(Volume(Main()), 0.7f);
    Seconds(0.35);
    EXPECT_FLOAT_EQ(Volume(Main()), 0.8f) << "back to the volume it was played with";
}

TEST_F(Music, FadingOverlayBringsTheMainTrackBackAfterItsFade) {
    LaunchMusic(R"(, "VolumeScale": 0.5)");
    MusicPlayer::Play(two, 1, 0, 0, false, true);
    MusicPlayer::PlayOverlay(one, 1, 0, 0, false, true);
    rt.Frames(2);
    EXPECT_FLOAT_EQ(Volume(Main()), 0.0f);
    MusicPlayer::StopOverlay(2);
    // Just short of the overlay's 2 s fade. The next wait brings the total to 2.6 s, which leaves
    // 0.6 s for the main track to rise to 1 * 0.5 = 0.5.
    Seconds(1.9);
    EXPECT_FLOAT_EQ(Volume(Main()), 0.0f) << "the main track waits for the overlay's 2 s fade";
    Seconds(0.7);
    EXPECT_FLOAT_EQ(Volume(Main()), 0.5f) << "the play volume times the volume scale";
}

TEST_F(Music, StopAllStopsEveryTrackAndTheMissingTracksAreReported) {
    LaunchMusic();
    const int a = MusicPlayer::Play(two, 1, 0, 0, false, true);
    MusicPlayer::Play(two, 1, 0, 3, false, true);  // the first fades out over 3 s, still in the map
    MusicPlayer::PlayOverlay(two, 1, 0, 0, false, true);
    // The three entries are the outgoing first track, the current main track and the overlay. Only
    // two of them sit in a slot, so a StopAll that looked at the slots alone would leave the first
    // one sounding.
    ASSERT_EQ(MusicPlayer::playingClips.size(), 3u);
    MusicPlayer::StopAll(0);
    EXPECT_TRUE(MusicPlayer::playingClips.empty());
    EXPECT_EQ(Device().PlayingVoiceCount(), 0);
    EXPECT_FALSE(MusicPlayer::StopTrack(a, 0));
    // Nothing plays any more, so each call from here on finds its slot empty and must log its own
    // message, which the loop below looks for.
    MusicPlayer::Stop(0);
    MusicPlayer::StopOverlay(0);
    MusicPlayer::FadeInVolume(1, 0);
    MusicPlayer::FadeOutVolume(1, 0);
    MusicPlayer::FadeInVolumeOverlay(1, 0);
    MusicPlayer::FadeOutVolumeOverlay(1, 0);
    MusicPlayer::FadeToVolume(0.5f, 1, 0);
    for (const char* text : {"The track you're trying to stop isn't playing.", "There's no playing main track to stop.",
                             "There's no overlay playing track to stop.",
                             "There's no main track playing to fade in its volume.",
                             "There's no main track playing to fade out its volume.",
                             "There's no overlay track playing to fade in its volume.",
                             "There's no overlay track playing to fade out its volume.",
                             "There's no main track playing to fade its volume."})
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, text)) << text;
}

TEST_F(Music, DefaultTrackStartsOnceWhenTheFirstSceneLoads) {
    Build(3);
    LaunchMusic(R"(, "DefaultTrack": "audio/two.wav", "DefaultTrackStartVolume": 0.4)");
    engine::SceneManager::LoadSceneNow(0);
    ASSERT_NE(Main(), nullptr);
    EXPECT_FLOAT_EQ(Volume(Main()), 0.4f);
    // Empties the slot, so a second automatic start on the next scene load could not go unnoticed.
    MusicPlayer::Stop(0);
    engine::SceneManager::LoadSceneNow(1);
    EXPECT_EQ(Main(), nullptr) << "the automatic start happens once per process";
    // The automatic start took id 0, so this explicit one gets 1.
    EXPECT_EQ(MusicPlayer::PlayDefault(0, true, -1, 0, true), 1);
    EXPECT_FLOAT_EQ(Volume(Main()), 0.4f) << "the configured volume, no fade-in";
}

TEST_F(Music, DefaultTrackAroundACentreScene) {
    struct Row {
        const char* point;
        int firstStartingScene;  // of the loads 0, 1, 3, 2; -1 none
    };
    // With scene 2 as the centre and loads in the order 0, 1, 3, 2, "Before" and "BeforeOrAt"
    // start at 0, "AtOrAfter" and "After" pass over 0 and 1 and start at 3, and "At" also passes
    // over 3 and waits for 2. Loading 3 ahead of 2 is what tells "At" from "AtOrAfter".
    const Row rows[] = {{"AtOrAfter", 3}, {"Before", 0}, {"At", 2}, {"After", 3}, {"BeforeOrAt", 0}};
    Build(4);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.point);
        // Launching again for each row applies the new setting and lets the automatic start happen
        // once more.
        LaunchMusic(std::string(R"(, "DefaultTrack": "audio/two.wav", "DefaultTrackCenterScene": 2, )") +
                    R"("DefaultTackPlayPointAroundScene": ")" + row.point + "\"");
        int started = -1;
        for (int scene : {0, 1, 3, 2}) {
            engine::SceneManager::LoadSceneNow(scene);
            // Keeps only the first load that started the track, since the track goes on playing
            // through the later ones.
            if (started < 0 && Main()) started = scene;
        }
        EXPECT_EQ(started, row.firstStartingScene);
        // Clears the main slot, or the next row would take this row's track for its own start.
        MusicPlayer::StopAll(0);
    }
}

TEST_F(Music, MuteKeyIsSavedAndReadAtLaunchAndMutesEverySource) {
    LaunchMusic(R"(, "MutedByDefault": true)");
    EXPECT_TRUE(MusicPlayer::IsMuted());
    // No flag was saved before, so the launch itself has stored the default. The -1 fallback would
    // show a missing key.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("NORVOKIT_MUSICPLAYER_ISMUTED", -1), 1);
    MusicPlayer::Play(two, 1, 0, 0, false, true);
    MusicPlayer::Play(two, 1, 0, 1, false, true);  // cross-fade: a second source
    for (const auto& s : MusicPlayer::audioSourcePool.GetAllPoolUnits()) EXPECT_TRUE(Device().Mute(s->myAS));
    // This also saves the flag, which the second launch below reads back in place of its default
    // of true.
    MusicPlayer::SetIsMuted(false);
    for (const auto& s : MusicPlayer::audioSourcePool.GetAllPoolUnits()) EXPECT_FALSE(Device().Mute(s->myAS));
    LaunchMusic(R"(, "MutedByDefault": true)");
    EXPECT_FALSE(MusicPlayer::IsMuted()) << "the saved flag wins over the default";
}

TEST_F(Music, DisabledPlayerReportsWithItsActionTexts) {
    LaunchMusic(R"(, "Enabled": false)");
    const std::string lead =
        "Music Player is not enabled, please enable it from Norvo Kit > Settings > Music Player to be able to ";
    EXPECT_EQ(MusicPlayer::Play(two), -1);
    EXPECT_EQ(MusicPlayer::PlayOverlay(two), -1);
    EXPECT_EQ(MusicPlayer::PlayDefault(), -1);
    EXPECT_FALSE(MusicPlayer::StopTrack(0));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, lead + "play sound effects."));
    // Clearing the log makes sure the next text comes from the next call and not from an earlier
    // one.
    log.Clear();
    MusicPlayer::FadeToVolume(1, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, lead + "play music."));
    log.Clear();
    MusicPlayer::FadeInVolumeOverlay(1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, lead + "play music."));
    EXPECT_FALSE(MusicPlayer::IsMuted());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, lead + "check its mute state."));
    MusicPlayer::SetIsMuted(true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, lead + "adjust its mute state."));
    // Reads the field directly, since IsMuted() returns false for a disabled player whatever the
    // field holds.
    EXPECT_FALSE(MusicPlayer::isMuted);
}

TEST_F(Music, NoDefaultTrackIsReported) {
    LaunchMusic();
    EXPECT_EQ(MusicPlayer::PlayDefault(), -1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                             "There's no default music track, you can assign one by going to Norvo Kit > Settings > "
                             "Music Player."));
}

}  // namespace

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The sound modules as authored for the game: the menu music starts with the first scene.
TEST_F(Music, AuthoredModulesStartTheMenuMusicWithTheFirstScene) {
    // The resources are read straight from the game's folder further down, but the clip is looked
    // up in the test's own data folder, so its bytes are copied there first.
    std::ifstream wav(std::string(ARENA_SOURCE_DATA_DIR) + "/audio/music_menu.wav", std::ios::binary);
    std::stringstream bytes;
    bytes << wav.rdbuf();
    rt.WriteData("audio/music_menu.wav", bytes.str());
    Build(1);
    // Assets stay in the store once loaded, so they are dropped before the root changes; otherwise
    // the fixture's copies could be served.
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(std::string(ARENA_SOURCE_DATA_DIR) + "/resources");
    NorvoSettings::Initialize();
    MusicPlayer::Initialize();
    SFXPlayer::Initialize();
    EXPECT_TRUE(MusicPlayer::initialized);
    EXPECT_TRUE(SFXPlayer::initialized);
    engine::SceneManager::LoadSceneNow(0);
    ASSERT_NE(Main(), nullptr);
    EXPECT_TRUE(Sounding(Main()));
    EXPECT_NEAR(Device().ClipLength(Device().Clip(Main()->myAS)), 4.0, 0.01);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0);
    engine::Resources::UnloadAll();
    // Points the resources back at this runtime's folder, so nothing after this test reads the
    // game's assets by accident.
    engine::Resources::SetRoot((rt.DataDir() / "resources").string());
}

// Tests, benchmarks and the bot's crash checks start one runtime after another in one process.
TEST(SoundPlayersLife, TheRuntimesEndTurnsBothPlayersOffAndTheNextGameResetLeavesThemAlone) {
    // Without the fixture nothing else resets the kit's static state before the first launch.
    kittest::ResetKitState();
    {
        // The inner scope ends this runtime at its closing brace, which is the event under test.
        test::TestRuntime first;
        first.WriteResource("Norvo Settings/Music Player.asset.json", R"({"type": "NorvoKit.MusicPlayerSettings"})");
        first.WriteResource("Norvo Settings/SFX Player.asset.json", R"({"type": "NorvoKit.SFXPlayerSettings"})");
        NorvoSettings::Initialize();
        MusicPlayer::Initialize();
        SFXPlayer::Initialize();
        ASSERT_TRUE(MusicPlayer::initialized);
        ASSERT_TRUE(SFXPlayer::initialized);
    }
    EXPECT_FALSE(MusicPlayer::initialized) << "its settings and sources went with the runtime";
    EXPECT_FALSE(SFXPlayer::initialized);
    EXPECT_EQ(MusicPlayer::settings.Get(), nullptr);

    kittest::ResetKitState();
    // Neither player is initialized in this runtime, so the data reset below meets both of them
    // switched off.
    test::TestRuntime next;
    engine::LogCapture log;
    // Read the first runtime's unloaded settings before: a null access.
    GameReset::ResetAllSavedData();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("NORVOKIT_MUSICPLAYER_ISMUTED")) << "a player that is off writes no mute flag";
    EXPECT_EQ(MusicPlayer::Play(AudioClip{"audio/one.wav"}, 1, 0, 0, false, true), -1) << "it stays off until the next launch";
}

}  // namespace
