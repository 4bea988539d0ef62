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
    static void Emphasis(float amplitude, float frequency);
};

}  // namespace engine
