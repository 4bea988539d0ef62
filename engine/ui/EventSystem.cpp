#include "engine/ui/EventSystem.h"

#include <algorithm>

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

namespace engine {

ENGINE_REGISTER(EventSystem) { type.Name("UI.EventSystem").Base<Component>(); }

namespace {

Input* g_input = nullptr;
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
        if (c && c->IsActiveAndEnabled()) fn(*dynamic_cast<H*>(c));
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
// The raycast over the current layout (the caller has laid the canvases out), top first; with
// `firstOnly` it stops at the top-most hit, which is all a press or a hover needs.
std::vector<Graphic*> RaycastLaidOut(Vector2 point, bool firstOnly = false) {
    std::vector<Graphic*> order = Canvas::GraphicsInDrawOrder();
    std::vector<Graphic*> hits;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget) continue;
        Canvas* canvas = g->GetCanvas();
        if (!canvas || !canvas->raycasterEnabled) continue;
        if (!CanvasGroup::Effective(g->GetTransform()).blocksRaycasts) continue;
        if (auto clip = RectMask::ClipFor(g->GetTransform()); clip && !clip->Contains(point)) continue;
        if (g->RaycastHit(point)) {
            hits.push_back(g);
            if (firstOnly) break;
        }
    }
    return hits;
}

GameObject* TopObjectLaidOut(Vector2 point) {
    auto hits = RaycastLaidOut(point, true);
    return hits.empty() ? nullptr : hits.front()->GetGameObject();
}
}  // namespace

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 point) {
    Canvas::UpdateAll();
    return RaycastLaidOut(point);
}

Graphic* EventSystem::Raycast(Vector2 point) {
    Canvas::UpdateAll();
    auto hits = RaycastLaidOut(point, true);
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

void EventSystem::Update() {
    Input* input = GetInput();
    if (!input || Current() != this) return;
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
    Canvas::UpdateAll();
    for (size_t i = 0; i < pointers_.size() && IsActiveAndEnabled(); ++i)
        if (pointers_[i].live) UpdateHover(pointers_[i], TopObjectLaidOut(pointers_[i].position));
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
    Graphic* top = Raycast(event.position);
    GameObject* hit = top ? top->GetGameObject() : nullptr;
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
