/*
 * Builds small WAV and Ogg files in memory, then checks header parsing, clip loading and voice
 * playback. Parsing tests pass the bytes straight to AudioClipInfo, while device tests write them
 * to a folder and load them by path. The null device moves forward through Update calls with a
 * given number of seconds, so playback can be checked to the exact position without waiting.
 * Further tests load the shipped sounds, run the SDL device on its dummy driver and read the
 * haptics log.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Haptics.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Appends the low byte first, as WAV and Ogg require on any host; bits above the sixteenth are
// dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Low half first, which with Put16 gives four little-endian bytes.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Copies exactly four characters without the terminating zero, so the tag must have at least four.
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// A PCM WAV file's bytes; `extra` adds an odd-sized chunk before the data to test padding.
std::vector<uint8_t> Wav(int rate, int channels, int bits, int frames, bool extra = false) {
    std::vector<uint8_t> b;
    // Bytes per frame, one sample for each channel: 2 channels at 8 bits give 2, and 1 channel at
    // 16 bits also gives 2.
    int block = channels * bits / 8;
    PutTag(b, "RIFF");
    Put32(b, 0);  // patched below
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * block);
    Put16(b, block);
    Put16(b, bits);
    if (extra) {
        PutTag(b, "LIST");
        // The size field counts 3 bytes and leaves out the pad. A reader that doesn't round up to
        // an even offset would look for the data tag one byte early.
        Put32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // 3 bytes + pad
    }
    PutTag(b, "data");
    Put32(b, frames * block);
    b.resize(b.size() + static_cast<size_t>(frames) * block, 0);
    // The RIFF size excludes its own tag and size field, hence the 8, and is known once the
    // samples are in. It is stored low byte first at offset 4.
    uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t(riff >> (8 * i));
    return b;
}

class AudioFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test process: ctest runs the tests of this fixture side by side.
        dir = std::filesystem::path(ARENA_TEST_BINARY_DIR) / ("audio_test_files-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    // Returns the full path, which LoadClip takes and which also appears in its warnings. The
    // temporary stream closes at the end of the statement, so the bytes are on disk before the
    // caller loads them.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};

TEST(AudioClipInfoTest, ParsesWavHeaders) {
    AudioClipInfo info;
    std::string error;
    // 11025 frames at 22050 per second last half a second.
    auto mono = Wav(22050, 1, 16, 11025);
    ASSERT_TRUE(AudioClipInfo::ParseWav(mono, info, error)) << error;
    EXPECT_EQ(info.sampleRate, 22050);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(info.frames, 11025);
    EXPECT_DOUBLE_EQ(info.lengthSeconds, 0.5);

    // Three seconds of 8-bit stereo, with the odd-sized chunk between the format and the data.
    auto stereo = Wav(44100, 2, 8, 44100 * 3, true);
    ASSERT_TRUE(AudioClipInfo::ParseWav(stereo, info, error)) << error;
    EXPECT_DOUBLE_EQ(info.lengthSeconds, 3.0);
}

TEST(AudioClipInfoTest, RejectsBadWavFiles) {
    auto good = Wav(22050, 1, 16, 100);
    auto noData = good;
    // 36 bytes are the 12-byte RIFF header plus the 8-byte chunk header and 16-byte body of the
    // format chunk, so the file ends just before the data tag.
    noData.resize(36);
    auto badTag = good;
    // Offset 20 is the low byte of the encoding field, the first one in the format body.
    badTag[20] = 2;  // ADPCM
    auto zeroChannels = good;
    // The channel count follows at offset 22; its high byte is already zero.
    zeroChannels[22] = 0;
    struct Case {
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // The last case keeps 30 bytes, so the format body, which starts at 20, has 10 of its 16
    // bytes.
    const Case cases[] = {
        {{'n', 'o', 'p', 'e'}, "not a RIFF/WAVE file"},
        {noData, "no data chunk"},
        {badTag, "unsupported WAV encoding 2"},
        {zeroChannels, "bad fmt chunk (channels, rate or block size is zero)"},
        {std::vector<uint8_t>(good.begin(), good.begin() + 30), "truncated fmt chunk"},
    };
    for (const Case& c : cases) {
        AudioClipInfo info;
        std::string error;
        EXPECT_FALSE(AudioClipInfo::ParseWav(c.bytes, info, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(AudioClipInfoTest, ParsesOggLengthFromTheLastPage) {
    // First page carries the Vorbis identification header; the last page's granule is the length.
    std::vector<uint8_t> b;
    // Appends one page holding one packet. The packet size goes into a single segment entry, so
    // packets must stay below 255 bytes. The checksum is left at zero, so these pages pass only
    // while the parser doesn't verify it.
    auto page = [&](uint64_t granule, const std::vector<uint8_t>& packet) {
        PutTag(b, "OggS");
        b.push_back(0);
        b.push_back(0);
        Put32(b, static_cast<uint32_t>(granule));
        Put32(b, static_cast<uint32_t>(granule >> 32));
        Put32(b, 1);
        Put32(b, 0);
        Put32(b, 0);
        b.push_back(1);
        b.push_back(static_cast<uint8_t>(packet.size()));
        b.insert(b.end(), packet.begin(), packet.end());
    };
    // Packet type 1, the codec name, a four-byte version and then 2 channels; the sample rate
    // appended next must directly follow the channel byte.
    std::vector<uint8_t> id = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 2};
    Put32(id, 48000);
    id.resize(30, 0);
    page(0, id);
    page(96000, std::vector<uint8_t>(10, 0));
    AudioClipInfo info;
    std::string error;
    ASSERT_TRUE(AudioClipInfo::ParseOgg(b, info, error)) << error;
    EXPECT_EQ(info.channels, 2);
    // The last granule position is 96000 samples, and 96000 / 48000 is 2 seconds.
    EXPECT_DOUBLE_EQ(info.lengthSeconds, 2.0);
}

TEST_F(AudioFiles, MissingOrBadClipWarnsNamingTheFile) {
    auto device = AudioDevice::CreateNull();
    LogCapture log;
    std::string bad = Write("bad.wav", {'j', 'u', 'n', 'k'});
    // A failed load returns an invalid id and logs one warning, so two failures must leave exactly
    // two entries, in call order.
    EXPECT_FALSE(device->LoadClip(bad).IsValid());
    EXPECT_FALSE(device->LoadClip("no/such/clip.wav").IsValid());
    ASSERT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_EQ(log.Entries()[0].message, "Audio: cannot load clip " + bad + ": not a RIFF/WAVE file");
    EXPECT_EQ(log.Entries()[1].message, "Audio: cannot load clip no/such/clip.wav: file not found");
    // Playing nothing is harmless.
    VoiceId voice = device->CreateVoice();
    device->SetClip(voice, {});
    device->Play(voice);
    EXPECT_FALSE(device->IsPlaying(voice));
}

// Adds a null device with a half-second clip already set on one idle voice. Tests start from that
// state and call Play themselves.
class NullAudio : public AudioFiles {
protected:
    void SetUp() override {
        // The base must run first, because Write needs the folder it creates.
        AudioFiles::SetUp();
        device = AudioDevice::CreateNull();
        clip = device->LoadClip(Write("half.wav", Wav(22050, 1, 16, 11025)));
        ASSERT_TRUE(clip.IsValid());
        voice = device->CreateVoice();
        device->SetClip(voice, clip);
    }
    std::unique_ptr<AudioDevice> device;
    AudioClipId clip;
    VoiceId voice;
};

// The frame loop feeds real seconds even while the game's time scale is 0, so these updates
// stand for frames of a paused game as well as a running one.
TEST_F(NullAudio, PlayingEndsWhenTheClipLengthOfRealTimeHasPassed) {
    EXPECT_DOUBLE_EQ(device->ClipLength(clip), 0.5);
    EXPECT_EQ(device->LoadClip((dir / "half.wav").string()), clip);  // same file, same clip
    device->Play(voice);
    device->Update(0.25);
    EXPECT_TRUE(device->IsPlaying(voice));
    EXPECT_DOUBLE_EQ(device->PlayPosition(voice), 0.25);
    // The total is now 0.45 s, still short of the clip's 0.5; the next step brings it to 0.51.
    // Ending also rewinds the position to 0.
    device->Update(0.2);
    EXPECT_TRUE(device->IsPlaying(voice));
    device->Update(0.06);
    EXPECT_FALSE(device->IsPlaying(voice));
    EXPECT_DOUBLE_EQ(device->PlayPosition(voice), 0.0);
}

TEST_F(NullAudio, LoopPitchMuteAndPause) {
    device->SetLoop(voice, true);
    device->SetMute(voice, true);
    device->Play(voice);
    // 0.75 s runs once through the half-second clip and 0.25 s into the second pass.
    device->Update(0.75);
    EXPECT_TRUE(device->IsPlaying(voice));  // muted voices still play
    EXPECT_NEAR(device->PlayPosition(voice), 0.25, 1e-9);

    device->SetLoop(voice, false);
    device->SetPitch(voice, 2.0f);
    // Play on a voice that is already playing starts it over: the position was 0.25 and is 0 when
    // checked below.
    device->Play(voice);
    device->SetPaused(true);
    device->Update(1.0);  // minimised: nothing advances
    EXPECT_TRUE(device->IsPlaying(voice));
    EXPECT_DOUBLE_EQ(device->PlayPosition(voice), 0.0);
    device->SetPaused(false);
    // Pitch scales the progress through the clip, so 0.2 s of real time moves it 0.4 s.
    device->Update(0.2);
    EXPECT_DOUBLE_EQ(device->PlayPosition(voice), 0.4);
    device->Update(0.06);  // pitch 2: half a second of clip in 0.26 s
    EXPECT_FALSE(device->IsPlaying(voice));
}

TEST_F(NullAudio, StopUnloadAndStaleIds) {
    device->Play(voice);
    device->Stop(voice);
    EXPECT_FALSE(device->IsPlaying(voice));
    device->Play(voice);
    // Unloading a clip in use stops the voice and clears the voice's clip, so no stale clip id
    // stays behind.
    device->UnloadClip(clip);
    EXPECT_FALSE(device->IsPlaying(voice));
    EXPECT_FALSE(device->IsValid(clip));
    EXPECT_FALSE(device->Clip(voice).IsValid());
    device->DestroyVoice(voice);
    VoiceId reused = device->CreateVoice();
    // The slot is used again at once, so an index alone can't tell the two voices apart; the old
    // id must still be refused.
    EXPECT_EQ(reused.index, voice.index);
    EXPECT_FALSE(device->IsValid(voice));  // the old id does not reach the new voice
    // A setter given a stale id does nothing, so the new voice keeps its default volume of 1.
    device->SetVolume(voice, 0.1f);
    EXPECT_FLOAT_EQ(device->Volume(reused), 1.0f);
}

TEST_F(NullAudio, OneShotsFreeThemselves) {
    device->PlayOneShot(clip, 0.5f);
    device->PlayOneShot(clip);
    // The fixture's own voice is idle, so the count covers just the two overlapping one-shots.
    EXPECT_EQ(device->PlayingVoiceCount(), 2);
    device->Update(0.6);
    EXPECT_EQ(device->PlayingVoiceCount(), 0);
}

TEST(AudioFilesShipped, GeneratedSoundsLoadWithTheirLengths) {
    auto device = AudioDevice::CreateNull();
    const std::string dir = std::string(ARENA_SOURCE_DATA_DIR) + "/audio/";
    // Effects must be short mono clips, between 0.02 and 2 seconds; the music below must be longer
    // than 2.
    for (const char* name : {"click", "hit", "pickup", "level_up", "explosion", "shoot"}) {
        AudioClipId clip = device->LoadClip(dir + name + ".wav");
        ASSERT_TRUE(clip.IsValid()) << name;
        EXPECT_GT(device->ClipLength(clip), 0.02) << name;
        EXPECT_LT(device->ClipLength(clip), 2.0) << name;
        EXPECT_EQ(device->ClipInfo(clip)->sampleRate, 22050);
        EXPECT_EQ(device->ClipInfo(clip)->channels, 1);
    }
    for (const char* name : {"music_menu", "music_battle"}) {
        AudioClipId clip = device->LoadClip(dir + name + ".wav");
        ASSERT_TRUE(clip.IsValid()) << name;
        EXPECT_GT(device->ClipLength(clip), 2.0) << name;
    }
}

TEST(SdlAudio, PlaysThroughTheDummyDriver) {
    // The dummy driver mixes without a sound card, so this runs on any machine.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL picks its driver from the environment when audio starts, so the variable is set before
    // CreateSdl and removed right after, which keeps it from affecting later tests in this
    // process.
    std::string reason;
    auto device = AudioDevice::CreateSdl(reason);
    ::unsetenv("SDL_AUDIODRIVER");
    // Without a device the test is skipped and shows the reason, since SDL audio may be
    // unavailable.
    if (!device) GTEST_SKIP() << reason;
    EXPECT_STREQ(device->Name(), "sdl");
    AudioClipId clip = device->LoadClip(std::string(ARENA_SOURCE_DATA_DIR) + "/audio/click.wav");
    ASSERT_TRUE(clip.IsValid());
    VoiceId voice = device->CreateVoice();
    device->SetClip(voice, clip);
    device->Play(voice);
    EXPECT_TRUE(device->IsPlaying(voice));
    // A tiny step, so the clip is still far from its end when Stop is called.
    device->Update(0.001);
    device->Stop(voice);
    EXPECT_FALSE(device->IsPlaying(voice));
}

TEST(HapticsTest, TheDesktopStandInIsSupportedAndLogsEachPulseAtVerboseLevel) {
    EXPECT_TRUE(Haptics::IsSupported());
    LogCapture log;
    // The frequency of 2 is clamped to 1 before logging, while the amplitude of 0.5 passes
    // through.
    Haptics::Emphasis(0.5f, 2.0f);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Verbose);
    EXPECT_EQ(log.Entries()[0].message, "Haptics: emphasis amplitude 0.50 frequency 1.00");
}

}  // namespace
}  // namespace engine
