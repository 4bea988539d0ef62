#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "support/TestRuntime.h"

using namespace engine;

namespace {

// The world keeps `Probe`; nothing keeps `ProbeBase`, so a lookup of it still walks the scene.
// Probe being the only type below ProbeBase, the two lookups must report the same components.
class ProbeBase : public Component {};
class Probe final : public ProbeBase {};

std::vector<Component*> Kept(World& w, bool includeInactive) {
    std::vector<Component*> out;
    for (Probe* p : w.FindObjectsOfType<Probe>(includeInactive)) out.push_back(p);
    return out;
}

std::vector<Component*> Walked(World& w, bool includeInactive) {
    std::vector<Component*> out;
    for (ProbeBase* p : w.FindObjectsOfType<ProbeBase>(includeInactive)) out.push_back(p);
    return out;
}

// Reads the main camera as it wakes: the cameras of the same activation that have not woken yet
// already count, as they do for a walk of the scene.
class MainCameraReader : public Component {
public:
    Camera* seen = nullptr;
    void Awake() override { seen = Camera::Main(); }
};

}  // namespace

// Seeded random edits of a scene (objects made, moved, reordered, switched, destroyed, scenes
// unloaded, probes added to and destroyed on objects, dormant trees built and discarded): after
// each, the kept list reports the same components in the same order as the walk, with and
// without inactive objects, and the first of them as FindObjectOfType; and each object's kind
// bit says whether it still holds a probe.
TEST(KeptLookups, ReportWhatTheSceneWalkReportsThroughEveryKindOfEdit) {
    test::TestRuntime rt;
    World& w = rt.World();
    std::vector<Handle<GameObject>> objects;
    auto make = [&](GameObject* parent, bool probe) {
        GameObject* o = w.CreateObject("o" + std::to_string(objects.size()), parent ? parent->GetTransform() : nullptr);
        if (probe) o->AddComponent<Probe>();
        objects.emplace_back(o);
        return o;
    };
    // Some objects exist before the kind is kept: the first lookup finds them.
    for (int i = 0; i < 6; ++i) make(i % 2 ? objects[0].Get() : nullptr, i % 3 != 2);
    w.KeepTrackOf<Probe>();

    std::mt19937 random(7);
    auto pick = [&]() -> GameObject* {
        std::vector<GameObject*> live;
        for (auto& h : objects)
            if (h && !h->IsDestroyed()) live.push_back(h.Get());
        return live.empty() ? nullptr : live[random() % live.size()];
    };
    for (int step = 0; step < 2000; ++step) {
        GameObject* a = pick();
        GameObject* b = pick();
        std::string what;
        switch (random() % 12) {
        case 0: what = "create"; make(random() % 3 ? a : nullptr, random() % 2); break;
        case 1: what = "reparent"; if (a && b && !b->GetTransform()->IsChildOf(a->GetTransform())) a->GetTransform()->SetParent(b->GetTransform()); break;
        case 2: what = "to root"; if (a) a->GetTransform()->SetParent(nullptr); break;
        case 3: what = "sibling"; if (a) a->GetTransform()->SetSiblingIndex(static_cast<int>(random() % 4)); break;
        case 4: what = "active"; if (a) a->SetActive(!a->ActiveSelf()); break;
        case 5: what = "enable"; if (a && a->GetComponent<Probe>()) a->GetComponent<Probe>()->SetEnabled(random() % 2); break;
        case 6: what = "add probe"; if (a) a->AddComponent<Probe>(); break;
        case 7: what = "destroy probe"; if (a && a->GetComponent<Probe>()) w.Destroy(a->GetComponent<Probe>()); break;
        case 8: what = "destroy"; if (a) w.Destroy(a); break;
        case 9: what = "flush"; w.FlushDestroyed(); break;
        case 10: {
            what = "dormant";
            GameObject* d = w.CreateObject("dormant", a ? a->GetTransform() : nullptr, false);
            d->AddComponent<Probe>();
            w.CreateObject("dormant child", d->GetTransform(), false)->AddComponent<Probe>();
            if (random() % 2) w.Activate(d);
            else w.DiscardDormant(d);
            break;
        }
        case 11:
            what = "scene";
            if (random() % 4 == 0) w.UnloadScene(w.ActiveSceneId());
            w.SetActiveSceneId(static_cast<int>(random() % 3));
            break;
        }
        for (bool inactive : {false, true}) {
            ASSERT_EQ(Kept(w, inactive), Walked(w, inactive)) << "step " << step << " (" << what << "), inactive " << inactive;
            ProbeBase* first = w.FindObjectOfType<ProbeBase>(inactive);
            ASSERT_EQ(w.FindObjectOfType<Probe>(inactive), first) << "step " << step << " (" << what << ")";
        }
        for (auto& h : objects) {
            if (!h) continue;
            bool holds = false;
            for (auto& c : h->Components()) holds = holds || dynamic_cast<Probe*>(c.get());
            ASSERT_EQ(w.MightHold<Probe>(h.Get()), holds) << "step " << step << " (" << what << "), " << h->Name();
        }
    }
}

TEST(KeptLookups, MainCameraIsTheFirstTaggedEnabledCameraInSceneOrderElseTheFirstEnabled) {
    test::TestRuntime rt;
    World& w = rt.World();
    EXPECT_EQ(Camera::Main(), nullptr);
    GameObject* holder = w.CreateObject("holder");
    Camera* plain = w.CreateObject("plain", holder->GetTransform())->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), plain) << "no tagged camera: the first enabled one";
    GameObject* a = w.CreateObject("a", holder->GetTransform());
    GameObject* b = w.CreateObject("b", holder->GetTransform());
    a->SetTag("MainCamera");
    b->SetTag("MainCamera");
    Camera* second = b->AddComponent<Camera>();  // attached first, placed second
    Camera* first = a->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), first);
    b->GetTransform()->SetSiblingIndex(0);
    EXPECT_EQ(Camera::Main(), second) << "moved ahead of the other";
    second->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first);
    a->SetActive(false);
    EXPECT_EQ(Camera::Main(), plain) << "no tagged camera is on: the first enabled one";
    w.Destroy(plain->GetGameObject());
    EXPECT_EQ(Camera::Main(), nullptr) << "a destroyed camera is not the main one even before it goes";
    second->SetEnabled(true);
    EXPECT_EQ(Camera::Main(), second);
    w.UnloadScene(holder->SceneId());
    EXPECT_EQ(Camera::Main(), nullptr) << "the scene's cameras went with it";
}

TEST(KeptLookups, ACameraOfTheSameActivationCountsBeforeItWakes) {
    test::TestRuntime rt;
    World& w = rt.World();
    Camera::Main();  // the world keeps cameras from here on
    GameObject* root = w.CreateObject("root", nullptr, false);
    auto* reader = root->AddComponent<MainCameraReader>();
    Camera* camera = w.CreateObject("camera", root->GetTransform(), false)->AddComponent<Camera>();
    w.Activate(root);
    EXPECT_EQ(reader->seen, camera);
}

TEST(KeptLookups, ActiveCanvasesFollowSwitchesOrderAndDestruction) {
    test::TestRuntime rt;
    World& w = rt.World();
    GameObject* screen = w.CreateObject("screen");
    Canvas* hud = w.CreateObject("hud", screen->GetTransform())->AddComponent<Canvas>();
    Canvas* popup = w.CreateObject("popup", screen->GetTransform())->AddComponent<Canvas>();
    Canvas* nested = w.CreateObject("nested", hud->GetTransform())->AddComponent<Canvas>();
    using List = std::vector<Canvas*>;
    EXPECT_EQ(Canvas::ActiveCanvases(), (List{hud, nested, popup}));
    hud->SetEnabled(false);
    EXPECT_EQ(Canvas::ActiveCanvases(), (List{nested, popup}));
    hud->SetEnabled(true);
    popup->GetTransform()->SetAsFirstSibling();
    EXPECT_EQ(Canvas::ActiveCanvases(), (List{popup, hud, nested}));
    hud->GetGameObject()->SetActive(false);
    EXPECT_EQ(Canvas::ActiveCanvases(), (List{popup}));
    hud->GetGameObject()->SetActive(true);
    w.Destroy(nested);
    EXPECT_EQ(Canvas::ActiveCanvases(), (List{popup, hud}));
    rt.Frames(1);
    Canvas* late = w.CreateObject("late")->AddComponent<Canvas>();
    EXPECT_EQ(Canvas::ActiveCanvases(), (List{popup, hud, late}));
}
