// arena-audiogen: writes the game's stock sound effects and music loops as WAV files
// (mono, 22 050 Hz, 16-bit) into a folder, default data/audio. Everything is synthesised from
// oscillators, a seeded noise source and envelopes, so the output is the same on every run and
// the files can be regenerated and reviewed at any time.
//
// Usage: arena-audiogen [output-folder]

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

// Deterministic white noise in -1..1.
struct Noise {
    uint32_t state = 0x2545F491u;
    double Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
};

Samples Silence(double seconds) { return Samples(static_cast<size_t>(seconds * kRate), 0.0); }

double Square(double phase) { return std::fmod(phase, 1.0) < 0.5 ? 1.0 : -1.0; }
double Triangle(double phase) {
    double p = std::fmod(phase, 1.0);
    return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
}
double Sine(double phase) { return std::sin(2 * kPi * phase); }

// Note number to frequency (69 = A4 = 440 Hz).
double Note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Adds a tone into `out` at `start` seconds: wave(phase), frequency sweeping from f0 to f1,
// with a short attack and an exponential decay.
template <typename Wave>
void Tone(Samples& out, double start, double length, double f0, double f1, double gain, double decay, Wave wave) {
    size_t begin = static_cast<size_t>(start * kRate);
    size_t count = static_cast<size_t>(length * kRate);
    double phase = 0;
    for (size_t i = 0; i < count && begin + i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = f0 + (f1 - f0) * (t / length);
        phase += f / kRate;
        double attack = std::min(1.0, t / 0.004);
        double release = std::min(1.0, (length - t) / 0.01);  // no click at the end
        out[begin + i] += wave(phase) * gain * attack * release * std::exp(-t * decay);
    }
}

// Adds low-passed noise (one-pole filter, `smooth` 0..1, higher is darker).
void NoiseBurst(Samples& out, double start, double length, double gain, double decay, double smooth, Noise& noise) {
    size_t begin = static_cast<size_t>(start * kRate);
    size_t count = static_cast<size_t>(length * kRate);
    double y = 0;
    for (size_t i = 0; i < count && begin + i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        y = y * smooth + noise.Next() * (1 - smooth);
        double release = std::min(1.0, (length - t) / 0.01);
        out[begin + i] += y * gain * release * std::exp(-t * decay);
    }
}

bool WriteWav(const std::string& path, const Samples& samples) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    // Normalise to a peak of 0.9 so every effect is about as loud.
    double peak = 1e-9;
    for (double s : samples) peak = std::max(peak, std::abs(s));
    double scale = 0.9 / peak;
    for (double s : samples) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s * scale, -1.0, 1.0) * 32767))));
    return std::fclose(f) == 0;
}

Samples Click() {
    Samples s = Silence(0.04);
    Tone(s, 0, 0.04, 2200, 1800, 1.0, 120, Sine);
    return s;
}

Samples Hit() {
    Noise noise;
    Samples s = Silence(0.18);
    NoiseBurst(s, 0, 0.18, 0.9, 28, 0.55, noise);
    Tone(s, 0, 0.16, 180, 70, 0.8, 18, Sine);
    return s;
}

Samples Pickup() {
    Samples s = Silence(0.22);
    Tone(s, 0.00, 0.08, Note(81), Note(81), 0.5, 10, Square);
    Tone(s, 0.07, 0.15, Note(88), Note(88), 0.5, 14, Square);
    return s;
}

Samples LevelUp() {
    Samples s = Silence(0.8);
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        double len = i == 3 ? 0.45 : 0.14;
        Tone(s, 0.11 * i, len, Note(notes[i]), Note(notes[i]), 0.6, i == 3 ? 4 : 8, Triangle);
        Tone(s, 0.11 * i, len, Note(notes[i] + 12), Note(notes[i] + 12), 0.15, 10, Square);
    }
    return s;
}

Samples Explosion() {
    Noise noise;
    Samples s = Silence(0.9);
    NoiseBurst(s, 0, 0.9, 1.0, 5, 0.85, noise);
    NoiseBurst(s, 0, 0.12, 0.6, 30, 0.2, noise);
    Tone(s, 0, 0.6, 90, 35, 0.9, 5, Sine);
    return s;
}

Samples Shoot() {
    Noise noise;
    Samples s = Silence(0.16);
    Tone(s, 0, 0.16, 1300, 280, 0.6, 14, Square);
    NoiseBurst(s, 0, 0.05, 0.3, 60, 0.3, noise);
    return s;
}

// A calm loop: a chord arpeggio over four bars of two beats at 120 bpm, with a soft bass.
Samples MusicMenu() {
    const double beat = 0.5;
    Samples s = Silence(8 * beat);
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    for (int bar = 0; bar < 4; ++bar) {
        double t0 = bar * 2 * beat;
        Tone(s, t0, 2 * beat - 0.02, Note(chords[bar][0] - 24), Note(chords[bar][0] - 24), 0.5, 1.5, Triangle);
        for (int step = 0; step < 8; ++step) {
            int n = chords[bar][step % 3] + (step >= 6 ? 12 : 0);
            Tone(s, t0 + step * beat / 4, beat / 4 - 0.01, Note(n), Note(n), 0.25, 6, Triangle);
        }
    }
    return s;
}

// A driving loop: eight beats at 120 bpm of kick, off-beat hats and a running square bass.
Samples MusicBattle() {
    Noise noise;
    const double beat = 0.5;
    Samples s = Silence(8 * beat);
    const int bass[8] = {45, 45, 48, 45, 43, 43, 40, 43};
    for (int b = 0; b < 8; ++b) {
        double t0 = b * beat;
        Tone(s, t0, 0.2, 120, 40, 0.9, 18, Sine);                    // kick
        NoiseBurst(s, t0 + beat / 2, 0.05, 0.25, 70, 0.05, noise);   // hat
        for (int i = 0; i < 4; ++i) {
            Tone(s, t0 + i * beat / 4, beat / 4 - 0.01, Note(bass[b]), Note(bass[b]), 0.22, 9, Square);
        }
        if (b % 2 == 1) NoiseBurst(s, t0, 0.12, 0.45, 25, 0.35, noise);  // snare
        Tone(s, t0, beat - 0.02, Note(bass[b] + 24), Note(bass[b] + 24), 0.12, 3, Triangle);
    }
    return s;
}

// A timed arena's light theme: a calm arpeggio over four bars, `Root` semitones from C. The intro
// plays the same chords slower and rising, once, before the loop takes over.
template <int Root>
Samples LightLoop() {
    const double beat = 0.5;
    Samples s = Silence(8 * beat);
    const int chords[4][3] = {{60, 64, 67}, {65, 69, 72}, {57, 60, 64}, {55, 59, 62}};
    for (int bar = 0; bar < 4; ++bar) {
        const double t0 = bar * 2 * beat;
        Tone(s, t0, 2 * beat - 0.02, Note(chords[bar][0] + Root - 24), Note(chords[bar][0] + Root - 24), 0.45, 1.5, Triangle);
        for (int step = 0; step < 8; ++step) {
            const int n = chords[bar][step % 3] + Root + (step >= 4 ? 12 : 0);
            Tone(s, t0 + step * beat / 4, beat / 4 - 0.01, Note(n), Note(n), 0.22, 6, Triangle);
        }
    }
    return s;
}
template <int Root>
Samples LightIntro() {
    const double beat = 0.75;
    Samples s = Silence(4 * beat);
    const int notes[4] = {48, 55, 60, 64};
    for (int i = 0; i < 4; ++i) {
        Tone(s, i * beat, 4 * beat - i * beat - 0.02, Note(notes[i] + Root), Note(notes[i] + Root), 0.3, 1.2, Triangle);
        Tone(s, i * beat, beat - 0.02, Note(notes[i] + Root + 12), Note(notes[i] + Root + 12), 0.15, 4, Square);
    }
    return s;
}

// A boss's heavy theme: a pounding loop of kick and snare under a low square riff, `Root`
// semitones from A, with a shrill lead every other beat.
template <int Root>
Samples HeavyLoop() {
    Noise noise;
    const double beat = 0.42;
    Samples s = Silence(8 * beat);
    const int riff[8] = {33, 33, 36, 33, 31, 34, 33, 28};
    for (int b = 0; b < 8; ++b) {
        const double t0 = b * beat;
        Tone(s, t0, 0.22, 110, 35, 1.0, 16, Sine);
        if (b % 2 == 1) NoiseBurst(s, t0, 0.14, 0.55, 22, 0.4, noise);
        for (int i = 0; i < 4; ++i)
            Tone(s, t0 + i * beat / 4, beat / 4 - 0.01, Note(riff[b] + Root), Note(riff[b] + Root), 0.28, 10, Square);
        if (b % 2 == 0) Tone(s, t0, beat / 2, Note(riff[b] + Root + 36), Note(riff[b] + Root + 35), 0.1, 6, Square);
    }
    return s;
}

// A wave arena's battle loop: the driving loop moved `Root` semitones.
template <int Root>
Samples BattleLoop() {
    Noise noise;
    const double beat = 0.48;
    Samples s = Silence(8 * beat);
    const int bass[8] = {45, 45, 48, 45, 43, 43, 40, 43};
    for (int b = 0; b < 8; ++b) {
        const double t0 = b * beat;
        Tone(s, t0, 0.2, 120, 40, 0.9, 18, Sine);
        NoiseBurst(s, t0 + beat / 2, 0.05, 0.25, 70, 0.05, noise);
        for (int i = 0; i < 4; ++i)
            Tone(s, t0 + i * beat / 4, beat / 4 - 0.01, Note(bass[b] + Root), Note(bass[b] + Root), 0.2, 9, Square);
        if (b % 2 == 1) NoiseBurst(s, t0, 0.12, 0.45, 25, 0.35, noise);
        Tone(s, t0, beat - 0.02, Note(bass[b] + Root + 24), Note(bass[b] + Root + 24), 0.12, 3, Triangle);
    }
    return s;
}

// A hero's cry when hit: a short voiced grunt around the hero's own pitch (a MIDI note), with
// a breath of noise. Deeper heroes get lower notes.
template <int Voice>
Samples HeroHit() {
    Noise noise;
    Samples s = Silence(0.22);
    Tone(s, 0, 0.2, Note(Voice + 3), Note(Voice - 4), 0.7, 12, Triangle);
    Tone(s, 0, 0.12, Note(Voice + 15), Note(Voice + 8), 0.15, 20, Square);
    NoiseBurst(s, 0, 0.08, 0.35, 40, 0.5, noise);
    return s;
}

// A hero's fall: a long falling moan under a soft thud.
template <int Voice>
Samples HeroDeath() {
    Noise noise;
    Samples s = Silence(1.0);
    Tone(s, 0, 0.9, Note(Voice + 5), Note(Voice - 12), 0.7, 3, Triangle);
    Tone(s, 0.05, 0.6, Note(Voice + 17), Note(Voice), 0.12, 5, Square);
    NoiseBurst(s, 0.55, 0.3, 0.5, 12, 0.8, noise);
    Tone(s, 0.55, 0.3, 90, 40, 0.6, 10, Sine);
    return s;
}

// The flame thrower's ignition: a rising hiss over a low thump.
Samples FlameStart() {
    Noise noise;
    Samples s = Silence(0.35);
    NoiseBurst(s, 0, 0.35, 0.8, 6, 0.6, noise);
    Tone(s, 0, 0.2, 120, 60, 0.6, 16, Sine);
    return s;
}

// The flame's roar, a steady dark noise that loops without a seam (no decay, soft ends).
Samples FlameLoop() {
    Noise noise;
    Samples s = Silence(1.0);
    NoiseBurst(s, 0, 1.0, 0.7, 0, 0.8, noise);
    return s;
}

// The tornado's wind: breathy noise swelling twice a second, looped.
Samples WindLoop() {
    Noise noise;
    Samples s = Silence(2.0);
    NoiseBurst(s, 0, 2.0, 0.6, 0, 0.93, noise);
    for (size_t i = 0; i < s.size(); ++i) s[i] *= 0.6 + 0.4 * std::sin(2 * kPi * static_cast<double>(i) / kRate);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "data/audio";
    struct Output {
        const char* name;
        Samples (*make)();
    };
    const Output outputs[] = {{"click", Click},         {"hit", Hit},     {"pickup", Pickup},
                              {"level_up", LevelUp},    {"explosion", Explosion},
                              {"shoot", Shoot},         {"music_menu", MusicMenu},
                              {"music_battle", MusicBattle},
                              {"music_light_intro_4", LightIntro<0>},  {"music_light_loop_4", LightLoop<0>},
                              {"music_light_intro_5", LightIntro<3>},  {"music_light_loop_5", LightLoop<3>},
                              {"music_light_intro_6", LightIntro<-2>}, {"music_light_loop_6", LightLoop<-2>},
                              {"music_boss_watcher", HeavyLoop<0>},    {"music_boss_ash_demon", HeavyLoop<3>},
                              {"music_boss_star_caller", HeavyLoop<5>}, {"music_boss_stone_ogre", HeavyLoop<-2>},
                              {"music_battle_1", BattleLoop<0>},       {"music_battle_2", BattleLoop<2>},
                              {"music_battle_3", BattleLoop<-3>},
                              {"hero_ranger_hit", HeroHit<57>},        {"hero_ranger_death", HeroDeath<57>},
                              {"hero_hunter_hit", HeroHit<53>},        {"hero_hunter_death", HeroDeath<53>},
                              {"hero_mage_hit", HeroHit<62>},          {"hero_mage_death", HeroDeath<62>},
                              {"hero_ninja_hit", HeroHit<65>},         {"hero_ninja_death", HeroDeath<65>},
                              {"hero_warrior_hit", HeroHit<48>},       {"hero_warrior_death", HeroDeath<48>},
                              {"hero_beastmaster_hit", HeroHit<45>},   {"hero_beastmaster_death", HeroDeath<45>},
                              {"flame_start", FlameStart},             {"flame_loop", FlameLoop},
                              {"wind_loop", WindLoop}};
    for (const Output& o : outputs) {
        std::string path = dir + "/" + o.name + ".wav";
        if (!WriteWav(path, o.make())) {
            std::fprintf(stderr, "arena-audiogen: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("arena-audiogen: wrote %s\n", path.c_str());
    }
    return 0;
}
