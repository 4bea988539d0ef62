#pragma once
// Haptics: the phone's vibration motor. The desktop build stands in for it like the other outside
// services: it reports haptics as supported and writes each emphasis pulse to the log at verbose
// level, so the game calls it the same way on every platform and tests can see the pulses.

namespace engine {

class Haptics {
public:
    // True on the desktop stand-in.
    static bool IsSupported();
    // A short emphasis pulse; amplitude and frequency 0..1 (clamped). Logs at verbose level here.
    // Nothing happens while haptics are switched off.
    static void Emphasis(float amplitude, float frequency);
    // The global on/off switch (the player's vibration setting); on at start.
    static void SetEnabled(bool enabled);
    static bool IsEnabled();
};

}  // namespace engine
