#include "support/LayoutAudit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace test {

namespace {

using engine::Rect;

// A graphic as it draws this frame: where on the screen it lands and what may clip it.
struct Drawn {
    engine::Graphic* graphic = nullptr;
    engine::Text* text = nullptr;
    std::string path;
    Rect box;                 // the element's rect on the screen
    std::optional<Rect> ink;  // a text's letters on the screen
    std::optional<Rect> clip;
    bool fullScreen = false;
};

std::string Describe(const Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.0f,%.0f %.0fx%.0f]", r.x, r.y, r.width, r.height);
    return buf;
}

bool Overlap(const Rect& a, const Rect& b, float by) {
    Rect i = Rect::Intersect(a, b);
    return i.width > by && i.height > by;
}

// True when `inner` reaches past `outer` by more than `tol` on some side; `side` names it.
bool Spills(const Rect& inner, const Rect& outer, float tol, std::string& side) {
    if (inner.x < outer.x - tol) side = "left";
    else if (inner.x + inner.width > outer.x + outer.width + tol) side = "right";
    else if (inner.y < outer.y - tol) side = "bottom";
    else if (inner.y + inner.height > outer.y + outer.height + tol) side = "top";
    else return false;
    return true;
}

}  // namespace

// The text's own layout, mapped through its rect's placement and scale as the draw pass does.
std::optional<Rect> TextInk(engine::Text& text) {
    engine::RectTransform* rt = text.GetRectTransform();
    if (!rt || text.text.empty()) return std::nullopt;
    Rect r = rt->GetRect();
    engine::TextBlock block = text.Layout(r, text.wrap ? r.width : 0);
    if (block.pieces.empty()) return std::nullopt;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const engine::TextPiece& p : block.pieces) {
        if (p.text.find_first_not_of(' ') == std::string::npos && !block.runs[p.run].IsSprite()) continue;
        x0 = std::min(x0, p.rect.x);
        y0 = std::min(y0, p.rect.y);
        x1 = std::max(x1, p.rect.x + p.rect.width);
        y1 = std::max(y1, p.rect.y + p.rect.height);
    }
    if (x1 < x0) return std::nullopt;
    rt->SyncChain();
    engine::Vector3 origin = rt->Position();
    engine::Vector3 scale = rt->LossyScale();
    float sx = std::abs(scale.x), sy = std::abs(scale.y);
    return Rect{origin.x + x0 * sx, origin.y + y0 * sy, (x1 - x0) * sx, (y1 - y0) * sy};
}

namespace {

bool Ignored(const std::string& path, const LayoutAuditOptions& options) {
    for (const std::string& prefix : options.ignore)
        if (path.compare(0, prefix.size(), prefix) == 0 && (path.size() == prefix.size() || path[prefix.size()] == '/'))
            return true;
    return false;
}

bool Within(const engine::GameObject* object, const engine::GameObject* root) {
    for (const engine::Transform* t = object->GetTransform(); t; t = t->Parent())
        if (t == root->GetTransform()) return true;
    return false;
}

}  // namespace

std::string UiPath(const engine::Transform* transform) {
    std::string path;
    for (const engine::Transform* t = transform; t; t = t->Parent())
        path = t->GetGameObject()->Name() + (path.empty() ? "" : "/" + path);
    return path;
}

std::vector<std::string> AuditLayout(const LayoutAuditOptions& options) {
    engine::Canvas::UpdateAll();
    const float tol = options.tolerance;
    const Rect screen{0, 0, static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
    std::vector<std::string> faults;

    // What draws, bottom first.
    std::vector<Drawn> drawn;
    for (engine::Graphic* g : engine::Canvas::GraphicsInDrawOrder()) {
        engine::RectTransform* rt = g->GetRectTransform();
        if (!rt) continue;
        engine::CanvasGroup::State group = engine::CanvasGroup::Effective(rt);
        if (g->DrawColor(group.alpha).a <= 0.01f) continue;
        Drawn d;
        d.graphic = g;
        d.text = dynamic_cast<engine::Text*>(g);
        d.path = UiPath(rt);
        if (Ignored(d.path, options)) continue;
        d.box = rt->ScreenRect();
        d.clip = engine::RectMask::ClipFor(rt);
        if (d.text) {
            d.ink = TextInk(*d.text);
            if (!d.ink) continue;
        } else if (d.box.width <= 0 || d.box.height <= 0) {
            continue;
        }
        d.fullScreen = !d.text && d.box.x <= screen.x + tol && d.box.y <= screen.y + tol &&
                       d.box.x + d.box.width >= screen.width - tol && d.box.y + d.box.height >= screen.height - tol;
        drawn.push_back(std::move(d));
    }

    // Only what lies above the last full-screen shade is in front of the player; what is behind it
    // was looked at in its own state.
    size_t front = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
        if (drawn[i].fullScreen) front = i + 1;

    std::string side;
    for (const Drawn& d : drawn) {
        if (d.fullScreen) continue;
        const Rect& shape = d.ink ? *d.ink : d.box;
        // Past the edge of the screen, or of the scroll view it sits in (what is scrolled out of
        // a view is clipped, so only a view that itself leaves the screen counts).
        if (d.clip) {
            Rect visible = Rect::Intersect(shape, *d.clip);
            if (visible.width > 0 && visible.height > 0 && Spills(*d.clip, screen, tol, side))
                faults.push_back(d.path + ": its scroll view leaves the screen on the " + side + " " + Describe(*d.clip));
        } else if (Spills(shape, screen, tol, side)) {
            faults.push_back(d.path + ": cut off at the screen's " + side + " edge " + Describe(shape));
        }
        // Letters spilling out of the text's own box.
        if (d.ink && Spills(*d.ink, d.box, tol, side))
            faults.push_back(d.path + ": \"" + d.text->text + "\" spills out of its box on the " + side + " (letters " +
                             Describe(*d.ink) + ", box " + Describe(d.box) + ")");
    }

    // Texts over texts.
    for (size_t i = front; i < drawn.size(); ++i) {
        if (!drawn[i].ink) continue;
        for (size_t j = i + 1; j < drawn.size(); ++j) {
            if (!drawn[j].ink || drawn[j].graphic->GetGameObject() == drawn[i].graphic->GetGameObject()) continue;
            Rect a = drawn[i].clip ? Rect::Intersect(*drawn[i].ink, *drawn[i].clip) : *drawn[i].ink;
            Rect b = drawn[j].clip ? Rect::Intersect(*drawn[j].ink, *drawn[j].clip) : *drawn[j].ink;
            if (!Overlap(a, b, tol)) continue;
            // Letters hidden under an opaque panel drawn between the two are not seen.
            bool hidden = false;
            for (size_t k = i + 1; k < j && !hidden; ++k) {
                const Drawn& c = drawn[k];
                if (c.text || c.graphic->DrawColor(engine::CanvasGroup::Effective(c.graphic->GetTransform()).alpha).a < 0.85f) continue;
                Rect cover = Rect::Intersect(a, c.box);
                hidden = cover.width >= a.width - 0.5f && cover.height >= a.height - 0.5f;
            }
            if (!hidden)
                faults.push_back(drawn[j].path + ": \"" + drawn[j].text->text + "\" is drawn over " + drawn[i].path + ": \"" +
                                 drawn[i].text->text + "\"");
        }
    }

    // Buttons whose edges run into each other: a tap near the seam may land on the wrong one.
    std::vector<size_t> buttons;
    for (size_t i = front; i < drawn.size(); ++i) {
        engine::GameObject* object = drawn[i].graphic->GetGameObject();
        auto* button = object->GetComponent<engine::Selectable>();
        if (!button || !button->Enabled() || !button->IsInteractable() || drawn[i].fullScreen || !drawn[i].graphic->raycastTarget) continue;
        if (!engine::CanvasGroup::Effective(object->GetTransform()).blocksRaycasts) continue;
        buttons.push_back(i);
    }
    for (size_t a = 0; a < buttons.size(); ++a) {
        for (size_t b = a + 1; b < buttons.size(); ++b) {
            const Drawn& lower = drawn[buttons[a]];
            const Drawn& upper = drawn[buttons[b]];
            engine::GameObject* lo = lower.graphic->GetGameObject();
            engine::GameObject* up = upper.graphic->GetGameObject();
            if (Within(lo, up) || Within(up, lo)) continue;
            Rect x = lower.clip ? Rect::Intersect(lower.box, *lower.clip) : lower.box;
            Rect y = upper.clip ? Rect::Intersect(upper.box, *upper.clip) : upper.box;
            if (Overlap(x, y, tol)) faults.push_back(upper.path + ": the button runs into " + lower.path + " " + Describe(Rect::Intersect(x, y)));
        }
    }

    // Buttons a player sees but cannot press: the top-most hit at the button's centre belongs to
    // something else, with no full-screen shade in between.
    for (const Drawn& d : drawn) {
        engine::GameObject* object = d.graphic->GetGameObject();
        auto* button = object->GetComponent<engine::Selectable>();
        if (!button || !button->Enabled() || !button->IsInteractable()) continue;
        if (!engine::CanvasGroup::Effective(object->GetTransform()).blocksRaycasts || !d.graphic->raycastTarget) continue;
        Rect visible = d.clip ? Rect::Intersect(d.box, *d.clip) : d.box;
        if (visible.width <= 0 || visible.height <= 0 || !screen.Contains(visible.Center())) continue;
        if (d.fullScreen) continue;  // a shade that closes its popup: the popup lies on it
        std::string cover;
        for (engine::Graphic* hit : engine::EventSystem::RaycastAll(visible.Center())) {
            if (Within(hit->GetGameObject(), object)) break;
            std::string hitPath = UiPath(hit->GetTransform());
            if (Ignored(hitPath, options)) continue;
            Rect hitBox = hit->GetRectTransform()->ScreenRect();
            if (hitBox.x <= tol && hitBox.y <= tol && hitBox.x + hitBox.width >= screen.width - tol &&
                hitBox.y + hitBox.height >= screen.height - tol) {
                cover.clear();  // behind an open popup's shade, hidden on purpose
                break;
            }
            if (cover.empty()) cover = hitPath;
        }
        if (!cover.empty()) faults.push_back(d.path + ": the button is covered by " + cover);
    }
    return faults;
}

}  // namespace test
