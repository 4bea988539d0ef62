#include "engine/ui/CanvasDraw.h"

#include "engine/present/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

void AppendCanvasDraw(DrawList& list) {
    Canvas::UpdateAll();
    for (Graphic* g : Canvas::GraphicsInDrawOrder()) {
        float alpha = CanvasGroup::Effective(g->GetTransform()).alpha;
        if (alpha <= 0) continue;
        g->AppendDraw(list, alpha);
    }
}

}  // namespace engine
