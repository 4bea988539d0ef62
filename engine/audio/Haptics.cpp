/*
 * Turns each pulse into one verbose log line, gated by a single process-wide switch that starts
 * on.
 */
#include "engine/audio/Haptics.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"

namespace engine {

namespace {
bool g_enabled = true;
}

bool Haptics::IsSupported() { return true; }
void Haptics::SetEnabled(bool enabled) { g_enabled = enabled; }
bool Haptics::IsEnabled() { return g_enabled; }

void Haptics::Emphasis(float amplitude, float frequency) {
    // The switch is read on each call, so a pulse requested while it is off is dropped, not
    // queued.
    if (!g_enabled) return;
    char text[96];
    std::snprintf(text, sizeof text, "Haptics: emphasis amplitude %.2f frequency %.2f",
                  static_cast<double>(std::clamp(amplitude, 0.0f, 1.0f)),
                  static_cast<double>(std::clamp(frequency, 0.0f, 1.0f)));
    Log::Verbose(text);
}

}  // namespace engine
