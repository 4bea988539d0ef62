#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace engine {

ENGINE_REGISTER(Canvas) {
    Registry::DefineEnum<CanvasScaleMode>("UI.CanvasScaleMode",
                                          {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
    type.Name("UI.Canvas")
        .Base<Component>()
        .Field("scaleMode", &Canvas::scaleMode, "ConstantPixelSize or ScaleWithScreenSize")
        .Field("scaleFactor", &Canvas::scaleFactor, "screen pixels per canvas unit at constant pixel size")
        .Field("referenceResolution", &Canvas::referenceResolution, "the screen size the layout was authored for, pixels")
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, "0 follows the width, 1 the height")
        .Field("overrideSorting", &Canvas::overrideSorting, "a nested canvas draws in its own slot")
        .Field("sortingOrder", &Canvas::sortingOrder, "higher draws on top and takes pointers first")
        .Field("raycasterEnabled", &Canvas::raycasterEnabled, "off: pointers pass through this canvas")
        .Method("SetSortingOrder", &Canvas::SetSortingOrder)
        .Method("SetOverrideSorting", &Canvas::SetOverrideSorting)
        .Method("SetRaycasterEnabled", &Canvas::SetRaycasterEnabled);
}

void Canvas::Awake() { GetRectTransform(); }

RectTransform* Canvas::GetRectTransform() const {
    GameObject* o = GetGameObject();
    return o ? o->AddComponent<RectTransform>() : nullptr;
}

Canvas* Canvas::ParentCanvas() const {
    for (Transform* t = GetTransform() ? GetTransform()->Parent() : nullptr; t; t = t->Parent())
        for (auto& c : t->GetGameObject()->Components())
            if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->Enabled() && !canvas->IsDestroyed())
                return canvas;
    return nullptr;
}

bool Canvas::IsRootCanvas() const { return ParentCanvas() == nullptr; }

Canvas* Canvas::RootCanvas() const {
    const Canvas* c = this;
    while (Canvas* p = c->ParentCanvas()) c = p;
    return const_cast<Canvas*>(c);
}

int Canvas::EffectiveSortingOrder() const {
    const Canvas* c = this;
    while (!c->SortsOnItsOwn()) c = c->ParentCanvas();
    return c->sortingOrder;
}

float Canvas::ScaleFactor() const {
    const Canvas* root = RootCanvas();
    if (root != this) return root->ScaleFactor();
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    float logWidth = std::log2(static_cast<float>(Screen::Width()) / referenceResolution.x);
    float logHeight = std::log2(static_cast<float>(Screen::Height()) / referenceResolution.y);
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void Canvas::UpdatePlacement() {
    if (!IsRootCanvas()) return;
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    float s = ScaleFactor();
    float w = static_cast<float>(Screen::Width());
    float h = static_cast<float>(Screen::Height());
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {};
    rt->sizeDelta = {w / s, h / s};
    rt->SetLocalScale({s, s, 1});
    rt->SetRotation(Quaternion::Identity());
    rt->SetPosition({w * 0.5f, h * 0.5f, 0});
    rt->SyncPlacement(true);
}

std::vector<Canvas*> Canvas::ActiveCanvases() {
    std::vector<Canvas*> out;
    World* w = World::Current();
    if (!w) return out;
    for (Canvas* c : w->FindObjectsOfType<Canvas>())
        if (c->IsActiveAndEnabled()) out.push_back(c);
    return out;
}

std::vector<Canvas*> Canvas::DrawOrder() {
    std::vector<Canvas*> out;
    for (Canvas* c : ActiveCanvases())
        if (c->SortsOnItsOwn()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->EffectiveSortingOrder() < b->EffectiveSortingOrder();
    });
    return out;
}

namespace {
void CollectGraphics(Transform* t, const Canvas* slot, std::vector<Graphic*>& out) {
    GameObject* o = t->GetGameObject();
    if (!o->ActiveInHierarchy() || o->IsDestroyed()) return;
    for (auto& c : o->Components()) {
        if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas != slot && canvas->Enabled() &&
                                                           !canvas->IsDestroyed() && canvas->SortsOnItsOwn())
            return;  // drawn in its own slot
    }
    for (auto& c : o->Components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->Enabled() && !g->IsDestroyed()) out.push_back(g);
    for (Transform* child : t->Children()) CollectGraphics(child, slot, out);
}
}  // namespace

std::vector<Graphic*> Canvas::GraphicsInDrawOrder() {
    std::vector<Graphic*> out;
    for (Canvas* c : DrawOrder()) CollectGraphics(c->GetTransform(), c, out);
    return out;
}

void Canvas::UpdateAll() {
    for (Canvas* c : ActiveCanvases()) {
        if (!c->IsRootCanvas()) continue;
        c->UpdatePlacement();
        LayoutRebuilder::RebuildTree(c->GetRectTransform());
        c->GetRectTransform()->SyncPlacement(true);
    }
}

}  // namespace engine
