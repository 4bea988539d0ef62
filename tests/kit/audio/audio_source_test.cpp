/*
 * Plays clips through a single audio source and watches how delays, fades, stops and the clip's
 * end show up on the null device and in the source's events. The fixture's listeners copy the
 * reported ids into vectors, so a test plays or stops, runs frames, then compares the vectors with
 * the ids it passed in. Clip lengths are known, which lets the waits fall just before and just
 * after an event is due.
 */
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "tests/kit/audio/AudioFixture.h"

using namespace NorvoKit;

namespace {

class AudioSource : public kittest::AudioTest {
protected:
    AudioSource() {
        source = engine::GameObject::Create("Speaker")->AddComponent<NorvoAudioSource>();
        source->OnCompleted.AddListener([this](int id) { completed.push_back(id); });
        source->OnStopped.AddListener([this](int id) { stopped.push_back(id); });
        source->OnStartedStopping.AddListener([this](int id, float fade) {
            startedStopping.push_back(id);
            stoppingFade = fade;
        });
    }
    // The time scale is global and some tests set it to 0, so it is put back here even after a
    // failed expectation.
    ~AudioSource() override { engine::Time::SetTimeScale(1); }
    NorvoAudioSource* source = nullptr;
    std::vector<int> completed, stopped, startedStopping;
    float stoppingFade = 0;
};

TEST_F(AudioSource, DelayBelowAMillisecondStartsAtOnceElseAfterTheDelay) {
    source->Play(two, 1, false, 1, 1, 0, 0.0005f);
    EXPECT_TRUE(Sounding(source));
    source->Play(two, 2, false, 1, 1, 0, 0.002f);
    EXPECT_FALSE(Sounding(source)) << "the new play waits for its delay";
    // One frame is about 16.7 ms, well past the 2 ms delay.
    rt.Frames(1);
    EXPECT_TRUE(Sounding(source));
    EXPECT_EQ(source->GetAudioID(), 2);
}

TEST_F(AudioSource, FadeInRisesOnRealTimeToThePlayVolume) {
    engine::Time::SetTimeScale(0);
    source->Play(two, 3, true, 0.8f, 1, 1, 0);
    EXPECT_FLOAT_EQ(Volume(source), 0.0f) << "the fade's first step silences the source";
    Seconds(0.5);
    // Halfway through the one-second fade an even rise would stand near 0.4, and the band leaves
    // room around that.
    EXPECT_GT(Volume(source), 0.2f);
    EXPECT_LT(Volume(source), 0.6f);
    Seconds(0.6);
    EXPECT_FLOAT_EQ(Volume(source), 0.8f);
    EXPECT_FLOAT_EQ(source->curTargetVolume, 0.8f);
}

TEST_F(AudioSource, StopAtOnceDuringAFadeInReportsOneStopAndNoCompletion) {
    source->Play(one, 4, false, 1, 1, 0.5f, 0);
    rt.Frames(10);
    source->Stop(0);
    EXPECT_EQ(stopped, (std::vector<int>{4}));
    EXPECT_FALSE(Sounding(source));
    // Two seconds outlast the one-second clip, so a completion left over from the stopped play
    // would show up here.
    Seconds(2);
    EXPECT_TRUE(completed.empty());
    EXPECT_EQ(stopped.size(), 1u);
}

TEST_F(AudioSource, FadingStopAnnouncesAtOnceAndEndsASecondLaterWhilePaused) {
    engine::Time::SetTimeScale(0);
    source->Play(two, 5, true, 1, 1, 0, 0);
    source->Stop(1);
    EXPECT_EQ(startedStopping, (std::vector<int>{5}));
    EXPECT_FLOAT_EQ(stoppingFade, 1.0f);
    EXPECT_TRUE(stopped.empty());
    Seconds(0.5);
    EXPECT_LT(Volume(source), 0.9f);
    EXPECT_TRUE(Sounding(source));
    Seconds(0.55);
    EXPECT_EQ(stopped, (std::vector<int>{5}));
    EXPECT_FALSE(Sounding(source));
}

TEST_F(AudioSource, HalfPitchCompletesWhenTheVoiceActuallyEnds) {
    source->Play(two, 6, false, 1, 0.5f, 0, 0);
    // Two seconds of sound at half pitch last 4 s, so 3.5 s falls before the end and 4.1 s after
    // it.
    Seconds(3.5);
    EXPECT_TRUE(completed.empty()) << "the clip's 2 s have passed but the slowed voice still plays";
    Seconds(0.6);
    EXPECT_EQ(completed, (std::vector<int>{6}));
    EXPECT_FALSE(Device().Clip(source->myAS).IsValid()) << "the clip is cleared on completion";
}

TEST_F(AudioSource, ReplayDropsTheFirstPlaysCompletion) {
    source->Play(shortClip, 7, false, 1, 1, 0, 0);
    // Two frames are about 0.03 s of a 0.1 s clip, so it is still playing when the second play
    // replaces it.
    rt.Frames(2);
    source->Play(one, 8, false, 1, 1, 0, 0);
    Seconds(1.2);
    EXPECT_EQ(completed, (std::vector<int>{8}));
    EXPECT_TRUE(stopped.empty());
}

TEST_F(AudioSource, NullClipCompletesAfterItsDelayAndVolumeFadesKeepItPlaying) {
    source->Play(AudioClip{}, 9, false, 1, 1, 0, 0.5f);
    Seconds(0.45);
    EXPECT_TRUE(completed.empty());
    Seconds(0.1);
    EXPECT_EQ(completed, (std::vector<int>{9}));

    source->Play(two, 10, true, 0.6f, 1, 0, 0);
    source->FadeOutVolume(0.2f, 0.1f);
    // The delay and the fade take 0.3 s together, so the volume has reached zero by now.
    Seconds(0.4);
    EXPECT_FLOAT_EQ(Volume(source), 0.0f);
    EXPECT_TRUE(Sounding(source)) << "a fade-out of the volume leaves the sound playing silently";
    source->FadeInVolume(0.2f, 0);
    Seconds(0.3);
    EXPECT_FLOAT_EQ(Volume(source), 0.6f);
}

}  // namespace
