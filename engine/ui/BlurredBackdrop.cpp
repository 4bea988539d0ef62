/*
 * Queues a backdrop command for a graphic's screen rect and registers both types for data. At draw
 * time the graphic looks up the current source and passes on its id and generation.
 * RenderFreshBlur only raises that generation, so the request reaches the draw list with the next
 * AppendDraw.
 */
#include "engine/ui/BlurredBackdrop.h"

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/present/DrawList.h"
#include "engine/ui/RectTransform.h"

namespace engine {

BlurredBackdropSource* BlurredBackdropSource::Current() {
    World* w = World::Current();
    return w ? w->FindObjectOfType<BlurredBackdropSource>() : nullptr;
}

void BlurredBackdrop::AppendDraw(DrawList& list, float groupAlpha) {
    RectTransform* rt = GetRectTransform();
    Color c = DrawColor(groupAlpha);
    // A fully faded graphic queues nothing, so neither the copy nor the tint is drawn.
    if (!rt || c.a <= 0) return;
    Rect r = rt->ScreenRect();
    if (r.width <= 0 || r.height <= 0) return;
    BlurredBackdropSource* source = BlurredBackdropSource::Current();
    // With no source the backdrop is still queued, under id 0 and generation 0; a source's own
    // values start at 1 for both.
    uint32_t id = source ? source->sourceId : 0;
    uint32_t generation = source ? source->Generation() : 0;
    list.Backdrop(r, id, generation, dim, downscale, blurRadius);
    // The graphic's colour tints the copy (alpha fades it in and out with its group).
    if (c.r < 1 || c.g < 1 || c.b < 1 || c.a < 1) list.FillRect(r, {c.r * (1 - c.a), c.g * (1 - c.a), c.b * (1 - c.a), 1 - c.a});
}

}  // namespace engine

ENGINE_REGISTER(engine::BlurredBackdropSource) {
    type.Name("UI.BlurredBackdropSource")
        .Base<engine::Component>()
        .Field("sourceId", &engine::BlurredBackdropSource::sourceId)
        .Method("RenderFreshBlur", &engine::BlurredBackdropSource::RenderFreshBlur);
}

ENGINE_REGISTER(engine::BlurredBackdrop) {
    type.Name("UI.BlurredBackdrop")
        .Base<engine::Graphic>()
        .Field("dim", &engine::BlurredBackdrop::dim, "0 keeps the picture's brightness, 1 is black")
        .Field("downscale", &engine::BlurredBackdrop::downscale)
        .Field("blurRadius", &engine::BlurredBackdrop::blurRadius);
}
