#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Gradient.h"
#include "engine/anim/TimelinePlayer.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "engine/time/Time.h"
#include "support/TestRuntime.h"

using namespace engine;

namespace {

// Records the clip events it is sent, with the game time they arrived at.
class SwingListener : public Component {
public:
    std::vector<std::string> calls;
    std::vector<float> times;
    void Hit(int damage) { Note("Hit:" + std::to_string(damage)); }
    void Cue() { Note("Cue"); }
    void Shout(std::string text) { Note("Shout:" + text); }

private:
    void Note(std::string what) {
        calls.push_back(std::move(what));
        times.push_back(Time::TimeSinceStart());
    }
};

// A second receiver on the same object: both are called.
class SwingCounter : public Component {
public:
    int hits = 0;
    void Hit() { ++hits; }
};

// Sets a look-at request in the animator's look-at pass.
class LookAtSetter : public Component, public AnimatorLookAtReceiver {
public:
    int passes = 0;
    void OnAnimatorLookAt(int layer) override {
        ++passes;
        GetComponent<Animator>()->SetLookAtWeight(0.5f, 0.25f);
        GetComponent<Animator>()->SetLookAtPosition({layer * 1.0f, 2, 3});
    }
};

// Holds a curve and a gradient read from data.
class Fader : public Component {
public:
    AnimationCurve curve;
    Gradient tint;
};

const char* kController = R"({"type": "Engine.AnimatorController",
  "parameters": [{"name": "Swing", "type": "trigger"}, {"name": "Speed", "type": "float"}],
  "clips": [
    {"name": "idle", "length": 1, "loop": true},
    {"name": "swing", "length": 1, "loop": true, "events": [
      {"time": 0.5, "function": "Hit", "int": 7},
      {"time": 0.75, "function": "Cue"},
      {"time": 0.9, "function": "Missing"}]}
  ],
  "layers": [{"name": "Base Layer", "states": [{"name": "Idle", "clip": "idle"}, {"name": "Swing", "clip": "swing"}],
    "transitions": [{"from": "Idle", "to": "Swing", "duration": 0.25,
                     "conditions": [{"parameter": "Swing", "mode": "if"}]}]}]})";

const char* kOverride = R"({"type": "Engine.AnimatorOverrideController", "controller": "Anim/Hero",
  "overrides": [{"original": "swing", "clip": {"name": "bow", "length": 2, "loop": true,
                 "events": [{"time": 0.1, "function": "Shout", "string": "loose"}]}}]})";

class AnimatorScene : public ::testing::Test {
protected:
    void SetUp() override {
        rt.WriteResource("Anim/Hero.asset.json", kController);
        rt.WriteResource("Anim/Bow.asset.json", kOverride);
    }
    GameObject* Make(const std::string& components) {
        rt.WriteResource("Hero.template.json",
                         R"({"root": {"name": "Hero", "components": [)" + components + "]}}");
        GameObject* o = Instantiate(Resources::LoadTemplate("Hero"));
        EXPECT_NE(o, nullptr);
        return o;
    }

    test::TestRuntime rt;
    LogCapture log;
};

}  // namespace

ENGINE_REGISTER(SwingListener) {
    type.Name("Tests.SwingListener")
        .Base<Component>()
        .Method("Hit", &SwingListener::Hit)
        .Method("Cue", &SwingListener::Cue)
        .Method("Shout", &SwingListener::Shout);
}
ENGINE_REGISTER(SwingCounter) { type.Name("Tests.SwingCounter").Base<Component>().Method("Hit", &SwingCounter::Hit); }
ENGINE_REGISTER(LookAtSetter) { type.Name("Tests.LookAtSetter").Base<Component>(); }
ENGINE_REGISTER(Fader) {
    type.Name("Tests.Fader").Base<Component>().Field("curve", &Fader::curve).Field("tint", &Fader::tint);
}

TEST_F(AnimatorScene, ClipEventsCallMethodsByNameAtTheirTimeAndSpeedZeroFreezes) {
    GameObject* hero = Make(R"({"type": "Engine.Animator", "controller": "Anim/Hero"},
                               {"type": "Tests.SwingListener"}, {"type": "Tests.SwingCounter"})");
    auto* animator = hero->GetComponent<Animator>();
    auto* listener = hero->GetComponent<SwingListener>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->RuntimeController(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    animator->SetTrigger(Animator::StringToHash("Swing"));
    rt.Frames(1);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_FALSE(animator->GetBool("Swing")) << "the transition consumed the trigger";
    rt.Frames(15);  // 0.25 s of blending done
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Swing");

    // The swing started one frame in; its Hit event at 0.5 s clip time lands 0.5 s later.
    float swingStart = 1.0f / 60;
    rt.Frames(60);
    ASSERT_GE(listener->calls.size(), 2u);
    EXPECT_EQ(listener->calls[0], "Hit:7");
    EXPECT_NEAR(listener->times[0], swingStart + 0.5f, 1.0f / 60 + 1e-4f);
    EXPECT_EQ(listener->calls[1], "Cue");
    EXPECT_NEAR(listener->times[1], swingStart + 0.75f, 1.0f / 60 + 1e-4f);
    EXPECT_EQ(hero->GetComponent<SwingCounter>()->hits, 1) << "every component with the method is called";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "the unanswered event warns once";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Hero: the animation event \"Missing\" has no method"));

    // Frozen: no clip time passes and no event fires, however long the frame loop runs.
    size_t callsBefore = listener->calls.size();
    float frozenAt = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    animator->speed = 0;
    rt.Frames(180);
    EXPECT_EQ(listener->calls.size(), callsBefore);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, frozenAt);
    animator->speed = 1;
    rt.Frames(60);
    EXPECT_EQ(listener->calls.size(), callsBefore + 2) << "a loop later, Hit and Cue again";
}

// Event methods are resolved once per binding: a receiver added after the first fire is found on
// the next one, and a destroyed receiver is no longer called.
TEST_F(AnimatorScene, ClipEventReceiversFollowTheObjectsComponents) {
    GameObject* hero = Make(R"({"type": "Engine.Animator", "controller": "Anim/Hero"},
                               {"type": "Tests.SwingListener"})");
    auto* animator = hero->GetComponent<Animator>();
    animator->SetTrigger(Animator::StringToHash("Swing"));
    rt.Frames(16 + 60);  // blend in, then one loop of the swing: Hit fired once
    auto* listener = hero->GetComponent<SwingListener>();
    ASSERT_EQ(std::count(listener->calls.begin(), listener->calls.end(), "Hit:7"), 1);

    auto* counter = hero->AddComponent<SwingCounter>();
    ASSERT_NE(counter, nullptr);
    rt.Frames(60);
    EXPECT_EQ(counter->hits, 1) << "the added receiver is resolved on the next fire";
    EXPECT_EQ(std::count(listener->calls.begin(), listener->calls.end(), "Hit:7"), 2);

    World::Current()->Destroy(listener);
    rt.Frames(60);
    EXPECT_EQ(counter->hits, 2) << "the remaining receiver still hears the event";

    // The receiver removed and another put in its place between two fires: the object has as
    // many components as when the names were resolved, but not the same ones.
    World::Current()->Destroy(counter);
    rt.Frames(1);
    auto* replacement = hero->AddComponent<SwingCounter>();
    rt.Frames(60);
    EXPECT_EQ(replacement->hits, 1) << "the component put in the removed one's place hears the event";
}

TEST_F(AnimatorScene, OverrideSwapRebindAndLookAt) {
    GameObject* hero = Make(R"({"type": "Engine.Animator", "controller": "Anim/Hero", "avatar": "Knight"},
                               {"type": "Tests.SwingListener"}, {"type": "Tests.LookAtSetter"})");
    auto* animator = hero->GetComponent<Animator>();
    auto* bow = Resources::Load<RuntimeAnimatorController>("Anim/Bow");
    ASSERT_NE(bow, nullptr);
    ASSERT_NE(bow->Override(), nullptr);
    EXPECT_EQ(bow->Controller(), Resources::Load<RuntimeAnimatorController>("Anim/Hero")->Controller());

    animator->SetFloat("Speed", 2);
    animator->SetRuntimeAnimatorController(bow);
    EXPECT_EQ(animator->GetFloat("Speed"), 0) << "a swap starts from the defaults";
    animator->SetAvatar("Archer");
    EXPECT_EQ(animator->Runtime().Avatar(), "Archer");
    animator->SetTrigger("Swing");
    rt.Frames(1 + 15 + 10);  // into the overridden clip past 0.1 s
    auto* listener = hero->GetComponent<SwingListener>();
    ASSERT_EQ(listener->calls.size(), 1u);
    EXPECT_EQ(listener->calls[0], "Shout:loose");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 2);

    EXPECT_EQ(hero->GetComponent<LookAtSetter>()->passes, 26);
    EXPECT_FLOAT_EQ(animator->GetLookAt().weight, 0.5f);
    EXPECT_FLOAT_EQ(animator->GetLookAt().bodyWeight, 0.25f);
    EXPECT_FLOAT_EQ(animator->GetLookAt().position.y, 2);

    animator->SetFloat("Speed", 3);
    animator->Rebind();
    animator->Advance(0);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Idle");
    EXPECT_EQ(animator->GetFloat("Speed"), 0);
}

// The receivers are found once and kept: those added later, switched off, destroyed, or put in
// the place of another in one frame (the same count of components) are each heard or not as the
// object holds them now.
TEST_F(AnimatorScene, LookAtPassFollowsTheObjectsReceivers) {
    GameObject* hero = Make(R"({"type": "Engine.Animator", "controller": "Anim/Hero"}, {"type": "Tests.SwingCounter"})");
    rt.Frames(3);
    auto* first = hero->AddComponent<LookAtSetter>();
    rt.Frames(2);
    EXPECT_EQ(first->passes, 2) << "a receiver added after the first advances";

    first->SetEnabled(false);
    rt.Frames(1);
    EXPECT_EQ(first->passes, 2) << "a receiver switched off";
    first->SetEnabled(true);

    // Destroyed, and another added in the same frame: the count of components is what it was.
    World::Current()->Destroy(first);
    rt.Frames(1);
    auto* second = hero->AddComponent<LookAtSetter>();
    rt.Frames(2);
    EXPECT_EQ(second->passes, 2);

    // The last component removed and a receiver put in its place in one frame.
    auto* third = hero->AddComponent<SwingCounter>();
    rt.Frames(1);
    World::Current()->Destroy(third);
    rt.Frames(1);
    auto* fourth = hero->AddComponent<LookAtSetter>();
    rt.Frames(1);
    EXPECT_EQ(second->passes, 5);
    EXPECT_EQ(fourth->passes, 1);
}

TEST_F(AnimatorScene, OverrideWithoutBaseIsAnError) {
    rt.WriteResource("Anim/Orphan.asset.json", R"({"type": "Engine.AnimatorOverrideController"})");
    auto* orphan = Resources::Load<RuntimeAnimatorController>("Anim/Orphan");
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->Controller(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Anim/Orphan.asset.json: controller: an override controller needs a base controller"));
    log.Clear();
    // An animator on it simply does not animate.
    GameObject* hero = Make(R"({"type": "Engine.Animator", "controller": "Anim/Orphan"})");
    rt.Frames(3);
    EXPECT_FALSE(hero->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).valid);
}

TEST_F(AnimatorScene, CurveAndGradientFieldsReadAndSurviveACopy) {
    GameObject* o = Make(R"({"type": "Tests.Fader",
        "curve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 2, "inTangent": "inf"}], "postWrap": "loop"},
        "tint": {"mode": "fixed", "colorKeys": [{"color": [1, 0, 0], "time": 0.5}, {"color": [0, 0, 1], "time": 1}],
                 "alphaKeys": [{"alpha": 0.5, "time": 0}]}})");
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    GameObject* copy = Instantiate(o);
    for (GameObject* g : {o, copy}) {
        auto* f = g->GetComponent<Fader>();
        ASSERT_EQ(f->curve.Length(), 2);
        EXPECT_TRUE(std::isinf(f->curve.Keys()[1].inTangent));
        EXPECT_FLOAT_EQ(f->curve.Evaluate(0.5f), 0) << "a stepped segment holds the left value";
        EXPECT_EQ(f->curve.postWrap, CurveWrap::Loop);
        Color c = f->tint.Evaluate(0.25f);
        EXPECT_FLOAT_EQ(c.r, 1);
        EXPECT_FLOAT_EQ(c.a, 0.5f);
        EXPECT_FLOAT_EQ(f->tint.Evaluate(0.75f).b, 1);
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(AnimatorScene, TimelinePlayerEndsOnceAndStopRaisesStopped) {
    rt.WriteResource("Cinematics/Intro.asset.json", R"({"type": "Engine.Timeline", "duration": 0.5})");
    GameObject* o = Make(R"({"type": "Engine.TimelinePlayer", "timeline": "Cinematics/Intro"})");
    auto* player = o->GetComponent<TimelinePlayer>();
    int stops = 0;
    player->stopped.AddListener([&] { ++stops; });
    EXPECT_TRUE(player->IsPlaying()) << "plays on awake";
    EXPECT_FLOAT_EQ(player->Duration(), 0.5f);
    rt.Frames(29);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(stops, 0);
    rt.Frames(2);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(stops, 1);
    EXPECT_FLOAT_EQ(player->Time(), 0);

    player->Play();
    rt.Frames(5);
    player->Stop();
    EXPECT_EQ(stops, 2);
    player->Stop();
    EXPECT_EQ(stops, 2) << "stopping a stopped timeline raises nothing";
}

// An object shown again plays from its default state with default parameters (a chest opened a
// second time runs its opening again), unless the animator is asked to keep its state.
TEST_F(AnimatorScene, DeactivatingRewindsUnlessTheStateIsKept) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "rewound");
        GameObject* hero = Make(R"({"type": "Engine.Animator", "controller": "Anim/Hero"}, {"type": "Tests.SwingListener"})");
        auto* animator = hero->GetComponent<Animator>();
        animator->keepAnimatorStateOnDisable = keep;
        animator->SetFloat("Speed", 3);
        animator->SetTrigger("Swing");
        rt.Frames(30);
        ASSERT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Swing");

        hero->SetActive(false);
        rt.Frames(5);
        hero->SetActive(true);
        rt.Frames(1);
        EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, keep ? "Swing" : "Idle");
        EXPECT_EQ(animator->GetFloat("Speed"), keep ? 3.0f : 0.0f);
        // The event methods stay resolved across the rewind: the swing's Hit still lands.
        auto* listener = hero->GetComponent<SwingListener>();
        listener->calls.clear();
        animator->SetTrigger("Swing");
        rt.Frames(90);
        EXPECT_NE(std::find(listener->calls.begin(), listener->calls.end(), "Hit:7"), listener->calls.end());
    }
}
