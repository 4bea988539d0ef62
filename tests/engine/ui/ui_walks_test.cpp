// The interface's layout pass and pointer raycast against the plain walks they replace: the layout
// pass finds the elements with something to apply from the world's kept fitters and groups, and
// the raycast after a fresh layout walks the tree top-down, passing over graphics the point is
// far outside of. Over seeded random trees and edits, both must give exactly what walking every
// element gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiImage.h"
#include "support/TestRuntime.h"

using namespace engine;

namespace {

// Everything a layout pass may write on an element.
struct Placement {
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Vector3 localPosition, localScale;
    Quaternion localRotation;
    bool operator==(const Placement& o) const {
        auto same2 = [](Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; };
        auto same3 = [](Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
        return same2(anchorMin, o.anchorMin) && same2(anchorMax, o.anchorMax) && same2(pivot, o.pivot) &&
               same2(sizeDelta, o.sizeDelta) && same2(anchoredPosition, o.anchoredPosition) &&
               same3(localPosition, o.localPosition) && same3(localScale, o.localScale) &&
               localRotation.x == o.localRotation.x && localRotation.y == o.localRotation.y &&
               localRotation.z == o.localRotation.z && localRotation.w == o.localRotation.w;
    }
};

Placement Read(const RectTransform* r) {
    return {r->anchorMin, r->anchorMax, r->pivot, r->sizeDelta, r->anchoredPosition,
            r->LocalPosition(), r->LocalScale(), r->LocalRotation()};
}

void Write(RectTransform* r, const Placement& p) {
    r->anchorMin = p.anchorMin;
    r->anchorMax = p.anchorMax;
    r->pivot = p.pivot;
    r->sizeDelta = p.sizeDelta;
    r->anchoredPosition = p.anchoredPosition;
    r->SetLocalPosition(p.localPosition);
    r->SetLocalScale(p.localScale);
    r->SetLocalRotation(p.localRotation);
}

// The layout pass as a walk: each root canvas over the screen, every element of its tree visited
// for fitters and groups, then its rects synced.
void LayOutByWalking() {
    for (Canvas* c : Canvas::ActiveCanvases()) {
        if (!c->IsRootCanvas()) continue;
        RectTransform* rt = c->GetRectTransform();
        const float s = c->ScaleFactor();
        const float w = static_cast<float>(Screen::Width());
        const float h = static_cast<float>(Screen::Height());
        rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
        rt->anchoredPosition = {};
        rt->sizeDelta = {w / s, h / s};
        rt->SetLocalScale({s, s, 1});
        rt->SetRotation(Quaternion::Identity());
        rt->SetPosition({w * 0.5f, h * 0.5f, 0});
        LayoutRebuilder::RebuildTree(rt);
        rt->SyncPlacement(true);
    }
}

// The raycast as a walk: every graphic in draw order from the top, each tested on its own.
std::vector<Graphic*> RaycastByWalking(Vector2 point) {
    std::vector<Graphic*> order = Canvas::GraphicsInDrawOrder();
    std::vector<Graphic*> hits;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget) continue;
        Canvas* canvas = g->GetCanvas();
        if (!canvas || !canvas->raycasterEnabled) continue;
        if (!CanvasGroup::Effective(g->GetTransform()).blocksRaycasts) continue;
        if (auto clip = RectMask::ClipFor(g->GetTransform()); clip && !clip->Contains(point)) continue;
        if (g->RaycastHit(point)) hits.push_back(g);
    }
    return hits;
}

// Random interface trees and random edits of them: nested and sorting canvases, groups, masks,
// plain transforms between elements, turns and scales, images, layout groups, fitters and layout
// elements.
struct RandomUi {
    World& w;
    std::mt19937 random;
    std::vector<Handle<GameObject>> objects;

    RandomUi(World& world, unsigned seed) : w(world), random(seed) {}

    bool chance(int percent) { return static_cast<int>(random() % 100) < percent; }
    float uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(random() % 10001) / 10000.0f; }

    GameObject* make(GameObject* parent) {
        GameObject* o = w.CreateObject("e" + std::to_string(objects.size()), parent ? parent->GetTransform() : nullptr);
        objects.emplace_back(o);
        if (parent && chance(8)) return o;  // a plain transform between UI elements
        auto* r = o->AddComponent<RectTransform>();
        r->anchorMin = {uniform(0, 0.5f), uniform(0, 0.5f)};
        r->anchorMax = chance(50) ? r->anchorMin : Vector2{uniform(0.5f, 1), uniform(0.5f, 1)};
        r->pivot = {uniform(0, 1), uniform(0, 1)};
        r->sizeDelta = {uniform(0, 200), uniform(0, 120)};
        r->anchoredPosition = {uniform(-80, 80), uniform(-80, 80)};
        if (chance(10)) r->SetLocalScale({uniform(0.5f, 1.5f), uniform(0.5f, 1.5f), 1});
        if (chance(8)) r->SetLocalRotation(Quaternion::Euler(0, 0, uniform(-30, 30)));
        if (!parent || chance(6)) {
            auto* c = o->AddComponent<Canvas>();
            c->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
            c->referenceResolution = {540, 960};
            c->overrideSorting = chance(50);
            c->sortingOrder = static_cast<int>(random() % 5);
            c->raycasterEnabled = chance(85);
        }
        if (chance(25)) {
            auto* g = o->AddComponent<CanvasGroup>();
            g->blocksRaycasts = chance(60);
        }
        if (chance(6)) o->AddComponent<RectMask>();
        if (chance(55)) {
            auto* image = o->AddComponent<UiImage>();
            image->raycastTarget = chance(85);
            if (chance(5)) image->SetEnabled(false);
        }
        if (chance(12)) {
            LayoutGroup* group = chance(50) ? static_cast<LayoutGroup*>(o->AddComponent<VerticalLayoutGroup>())
                                            : static_cast<LayoutGroup*>(o->AddComponent<HorizontalLayoutGroup>());
            group->spacing = uniform(0, 10);
            group->childControlWidth = chance(50);
            group->childControlHeight = chance(50);
            group->childForceExpandWidth = chance(50);
            group->childAlignment = static_cast<TextAnchor>(random() % 9);
        }
        if (chance(8)) {
            auto* fit = o->AddComponent<ContentSizeFitter>();
            fit->horizontalFit = static_cast<FitMode>(random() % 3);
            fit->verticalFit = static_cast<FitMode>(random() % 3);
        }
        if (chance(10)) {
            auto* e = o->AddComponent<LayoutElement>();
            e->preferredWidth = chance(50) ? uniform(10, 90) : -1;
            e->minHeight = chance(50) ? uniform(5, 40) : -1;
            e->ignoreLayout = chance(10);
        }
        return o;
    }

    GameObject* pick() {
        std::vector<GameObject*> live;
        for (auto& h : objects)
            if (h && !h->IsDestroyed()) live.push_back(h.Get());
        return live.empty() ? nullptr : live[random() % live.size()];
    }

    // Three canvases and `elements` elements placed at random under what is there.
    void Grow(int elements) {
        for (int i = 0; i < 3; ++i) make(nullptr);
        for (int i = 0; i < elements; ++i) make(pick());
    }

    // One random edit; with `ignoring`, groups may start or stop ignoring the groups above them.
    void Edit(bool ignoring) {
        GameObject* a = pick();
        GameObject* b = pick();
        switch (random() % 9) {
        case 0: make(chance(10) ? nullptr : a); break;
        case 1: if (a && b && !b->GetTransform()->IsChildOf(a->GetTransform())) a->GetTransform()->SetParent(b->GetTransform()); break;
        case 2: if (a) a->GetTransform()->SetSiblingIndex(static_cast<int>(random() % 4)); break;
        case 3: if (a && a->GetTransform()->Parent()) a->SetActive(!a->ActiveSelf()); break;
        case 4: if (a) if (auto* g = a->GetComponent<CanvasGroup>()) g->blocksRaycasts = !g->blocksRaycasts; break;
        case 5: if (a) if (auto* c = a->GetComponent<Canvas>()) c->SetEnabled(!c->Enabled()); break;
        case 6: if (a && a->GetTransform()->Parent() && chance(30)) w.Destroy(a); break;
        case 7: if (chance(50)) w.FlushDestroyed(); break;
        case 8: if (a && ignoring) if (auto* g = a->GetComponent<CanvasGroup>()) g->ignoreParentGroups = !g->ignoreParentGroups; break;
        }
    }
};

}  // namespace

TEST(UiWalks, TheLayoutPassAndTheRaycastReportWhatWalkingEveryElementReports) {
    test::TestRuntime rt;
    Screen::Reset();
    RandomUi ui(rt.World(), 11);
    auto& objects = ui.objects;
    auto chance = [&](int percent) { return ui.chance(percent); };
    auto uniform = [&](float lo, float hi) { return ui.uniform(lo, hi); };
    ui.Grow(120);

    int hitsSeen = 0;
    for (int step = 0; step < 300; ++step) {
        // The first half has no group that ignores the groups above it (the raycast passes over a
        // group letting pointers through with all below it); from the second half on, some do.
        if (step == 150)
            for (auto& h : objects)
                if (h)
                    if (auto* g = h->GetComponent<CanvasGroup>()) g->ignoreParentGroups = chance(30);
        ui.Edit(step >= 150);
        // The canvases, and their draw order, as a scene-order find and a sort by sorting order
        // give them (the layout pass and the raycast start from these lists).
        std::vector<Canvas*> canvases;
        for (Canvas* c : rt.World().FindObjectsOfType<Canvas>())
            if (c->IsActiveAndEnabled()) canvases.push_back(c);
        ASSERT_EQ(Canvas::ActiveCanvases(), canvases) << "step " << step;
        std::vector<Canvas*> slots;
        for (Canvas* c : canvases)
            if (c->SortsOnItsOwn()) slots.push_back(c);
        std::stable_sort(slots.begin(), slots.end(), [](const Canvas* a, const Canvas* b) {
            return a->EffectiveSortingOrder() < b->EffectiveSortingOrder();
        });
        ASSERT_EQ(Canvas::DrawOrder(), slots) << "step " << step;
        // The layout pass against the walk, from the same starting placements.
        std::vector<std::pair<RectTransform*, Placement>> before;
        for (auto& h : objects)
            if (h)
                if (auto* r = RectTransform::Of(h->GetTransform())) before.emplace_back(r, Read(r));
        LayOutByWalking();
        std::vector<Placement> walked;
        for (auto& [r, p] : before) {
            walked.push_back(Read(r));
            Write(r, p);
        }
        Canvas::UpdateAll();
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_TRUE(Read(before[i].first) == walked[i]) << "step " << step << ", " << before[i].first->GetGameObject()->Name();

        // The raycast at points on the screen and on graphics' corners and edges.
        std::vector<Vector2> points;
        for (int i = 0; i < 6; ++i) points.push_back({uniform(0, 540), uniform(0, 960)});
        for (Graphic* g : Canvas::GraphicsInDrawOrder()) {
            if (!chance(10)) continue;
            const auto corners = g->GetRectTransform()->GetWorldCorners();
            points.push_back({corners[0].x, corners[0].y});
            points.push_back({corners[2].x, corners[2].y});
            points.push_back({(corners[0].x + corners[1].x) * 0.5f, (corners[0].y + corners[1].y) * 0.5f});
            points.push_back(g->GetRectTransform()->ScreenCenter());
        }
        for (Vector2 p : points) {
            const std::vector<Graphic*> expected = RaycastByWalking(p);
            hitsSeen += static_cast<int>(expected.size());
            ASSERT_EQ(EventSystem::RaycastAll(p), expected) << "step " << step << " at " << p.x << "," << p.y;
            ASSERT_EQ(EventSystem::Raycast(p), expected.empty() ? nullptr : expected.front()) << "step " << step;
        }
    }
    EXPECT_GT(hitsSeen, 500) << "the points hit something often enough to compare";
}

// A panel letting pointers through, with a group inside it that ignores the groups above: the
// image under that inner group takes the pointer, the panel's own image does not.
TEST(UiWalks, AGroupIgnoringThoseAboveTakesPointersInsideAPanelThatLetsThemThrough) {
    test::TestRuntime rt;
    Screen::Reset();
    World& w = rt.World();
    GameObject* screen = w.CreateObject("screen");
    screen->AddComponent<RectTransform>();
    screen->AddComponent<Canvas>();
    GameObject* panel = w.CreateObject("panel", screen->GetTransform());
    auto* panelRect = panel->AddComponent<RectTransform>();
    panelRect->anchorMin = {0, 0};
    panelRect->anchorMax = {1, 1};
    panel->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Graphic* backdrop = panel->AddComponent<UiImage>();
    GameObject* inner = w.CreateObject("inner", panel->GetTransform());
    inner->AddComponent<RectTransform>()->sizeDelta = {100, 100};
    inner->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
    Graphic* button = inner->AddComponent<UiImage>();
    const Vector2 centre{static_cast<float>(Screen::Width()) / 2, static_cast<float>(Screen::Height()) / 2};
    EXPECT_EQ(EventSystem::RaycastAll(centre), (std::vector<Graphic*>{button}));
    inner->GetComponent<CanvasGroup>()->ignoreParentGroups = false;
    EXPECT_TRUE(EventSystem::RaycastAll(centre).empty());
    panel->GetComponent<CanvasGroup>()->blocksRaycasts = true;
    EXPECT_EQ(EventSystem::RaycastAll(centre), (std::vector<Graphic*>{button, backdrop}));
}

namespace {

// Writes every pointer event on its object into the shared journal by object name, and with an
// `act` changes the interface from inside the handler (moves its own rect, resizes it, switches
// its first child), as the game's handlers do: what the event system laid out and raycast before
// such a handler no longer holds.
class WalkProbe : public Component,
                  public IPointerEnterHandler,
                  public IPointerExitHandler,
                  public IPointerDownHandler,
                  public IPointerUpHandler,
                  public IPointerClickHandler {
public:
    static std::vector<std::string>* journal;
    int act = 0;

    void OnPointerEnter(const PointerEventData& e) override { Note("enter", e); }
    void OnPointerExit(const PointerEventData& e) override { Note("exit", e); }
    void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Note("click", e); }

private:
    void Note(const char* what, const PointerEventData& e) {
        if (journal) journal->push_back(GetGameObject()->Name() + " " + what + " " + std::to_string(e.pointerId));
        auto* r = RectTransform::Of(GetTransform());
        if (act == 1 && r) r->anchoredPosition.x += 37;
        if (act == 2 && r) r->sizeDelta.y += 23;
        if (act == 3 && GetTransform()->ChildCount() > 0) {
            GameObject* child = GetTransform()->GetChild(0)->GetGameObject();
            child->SetActive(!child->ActiveSelf());
        }
    }
};
std::vector<std::string>* WalkProbe::journal = nullptr;

}  // namespace

ENGINE_REGISTER(WalkProbe) { type.Name("Tests.WalkProbe").Base<Component>(); }

namespace {

// A seeded session of the event system over a random interface: the mouse and a finger move,
// press and rest while the tree is edited between frames, and handlers change it during them.
// Per frame: the handlers' journal, what each pointer hovers, every rect's fields and place to
// the bit. Also the layout passes run.
struct Session {
    std::vector<std::string> frames;
    uint64_t passes = 0;
};

// A placement's values as the bits of each float, so the records compare exactly.
std::string Bits(const Placement& p) {
    float values[sizeof p / sizeof(float)];
    std::memcpy(values, &p, sizeof p);
    std::string out;
    char word[12];
    for (float v : values) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        std::snprintf(word, sizeof word, "%08x,", bits);
        out += word;
    }
    return out;
}

Session PlaySession(bool reuse, unsigned seed) {
    test::TestRuntime rt;
    Screen::Reset();
    Input input;
    EventSystem::SetInput(&input);
    EventSystem::SetReuseWithinUpdate(reuse);
    std::vector<std::string> journal;
    WalkProbe::journal = &journal;
    RandomUi ui(rt.World(), seed);
    ui.Grow(100);
    for (auto& h : ui.objects)
        if (h && RectTransform::Of(h->GetTransform()) && ui.chance(30)) h->AddComponent<WalkProbe>()->act = static_cast<int>(ui.random() % 5);
    GameObject* events = rt.World().CreateObject("events");
    auto* system = events->AddComponent<EventSystem>();

    Session out;
    const uint64_t passesAtStart = Canvas::PassCount();
    bool fingerDown = false;
    Vector2 finger{270, 300};
    auto somewhere = [&]() -> Vector2 {
        // Half the time over a graphic's centre, so the pointers hover and press things.
        if (ui.chance(50)) {
            const std::vector<Graphic*> graphics = Canvas::GraphicsInDrawOrder();
            if (!graphics.empty()) return graphics[ui.random() % graphics.size()]->GetRectTransform()->ScreenCenter();
        }
        return {ui.uniform(0, 540), ui.uniform(0, 960)};
    };
    for (int frame = 0; frame < 400; ++frame) {
        if (ui.chance(30)) ui.Edit(frame >= 200);
        if (ui.chance(10)) {
            // Sizes that change between frames: a pass then has layout to redo, maybe over more
            // than one pass.
            if (GameObject* o = ui.pick())
                if (auto* r = RectTransform::Of(o->GetTransform())) r->sizeDelta.x = ui.uniform(0, 200);
        }
        input.BeginFrame();
        switch (ui.random() % 6) {
        case 0: input.Apply(InputEvent::PointerMove(somewhere())); break;
        case 1: {
            const Vector2 p = somewhere();
            input.Apply(InputEvent::PointerDown(p));
            input.Apply(InputEvent::PointerUp(ui.chance(70) ? p : somewhere()));
            break;
        }
        case 2:
            if (!fingerDown) input.Apply(InputEvent::PointerDown(finger = somewhere(), 1));
            else input.Apply(InputEvent::PointerUp(finger, 1));
            fingerDown = !fingerDown;
            break;
        case 3:
            if (fingerDown) input.Apply(InputEvent::PointerMove(finger = somewhere(), 1));
            break;
        default: break;  // every pointer rests
        }
        system->Update();
        std::string record = "frame " + std::to_string(frame) + ":";
        for (const std::string& line : journal) record += " [" + line + "]";
        journal.clear();
        for (int id : {0, 1}) {
            GameObject* hovered = system->Hovered(id);
            record += " hover" + std::to_string(id) + "=" + (hovered ? hovered->Name() : std::string("-"));
        }
        for (auto& h : ui.objects)
            if (h)
                if (const RectTransform* r = RectTransform::Of(h->GetTransform())) {
                    record += " " + h->Name() + ":" + Bits(Read(r));
                }
        out.frames.push_back(std::move(record));
    }
    out.passes = Canvas::PassCount() - passesAtStart;
    WalkProbe::journal = nullptr;
    EventSystem::SetReuseWithinUpdate(true);
    EventSystem::SetInput(nullptr);
    return out;
}

}  // namespace

// The event system passes over a layout pass or a raycast that would find what its last one
// found: over seeded sessions, what the handlers hear, what the pointers hover and where every
// rect lies are, frame by frame, what full passes and raycasts give, and fewer passes ran.
TEST(UiWalks, TheEventSystemSkipsOnlyPassesAndRaycastsThatWouldFindWhatTheLastOneFound) {
    for (unsigned seed : {3u, 8u, 21u}) {
        const Session full = PlaySession(false, seed);
        const Session reused = PlaySession(true, seed);
        ASSERT_EQ(full.frames.size(), reused.frames.size());
        for (size_t i = 0; i < full.frames.size(); ++i)
            ASSERT_TRUE(full.frames[i] == reused.frames[i]) << "seed " << seed << ", frame " << i << ": full passes gave\n"
                                                           << full.frames[i].substr(0, 300) << "\nreused\n"
                                                           << reused.frames[i].substr(0, 300);
        EXPECT_LT(reused.passes, full.passes) << "seed " << seed << ": passes were skipped";
        int heard = 0;
        for (const std::string& f : full.frames) heard += f.find(" enter ") != std::string::npos ? 1 : 0;
        EXPECT_GT(heard, 20) << "seed " << seed << ": the pointers entered things often enough to compare";
    }
}
