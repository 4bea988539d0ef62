/*
 * Layers canvases by sorting order so that chosen objects stand out from a backdrop. Start sets
 * the fixed layers; HighlightUIObjects then lifts objects through a routine, and each lift leaves
 * a record in lifts_. DropAll replays those records to restore the objects, and both public ways
 * of ending a highlight go through it. The hand and the blocker work independently of the lifts.
 */
#include "kit/tutorial/Highlighter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/ui/input/RectPlacement.h"

namespace QCasualGameKit {

engine::Handle<Highlighter> Highlighter::Instance;

void Highlighter::Awake() {
    if (!Instance.Get()) Instance = this;
}

void Highlighter::OnDestroy() {
    if (Instance.Get() == this) Instance = nullptr;
}

void Highlighter::Start() {
    for (engine::Canvas* c : {bgCanvas.Get(), pointingCanvas.Get(), blockerCanvas.Get()})
        if (c) c->overrideSorting = true;
    // With highlightLayerOrder 10 the backdrop and blocker sort at 10, lifted objects at 11 and
    // the hand at 12. The order is read here once for these canvases, so a later change reaches
    // only objects lifted afterwards.
    if (engine::Canvas* c = bgCanvas.Get()) c->sortingOrder = highlightLayerOrder;
    if (engine::Canvas* c = blockerCanvas.Get()) c->sortingOrder = highlightLayerOrder;
    if (engine::Canvas* c = pointingCanvas.Get()) c->sortingOrder = highlightLayerOrder + 2;
    if (engine::UIElement* bg = bgUIE.Get()) bgHidingDuration = bg->TotalHideTime();
}

void Highlighter::HighlightUIObjects(const std::vector<engine::Handle<engine::GameObject>>& gos) {
    StartRoutine(Highlighting(gos));
}

// The list is taken by value because the routine outlives the call; a reference to the caller's
// vector could dangle after the wait.
engine::Routine Highlighter::Highlighting(std::vector<engine::Handle<engine::GameObject>> gos) {
    co_await engine::EndOfFrame{};
    // Handles are resolved after the wait, so an object destroyed in the meantime is skipped.
    for (const auto& h : gos)
        if (engine::GameObject* o = h.Get()) LiftObject(o);
    if (engine::UIElement* bg = bgUIE.Get()) bg->Show();
}

void Highlighter::LiftObject(engine::GameObject* o) {
    // A second lift would record the raised settings as the original ones, or take the added
    // canvas for the object's own, and dropping would then leave the object raised.
    const bool lifted = std::any_of(lifts_.begin(), lifts_.end(), [o](const Lift& l) { return l.object.Get() == o; });
    if (lifted) return;
    Lift lift;
    lift.object = o;
    engine::Canvas* canvas = o->GetComponent<engine::Canvas>();
    if (canvas) {
        // The old settings must be saved before the shared lines below overwrite them. Exactly one
        // of ownCanvas and addedCanvas is set, and that tells DropAll whether to restore or
        // destroy.
        lift.ownCanvas = canvas;
        lift.overrideSorting = canvas->overrideSorting;
        lift.sortingOrder = canvas->sortingOrder;
        lift.raycasterEnabled = canvas->raycasterEnabled;
    } else {
        canvas = o->AddComponent<engine::Canvas>();
        lift.addedCanvas = canvas;
    }
    canvas->overrideSorting = true;
    canvas->sortingOrder = highlightLayerOrder + 1;
    canvas->raycasterEnabled = true;
    lifts_.push_back(lift);
    highlightedUIObjects.emplace_back(o);
}

void Highlighter::DropAll() {
    // Undone in the reverse order of lifting. Handles whose object or canvas has gone match
    // neither branch and are passed over.
    for (auto it = lifts_.rbegin(); it != lifts_.rend(); ++it) {
        if (engine::Canvas* added = it->addedCanvas.Get()) {
            engine::World::Current()->Destroy(added);
        } else if (engine::Canvas* own = it->ownCanvas.Get()) {
            own->overrideSorting = it->overrideSorting;
            own->sortingOrder = it->sortingOrder;
            own->raycasterEnabled = it->raycasterEnabled;
        }
    }
    lifts_.clear();
    highlightedUIObjects.clear();
}

void Highlighter::Dehighlight() {
    if (engine::UIElement* bg = bgUIE.Get()) bg->Hide();
    // The objects fall back at once, while the backdrop may still be playing its hide animation;
    // bgHidingDuration holds the length of that.
    DropAll();
}

// Lets a caller change the highlighted objects while the backdrop stays up.
void Highlighter::ClearHighlightedList() { DropAll(); }

void Highlighter::ShowHand(engine::GameObject* targetObject, float zRotationDegree) {
    if (!targetObject) return;
    // Layout groups place their children when the canvases are laid out: lay them out first, so
    // the hand finds a cell of a layout where the player sees it.
    engine::Canvas::UpdateAll();
    engine::Transform* t = targetObject->GetTransform();
    engine::Vector3 pos = t->Position();
    // Interface rectangles get their position from the placement helper, matching the helper that
    // sets the hand's position below; other transforms use their plain position.
    if (auto* rect = dynamic_cast<engine::RectTransform*>(t)) pos = NorvoKit::RectPlacement::WorldPosition(rect);
    ShowHand(pos, zRotationDegree);
}

void Highlighter::ShowHand(engine::Vector3 pos, float zRotationDegree) {
    engine::UIElement* hand = pointingHandUIE.Get();
    if (!hand) return;
    engine::Transform* t = hand->GetTransform();
    if (auto* rect = dynamic_cast<engine::RectTransform*>(t)) NorvoKit::RectPlacement::SetWorldPosition(rect, pos);
    else t->SetPosition(pos);
    const engine::Vector3 e = t->Rotation().EulerAngles();
    // The z angle is absolute, so repeated calls do not add up, and the hand's own x and y tilt is
    // kept.
    t->SetRotation(engine::Quaternion::Euler(e.x, e.y, zRotationDegree));
    hand->Show();
}

void Highlighter::HideHand() {
    if (engine::UIElement* hand = pointingHandUIE.Get()) hand->Hide();
}

void Highlighter::ShowBlocker() {
    if (engine::UIElement* b = blockerUIE.Get()) b->Show();
}

void Highlighter::HideBlocker() {
    if (engine::UIElement* b = blockerUIE.Get()) b->Hide();
}

}  // namespace QCasualGameKit

ENGINE_REGISTER(QCasualGameKit::Highlighter) {
    using H = QCasualGameKit::Highlighter;
    // ShowHand and HighlightUIObjects take arguments and are not registered here; the methods
    // listed take none.
    type.Name("QCasualGameKit.Highlighter")
        .Base<engine::Component>()
        .Field("highlightLayerOrder", &H::highlightLayerOrder, "the backdrop's drawing order")
        .Field("bgUIE", &H::bgUIE, "the dark backdrop")
        .Field("bgCanvas", &H::bgCanvas)
        .Field("pointingHandUIE", &H::pointingHandUIE, "the pointing hand")
        .Field("pointingCanvas", &H::pointingCanvas)
        .Field("blockerUIE", &H::blockerUIE, "the full-screen input blocker")
        .Field("blockerCanvas", &H::blockerCanvas)
        .Method("Dehighlight", &H::Dehighlight)
        .Method("HideHand", &H::HideHand)
        .Method("ShowBlocker", &H::ShowBlocker)
        .Method("HideBlocker", &H::HideBlocker);
}
