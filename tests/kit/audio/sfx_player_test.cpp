/*
 * Tests the static sound-effect player and, at the end, two components that make sound. Each play
 * gets the next id and borrows a source from a pool; the id and source stay paired in the list of
 * playing clips until the sound ends or its stop has faded out, and then the source returns to the
 * free list. Tests launch the player with the settings they need, play clips of known length, run
 * frames past the expected end, and read ids, pool sizes and device state.
 */
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "tests/kit/audio/AudioFixture.h"

using namespace NorvoKit;

namespace {

class Sfx : public kittest::AudioTest {
protected:
    // Walks the list of playing clips and gives null once the sound has ended. A pointer fetched
    // earlier can still be compared afterwards, because the pool keeps its sources for reuse.
    NorvoAudioSource* SourceOf(int id) {
        for (auto& [playing, source] : SFXPlayer::playingClips)
            if (playing == id) return source.Get();
        return nullptr;
    }
};

TEST_F(Sfx, IdsCountUpFromZeroAndLiveUntilTheSoundEnds) {
    LaunchSfx();
    EXPECT_EQ(SFXPlayer::Play(shortClip, 1, 1, 0, 0, false), 0);
    Seconds(0.5);
    EXPECT_FALSE(SFXPlayer::IsPlaying(0));
    // The first sound is over, but its id is not given out again.
    EXPECT_EQ(SFXPlayer::Play(shortClip, 1, 1, 0, 0, false), 1);
    EXPECT_TRUE(SFXPlayer::IsPlaying(1));
    // The overload that takes an SFXClip counts on the same ids. Ranges with equal ends, such as
    // {1, 1}, pin volume and pitch to 1.
    EXPECT_EQ(SFXPlayer::Play(SFXClip(shortClip, {1, 1}, {1, 1})), 2);
}

TEST_F(Sfx, PoolGrowsForOverlapsAndReusesTheFirstReleased) {
    LaunchSfx();
    const int a = SFXPlayer::Play(shortClip, 1, 1, 0, 0, false);
    const int b = SFXPlayer::Play(one, 1, 1, 0, 0, false);
    NorvoAudioSource* first = SourceOf(a);
    NorvoAudioSource* second = SourceOf(b);
    EXPECT_NE(first, second);
    EXPECT_EQ(SFXPlayer::audioSourcePool.curPoolMaxSize, 2);
    EXPECT_EQ(second->GetGameObject()->Name(), "AudioSource");
    EXPECT_EQ(second->GetTransform()->Parent()->GetGameObject()->Name(), "SFXSources");
    // Both sounds end within this wait, the 0.1 s clip well before the 1 s one, so the source of
    // the first play is released first.
    Seconds(1.2);
    // The pool's list holds only free sources, while curPoolMaxSize counts those made so far, so
    // both are 2 when nothing plays.
    EXPECT_EQ(SFXPlayer::audioSourcePool.pool.size(), 2u);
    const int c = SFXPlayer::Play(shortClip, 1, 1, 0, 0, false);
    EXPECT_EQ(SourceOf(c), first) << "the source released first is at the front of the free list";
    EXPECT_EQ(SFXPlayer::audioSourcePool.curPoolMaxSize, 2);
}

// Sources made ahead play like the ones a play makes: they take the mute state, report their end
// (and go back to the free list), and enough of them are there for every overlap asked for.
TEST_F(Sfx, ReservedSourcesPlayWithoutGrowingAndComeBackAtTheirEnd) {
    LaunchSfx();
    // Muting comes before the reserve, so the sources made ahead must pick up the state when they
    // are made.
    SFXPlayer::SetIsMuted(true);
    SFXPlayer::Reserve(4);
    EXPECT_EQ(SFXPlayer::audioSourcePool.curPoolMaxSize, 4);
    // Room for four entries is set aside as well, so four overlapping plays need not grow the
    // list.
    EXPECT_GE(SFXPlayer::playingClips.capacity(), 4u);
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(SFXPlayer::Play(one, 1, 1, 0, 0, false));
    EXPECT_EQ(SFXPlayer::audioSourcePool.curPoolMaxSize, 4) << "four overlapping sounds fit the reserved sources";
    for (int id : ids) {
        ASSERT_NE(SourceOf(id), nullptr);
        EXPECT_TRUE(Device().Mute(SourceOf(id)->myAS)) << id;
    }
    // The clips last 1 s, so all four have ended and their sources are back in the free list.
    Seconds(1.1);
    for (int id : ids) EXPECT_FALSE(SFXPlayer::IsPlaying(id)) << id;
    EXPECT_EQ(SFXPlayer::audioSourcePool.pool.size(), 4u);
    SFXPlayer::Reserve(2);  // never shrinks
    EXPECT_EQ(SFXPlayer::audioSourcePool.curPoolMaxSize, 4);
}

TEST_F(Sfx, DrawsVolumeAndPitchPerPlayFromTheSeededSourceTimesTheScale) {
    LaunchSfx(R"(, "VolumeScale": 0.5)");
    SFXClip sound(shortClip, {0.2f, 0.8f}, {0.9f, 1.1f});
    // The player draws from the global random source. Seeding it and a separate stream with the
    // same number lets the test repeat the player's draws in the same order.
    engine::Random::InitState(42);
    const int id = SFXPlayer::Play(sound);
    engine::RandomStream expected(42);
    const float volume = expected.Range(0.2f, 0.8f);
    const float pitch = expected.Range(0.9f, 1.1f);
    // Each play uses four draws, even where the range is a single point. Without these two the
    // separate stream would lag behind, and the volume expected for the second play would come
    // from the wrong draw.
    expected.Range(0.0f, 0.0f);  // the fade-in and delay draws come next, in that order
    expected.Range(0.0f, 0.0f);
    // The scale is applied after the draw: a drawn volume of 0.6 would play at 0.3.
    EXPECT_FLOAT_EQ(Volume(SourceOf(id)), volume * 0.5f);
    EXPECT_FLOAT_EQ(Device().Pitch(SourceOf(id)->myAS), pitch);
    const int next = SFXPlayer::Play(sound);
    EXPECT_FLOAT_EQ(Volume(SourceOf(next)), expected.Range(0.2f, 0.8f) * 0.5f) << "drawn anew on each play";
}

TEST_F(Sfx, MutedSoundsStillPlayAndTheFlagIsSaved) {
    LaunchSfx();
    SFXPlayer::SetIsMuted(true);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("NORVOKIT_SFXPLAYER_ISMUTED", -1), 1);
    const int id = SFXPlayer::Play(one, 1, 1, 0, 0, false);
    EXPECT_GE(id, 0);
    EXPECT_TRUE(Device().Mute(SourceOf(id)->myAS));
    // Mute only silences the source and the sound still runs its full second, so the id is alive
    // at 0.5 s and gone at 1.1 s.
    Seconds(0.5);
    EXPECT_TRUE(SFXPlayer::IsPlaying(id));
    Seconds(0.6);
    EXPECT_FALSE(SFXPlayer::IsPlaying(id));
    // A second overlapping sound makes a new source, which takes the mute state.
    SFXPlayer::Play(one, 1, 1, 0, 0, false);
    // The first of the two plays takes the free source, so this one is forced to make another.
    const int other = SFXPlayer::Play(one, 1, 1, 0, 0, false);
    EXPECT_TRUE(Device().Mute(SourceOf(other)->myAS));
    // The next launch reads the saved flag, not the module's default.
    LaunchSfx(R"(, "MutedByDefault": false)");
    EXPECT_TRUE(SFXPlayer::IsMuted());
}

TEST_F(Sfx, StopWithAFadeKeepsTheIdUntilTheFadeEnds) {
    LaunchSfx();
    const int id = SFXPlayer::Play(two, 1, 1, 0, 0, true);
    EXPECT_TRUE(SFXPlayer::Stop(id, 0.5f));
    // The 0.5 s fade is still running at 0.4 s and is over at 0.6 s.
    Seconds(0.4);
    EXPECT_TRUE(SFXPlayer::IsPlaying(id));
    Seconds(0.2);
    EXPECT_FALSE(SFXPlayer::IsPlaying(id));
    // The id is gone by now, so a second stop has nothing to act on and returns false with a
    // message.
    EXPECT_FALSE(SFXPlayer::Stop(id, 0));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "The sound effect you're trying to stop isn't playing."));
}

TEST_F(Sfx, StopAllReachesSoundsUnderOlderIds) {
    LaunchSfx();
    const int oldest = SFXPlayer::Play(two, 1, 1, 0, 0, true);
    SFXPlayer::Play(shortClip, 1, 1, 0, 0, false);
    const int newest = SFXPlayer::Play(two, 1, 1, 0, 0, true);
    Seconds(0.3);  // the middle sound has ended: two entries, ids 0 and 2
    // The ids now have a gap. Stopping as many ids as there are entries, counted down from the
    // newest, would reach 2 and 1 and miss 0, so the entries themselves have to be walked.
    ASSERT_EQ(SFXPlayer::playingClips.size(), 2u);
    SFXPlayer::StopAll(0);
    EXPECT_FALSE(SFXPlayer::IsPlaying(oldest));
    EXPECT_FALSE(SFXPlayer::IsPlaying(newest));
    EXPECT_EQ(Device().PlayingVoiceCount(), 0);
}

TEST_F(Sfx, ClipComesFromTheContainerOnlyWhenNotGivenDirectly) {
    rt.WriteResource("Sounds/Boom.asset.json", R"({"type": "NorvoKit.SFXClipContainerSO", "clip": "audio/one.wav"})");
    SFXClip sound;
    sound.clipSO = engine::Resources::Load<SFXClipContainerSO>("Sounds/Boom");
    // With no clip of its own, the sound falls back to the one in its container asset.
    EXPECT_EQ(sound.Clip(), one);
    // A clip set directly wins, although the container is still attached.
    sound.SetClip(two);
    EXPECT_EQ(sound.GetClip(), two);
    SFXClips none;
    EXPECT_FALSE(none.GetClip().IsSet()) << "an empty set has no clip to give";
    SFXClips pair({one, two}, {1, 1}, {1, 1});
    int ones = 0;
    // With an even choice between two clips, forty picks in a row of the same one have a chance of
    // about 1 in 500 billion, so the bounds below do not fail by bad luck.
    for (int i = 0; i < 40; ++i) {
        const AudioClip& picked = pair.GetClip();
        EXPECT_TRUE(picked == one || picked == two);
        ones += picked == one ? 1 : 0;
    }
    EXPECT_GT(ones, 0);
    EXPECT_LT(ones, 40);
}

TEST_F(Sfx, DisabledPlayerReportsEveryCall) {
    LaunchSfx(R"(, "Enabled": false)");
    const std::string lead =
        "SFX Player is not enabled, please enable it from Norvo Kit > Settings > SFX Player to be able to ";
    EXPECT_EQ(SFXPlayer::Play(one, 1, 1, 0, 0, false), -1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, lead + "play sound effects."));
    EXPECT_FALSE(SFXPlayer::Stop(0, 0));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, lead + "stop sound effects."));
    EXPECT_FALSE(SFXPlayer::IsPlaying(0));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, lead + "check if sound effect is playing."));
    EXPECT_FALSE(SFXPlayer::IsMuted());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, lead + "check its mute state."));
    SFXPlayer::SetIsMuted(true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, lead + "adjust its mute state."));
    // A disabled player must not store the flag either, or the next enabled launch would start
    // muted.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("NORVOKIT_SFXPLAYER_ISMUTED"));
    EXPECT_EQ(Device().PlayingVoiceCount(), 0);
}

}  // namespace

#include "engine/core/GameObject.h"
#include "kit/audio/MotionToSound.h"
#include "kit/audio/SFXClipPlayer.h"

namespace {

class SfxComponents : public kittest::AudioTest {};

TEST_F(SfxComponents, ClipPlayerPlaysOnEnableOnlyWhenAskedAndWithAClip) {
    LaunchSfx();
    auto* quiet = engine::GameObject::Create("Quiet")->AddComponent<SFXClipPlayer>();
    quiet->sfxClip.clip = one;
    // The last id stands at -1 after a launch, so this shows that no play has happened yet.
    EXPECT_EQ(SFXPlayer::lastID, -1) << "playOnEnable is off by default";
    quiet->Play();
    EXPECT_EQ(SFXPlayer::lastID, 0);
    // Created inactive, so that the clip and the flag are in place before the component is
    // enabled. On an active object it would be enabled inside AddComponent, before either could be
    // set.
    engine::GameObject* object = engine::World::Current()->CreateObject("Loud", nullptr, false);
    auto* loud = object->AddComponent<SFXClipPlayer>();
    loud->sfxClip.clip = one;
    loud->playOnEnable = true;
    engine::World::Current()->Activate(object);
    EXPECT_EQ(SFXPlayer::lastID, 1);
    EXPECT_TRUE(SFXPlayer::IsPlaying(1));
}

TEST_F(SfxComponents, MotionToSoundFollowsRisesFallsSilentAndEnds) {
    LaunchSfx();
    auto* m = engine::GameObject::Create("Wheel")->AddComponent<MotionToSound>();
    m->clip = two;
    m->endClip = shortClip;
    rt.Frames(1);
    m->RecordMotion(1, false);
    EXPECT_FALSE(Device().IsPlaying(m->myAS)) << "inactive until Activate";
    // A value recorded while inactive is not kept, so the first rise after Activate is measured
    // from 0 and not from 1.
    EXPECT_FLOAT_EQ(m->lastMotionValue, 0.0f);
    m->Activate();
    // Half of the maximum change means that a rise of 0.05 would count as full. The half rise
    // gives pitch 1.25 and volume 0.65.
    m->RecordMotion(0.025f, false);  // from 0: a rise of half the maximum change
    EXPECT_TRUE(Device().IsPlaying(m->myAS));
    EXPECT_NEAR(Device().Pitch(m->myAS), 1.25f, 1e-3f);
    EXPECT_NEAR(Device().Volume(m->myAS), 0.65f, 1e-3f);
    // This rise is only 0.04 - 0.025 = 0.015, less than the one before, so the pitch stays at
    // 1.25.
    m->RecordMotion(0.04f, false);  // a smaller rise within the hold time keeps the peak
    EXPECT_NEAR(Device().Pitch(m->myAS), 1.25f, 1e-3f);
    rt.Frames(12);
    // Twelve frames make 0.2 s, and repeating the same value is no rise, so the hold has run out.
    m->RecordMotion(0.04f, false);  // no rise for 0.2 s: silence
    EXPECT_FALSE(Device().IsPlaying(m->myAS));
    m->End(false);
    EXPECT_FALSE(m->active);
    // The moving sound plays on the component's own source and takes no id, so the end clip is the
    // first to get one.
    EXPECT_EQ(SFXPlayer::lastID, 0) << "the end clip went through the sound-effect player";
}

}  // namespace
