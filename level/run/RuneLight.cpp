/*
 * Colours a floor rune from the reports of an area detector. While enabled it listens to the
 * detector's OnUpdate, and each report sets the lit flag and repaints the shape.
 */
#include "level/run/RuneLight.h"

#include "engine/data/Registry.h"

void RuneLight::OnEnable() {
    if (NorvoKit::AreaDetector* d = detector.Get())
        listener_ = d->OnUpdate.AddListener(
            [self = engine::Handle<RuneLight>(this)](const std::vector<engine::ColliderId>& found, int count) {
                if (RuneLight* r = self.Get()) r->OnDetected(found, count);
            });
    // The flag survives disabling, so the rune is repainted from its last known state at once
    // instead of waiting for a report.
    if (engine::ShapeRenderer* r = rune.Get()) r->color = lit_ ? litColor : dimColor;
}

void RuneLight::OnDisable() {
    if (NorvoKit::AreaDetector* d = detector.Get()) d->OnUpdate.RemoveListener(listener_);
    listener_ = 0;
}

void RuneLight::OnDetected(const std::vector<engine::ColliderId>& /*found*/, int count) {
    // Just the count matters: 0 dims the rune, while 1 and 5 light it alike.
    lit_ = count > 0;
    if (engine::ShapeRenderer* r = rune.Get()) r->color = lit_ ? litColor : dimColor;
}

ENGINE_REGISTER(RuneLight) {
    type.Name("RuneLight")
        .Base<engine::Component>()
        .Field("detector", &RuneLight::detector, "the detector that lights the rune")
        .Field("rune", &RuneLight::rune, "the rune's shape")
        .Field("litColor", &RuneLight::litColor)
        .Field("dimColor", &RuneLight::dimColor);
}
