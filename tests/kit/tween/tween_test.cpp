/*
 * Exercises the tween types, the factories that start them and the UI components built on them,
 * all on one process-wide host. A tween is given its start, target, duration and host by Construct
 * or by a factory, then the host advances it frame by frame, and each step writes a value and
 * raises the updated event. A run ends by completing, by being stopped, or silently when its host
 * is disabled. The fixture gathers values and event counts in shared fields, and the tests compare
 * them with frame counts worked out from the durations. The UI tests add a check that a moved rect
 * keeps its place after the layout recomputes it.
 */
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "kit/tween/QTweener.h"
#include "kit/tween/QTweenerExtentions.h"
#include "kit/tween/RectToRect.h"
#include "kit/tween/ToggleWithMotion.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "tests/kit/core/KitFixture.h"

using namespace NorvoKit;
using namespace NorvoKit::QTweeners;

namespace {

// A headless run with the process-wide tween host made as at launch; frames are 1/60 s.
class Tweens : public kittest::KitTest {
protected:
    // Initialize has to come first, since it makes the player that host then points to. The
    // pointer is borrowed, not owned.
    Tweens() {
        QTweener::Initialize();
        host = QTweener::tweenPlayer.Get();
    }
    // The time scale outlives a test, so one that froze the clock would otherwise leave scaled
    // tweens stuck in the next.
    ~Tweens() override { engine::Time::SetTimeScale(1); }
    // A float tween that records every value it is given.
    QTweenFloat MakeFloat() {
        // The listener captures this, so the tween must not outlive the fixture. Tweens made here
        // share one values vector, and a test that uses two of them clears it in between.
        return QTweenFloat([this](float v) { values.push_back(v); });
    }
    // Adds to the listeners already present. Call it after a factory, not before: a factory resets
    // the events and would drop these counters.
    void Count(QTween& tween) {
        tween.OnUpdated().AddListener([this] { ++updated; });
        tween.OnCompleted().AddListener([this] { ++completed; });
        tween.OnTerminated().AddListener([this] { ++stopped; });
    }
    QTweenPlayer* host = nullptr;
    std::vector<float> values;
    int updated = 0, completed = 0, stopped = 0;
};

TEST_F(Tweens, DelayThenEasedRunEndingExactlyOnTheTarget) {
    QTweenFloat tween = MakeFloat();
    tween.Construct(0, 10, 0.5f, host);
    tween.SetDelay(0.25f)->SetEasingType(MotionType::EaseIn);
    Count(tween);
    // Starts at -1 so that an event that is never raised fails the check below.
    int64_t actualStartFrame = -1;
    tween.OnActualStart().AddListener([&] { actualStartFrame = engine::Time::FrameCount(); });
    tween.Play();
    EXPECT_TRUE(tween.IsPlaying());
    EXPECT_TRUE(values.empty()) << "nothing is applied during the delay";
    // The delay of 0.25 s is 15 frames, so after 14 nothing may have been written yet.
    rt.Frames(14);
    EXPECT_TRUE(values.empty());
    rt.Frames(2);  // the delay of 15 frames is over: the run starts at progress 0
    ASSERT_FALSE(values.empty());
    EXPECT_GE(actualStartFrame, 15) << "the actual start comes when the delay ends";
    EXPECT_FLOAT_EQ(values.front(), 0.0f);
    // The run itself takes 30 frames; the spare ones show that it stops by itself and lands on 10
    // exactly.
    rt.Frames(40);
    EXPECT_FLOAT_EQ(values.back(), 10.0f);
    EXPECT_FLOAT_EQ(tween.CurValue, 10.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(stopped, 0);
    EXPECT_FALSE(tween.IsPlaying());
    // Each step writes one value and raises one update, so the two counts have to agree.
    EXPECT_EQ(updated, static_cast<int>(values.size()));
    for (size_t i = 1; i < values.size(); ++i) EXPECT_GE(values[i], values[i - 1]);
    // Ease-in squares the progress: halfway through, 0.5 becomes 0.25, so the value is near 2.5
    // where linear would give 5.
    EXPECT_LT(values[values.size() / 2], 5.0f) << "ease-in lags behind linear in the middle";
    EXPECT_EQ(host->RunningCount(), 0u);
}

TEST_F(Tweens, ScaledTweenWaitsAtTimeScaleZeroWhileRealTimeOneRuns) {
    QTweenFloat scaled = MakeFloat();
    QTweenVector3 real;
    scaled.Construct(0, 1, 0.2f, host);
    real.Construct({}, {1, 1, 1}, 0.2f, host);
    // With unscaled time the delay runs on the real clock too. 0.1 s and 0.2 s make 18 frames,
    // well inside the 30 run below while the time scale is 0.
    real.SetUnscaledTimeUsage(true)->SetDelay(0.1f);
    bool realDone = false;
    real.SetOnCompleted([&] { realDone = true; });
    engine::Time::SetTimeScale(0);
    scaled.Play();
    real.Play();
    rt.Frames(30);
    EXPECT_TRUE(realDone);
    EXPECT_EQ(real.CurValue, (engine::Vector3{1, 1, 1}));
    EXPECT_TRUE(scaled.IsPlaying());
    EXPECT_FLOAT_EQ(scaled.CurValue, 0.0f) << "the game clock did not move";
    engine::Time::SetTimeScale(1);
    // 0.2 s is 12 frames once the clock moves again. The frozen stretch must not count, nor may it
    // have ended the run.
    rt.Frames(20);
    EXPECT_FALSE(scaled.IsPlaying());
    EXPECT_FLOAT_EQ(scaled.CurValue, 1.0f);
}

TEST_F(Tweens, ZeroDurationScrubsToTheEndOnceAfterItsDelay) {
    QTweenFloat now = MakeFloat();
    now.Construct(3, 7, 0, host);
    Count(now);
    now.Play();
    // Play itself applies the target, with no frame run, and the start value 3 is never written.
    EXPECT_EQ(values, (std::vector<float>{7}));
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(now.IsPlaying());

    QTweenFloat later = MakeFloat();
    later.Construct(0, 2, 0, host);
    later.SetDelay(0.1f);
    values.clear();
    later.Play();
    EXPECT_TRUE(values.empty());
    // The delay of 0.1 s is 6 frames, so 8 are enough for the single step.
    rt.Frames(8);
    EXPECT_EQ(values, (std::vector<float>{2}));
}

TEST_F(Tweens, StopRaisesStoppedNeverCompletedAndWorksWhenIdle) {
    QTweenFloat tween = MakeFloat();
    tween.Construct(0, 1, 1, host);
    Count(tween);
    tween.Play();
    rt.Frames(10);
    const size_t seen = values.size();
    tween.Stop();
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(tween.IsPlaying());
    // 90 frames are more than the whole 1 s run, so a step or completion still pending would show
    // up.
    rt.Frames(90);
    EXPECT_EQ(values.size(), seen) << "no step after Stop";
    EXPECT_EQ(completed, 0);
    tween.Stop();
    EXPECT_EQ(stopped, 2) << "stopping an idle tween still reports the stop";
}

TEST_F(Tweens, PlayWithoutAnActiveHostDoesNothing) {
    QTweenFloat tween = MakeFloat();
    // A zero duration would write the target inside Play, as the test above shows, so an empty
    // list straight after the call proves that nothing ran.
    tween.Construct(0, 1, 0, nullptr);
    tween.Play();
    EXPECT_TRUE(values.empty());
    host->GetGameObject()->SetActive(false);
    tween.Construct(0, 1, 0, host);
    tween.Play();
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(tween.IsPlaying());
}

TEST_F(Tweens, DisabledHostDropsItsRunsSilently) {
    QTweenFloat tween = MakeFloat();
    tween.Construct(0, 1, 1, host);
    Count(tween);
    tween.Play();
    rt.Frames(5);
    // Disabling the host discards its runs without telling the tweens. That is why no event comes
    // and IsPlaying stays true until the tween is stopped or played again.
    host->SetEnabled(false);
    const size_t seen = values.size();
    rt.Frames(90);
    EXPECT_EQ(values.size(), seen);
    EXPECT_EQ(completed + stopped, 0) << "the run ends without any event";
    EXPECT_TRUE(tween.IsPlaying()) << "as a routine dropped with its host, the tween still reads as playing";
    host->SetEnabled(true);
    QTweener::PlayTween(&tween);  // stops the dropped run (raising onStopped) and plays again
    EXPECT_EQ(stopped, 1);
    rt.Frames(90);
    EXPECT_EQ(completed, 1);
}

TEST_F(Tweens, ACompletionListenerCanReplayItsOwnTween) {
    QTweenFloat tween = MakeFloat();
    int runs = 0;
    std::function<void()> again = [&] {
        // The factory clears the listeners at each call, so the completion listener has to be set
        // again for the next run. Runs 1 and 2 start another, run 3 does not.
        if (++runs < 3) QTweener::FloatChange(&tween, 0, 1, 0.1f)->SetOnCompleted(again);
    };
    QTweener::FloatChange(&tween, 0, 1, 0.1f)->SetOnCompleted(again);
    // Three runs of 6 frames fit in 40. The checks then show that replaying from inside the
    // completion event leaves neither the tween marked as playing nor an entry on the host.
    rt.Frames(40);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_EQ(host->RunningCount(), 0u);
    EXPECT_FLOAT_EQ(values.back(), 1.0f);
}

TEST_F(Tweens, EaseOutBackOvershootsAndEndsOnTheTarget) {
    QTweenVector3 tween;
    tween.Construct({0, 0, 0}, {1, 2, 3}, 0.5f, host);
    tween.SetEasingType(MotionType::EaseOutBack);
    // The final value cannot show an overshoot, so the highest x is kept during the run. It has to
    // pass the target 1 by more than a twentieth, yet the last step must land on the target
    // exactly.
    float highestX = 0;
    tween.SetOnUpdated([&] { highestX = std::max(highestX, tween.CurValue.x); });
    tween.Play();
    rt.Frames(40);
    EXPECT_GT(highestX, 1.05f);
    EXPECT_EQ(tween.CurValue, (engine::Vector3{1, 2, 3}));
}

TEST_F(Tweens, EasingChangedDuringARunAppliesFromTheNextStep) {
    QTweenFloat tween = MakeFloat();
    tween.Construct(0, 1, 1, host);
    tween.Play();
    rt.Frames(30);  // linear: about 0.5
    EXPECT_NEAR(values.back(), 0.5f, 0.02f);
    tween.SetEasingType(MotionType::EaseIn);
    // Progress carries on and only the curve changes: at about half the time, 0.5 linear becomes
    // roughly 0.26 squared, so the value drops within one frame.
    rt.Frames(1);
    EXPECT_NEAR(values.back(), 0.26f, 0.03f) << "squared from this step on";
}

TEST_F(Tweens, ScaleOnTheProcessHostLendsATweenAndEndsExactly) {
    engine::GameObject* box = engine::GameObject::Create("Box");
    // A null tween makes the factory lend one from a pool, and with the last argument null it runs
    // on the process-wide host.
    QTweenVector3* tween = QTweener::Scale(nullptr, box->GetTransform(), {2, 2, 2}, 0.5f, nullptr);
    ASSERT_NE(tween, nullptr);
    EXPECT_EQ(tween->Player(), host);
    EXPECT_EQ(QTweener::LentCount(), 1u);
    rt.Frames(32);
    EXPECT_EQ(box->GetTransform()->LocalScale(), (engine::Vector3{2, 2, 2}));
    EXPECT_EQ(QTweener::LentCount(), 0u) << "the lent tween went back to its pool";
    // The next fire-and-forget animation reuses it.
    EXPECT_EQ(QTweener::Scale(nullptr, box->GetTransform(), {1, 1, 1}, 0.5f, nullptr), tween);
}

TEST_F(Tweens, ReplayingThroughAFactoryRestartsFromTheCurrentValueWithoutOldListeners) {
    engine::GameObject* box = engine::GameObject::Create("Box");
    QTweenVector3 move;
    int firstDone = 0, firstStopped = 0, secondDone = 0;
    QTweener::Move(&move, box->GetTransform(), {10, 0, 0}, 1, nullptr)
        ->SetOnCompleted([&] { ++firstDone; })
        ->SetOnTerminated([&] { ++firstStopped; });
    rt.Frames(30);
    const float x = box->GetTransform()->Position().x;
    EXPECT_GT(x, 4.0f);
    // Handing the running tween to the factory again starts it from where the box is now, near x =
    // 5, not from the first start. The listeners of the first run are gone, so neither its
    // completion nor its stop is reported.
    QTweener::Move(&move, box->GetTransform(), {0, 5, 0}, 1, nullptr)->SetOnCompleted([&] { ++secondDone; });
    EXPECT_FLOAT_EQ(move.startValue.x, x);
    rt.Frames(70);
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(firstStopped, 0) << "the factory reset the events before it stopped the run";
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(box->GetTransform()->Position(), (engine::Vector3{0, 5, 0}));
}

TEST_F(Tweens, ReplayingInPlaceKeepsTheListenersAndRunsFromTheNewStartToTheNewTarget) {
    engine::GameObject* box = engine::GameObject::Create("Box");
    QTweenVector3 move;
    std::vector<float> seen;
    // Reads the box rather than the tween, so the recorded x also proves that the position was
    // written before this listener ran.
    QTweener::Move(&move, box->GetTransform(), {10, 0, 0}, 1, nullptr)->SetOnUpdated([&] {
        seen.push_back(box->GetTransform()->Position().x);
    });
    // Added after the factory call, whose reset would have removed the counters. A Replay, unlike
    // a factory, leaves them in place.
    Count(move);
    rt.Frames(30);
    const float x = box->GetTransform()->Position().x;
    ASSERT_GT(x, 4.0f);
    seen.clear();
    // Mid-run: the earlier run stops, the new one starts at once from the given start.
    move.Replay({x, 0, 0}, {x, 0, 6}, 0.5f);
    EXPECT_EQ(stopped, 1);
    ASSERT_EQ(seen.size(), 1u) << "the first step runs inside the replay, the writer ahead of the listener";
    EXPECT_FLOAT_EQ(seen[0], x);
    rt.Frames(40);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(box->GetTransform()->Position(), (engine::Vector3{x, 0, 6}));
    // The three are the factory's writer, the recorder above and the counter from Count. A replay
    // that added its writer again would make it four.
    EXPECT_EQ(move.OnUpdated().ListenerCount(), 3u) << "nothing added or removed by a replay";
    // After its end, a replay runs again on the same host.
    move.Replay({0, 0, 0}, {0, 0, -2}, 0.25f);
    rt.Frames(20);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(box->GetTransform()->Position(), (engine::Vector3{0, 0, -2}));
    EXPECT_EQ(host->RunningCount(), 0u);
}

TEST_F(Tweens, ATweenWhoseTransformIsDestroyedStopsWithoutCompleting) {
    engine::GameObject* box = engine::GameObject::Create("Box");
    QTweenVector3 tween;
    QTweenerExtentions::QTweenMoveLocal(box->GetTransform(), &tween, {5, 0, 0}, 1);
    Count(tween);
    rt.Frames(10);
    engine::World::Current()->Destroy(box);
    // Gives the destruction and the tween's next step time to happen. The tween finds its
    // transform gone and stops itself, raising the stopped event once.
    rt.Frames(2);
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_EQ(stopped, 1);
    const int steps = updated;
    rt.Frames(80);
    EXPECT_EQ(updated, steps);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(host->RunningCount(), 0u);
}

TEST_F(Tweens, RotationAndEulerFactoriesWriteTheTransform) {
    engine::GameObject* box = engine::GameObject::Create("Box");
    QTweenQuaternion rotate;
    QTweenerExtentions::QTweenRotate(box->GetTransform(), &rotate, engine::Quaternion::Euler(0, 90, 0), 0.2f);
    rt.Frames(20);
    // Compares by angle, since a quaternion and its negative describe the same rotation and the
    // last digits may be rounded.
    EXPECT_NEAR(engine::Quaternion::Angle(box->GetTransform()->Rotation(), engine::Quaternion::Euler(0, 90, 0)), 0.0f, 0.01f);
    QTweenVector3 euler;
    QTweenerExtentions::QTweenEulerLocal(box->GetTransform(), &euler, {0, 0, 45}, 0.2f);
    rt.Frames(20);
    EXPECT_NEAR(euler.CurValue.z, 45.0f, 1e-4f);
    EXPECT_NEAR(engine::Quaternion::Angle(box->GetTransform()->LocalRotation(), engine::Quaternion::Euler(0, 0, 45)), 0.0f, 0.01f)
        << "each Euler axis is interpolated from the start angles (y starts at 90)";
}

TEST_F(Tweens, FloatChangeRefusesANullTweenAndKeepsItsOwnListener) {
    // The refusal returns null and only logs, so chaining a setter onto the result needs a real
    // tween.
    EXPECT_EQ(QTweener::FloatChange(nullptr, 0, 1, 1), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "QTweener"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "You can't use null float tweens."));
    QTweenFloat tween = MakeFloat();
    tween.SetOnUpdated([] {});
    QTweenerExtentions::QTweenChange(4, &tween, 8, 0.1f)->SetOnCompleted([&] { ++completed; });
    rt.Frames(10);
    EXPECT_FLOAT_EQ(values.back(), 8.0f) << "the value listener of the constructor survives the reset";
    EXPECT_EQ(completed, 1);
    QTweenColor color;
    QTweenerExtentions::QTweenColor(engine::Color::Black(), &color, engine::Color::White(), 0.1f);
    rt.Frames(10);
    EXPECT_EQ(color.CurColor, engine::Color::White());
}

// A canvas-sized root rect with UI rects built under it, as the interface builds them.
class UiTweens : public Tweens {
protected:
    // The root measures 1000 by 1000, which turns anchor fractions in the tests below into easy
    // sizes: 0.01 is 10 units.
    UiTweens() {
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        root = canvas->AddComponent<engine::RectTransform>();
        root->sizeDelta = {1000, 1000};
    }
    // Pass false for activate when a component still has to be added and filled in before its
    // object wakes.
    engine::RectTransform* Rect(const char* name, engine::Vector2 size, engine::Vector2 at = {},
                                bool activate = true) {
        engine::GameObject* o = engine::World::Current()->CreateObject(name, root, activate);
        auto* rect = o->AddComponent<engine::RectTransform>();
        rect->sizeDelta = size;
        rect->anchoredPosition = at;
        // Carries the fields just set over to the transform, so that Position can be read without
        // waiting for a layout pass.
        rect->SyncPlacement();
        return rect;
    }
    engine::RectTransform* root = nullptr;
};

TEST_F(UiTweens, RectFollowsAMovingTargetTakesItsSizeAndStaysAfterTheLayoutSyncs) {
    engine::RectTransform* from = Rect("From", {10, 10});
    engine::RectTransform* to = Rect("To", {40, 20}, {100, 0});
    to->pivot = {0, 0};
    to->SyncPlacement();
    QTweenRect tween;
    // The pivots differ by (0.5, 0.5), from the centre to the corner; times the target's size of
    // 40 by 20 that gives (20, 10).
    QTweenerExtentions::QTweenAdaptRect(from, &tween, to, 0.5f);
    EXPECT_EQ(tween.positionDiff, (engine::Vector3{20, 10, 0})) << "pivot difference times the target's size";
    rt.Frames(10);
    // Moved in mid-run, so the end has to be worked out from the target's live position: 200 + 20
    // = 220.
    to->anchoredPosition = {200, 0};
    rt.Frames(30);
    EXPECT_EQ(from->sizeDelta, (engine::Vector2{40, 20}));
    EXPECT_EQ(from->Position(), (engine::Vector3{220, 10, 0}));
    // The sync places the rect from its anchored fields again. Had the tween written only the
    // world position, the rect would jump back here.
    from->SyncChain();
    EXPECT_EQ(from->Position(), (engine::Vector3{220, 10, 0})) << "the anchored position followed the move";
    EXPECT_EQ(from->anchoredPosition, (engine::Vector2{220, 10}));
}

TEST_F(UiTweens, MovingARectThroughTheTransformFactoriesSurvivesTheLayout) {
    engine::RectTransform* badge = Rect("Badge", {10, 10});
    QTweenerExtentions::QTweenMove(badge, nullptr, {30, -40, 0}, 0.2f);
    rt.Frames(20);
    badge->SyncChain();
    EXPECT_EQ(badge->Position(), (engine::Vector3{30, -40, 0}));
    // A zero duration writes inside the call, so no frame is needed before the sync.
    QTweenerExtentions::QTweenMoveLocal(badge, nullptr, {5, 5, 0}, 0);
    badge->SyncChain();
    EXPECT_EQ(badge->LocalPosition(), (engine::Vector3{5, 5, 0}));
}

TEST_F(UiTweens, ImageColourAndNullRectangle) {
    auto* image = engine::GameObject::Create("Image")->AddComponent<engine::UiImage>();
    image->color = engine::Color::Black();
    QTweenerExtentions::QTweenImageColor(image, nullptr, engine::Color::White(), 0.2f);
    rt.Frames(20);
    EXPECT_EQ(image->color, engine::Color::White());
    QTweenRect rect;
    rect.Construct(nullptr, nullptr, 1, host);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "You're trying to construct a tween with a null rect transform."));
    // Null rects still yield a tween that can be dereferenced, but it is not playing and does not
    // count as lent.
    EXPECT_EQ(QTweener::RTAdaptRect(nullptr, nullptr, nullptr, 1)->IsPlaying(), false);
    EXPECT_EQ(QTweener::LentCount(), 0u);
}

TEST_F(UiTweens, RectToRectTakesItsDefaultPlaceAtOnceThenSlides) {
    engine::RectTransform* placeA = Rect("A", {10, 10}, {-50, 0});
    engine::RectTransform* placeB = Rect("B", {30, 30}, {50, 0});
    engine::RectTransform* mark = Rect("Mark", {10, 20}, {}, false);
    mark->anchorMin = {0, 0};
    // Against the 1000-unit root these anchors give a size of 10 by 20 with a zero sizeDelta.
    // Start gathers them at the centre, after which sizeDelta alone carries the size and can take
    // that of a place.
    mark->anchorMax = {0.01f, 0.02f};  // stretched: its size comes partly from the anchors
    mark->sizeDelta = {0, 0};
    auto* slide = mark->GetGameObject()->AddComponent<UI::RectToRect>();
    slide->rectsPlaces = {placeA, placeB};
    slide->defaultPlace = 1;
    slide->duration = 0.5f;
    engine::World::Current()->Activate(mark->GetGameObject());
    rt.Frames(1);  // Start
    EXPECT_EQ(mark->anchorMin, (engine::Vector2{0.5f, 0.5f}));
    EXPECT_EQ(mark->anchorMax, (engine::Vector2{0.5f, 0.5f}));
    mark->SyncChain();
    EXPECT_EQ(mark->Position(), (engine::Vector3{50, 0, 0})) << "placed at once";
    EXPECT_EQ(mark->sizeDelta, (engine::Vector2{30, 30}));
    slide->GoToRect(0);
    // Half of the 0.5 s slide from 50 to -50 puts the mark near 0.
    rt.Frames(15);
    EXPECT_NEAR(mark->Position().x, 0.0f, 10.0f);
    rt.Frames(20);
    mark->SyncChain();
    EXPECT_EQ(mark->Position(), (engine::Vector3{-50, 0, 0}));

    engine::RectTransform* stay = Rect("Stay", {10, 10}, {7, 7}, false);
    auto* none = stay->GetGameObject()->AddComponent<UI::RectToRect>();
    none->rectsPlaces = {placeA};
    // The list has one place, so index 3 is out of range and the rect keeps the position it was
    // given.
    none->defaultPlace = 3;
    engine::World::Current()->Activate(stay->GetGameObject());
    rt.Frames(2);
    stay->SyncChain();
    EXPECT_EQ(stay->Position(), (engine::Vector3{7, 7, 0})) << "a default place outside the places: stay";
}

TEST_F(UiTweens, SoftAnchorsKeepSizeAndPlace) {
    engine::RectTransform* panel = Rect("Panel", {0, 0}, {10, 20});
    panel->anchorMin = {0.1f, 0.2f};
    panel->anchorMax = {0.3f, 0.6f};
    panel->SyncChain();
    const engine::Vector3 before = panel->Position();
    // The stretched panel is 0.2 x 1000 = 200 wide and 0.4 x 1000 = 400 high with a zero
    // sizeDelta. Gathering the anchors without making up for it would shrink it to nothing.
    UI::RectTransformExtentions::SetAnchorsSoft(panel, {0.5f, 0.5f}, {0.5f, 0.5f});
    panel->SyncChain();
    EXPECT_NEAR(panel->Width(), 200.0f, 1e-3f);
    EXPECT_NEAR(panel->Height(), 400.0f, 1e-3f);
    EXPECT_NEAR(engine::Vector3::Distance(panel->Position(), before), 0.0f, 1e-3f);
}

TEST_F(UiTweens, ToggleSlidesItsMarkShowsItsElementAndReportsEveryValue) {
    engine::RectTransform* off = Rect("Off", {10, 10});
    engine::RectTransform* on = Rect("On", {10, 10}, {20, 0});
    auto* element = Rect("Glow", {10, 10})->GetGameObject()->AddComponent<engine::UIElement>();
    engine::RectTransform* markRect = Rect("Mark", {10, 10}, {}, false);
    auto* slide = markRect->GetGameObject()->AddComponent<UI::RectToRect>();
    slide->rectsPlaces = {off, on};
    // Out of range on purpose: the slide then places nothing by itself, and the position seen
    // after Start comes from the toggle.
    slide->defaultPlace = -1;
    slide->duration = 0.25f;
    auto* toggle = markRect->GetGameObject()->AddComponent<UI::ToggleWithMotion>();
    toggle->checkMarkRTR = slide;
    toggle->onUIE = element;
    std::vector<bool> reported;
    // Added before activation so that the value reported during the prewarm is recorded as well;
    // it is the first true in the final list.
    toggle->OnValueChanged.AddListener([&](bool v) { reported.push_back(v); });
    engine::World::Current()->Activate(markRect->GetGameObject());
    rt.Frames(1);
    EXPECT_TRUE(toggle->IsOn()) << "prewarmed to the default value";
    markRect->SyncChain();
    EXPECT_EQ(markRect->Position(), (engine::Vector3{20, 0, 0}));
    EXPECT_EQ(element->GetState(), engine::UIElement::State::Shown);
    toggle->Switch();
    EXPECT_EQ(element->GetState(), engine::UIElement::State::Hiding) << "animated";
    rt.Frames(40);
    markRect->SyncChain();
    EXPECT_EQ(markRect->Position(), (engine::Vector3{0, 0, 0}));
    EXPECT_FALSE(element->IsVisible());
    toggle->SetValue(false, false);
    EXPECT_EQ(reported, (std::vector<bool>{true, false, false})) << "reported also when unchanged";
}

}  // namespace
