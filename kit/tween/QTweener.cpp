/*
 * Turns one call into a running animation. A factory takes the caller's tween or one from the pool
 * of its type, hands start and target to Construct, attaches a listener that writes the value
 * where one is needed, and passes the tween to PlayTween, which settles the host and starts the
 * run. That order must hold: Construct clears the listeners of the previous run, so attaching
 * comes after it and before play. The pools, the lent counter and the default host are shared by
 * the whole process.
 */
#include "kit/tween/QTweener.h"

#include <memory>
#include <vector>

#include "engine/core/Launch.h"
#include "engine/core/World.h"
#include "kit/core/NorvoDebugger.h"
#include "kit/tween/RectPlacement.h"

namespace NorvoKit::QTweeners {

engine::Handle<QTweenPlayer> QTweener::tweenPlayer;

namespace {

// One counter for the pools of every type: Take adds one and Give subtracts one, so two colours
// and one vector still out read as 3.
size_t g_lent = 0;

// The tweens factories lend for null arguments, one pool per tween type. A tween goes back to
// the end of the free list when its run is over; the pool never shrinks, so after warm-up a
// fire-and-forget animation allocates nothing.
template <class T>
class TweenPool {
public:
    // Reuses the most recently returned tween and creates one only when the free list is empty.
    static T* Take() {
        auto& p = Instance();
        T* tween;
        if (p.free.empty()) {
            // The vector owns tweens through pointers, so when it grows the tweens themselves stay
            // put and the raw pointers in `free` and in callers' hands remain good.
            p.all.push_back(std::make_unique<T>());
            tween = p.all.back().get();
            // Set once per tween, at creation. Give is a static member of this instantiation, so
            // the tween finds its way back to the pool of its own type.
            tween->SetReleaser(&Give);
        } else {
            tween = p.free.back();
            p.free.pop_back();
        }
        tween->SetInPool(false);
        ++g_lent;
        return tween;
    }

private:
    // The downcast holds because Take installs this Give only on tweens it created as T.
    static void Give(QTween* tween) {
        auto& p = Instance();
        static_cast<T*>(tween)->SetInPool(true);
        p.free.push_back(static_cast<T*>(tween));
        --g_lent;
    }
    // Built on first use, one per T, so the pool exists however early in start-up a factory is
    // called.
    static TweenPool& Instance() {
        static TweenPool pool;
        return pool;
    }
    // `all` owns and `free` only borrows: the difference of their sizes is the number of tweens of
    // this type out on loan.
    std::vector<std::unique_ptr<T>> all;
    std::vector<T*> free;
};

// A caller's own tween passes straight through and is not counted as lent.
template <class T>
T* OrLent(T* tween) {
    return tween ? tween : TweenPool<T>::Take();
}

// Transform animations (position, scale, rotation): read the start, write every step.
template <class Tween, class Value, class Read, class Write>
Tween* TransformValue(Tween* tween, engine::Transform* trans, Value target, float duration, QTweenPlayer* player,
                      Read read, Write write) {
    tween = OrLent(tween);
    // A null transform is not read; the run then starts from a default Value.
    tween->Construct(trans ? read(*trans) : Value{}, target, duration, player);
    tween->SetTarget(trans);
    // The handle is resolved again at each step, because the transform can be destroyed while the
    // run is still going.
    engine::Handle<engine::Transform> handle(trans);
    // The writer is a stateless lambda, made again inside the listener so the capture stays small
    // enough for std::function to keep it without allocating.
    (void)write;
    // Write{} rebuilds the lambda from its type alone, which compiles only for lambdas without
    // captures. Keep the writers passed by the factories capture-free.
    tween->SetOnUpdated([tween, handle] {
        if (engine::Transform* t = handle.Get()) Write{}(*t, tween->CurValue);
    });
    QTweener::PlayTween(tween);
    return tween;
}

template <class Read, class Write>
QTweenVector3* TransformVector(QTweenVector3* tween, engine::Transform* trans, engine::Vector3 target, float duration,
                               QTweenPlayer* player, Read read, Write write) {
    return TransformValue(tween, trans, target, duration, player, read, write);
}

template <class Read, class Write>
QTweenQuaternion* TransformRotation(QTweenQuaternion* tween, engine::Transform* trans, engine::Quaternion target,
                                    float duration, QTweenPlayer* player, Read read, Write write) {
    return TransformValue(tween, trans, target, duration, player, read, write);
}

}  // namespace

size_t QTweener::LentCount() { return g_lent; }

void QTweener::Initialize() {
    engine::World* world = engine::World::Current();
    // Without a current world there is nowhere to put the host, and tweenPlayer stays as it was.
    if (!world) return;
    engine::GameObject* host = world->CreateObject("QTweenPlayer");
    tweenPlayer = host->AddComponent<QTweenPlayer>();
    world->SurviveLoads(host);
}

// Expects a tween that is already constructed. A host given to Construct is kept, and the
// process-wide one only fills the gap.
void QTweener::PlayTween(QTween* tween) {
    if (tween->IsPlaying()) tween->Stop();
    if (!tween->Player()) tween->SetPlayer(tweenPlayer.Get());
    tween->Play();
    tween->ReleaseIfPooled();  // a lent tween that did not start (inactive host) goes straight back
}

QTweenFloat* QTweener::FloatChange(QTweenFloat* tween, float value, float target, float duration,
                                   QTweenPlayer* player) {
    // A float tween cannot come from a pool: its constructor demands a listener, while TweenPool
    // creates with no arguments. Callers that may pass null must check the result before chaining.
    if (!tween) {
        NorvoDebugger::Log("QTweener", "You can't use null float tweens.", NorvoDebugger::LogType::Error);
        return nullptr;
    }
    tween->Construct(value, target, duration, player);
    PlayTween(tween);
    return tween;
}

// No listener is attached here, and play has begun by the time the caller gets the tween back, so
// listeners added to the result hear only later steps.
QTweenColor* QTweener::ChangeColor(QTweenColor* tween, engine::Color color, engine::Color target, float duration,
                                   QTweenPlayer* player) {
    tween = OrLent(tween);
    tween->Construct(color, target, duration, player);
    PlayTween(tween);
    return tween;
}

QTweenVector3* QTweener::Scale(QTweenVector3* tween, engine::Transform* trans, engine::Vector3 target, float duration,
                               QTweenPlayer* player) {
    return TransformVector(
        tween, trans, target, duration, player, [](const engine::Transform& t) { return t.LocalScale(); },
        [](engine::Transform& t, engine::Vector3 v) { t.SetLocalScale(v); });
}

QTweenVector3* QTweener::Move(QTweenVector3* tween, engine::Transform* trans, engine::Vector3 target, float duration,
                              QTweenPlayer* player) {
    return TransformVector(
        tween, trans, target, duration, player, [](const engine::Transform& t) { return t.Position(); },
        [](engine::Transform& t, engine::Vector3 v) { RectPlacement::SetPosition(t, v); });
}

QTweenVector3* QTweener::MoveLocal(QTweenVector3* tween, engine::Transform* trans, engine::Vector3 target,
                                   float duration, QTweenPlayer* player) {
    return TransformVector(
        tween, trans, target, duration, player, [](const engine::Transform& t) { return t.LocalPosition(); },
        [](engine::Transform& t, engine::Vector3 v) { RectPlacement::SetLocalPosition(t, v); });
}

// Blends the three angles as plain numbers. If y reads 350 and the target is 10, halfway gives
// 180: the long way round, not the 20 degree step across zero.
QTweenVector3* QTweener::Euler(QTweenVector3* tween, engine::Transform* trans, engine::Vector3 target, float duration,
                               QTweenPlayer* player) {
    return TransformVector(
        tween, trans, target, duration, player, [](const engine::Transform& t) { return t.Rotation().EulerAngles(); },
        [](engine::Transform& t, engine::Vector3 v) { t.SetRotation(engine::Quaternion::Euler(v)); });
}

QTweenVector3* QTweener::EulerLocal(QTweenVector3* tween, engine::Transform* trans, engine::Vector3 target,
                                    float duration, QTweenPlayer* player) {
    return TransformVector(
        tween, trans, target, duration, player,
        [](const engine::Transform& t) { return t.LocalRotation().EulerAngles(); },
        [](engine::Transform& t, engine::Vector3 v) { t.SetLocalRotation(engine::Quaternion::Euler(v)); });
}

// Blends orientations instead of angles. A quaternion does not count turns, so a spin of several
// turns needs the Euler factories.
QTweenQuaternion* QTweener::Rotate(QTweenQuaternion* tween, engine::Transform* trans, engine::Quaternion target,
                                   float duration, QTweenPlayer* player) {
    return TransformRotation(
        tween, trans, target, duration, player, [](const engine::Transform& t) { return t.Rotation(); },
        [](engine::Transform& t, engine::Quaternion q) { t.SetRotation(q); });
}

QTweenQuaternion* QTweener::RotateLocal(QTweenQuaternion* tween, engine::Transform* trans, engine::Quaternion target,
                                        float duration, QTweenPlayer* player) {
    return TransformRotation(
        tween, trans, target, duration, player, [](const engine::Transform& t) { return t.LocalRotation(); },
        [](engine::Transform& t, engine::Quaternion q) { t.SetLocalRotation(q); });
}

QTweenRect* QTweener::RTAdaptRect(QTweenRect* tween, engine::RectTransform* rt, engine::RectTransform* targetRT,
                                  float duration, QTweenPlayer* player) {
    tween = OrLent(tween);
    tween->Construct(rt, targetRT, duration, player);
    // Construct has returned early in this case, leaving the tween without a new set-up, so it
    // must not be played; a lent one goes back to its pool. No listener is attached in this
    // factory because QTweenRect writes the rectangle itself.
    if (!rt) {
        tween->ReleaseIfPooled();
        return tween;
    }
    PlayTween(tween);
    return tween;
}

QTweenColor* QTweener::ChangeImageColor(QTweenColor* tween, engine::UiImage* image, engine::Color target,
                                        float duration, QTweenPlayer* player) {
    tween = OrLent(tween);
    // With no image the start equals the target, so the colour stays constant for the run.
    tween->Construct(image ? image->color : target, target, duration, player);
    tween->SetTarget(image);
    engine::Handle<engine::UiImage> handle(image);
    tween->SetOnUpdated([tween, handle] {
        if (engine::UiImage* i = handle.Get()) i->color = tween->CurColor;
    });
    PlayTween(tween);
    return tween;
}

namespace {
// The initializer is what matters: it registers the launch hook during static initialization, and
// the variable itself is not read.
[[maybe_unused]] const bool registered =
    engine::LaunchHooks::Register(engine::LaunchStage::BeforeSceneLoad, &QTweener::Initialize, "QTweener.Initialize");
}

}  // namespace NorvoKit::QTweeners
