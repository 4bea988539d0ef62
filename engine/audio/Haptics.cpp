#include "engine/audio/Haptics.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"

namespace engine {

bool Haptics::IsSupported() { return true; }

void Haptics::Emphasis(float amplitude, float frequency) {
    char text[96];
    std::snprintf(text, sizeof text, "Haptics: emphasis amplitude %.2f frequency %.2f",
                  static_cast<double>(std::clamp(amplitude, 0.0f, 1.0f)),
                  static_cast<double>(std::clamp(frequency, 0.0f, 1.0f)));
    Log::Verbose(text);
}

}  // namespace engine
