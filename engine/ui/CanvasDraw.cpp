/*
 * Lays out the canvases, then appends their graphics in one walk, with at most one mask clip open
 * at a time.
 */
#include "engine/ui/CanvasDraw.h"

#include "engine/present/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"

namespace engine {

void AppendCanvasDraw(DrawList& list) {
    Canvas::UpdateAll();
    std::optional<Rect> clip;  // the clip in force (graphics under a mask)
    for (Graphic* g : Canvas::GraphicsInDrawOrder()) {
        float alpha = CanvasGroup::Effective(g->GetTransform()).alpha;
        if (alpha <= 0) continue;
        std::optional<Rect> want = RectMask::ClipFor(g->GetTransform());
        // Neighbours with equal clips share one push; on a change the old clip is popped first, so
        // clips here never nest.
        if (want != clip) {
            if (clip) list.PopClip();
            if (want) list.PushClip(*want);
            clip = want;
        }
        g->AppendDraw(list, alpha);
    }
    if (clip) list.PopClip();
}

}  // namespace engine
