// The small effect components: line and trail renderers, material colours and the scene fog.

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/fx/FxService.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/MaterialColors.h"
#include "engine/fx/RenderSettings.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/runtime/Runtime.h"

namespace engine {

// An index out of range reads as the origin, so in local space the result is then the object's own
// origin.
Vector3 LineRenderer::WorldPosition(int index) const {
    Vector3 p = line.GetPosition(index);
    return line.useWorldSpace ? p : GetTransform()->TransformPoint(p);
}

// Keeps the emitting flag as loaded, because OnDisable switches it off and OnEnable needs the
// authored value to put back. It has to run before the first OnEnable.
void TrailRenderer::Awake() { authoredEmitting_ = trail.Emitting(); }

// Starts from an empty trail, so an effect reused elsewhere does not draw a streak from its old
// place to the new one.
void TrailRenderer::OnEnable() {
    trail.Clear();
    trail.SetEmitting(authoredEmitting_);
    if (FxService* s = FxService::Get()) s->Add(this);
}

void TrailRenderer::OnDisable() {
    trail.SetEmitting(false);
    trail.Clear();
    // Find, not Get: switching off must not create a service just to leave it.
    if (FxService* s = FxService::Find()) s->Remove(this);
}

// Harmless after OnDisable has already removed the trail, since the service ignores an object it
// does not hold.
void TrailRenderer::OnDestroy() {
    if (FxService* s = FxService::Find()) s->Remove(this);
}

void TrailRenderer::Record(float deltaTime) { trail.Update(deltaTime, GetTransform()->Position()); }

// Multiplies the shape's colour by the base colour, then moves red, green and blue toward each
// overlay by that overlay's alpha. Red 0.5 under an overlay of red 1 and alpha 0.25 becomes 0.625.
// The second overlay blends over the result of the first, so their order matters; the alpha of the
// result comes from the first step alone.
Color MaterialColors::Apply(Color shapeColor) const {
    Color base = materials.BaseColor(0);
    Color c{shapeColor.r * base.r, shapeColor.g * base.g, shapeColor.b * base.b, shapeColor.a * base.a};
    for (int property : {kOverlayColor, kOverlayColor2}) {
        if (!materials.HasColor(property, 0)) continue;
        Color o = materials.GetColor(property, 0);
        c.r += (o.r - c.r) * o.a;
        c.g += (o.g - c.g) * o.a;
        c.b += (o.b - c.b) * o.a;
    }
    return c;
}

namespace {
// The run's fog, so one run's look never leaks into the next.
class RenderSettingsService : public RuntimeService {
public:
    explicit RenderSettingsService(Runtime&) {}
    SceneFog fog;
};
}  // namespace

SceneFog& RenderSettings::Current() {
    if (Runtime* rt = Runtime::Current()) return rt->GetService<RenderSettingsService>().fog;
    // Without a runtime all callers share this one fog, which keeps its values until the process
    // ends.
    static SceneFog outsideARun;
    return outsideARun;
}

// Copies the values at this moment into the fog of the current run, so the component enabled last
// decides.
void FogSettings::OnEnable() {
    SceneFog& f = RenderSettings::Current();
    f.enabled = fog;
    f.color = fogColor;
    f.density = fogDensity;
}

}  // namespace engine

ENGINE_REGISTER(engine::LineRenderer) {
    type.Name("Engine.LineRenderer")
        .Base<engine::Component>()
        .Field("line", &engine::LineRenderer::line, "points, widths, colours, useWorldSpace");
}

ENGINE_REGISTER(engine::TrailRenderer) {
    type.Name("Engine.TrailRenderer")
        .Base<engine::Component>()
        .Field("trail", &engine::TrailRenderer::trail, "time, widths, colours, emitting");
}

ENGINE_REGISTER(engine::MaterialColors) {
    type.Name("Engine.MaterialColors")
        .Base<engine::Component>()
        .Field("materials", &engine::MaterialColors::materials, "[{baseColor, colors: {name: colour}}]");
}

ENGINE_REGISTER(engine::FogSettings) {
    type.Name("Engine.FogSettings")
        .Base<engine::Component>()
        .Field("fog", &engine::FogSettings::fog, "fog on")
        .Field("fogColor", &engine::FogSettings::fogColor)
        .Field("fogDensity", &engine::FogSettings::fogDensity, "exponential density per unit");
}
