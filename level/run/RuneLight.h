#pragma once
// RuneLight: a floor rune that lights up while its area detector finds something (the hero
// stepping on it) and dims again when the detector finds nothing.

#include "engine/core/Component.h"
#include "engine/render/ShapeRenderer.h"
#include "kit/core/SceneSensors.h"

class RuneLight : public engine::Component {
public:
    engine::Handle<NorvoKit::AreaDetector> detector;
    engine::Handle<engine::ShapeRenderer> rune;
    engine::Color litColor{0.45f, 0.95f, 1, 1};
    engine::Color dimColor{0.25f, 0.35f, 0.45f, 0.6f};

    void OnEnable() override;
    void OnDisable() override;
    bool IsLit() const { return lit_; }

private:
    void OnDetected(const std::vector<engine::ColliderId>& found, int count);
    engine::ListenerId listener_ = 0;
    bool lit_ = false;
};
