#pragma once
// Haptics: the phone's vibration motor. The desktop build has none, so IsSupported is false and
// an emphasis only logs at verbose level; the game calls it the same way on every platform.

namespace engine {

class Haptics {
public:
    // False on desktop.
    static bool IsSupported();
    // A short emphasis pulse; amplitude and frequency 0..1 (clamped). Logs at verbose level here.
    static void Emphasis(float amplitude, float frequency);
};

}  // namespace engine
