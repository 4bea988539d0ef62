/*
 * Plays scale and transform motions frame by frame in a test world and reads the transform between
 * stretches. A motion is driven either directly, through Initialize and Play, or as a component
 * that begins once its object is active. Several tests create the object inactive, fill in the
 * component's fields and then call Activate, because activation already acts on those fields.
 * Mid-run expectations follow from linear easing at 60 frames a second, with a tolerance wide
 * enough for a step of drift.
 */
#include <stdexcept>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "kit/tween/ObjectMotion.h"
#include "kit/tween/ScaleMotion.h"
#include "tests/kit/core/KitFixture.h"

using namespace NorvoKit;

namespace {

class Motions : public kittest::KitTest {
protected:
    engine::Transform* Box() { return engine::GameObject::Create("Box")->GetTransform(); }
};

// An empty component; ScaleMotion::Initialize takes it as the host beside the transform to scale.
class Host : public engine::Component {};

TEST_F(Motions, ScaleMotionImmediateOrEasedWithItsEvents) {
    engine::Transform* box = Box();
    Host* host = box->GetGameObject()->AddComponent<Host>();
    ScaleMotion motion(0, 0.5f, EasingType(MotionType::Linear, {}), false, {2, 2, 2});
    int started = 0, ended = 0;
    motion.onStarted.AddListener([&] { ++started; });
    motion.onEnded.AddListener([&] { ++ended; });
    // Initialize supplies the host and the transform, so a Play that comes earlier has to raise
    // logic_error.
    EXPECT_THROW(motion.Play(false), std::logic_error);
    try {
        motion.Stop();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Motion was not initialized.");
    }
    motion.Initialize(host, box);
    motion.Play(true);
    EXPECT_EQ(box->LocalScale(), (engine::Vector3{2, 2, 2}));
    EXPECT_EQ(started + ended, 0) << "an immediate play raises no event";
    EXPECT_FALSE(motion.IsPlaying());

    motion.TargetScale = {4, 4, 4};
    motion.Play(false);
    EXPECT_EQ(started, 1) << "no delay: starts in the same frame";
    EXPECT_TRUE(motion.IsPlaying());
    // 15 frames are 0.25 s, half of the 0.5 s run, so x is halfway from 2 to 4. One frame moves it
    // by about 0.07, which the tolerance covers.
    rt.Frames(15);
    EXPECT_NEAR(box->LocalScale().x, 3.0f, 0.1f);
    rt.Frames(20);
    EXPECT_EQ(box->LocalScale(), (engine::Vector3{4, 4, 4}));
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(motion.IsPlaying());
}

TEST_F(Motions, ScaleMotionControlHideThenShowScalesUpFromWhereItWas) {
    engine::GameObject* label = engine::World::Current()->CreateObject("Label", nullptr, false);
    auto* control = label->AddComponent<ScaleMotionControl>();
    // The target is left empty here: with the fourth argument true, activation fills it with the
    // scale the label has at that moment.
    control->showMotion = ScaleMotion(0, 0.5f, EasingType(MotionType::Linear, {}), true, {});
    control->hideMotion = ScaleMotion(0, 0.5f, EasingType(MotionType::Linear, {}), false, {0, 0, 0});
    engine::World::Current()->Activate(label);
    EXPECT_EQ(label->GetTransform()->LocalScale(), (engine::Vector3{0, 0, 0})) << "prewarmed hidden";
    EXPECT_EQ(control->showMotion.TargetScale, (engine::Vector3{1, 1, 1})) << "the show target is the scale found";
    control->Show(false);
    rt.Frames(15);
    control->Hide(false);
    EXPECT_FALSE(control->showMotion.IsPlaying());
    // The show reached about 0.5 after half its time. Six of the 30 hide frames take a fifth off
    // that, which leaves about 0.4.
    rt.Frames(6);
    const float reached = label->GetTransform()->LocalScale().x;
    EXPECT_LT(reached, 0.5f);
    control->Show(false);
    EXPECT_FALSE(control->hideMotion.IsPlaying());
    // A show that began again from 0 would stand at about 0.03 after one frame, far below the
    // scale reached.
    rt.Frames(1);
    EXPECT_GE(label->GetTransform()->LocalScale().x, reached) << "from the scale reached, not from 0";
    rt.Frames(40);
    EXPECT_EQ(label->GetTransform()->LocalScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_TRUE(control->isVisible);
    control->SwitchVisibility(true);
    EXPECT_EQ(label->GetTransform()->LocalScale(), (engine::Vector3{0, 0, 0}));
}

TEST_F(Motions, PingPongAlternatesAndWaitsAFrameBetweenCycles) {
    engine::GameObject* icon = engine::World::Current()->CreateObject("Icon", nullptr, false);
    auto* pulse = icon->AddComponent<ScaleToScaleMotion>();
    pulse->scaleA = {1, 1, 1};
    pulse->scaleB = {2, 2, 2};
    pulse->easingType = EasingType(MotionType::Linear, {});
    std::vector<float> xs;
    engine::World::Current()->Activate(icon);
    EXPECT_TRUE(pulse->IsPlaying());
    for (int i = 0; i < 70; ++i) {
        rt.Frames(1);
        xs.push_back(icon->GetTransform()->LocalScale().x);
    }
    // Rising for the first half second, then falling.
    EXPECT_NEAR(xs[15], 1.5f, 0.05f);
    EXPECT_FLOAT_EQ(*std::max_element(xs.begin(), xs.end()), 2.0f);
    // The peak lies near index 30, so xs[40] is still around 1.7, while index 69 lies near the low
    // end of the cycle.
    EXPECT_LT(xs.back(), xs[40]);
    pulse->Stop();
    const float kept = icon->GetTransform()->LocalScale().x;
    rt.Frames(10);
    EXPECT_FLOAT_EQ(icon->GetTransform()->LocalScale().x, kept);
    pulse->GoToNormalState();
    EXPECT_EQ(icon->GetTransform()->LocalScale(), (engine::Vector3{1, 1, 1}));
}

TEST_F(Motions, PlayOnAnInactiveObjectWaitsForItsEnable) {
    engine::GameObject* icon = engine::GameObject::Create("Icon");
    auto* pulse = icon->AddComponent<ScaleToScaleMotion>();
    pulse->SetPlayOnEnable(false);
    pulse->wrapMode = WrapMode::Once;
    pulse->scaleB = {3, 3, 3};
    icon->SetActive(false);
    // The inactive object accepts the request and reads as playing, but its scale must not move
    // until it is enabled.
    pulse->Play();
    EXPECT_TRUE(pulse->IsPlaying());
    rt.Frames(40);
    EXPECT_EQ(icon->GetTransform()->LocalScale(), (engine::Vector3{1, 1, 1}));
    pulse->SetPlayOnEnable(true);
    icon->SetActive(true);
    rt.Frames(40);
    EXPECT_FLOAT_EQ(icon->GetTransform()->LocalScale().x, 3.0f) << "one cycle, then it stays";
    // A second wait as long as the first would expose a wrap mode that starts another cycle.
    rt.Frames(40);
    EXPECT_FLOAT_EQ(icon->GetTransform()->LocalScale().x, 3.0f);
}

TEST_F(Motions, TransToTransStartsAtPointAAndTravelsToB) {
    engine::Transform* a = Box();
    engine::Transform* b = Box();
    a->SetPosition({0, 0, 0});
    b->SetPosition({10, 0, 0});
    b->SetLocalScale({2, 2, 2});
    engine::GameObject* mover = engine::World::Current()->CreateObject("Mover", nullptr, false);
    // Away from both points, so the check after Activate passes only if the motion itself moved
    // the object to A.
    mover->GetTransform()->SetPosition({5, 5, 5});
    auto* travel = mover->AddComponent<TransToTransMotion>();
    travel->pointA = a;
    travel->pointB = b;
    travel->wrapMode = WrapMode::Loop;
    travel->easingType = EasingType(MotionType::Linear, {});
    engine::World::Current()->Activate(mover);
    EXPECT_EQ(mover->GetTransform()->Position(), (engine::Vector3{0, 0, 0}));
    rt.Frames(16);
    EXPECT_NEAR(mover->GetTransform()->Position().x, 5.0f, 0.5f);
    EXPECT_NEAR(mover->GetTransform()->LocalScale().x, 1.5f, 0.05f);
    // 36 frames put a looping run about six frames into its second cycle, near x = 2. A ping-pong
    // run would be on its way back from B, still above 5.
    rt.Frames(20);
    EXPECT_LT(mover->GetTransform()->Position().x, 5.0f) << "Loop starts over from A";
}

}  // namespace

// Host lives in the unnamed namespace above, whose names stay visible to the rest of this source
// file.
ENGINE_REGISTER(Host) { type.Name("KitTests.MotionHost").Base<engine::Component>(); }
