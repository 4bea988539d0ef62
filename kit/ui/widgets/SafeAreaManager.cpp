/*
 * Turns the screen's safe area into fractions of the canvas size and writes them as anchors to the
 * listed rects. This happens in Awake alone, so a safe area that changes later is not followed.
 */
#include "kit/ui/widgets/SafeAreaManager.h"

#include "engine/data/Registry.h"
#include "engine/ui/Screen.h"

namespace QUtilities {

ENGINE_REGISTER(QUtilities::SafeAreaManager) {
    type.Name("QUtilities.SafeAreaManager")
        .Base<engine::Component>()
        .Field("safeAreaTransforms", &SafeAreaManager::safeAreaTransforms, "rects fitted to the safe area")
        .Field("fakeNotchInEditor", &SafeAreaManager::fakeNotchInEditor, "editor aid; not read by the game")
        .Field("fakeNotchSize", &SafeAreaManager::fakeNotchSize, "editor aid; not read by the game");
}

void SafeAreaManager::Awake() {
    canvas = GetComponent<engine::Canvas>();
    engine::Canvas* c = canvas.Get();
    if (!c) return;
    engine::Canvas::UpdateAll();
    const engine::Rect pixels = c->GetRectTransform()->ScreenRect();
    // A canvas rect without a size falls back to the screen's, which keeps the divisions below
    // away from zero.
    const float wc = pixels.width > 0 ? pixels.width : static_cast<float>(engine::Screen::Width());
    const float hc = pixels.height > 0 ? pixels.height : static_cast<float>(engine::Screen::Height());
    const engine::Rect safe = engine::Screen::SafeArea();
    for (auto& h : safeAreaTransforms) {
        engine::RectTransform* rt = h.Get();
        if (!rt) continue;
        // With hc 2000 and a safe area from y 100, 1800 high, the vertical anchors become 0.05 and
        // 0.95.
        rt->anchorMin = {safe.x / wc, safe.y / hc};
        rt->anchorMax = {(safe.x + safe.width) / wc, (safe.y + safe.height) / hc};
    }
}

}  // namespace QUtilities
