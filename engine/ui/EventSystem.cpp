#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/input/ScriptedInput.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

namespace engine {

ENGINE_REGISTER(EventSystem) { type.Name("UI.EventSystem").Base<Component>(); }

namespace {

Input* g_input = nullptr;
bool g_reuseWithinUpdate = true;
// Pointer handlers called so far (enter, exit, down, up, click, drag, select, submit): one that
// ran may have moved the interface since the last layout pass.
uint64_t g_handlerCalls = 0;

std::vector<Handle<EventSystem>>& Systems() {
    static std::vector<Handle<EventSystem>> systems;
    return systems;
}

// Calls `fn` on every active component of `o` implementing handler H.
template <class H, class F>
void SendTo(GameObject* o, F&& fn) {
    if (!o) return;
    std::vector<Handle<Component>> targets;
    for (auto& c : o->Components())
        if (dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
    for (auto& h : targets) {
        Component* c = h.Get();
        if (c && c->IsActiveAndEnabled()) {
            ++g_handlerCalls;
            fn(*dynamic_cast<H*>(c));
        }
    }
}

// The nearest object at or above `o` with an active handler H.
template <class H>
GameObject* FindHandler(GameObject* o) {
    for (Transform* t = o ? o->GetTransform() : nullptr; t; t = t->Parent())
        for (auto& c : t->GetGameObject()->Components())
            if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return t->GetGameObject();
    return nullptr;
}

}  // namespace

void EventSystem::OnEnable() { Systems().emplace_back(this); }

void EventSystem::OnDisable() {
    std::erase_if(Systems(), [this](const Handle<EventSystem>& h) { return !h || h.Get() == this; });
    for (Pointer& p : pointers_) UpdateHover(p, nullptr);
    pointers_.clear();
}

EventSystem* EventSystem::Current() {
    auto& systems = Systems();
    std::erase_if(systems, [](const Handle<EventSystem>& h) { return !h; });
    return systems.empty() ? nullptr : systems.front().Get();
}

void EventSystem::SetInput(Input* input) { g_input = input; }
// Without an input set for it, the event system reads the running game's input.
Input* EventSystem::GetInput() {
    if (g_input) return g_input;
    Runtime* rt = Runtime::Current();
    return rt ? &rt->GetInput() : nullptr;
}

namespace {
// Whether a graphic (drawn, on a canvas taking pointers, not under a group letting them through,
// not clipped away) is hit at `point`.
bool Hits(Graphic* g, Vector2 point) {
    if (!g->raycastTarget) return false;
    Canvas* canvas = g->GetCanvas();
    if (!canvas || !canvas->raycasterEnabled) return false;
    if (!CanvasGroup::Effective(g->GetTransform()).blocksRaycasts) return false;
    if (auto clip = RectMask::ClipFor(g->GetTransform()); clip && !clip->Contains(point)) return false;
    return g->RaycastHit(point);
}

// The raycast over every graphic in draw order, top first, each tested on its own (its rect synced
// up its chain as it is tested): right even when something moved since the last layout pass.
void RaycastEach(Vector2 point, bool firstOnly, std::vector<Graphic*>& hits) {
    std::vector<Graphic*> order = Canvas::GraphicsInDrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (!Hits(*it, point)) continue;
        hits.push_back(*it);
        if (firstOnly) return;
    }
}

// One step of Transform::InverseTransformPoint: a point in the parent's space into `t`'s own.
Vector3 IntoLocal(const Transform& t, Vector3 p) {
    const Quaternion r = t.LocalRotation();
    const Vector3 s = t.LocalScale();
    const Vector3 at = t.LocalPosition();
    if (r.x == 0 && r.y == 0 && r.z == 0 && r.w == 1 && s.x == 1 && s.y == 1 && s.z == 1) return p - at;
    p = r.Inverse() * (p - at);
    auto inv = [](float v) { return std::abs(v) > 1e-12f ? 1.0f / v : 0.0f; };
    return {p.x * inv(s.x), p.y * inv(s.y), p.z * inv(s.z)};
}

// The same raycast over a layout just laid out (nothing has moved since the pass synced every
// rect), walked from the top of the draw order down without building the list. Each element's
// rect and the point in its space are handed down the tree, so a graphic the point is clearly
// outside of (by more than a canvas unit, far beyond any rounding) is passed over at once; the
// rest get the full test. The hits, and their order, are those of RaycastEach.
class FreshRaycast {
public:
    FreshRaycast(Vector2 point, bool firstOnly, std::vector<Graphic*>& hits)
        : point_(point), firstOnly_(firstOnly), hits_(hits) {}

    void Run() {
        // With no group anywhere that ignores the groups above it, a group letting pointers
        // through lets them through everything below it: such a subtree (a hidden panel) has no
        // hit and is passed over whole.
        pruneLetThrough_ = true;
        if (World* w = World::Current())
            w->ForEachKept<CanvasGroup>([&](CanvasGroup* g) { pruneLetThrough_ = pruneLetThrough_ && !g->ignoreParentGroups; },
                                        true);
        // The canvases as the pass just before found them (nothing has changed since).
        const std::vector<Canvas*>& order = Canvas::LastPassDrawOrder();
        for (auto it = order.rbegin(); it != order.rend() && !Done(); ++it) {
            Canvas* slot = *it;
            Transform* root = slot->GetTransform();
            // The point in the space of the slot's parent, as InverseTransformPoint works it out.
            const Vector3 world{point_.x, point_.y, 0};
            const Vector3 above = root->Parent() ? root->Parent()->InverseTransformPoint(world) : world;
            const RectTransform* rootRect = RectTransform::Of(root);
            const bool blocks = !root->Parent() || CanvasGroup::Effective(root->Parent()).blocksRaycasts;
            Visit(root, slot, rootRect ? rootRect->ParentRect() : Rect{}, above, blocks);
        }
    }

private:
    static constexpr float kMargin = 1.0f;  // canvas units

    bool Done() const { return firstOnly_ && !hits_.empty(); }

    // The element at `t` and what lies under it, top-most first: its children from the last, then
    // its own graphics from the last. `parentRect` and `parentPoint` are its parent's rect and the
    // point in its parent's space; `blocks`, whether the groups above let pointers stop there.
    void Visit(Transform* t, const Canvas* slot, const Rect& parentRect, Vector3 parentPoint, bool blocks) {
        GameObject* o = t->GetGameObject();
        if (!o->ActiveInHierarchy() || o->IsDestroyed()) return;
        const auto& components = o->Components();
        if (MayHold<Canvas>(o))
            for (size_t i = 1; i < components.size(); ++i)
                if (auto* canvas = UiCast<Canvas>(components[i].get()); canvas && canvas != slot && canvas->Enabled() &&
                                                                              !canvas->IsDestroyed() && canvas->SortsOnItsOwn())
                    return;  // drawn, and hit, in its own slot
        if (pruneLetThrough_ && MayHold<CanvasGroup>(o))
            for (size_t i = 1; i < components.size(); ++i)
                if (auto* g = UiCast<CanvasGroup>(components[i].get()); g && g->Enabled() && !g->IsDestroyed())
                    blocks = blocks && g->blocksRaycasts;
        if (pruneLetThrough_ && !blocks) return;
        const RectTransform* rt = RectTransform::Of(t);
        const Rect mine = rt ? rt->RectIn(parentRect) : Rect{};
        const Vector3 local = IntoLocal(*t, parentPoint);
        const std::vector<Transform*>& children = t->Children();
        for (auto it = children.rbegin(); it != children.rend() && !Done(); ++it)
            Visit(*it, slot, rt ? mine : Rect{}, local, blocks);
        if (Done() || !MayHold<Graphic>(o)) return;
        const bool near = !rt || (local.x >= mine.x - kMargin && local.x <= mine.x + mine.width + kMargin &&
                                  local.y >= mine.y - kMargin && local.y <= mine.y + mine.height + kMargin);
        if (!near) return;
        for (size_t i = components.size(); i-- > 1 && !Done();)
            if (auto* g = UiCast<Graphic>(components[i].get()); g && g->Enabled() && !g->IsDestroyed() && Hits(g, point_))
                hits_.push_back(g);
    }

    Vector2 point_;
    bool firstOnly_;
    std::vector<Graphic*>& hits_;
    bool pruneLetThrough_ = false;
};

// The raycast over the current layout, top first; with `firstOnly` it stops at the top-most hit,
// which is all a press or a hover needs. `fresh`: the canvases were laid out and synced just
// before and nothing has run since.
std::vector<Graphic*> RaycastLaidOut(Vector2 point, bool firstOnly, bool fresh) {
    std::vector<Graphic*> hits;
    if (fresh) FreshRaycast(point, firstOnly, hits).Run();
    else RaycastEach(point, firstOnly, hits);
    return hits;
}

GameObject* TopObjectLaidOut(Vector2 point, bool fresh) {
    auto hits = RaycastLaidOut(point, true, fresh);
    return hits.empty() ? nullptr : hits.front()->GetGameObject();
}
}  // namespace

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 point) {
    Canvas::UpdateAll();
    return RaycastLaidOut(point, false, true);
}

Graphic* EventSystem::Raycast(Vector2 point) {
    Canvas::UpdateAll();
    auto hits = RaycastLaidOut(point, true, true);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverUI() {
    Input* input = GetInput();
    return input && Raycast(input->PointerPosition()) != nullptr;
}

bool EventSystem::IsPointerOverUI(int fingerId) {
    Input* input = GetInput();
    if (!input) return false;
    const Touch* t = input->FindTouch(fingerId);
    return t && Raycast(t->position) != nullptr;
}

void EventSystem::SetReuseWithinUpdate(bool on) { g_reuseWithinUpdate = on; }

void EventSystem::LayOut() {
    // Within this Update nothing but the event system and the handlers it calls has run since its
    // last pass; with no handler since, and that pass settled, a pass now would change nothing.
    if (inUpdate_ && g_reuseWithinUpdate && laidOutPass_ != 0 && laidOutPass_ == Canvas::PassCount() &&
        laidOutHandlers_ == g_handlerCalls && Canvas::LastPassSettled())
        return;
    Canvas::UpdateAll();
    laidOutPass_ = Canvas::PassCount();
    laidOutHandlers_ = g_handlerCalls;
}

GameObject* EventSystem::TopUnder(Pointer& p) {
    const uint64_t pass = Canvas::PassCount();
    if (inUpdate_ && g_reuseWithinUpdate && p.rayKnown && p.rayPass == pass && p.rayHandlers == g_handlerCalls &&
        p.rayPoint.x == p.position.x && p.rayPoint.y == p.position.y) {
        GameObject* hit = p.rayHit.Get();
        if (hit || !p.rayHitSomething) return hit;
    }
    // Fresh while nothing has run since the pass: no handler, no pass of anyone else's.
    const bool fresh = laidOutPass_ == pass && laidOutHandlers_ == g_handlerCalls;
    GameObject* hit = TopObjectLaidOut(p.position, fresh);
    p.rayKnown = inUpdate_ && fresh;
    p.rayPoint = p.position;
    p.rayHit = Handle<GameObject>(hit);
    p.rayHitSomething = hit != nullptr;
    p.rayPass = pass;
    p.rayHandlers = g_handlerCalls;
    return hit;
}

void EventSystem::Update() {
    Input* input = GetInput();
    if (!input || Current() != this) return;
    // What was laid out and raycast before this Update may have moved since.
    struct Within {
        EventSystem& es;
        explicit Within(EventSystem& e) : es(e) {
            es.inUpdate_ = true;
            es.laidOutPass_ = 0;
            for (Pointer& p : es.pointers_) p.rayKnown = false;
        }
        ~Within() { es.inUpdate_ = false; }
    } within(*this);
    // Copy: a handler may feed the input or change what is on screen.
    std::vector<InputEvent> events = input->Events();
    for (const InputEvent& e : events) {
        if (!IsActiveAndEnabled()) return;
        ProcessEvent(e);
    }
    bool anyLive = false;
    for (const Pointer& p : pointers_) anyLive = anyLive || p.live;
    if (!anyLive) return;
    // One layout pass for every resting pointer (handlers may have changed the interface).
    LayOut();
    for (size_t i = 0; i < pointers_.size() && IsActiveAndEnabled(); ++i)
        if (pointers_[i].live) UpdateHover(pointers_[i], TopUnder(pointers_[i]));
}

EventSystem::Pointer& EventSystem::PointerFor(int id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return p;
    pointers_.push_back(Pointer{});
    pointers_.back().id = id;
    return pointers_.back();
}

GameObject* EventSystem::Hovered(int pointerId) const {
    for (const Pointer& p : pointers_)
        if (p.id == pointerId && !p.hovered.empty()) return p.hovered.front().Get();
    return nullptr;
}

void EventSystem::UpdateHover(Pointer& p, GameObject* hit) {
    std::vector<Handle<GameObject>> chain;
    for (Transform* t = hit ? hit->GetTransform() : nullptr; t; t = t->Parent()) chain.emplace_back(t->GetGameObject());
    PointerEventData e;
    e.pointerId = p.id;
    e.position = p.position;
    e.hit = hit;
    auto contains = [](const std::vector<Handle<GameObject>>& list, const Handle<GameObject>& h) {
        return std::find(list.begin(), list.end(), h) != list.end();
    };
    std::vector<Handle<GameObject>> old = std::move(p.hovered);
    p.hovered = chain;
    for (auto& h : old)
        if (!contains(chain, h)) SendTo<IPointerExitHandler>(h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(e); });
    for (auto& h : chain)
        if (!contains(old, h)) SendTo<IPointerEnterHandler>(h.Get(), [&](IPointerEnterHandler& x) { x.OnPointerEnter(e); });
}

void EventSystem::SetSelected(GameObject* object) {
    GameObject* previous = selected_.Get();
    if (previous == object) return;
    selected_ = object;
    SendTo<IDeselectHandler>(previous, [](IDeselectHandler& h) { h.OnDeselect(); });
    SendTo<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Release(Pointer& p, PointerButton button, GameObject* hit, bool click) {
    auto b = static_cast<size_t>(button);
    GameObject* pressed = p.pressed[b].Get();
    GameObject* clickTarget = p.clickTarget[b].Get();
    p.pressed[b].Reset();
    p.clickTarget[b].Reset();
    PointerEventData e;
    e.pointerId = p.id;
    e.button = button;
    e.position = p.position;
    e.hit = hit;
    e.pressed = pressed;
    SendTo<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    if (click && clickTarget && FindHandler<IPointerClickHandler>(hit) == clickTarget)
        SendTo<IPointerClickHandler>(clickTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
}

void EventSystem::ProcessEvent(const InputEvent& event) {
    using Type = InputEvent::Type;
    if (event.type == Type::KeyDown && event.key == Key::Enter) {
        SendTo<ISubmitHandler>(selected_.Get(), [](ISubmitHandler& h) { h.OnSubmit(); });
        return;
    }
    if (event.type == Type::KeyDown || event.type == Type::KeyUp) return;
    Pointer& p = PointerFor(event.fingerId);
    int id = p.id;
    auto b = static_cast<size_t>(event.button);
    if (event.type == Type::PointerCancel) {
        EndDrag(p, nullptr);
        for (size_t i = 0; i < 3; ++i)
            if (p.pressed[i] || p.clickTarget[i]) Release(PointerFor(id), static_cast<PointerButton>(i), nullptr, false);
        PointerFor(id).live = id == 0;
        UpdateHover(PointerFor(id), nullptr);
        return;
    }
    p.position = event.position;
    p.live = true;
    LayOut();
    GameObject* hit = TopUnder(p);
    UpdateHover(PointerFor(id), hit);
    if (event.type == Type::PointerDown) {
        Pointer& q = PointerFor(id);
        GameObject* down = FindHandler<IPointerDownHandler>(hit);
        GameObject* clickTarget = FindHandler<IPointerClickHandler>(hit);
        q.pressed[b] = down ? down : clickTarget;
        q.clickTarget[b] = clickTarget;
        PointerEventData e;
        e.pointerId = id;
        e.button = event.button;
        e.position = event.position;
        e.hit = hit;
        e.pressed = q.pressed[b];
        SendTo<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
        SetSelected(FindHandler<ISelectHandler>(hit));
        if (event.button == PointerButton::Left) {
            Pointer& d = PointerFor(id);
            d.dragTarget = FindHandler<IDragHandler>(hit);
            d.pressPosition = d.lastDragPosition = event.position;
            d.dragging = false;
        }
    } else if (event.type == Type::PointerMove) {
        Drag(PointerFor(id), hit);
    } else if (event.type == Type::PointerUp) {
        bool dragged = event.button == PointerButton::Left && PointerFor(id).dragging;
        if (event.button == PointerButton::Left) EndDrag(PointerFor(id), hit);
        Release(PointerFor(id), event.button, hit, !dragged);
        // A lifted finger no longer points anywhere; the mouse keeps hovering.
        if (id != 0) {
            PointerFor(id).live = false;
            UpdateHover(PointerFor(id), nullptr);
        }
    }
}

// A press moving further than this many pixels becomes a drag.
static constexpr float kDragThreshold = 10;

void EventSystem::Drag(Pointer& p, GameObject* hit) {
    GameObject* target = p.dragTarget.Get();
    if (!target) return;
    PointerEventData e;
    e.pointerId = p.id;
    e.position = p.position;
    e.hit = hit;
    e.pressed = p.pressed[0];
    e.pressPosition = p.pressPosition;
    if (!p.dragging) {
        if ((p.position - p.pressPosition).Magnitude() < kDragThreshold) return;
        p.dragging = true;
        e.delta = p.position - p.pressPosition;
        p.lastDragPosition = p.position;
        SendTo<IBeginDragHandler>(target, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
        SendTo<IDragHandler>(target, [&](IDragHandler& h) { h.OnDrag(e); });
        return;
    }
    e.delta = p.position - p.lastDragPosition;
    p.lastDragPosition = p.position;
    SendTo<IDragHandler>(target, [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::EndDrag(Pointer& p, GameObject* hit) {
    GameObject* target = p.dragTarget.Get();
    bool dragging = p.dragging;
    p.dragTarget.Reset();
    p.dragging = false;
    if (!dragging || !target) return;
    PointerEventData e;
    e.pointerId = p.id;
    e.position = p.position;
    e.hit = hit;
    e.pressPosition = p.pressPosition;
    SendTo<IEndDragHandler>(target, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
}

void ScheduleButtonPress(ScriptedInput& script, int64_t frame, std::string path, int holdFrames, int fingerId) {
    ScriptedInput* s = &script;
    script.ScheduleAction(frame, "press the button at " + path, [s, frame, path, holdFrames, fingerId] {
        World* world = World::Current();
        GameObject* o = world ? world->Find(path) : nullptr;
        // Any control the player presses: buttons, and the kit's own selectables.
        Selectable* button = o ? o->GetComponent<Selectable>() : nullptr;
        if (!button) {
            Log::Error("Scripted press: no " + std::string(o ? "button on the object" : "active object") + " at \"" +
                       path + "\".");
            return;
        }
        Canvas::UpdateAll();
        auto* rt = dynamic_cast<RectTransform*>(button->GetTransform());
        Vector2 centre = rt ? rt->ScreenCenter() : Vector2{};
        s->Schedule(frame, InputEvent::PointerDown(centre, fingerId));
        s->Schedule(frame + std::max(0, holdFrames), InputEvent::PointerUp(centre, fingerId));
    });
}

}  // namespace engine
