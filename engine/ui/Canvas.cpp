#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UiKinds.h"

namespace engine {

void KeepUiKinds(World& world) {
    world.KeepTrackOf<Canvas>();
    world.KeepTrackOf<CanvasGroup>();
    world.KeepTrackOf<RectMask>();
    world.KeepTrackOf<LayoutGroup>();
    world.KeepTrackOf<ContentSizeFitter>();
    world.KeepTrackOf<LayoutElement>();
    world.KeepTrackOf<Graphic>();
}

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
    for (Transform* t = GetTransform() ? GetTransform()->Parent() : nullptr; t; t = t->Parent()) {
        if (!MayHold<Canvas>(t->GetGameObject())) continue;
        const auto& components = t->GetGameObject()->Components();
        for (size_t i = 1; i < components.size(); ++i)  // past the Transform
            if (auto* canvas = UiCast<Canvas>(components[i].get()); canvas && canvas->Enabled() && !canvas->IsDestroyed())
                return canvas;
    }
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

namespace {
uint64_t g_passes = 0;
bool g_lastPassSettled = false;

template <class T>
bool SameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

// Places a root canvas's rect over the screen without syncing its tree; null for a nested one.
// The scale, turn and position are set as SetLocalScale, SetRotation and SetPosition set them,
// but only when they differ: a write marks the whole tree for a fresh read, and the canvas sits
// where it sat in all but the frame the screen changes.
RectTransform* PlaceOnScreen(const Canvas& canvas) {
    if (!canvas.IsRootCanvas()) return nullptr;
    RectTransform* rt = canvas.GetRectTransform();
    if (!rt) return nullptr;
    float s = canvas.ScaleFactor();
    float w = static_cast<float>(Screen::Width());
    float h = static_cast<float>(Screen::Height());
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {};
    rt->sizeDelta = {w / s, h / s};
    const Vector3 scale{s, s, 1};
    if (!SameBits(rt->LocalScale(), scale)) rt->SetLocalScale(scale);
    const Transform* parent = rt->Parent();
    const Quaternion turn = parent ? parent->Rotation().Inverse() * Quaternion::Identity() : Quaternion::Identity();
    if (!SameBits(rt->LocalRotation(), turn)) rt->SetLocalRotation(turn);
    const Vector3 world{w * 0.5f, h * 0.5f, 0};
    const Vector3 at = parent ? parent->InverseTransformPoint(world) : world;
    if (!SameBits(rt->LocalPosition(), at)) rt->SetLocalPosition(at);
    return rt;
}
}  // namespace

uint64_t Canvas::PassCount() { return g_passes; }
bool Canvas::LastPassSettled() { return g_lastPassSettled; }

void Canvas::UpdatePlacement() {
    if (RectTransform* rt = PlaceOnScreen(*this)) rt->SyncPlacement(true);
}

namespace {
// A list sorted in scene order by the last call with the same key, kept to check the next list
// against: the same set of components usually comes back in the same order frame after frame,
// which n - 1 comparisons confirm where sorting anew takes n log n (each comparison walks up the
// tree). Only a list whose members are all in the new set is ever reused, so a kept pointer
// whose component has gone is never read.
struct SceneOrderCache {
    const void* key = nullptr;
    std::vector<const Component*> byAddress;  // the set, sorted by address
    std::vector<const Component*> ordered;    // the same set in scene order
};

// Sorts `list` in scene order without repeats, as sorting it with World::InSceneOrder and
// dropping repeats does.
template <class T>
void SortInSceneOrder(World& world, std::vector<T*>& list, SceneOrderCache& cache, const void* key) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    const auto inOrder = [&](const Component* a, const Component* b) { return world.InSceneOrder(a, b); };
    const bool sameSet = cache.key == key && cache.byAddress.size() == list.size() &&
                         std::equal(list.begin(), list.end(), cache.byAddress.begin());
    cache.key = key;
    cache.byAddress.assign(list.begin(), list.end());
    if (sameSet && std::is_sorted(cache.ordered.begin(), cache.ordered.end(), inOrder)) {
        for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<T*>(const_cast<Component*>(cache.ordered[i]));
        return;
    }
    std::sort(list.begin(), list.end(), inOrder);
    cache.ordered.assign(list.begin(), list.end());
}

// The draw order of the latest pass (see Canvas::UpdateAll).
std::vector<Canvas*> g_passDrawOrder;

std::vector<Canvas*> DrawOrderOf(const std::vector<Canvas*>& active) {
    // Each canvas's order worked out once (it walks up to the canvas it draws with), then a
    // stable sort by it: the order of sorting with EffectiveSortingOrder as the comparison.
    std::vector<std::pair<int, Canvas*>> keyed;
    for (Canvas* c : active)
        if (c->SortsOnItsOwn()) keyed.emplace_back(c->EffectiveSortingOrder(), c);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Canvas*> out;
    out.reserve(keyed.size());
    for (const auto& [order, c] : keyed) out.push_back(c);
    return out;
}
}  // namespace

std::vector<Canvas*> Canvas::ActiveCanvases() {
    std::vector<Canvas*> out;
    World* w = World::Current();
    if (!w) return out;
    // Asked several times a frame (each raycast and layout pass): the world keeps the canvases,
    // and the scene order of the last answer is checked before sorting anew. The same answer as
    // the active and enabled ones of FindObjectsOfType<Canvas>().
    KeepUiKinds(*w);
    w->ForEachKept<Canvas>([&](Canvas* c) {
        if (c->IsActiveAndEnabled()) out.push_back(c);
    });
    static SceneOrderCache cache;
    SortInSceneOrder(*w, out, cache, w);
    return out;
}

std::vector<Canvas*> Canvas::DrawOrder() { return DrawOrderOf(ActiveCanvases()); }

const std::vector<Canvas*>& Canvas::LastPassDrawOrder() { return g_passDrawOrder; }

namespace {
void CollectGraphics(Transform* t, const Canvas* slot, std::vector<Graphic*>& out) {
    GameObject* o = t->GetGameObject();
    if (!o->ActiveInHierarchy() || o->IsDestroyed()) return;
    // The scans start past the Transform (always the first component, never a canvas or a graphic).
    const auto& components = o->Components();
    if (MayHold<Canvas>(o))
        for (size_t i = 1; i < components.size(); ++i) {
            if (auto* canvas = UiCast<Canvas>(components[i].get()); canvas && canvas != slot && canvas->Enabled() &&
                                                                          !canvas->IsDestroyed() && canvas->SortsOnItsOwn())
                return;  // drawn in its own slot
        }
    if (MayHold<Graphic>(o))
        for (size_t i = 1; i < components.size(); ++i)
            if (auto* g = UiCast<Graphic>(components[i].get()); g && g->Enabled() && !g->IsDestroyed()) out.push_back(g);
    for (Transform* child : t->Children()) CollectGraphics(child, slot, out);
}
}  // namespace

std::vector<Graphic*> Canvas::GraphicsInDrawOrder() {
    std::vector<Graphic*> out;
    for (Canvas* c : DrawOrder()) CollectGraphics(c->GetTransform(), c, out);
    return out;
}

namespace {
// The elements of each root canvas's tree that hold a content-size fitter or a layout group, in
// pre-order: those the layout pass reaches from the root (down through UI elements only, none
// switched off or destroyed on the way), found from the world's kept fitters and groups instead
// of a walk over every element. `roots` are the root canvases' rects; the result has one list
// each.
std::vector<std::vector<RectTransform*>> LayoutNodes(World& world, const std::vector<RectTransform*>& roots) {
    std::vector<std::vector<RectTransform*>> nodes(roots.size());
    auto file = [&](Component* c) {
        Transform* t = c->GetTransform();
        RectTransform* element = RectTransform::Of(t);
        if (!element) return;
        // Up to the root the pass starts from; every element on the way is reached only if each
        // above it is a UI element, not destroyed (switched off ones are not reported at all).
        for (Transform* at = t; at; at = at->Parent()) {
            if (!RectTransform::Of(at) || at->GetGameObject()->IsDestroyed()) return;
            for (size_t i = 0; i < roots.size(); ++i)
                if (roots[i] == at) {
                    nodes[i].push_back(element);
                    return;
                }
        }
    };
    world.ForEachKept<ContentSizeFitter>(file);
    world.ForEachKept<LayoutGroup>(file);
    static std::vector<SceneOrderCache> caches;
    if (caches.size() < nodes.size()) caches.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) SortInSceneOrder(world, nodes[i], caches[i], roots[i]);
    return nodes;
}
}  // namespace

void Canvas::UpdateAll() {
    World* w = World::Current();
    if (!w) {
        g_passDrawOrder.clear();
        return;
    }
    std::vector<Canvas*> canvases;
    std::vector<RectTransform*> roots;
    const std::vector<Canvas*> active = ActiveCanvases();
    for (Canvas* c : active)
        if (c->IsRootCanvas())
            if (RectTransform* rt = c->GetRectTransform()) {
                canvases.push_back(c);
                roots.push_back(rt);
            }
    const std::vector<std::vector<RectTransform*>> nodes = LayoutNodes(*w, roots);
    const uint64_t changes = LayoutRebuilder::SizeChanges();
    // Layout reads sizes only, never placements, so each tree is synced once, after its layout.
    for (size_t i = 0; i < canvases.size(); ++i) {
        RectTransform* rt = PlaceOnScreen(*canvases[i]);
        if (!rt) continue;
        LayoutRebuilder::RebuildNodes(nodes[i]);
        rt->SyncPlacement(true);
    }
    ++g_passes;
    g_lastPassSettled = LayoutRebuilder::SizeChanges() == changes;
    // Layout switches no canvas on or off and changes no sorting: the order found before it holds.
    g_passDrawOrder = DrawOrderOf(active);
}

}  // namespace engine
