#pragma once
// RenderSettings: the scene-wide look the presenter applies over the whole picture: the fog
// (the endless mode recolours it). One per run; a scene authors its fog with a FogSettings
// component, which applies it when it wakes, and game code may change it at any time.

#include "engine/core/Component.h"
#include "engine/fx/SceneTints.h"
#include "engine/math/Vector.h"

namespace engine {

class RenderSettings {
public:
    static bool Fog() { return Current().enabled; }
    static void SetFog(bool enabled) { Current().enabled = enabled; }
    static Color FogColor() { return Current().color; }
    static void SetFogColor(Color color) { Current().color = color; }
    static float FogDensity() { return Current().density; }
    static void SetFogDensity(float density) { Current().density = density; }
    // The current run's fog (a process-wide one when no runtime runs).
    static SceneFog& Current();
};

// A scene's fog, applied to RenderSettings when the component is enabled.
class FogSettings : public Component {
public:
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;  // exponential density per unit

    void OnEnable() override;
};

}  // namespace engine
