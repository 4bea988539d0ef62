/*
 * Frames a rectangular view with a perspective camera and plays the transitions, shakes and
 * flashes requested through GlobalCamMan. FramingFor collects the poses, ComputeFraming turns them
 * into a position, rotation and field of view, and Apply writes these to the camera, either at
 * once or step by step from the Covering routine. Shake and flash run as routines of their own,
 * and a new one replaces the one before it. The view component supplies its size through its scale
 * and can also be aligned to the main camera, or the camera to it.
 */
#include "kit/camera/QCamera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiImage.h"
#include "kit/core/CompactRoutines.h"
#include "kit/tween/MotionEquations.h"

namespace QUtilities {

namespace {

// Fields of view are kept in degrees, while std::tan and std::atan work in radians.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// The kit's power easings (the camera's transition and the flash fade use power 2).
float EaseIn(float t, int power) {
    return NorvoKit::MotionEquations::GetEaseFloat(t, NorvoKit::MotionType::EaseIn,
                                                   NorvoKit::EasingEquationsParameters(NorvoKit::EasingEquationsParameters::EaseInOutParameters(power)));
}
float EaseInOut(float t, int power) {
    return NorvoKit::MotionEquations::GetEaseFloat(t, NorvoKit::MotionType::EaseInOut,
                                                   NorvoKit::EasingEquationsParameters(NorvoKit::EasingEquationsParameters::EaseInOutParameters(power)));
}

// A corner belongs to two sides. ComputeFraming asks only about the axis that has a margin, so
// TopLeft acts as Top when the margin is above and below, and as Left when it is at the sides.
bool IsTopSide(QCamera::Pivot p) {
    return p == QCamera::Pivot::Top || p == QCamera::Pivot::TopLeft || p == QCamera::Pivot::TopRight;
}
bool IsBottomSide(QCamera::Pivot p) {
    return p == QCamera::Pivot::Bottom || p == QCamera::Pivot::BottomLeft || p == QCamera::Pivot::BottomRight;
}
bool IsLeftSide(QCamera::Pivot p) {
    return p == QCamera::Pivot::Left || p == QCamera::Pivot::TopLeft || p == QCamera::Pivot::BottomLeft;
}
bool IsRightSide(QCamera::Pivot p) {
    return p == QCamera::Pivot::Right || p == QCamera::Pivot::TopRight || p == QCamera::Pivot::BottomRight;
}

float ScreenAspect() {
    // The casts keep the fraction: 1920 by 1080 gives about 1.78, where a whole-number division
    // would give 1.
    return static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height());
}

}  // namespace

QCamera::Framing QCamera::ComputeFraming(const CameraPose& camera, const ViewPose& view, AdaptionType adaption,
                                         CoveringType covering, Pivot pivot) {
    using engine::Vector3;
    const Vector3 forward = view.rotation * Vector3::Forward();
    const Vector3 up = view.rotation * Vector3::Up();
    const Vector3 right = view.rotation * Vector3::Right();

    Framing f;
    f.position = camera.position;
    // The view's forward points towards the camera, so the camera looks along its opposite. World
    // up keeps the camera level even when the view is rolled.
    f.rotation = engine::Quaternion::LookRotation(-forward, Vector3::Up());
    f.fieldOfView = camera.fieldOfView;

    const float A = camera.aspect;
    const float w = view.width;
    const float h = view.height;
    const float viewAspect = w / h;
    // In FoV mode this current distance is kept, though the camera is still moved onto the view's
    // axis; in Pos mode adapt replaces it.
    float d = Vector3::Distance(camera.position, view.position);
    const bool fit = covering == CoveringType::FitInside;
    const bool envelope = covering == CoveringType::Envelope;

    // Sets the distance (Pos) or the field of view (FoV) that shows `halfExtent` above and below
    // the frame's centre.
    auto adapt = [&](float halfExtent) {
        // Both cases solve tan(fov / 2) = halfExtent / d. For a half extent of 6, a 60 degree
        // field of view needs a distance of about 10.4, while a fixed distance of 6 needs 90
        // degrees.
        if (adaption == AdaptionType::Pos)
            d = halfExtent / std::tan(camera.fieldOfView * kDegToRad / 2);
        else
            f.fieldOfView = 2 * std::atan(halfExtent / d) / kDegToRad;
    };
    auto notDeveloped = [] { engine::Log::Error("FitInside is not developed yet!"); };

    // Example: a 16 by 9 view on a 4:3 screen. Envelope takes this branch as 1.33 is below 1.78:
    // the frame is 16 wide and F = 12 high, leaving a margin of s = 1.5 above and below. FitInside
    // takes the other branch: the frame is 9 high and 12 wide, cropping 2 from each side.
    if ((A > viewAspect && fit) || (A < viewAspect && envelope)) {
        // The frame is as wide as the view: margin or crop above and below.
        const float F = w / A;
        adapt(F / 2);
        const float s = std::fabs(F - h) / 2;
        if (IsTopSide(pivot)) {
            // Lowering the camera by s puts the frame's top edge on the view's top edge: in the
            // example above, -1.5 + 6 = 4.5, half the view's height.
            if (envelope) f.position = view.position + forward * d - up * s;
            else notDeveloped();
        } else if (IsBottomSide(pivot)) {
            if (envelope) f.position = view.position + forward * d + up * s;
            else notDeveloped();
        } else {
            f.position = view.position + forward * d;
        }
    } else {
        // The frame is as tall as the view: margin or crop left and right.
        adapt(h / 2);
        const float s = std::fabs(A * h - w) / 2;
        if (IsLeftSide(pivot)) {
            // Left and right are the view's own. As the camera faces the view, the view's right
            // axis points to the camera's left.
            if (envelope) f.position = view.position + forward * d + right * s;
            else notDeveloped();
        } else if (IsRightSide(pivot)) {
            if (envelope) f.position = view.position + forward * d - right * s;
            else notDeveloped();
        } else {
            f.position = view.position + forward * d;
        }
    }
    return f;
}

void QCamera::Awake() {
    if (!myCam.Get()) myCam = GetComponent<engine::Camera>();
    if (QCameraView* v = initialView.Get()) CoverView(v, 0, 0, {});
    // Read after the initial view has been applied, so the shake's base is the framed position and
    // not the one the object was placed at.
    normalPos = GetTransform()->Position();
    // The event pointers are dereferenced just below, so they have to exist first; the call does
    // nothing if another camera has already made them.
    GlobalCamMan::Initialize();
    changeViewListener_ = GlobalCamMan::OnChangeView->AddListener(this, &QCamera::OnChangeViewRequested);
    shakeListener_ = GlobalCamMan::OnShake->AddListener(this, &QCamera::OnShakeRequested);
    flashListener_ = GlobalCamMan::OnFlash->AddListener(this, &QCamera::OnFlashRequested);
}

void QCamera::OnDestroy() {
    // The events outlive this camera, so its listeners must be removed or a later request would
    // call into a destroyed object.
    if (GlobalCamMan::OnChangeView) GlobalCamMan::OnChangeView->RemoveListener(changeViewListener_);
    if (GlobalCamMan::OnShake) GlobalCamMan::OnShake->RemoveListener(shakeListener_);
    if (GlobalCamMan::OnFlash) GlobalCamMan::OnFlash->RemoveListener(flashListener_);
}

// The view must not be null; both callers check it. Without a camera component the field of view
// stays at the CameraPose default.
QCamera::Framing QCamera::FramingFor(QCameraView* view) const {
    engine::Transform* t = GetTransform();
    CameraPose cam;
    cam.position = t->Position();
    cam.aspect = ScreenAspect();
    if (engine::Camera* c = myCam.Get()) cam.fieldOfView = c->fieldOfView;
    ViewPose v;
    v.position = view->GetTransform()->Position();
    v.rotation = view->GetTransform()->Rotation();
    v.width = view->Width();
    v.height = view->Height();
    return ComputeFraming(cam, v, camAdaptionType, view->CoveringType(), view->Pivot());
}

void QCamera::Apply(const Framing& f) {
    GetTransform()->SetPositionAndRotation(f.position, f.rotation);
    if (engine::Camera* c = myCam.Get()) c->fieldOfView = f.fieldOfView;
}

void QCamera::CoverView(QCameraView* view, float delay, float duration, std::function<void()> onReachedView) {
    if (!view) return;
    // The target is computed once, before any delay, so a view that moves during the delay or the
    // transition is not followed.
    const Framing target = FramingFor(view);
    if (delay > 0 || duration > 0.001f) {
        engine::Transform* t = GetTransform();
        const float startFov = myCam.Get() ? myCam.Get()->fieldOfView : target.fieldOfView;
        // Stopping the earlier transition also means that its onReachedView is never run.
        StopRoutine(coveringEnum);
        coveringEnum = StartRoutine(
            Covering(t->Position(), t->Rotation(), startFov, target, delay, duration, std::move(onReachedView)));
        return;
    }
    Apply(target);
    // On this path the callback runs before CoverView returns.
    if (onReachedView) onReachedView();
}

void QCamera::CoverViewEditor(QCameraView* view) {
    if (view) Apply(FramingFor(view));
}

engine::Routine QCamera::Covering(engine::Vector3 startPos, engine::Quaternion startRot, float startFov,
                                  Framing target, float delay, float duration, std::function<void()> onReachedView) {
    co_await NorvoKit::CompactRoutines::CompactRoutine(delay, duration, [this, startPos, startRot, startFov, target](float p) {
        const float e = EaseInOut(p, 2);
        Framing now;
        now.position = engine::Vector3::Lerp(startPos, target.position, e);
        now.rotation = engine::Quaternion::LerpUnclamped(startRot, target.rotation, e);
        // Example: from 60 to 40 degrees at e = 0.25 the field of view is 55.
        now.fieldOfView = startFov + (target.fieldOfView - startFov) * e;
        Apply(now);
    });
    // Lands exactly on the target, whatever progress value the last step had, before the callback
    // is told that the view is reached.
    Apply(target);
    if (onReachedView) onReachedView();
}

void QCamera::Shake(float power, float duration) {
    StopRoutine(shakingEnum);
    shakingEnum = StartRoutine(Shaking(power, duration));
}

engine::Routine QCamera::Shaking(float power, float duration) {
    engine::Transform* t = GetTransform();
    float elapsed = 0;
    while (elapsed < duration) {
        // Each offset is added to normalPos and not to the current position, so offsets never add
        // up, even when a new shake interrupts another.
        t->SetPosition(normalPos + engine::Vector3{engine::Random::Range(-power, power), engine::Random::Range(-power, power),
                                                   engine::Random::Range(-power, power)});
        co_await engine::NextFrame{};
        elapsed += engine::Time::DeltaTime();
    }
    t->SetPosition(normalPos);
}

void QCamera::Flash(const GlobalCamMan::FlashData& data) {
    StopRoutine(flashingEnum);
    flashingEnum = StartRoutine(Flashing(data));
}

// The data is taken by value: the routine outlives the event call that passed it by reference, and
// its copy lives in the coroutine frame. The image can be destroyed during a wait, so after the
// first one it is reached only through the handle.
engine::Routine QCamera::Flashing(GlobalCamMan::FlashData data) {
    engine::UiImage* image = flasher.Get();
    if (!image) co_return;
    engine::Handle<engine::UiImage> handle(image);
    auto setAlpha = [&handle, &data](float a) {
        if (engine::UiImage* img = handle.Get()) img->color = engine::Color{data.Color.r, data.Color.g, data.Color.b, a};
    };
    // Cleared before the object is activated, so the colour left by an interrupted flash does not
    // show.
    setAlpha(0);
    image->GetGameObject()->SetActive(true);
    if (data.ShowDuration > 0) {
        float elapsed = 0;
        while (elapsed < data.ShowDuration) {
            // A linear rise: with Power 0.8 and ShowDuration 0.5, the alpha after 0.25 seconds is
            // 0.4.
            setAlpha(data.Power * (elapsed / data.ShowDuration));
            co_await engine::NextFrame{};
            elapsed += engine::Time::DeltaTime();
        }
    }
    // The loop ends without writing the full value, and a zero ShowDuration skips it, so the peak
    // is set here.
    setAlpha(data.Power);
    if (data.VisibleDuration > 0) co_await engine::WaitForSeconds(data.VisibleDuration);
    if (data.HideDuration > 0) {
        float elapsed = 0;
        while (elapsed < data.HideDuration) {
            // Falls from Power to 0, slowly at first: with Power 0.8, an eased value of 0.25 gives
            // 0.6.
            setAlpha(data.Power + (0 - data.Power) * EaseIn(elapsed / data.HideDuration, 2));
            co_await engine::NextFrame{};
            elapsed += engine::Time::DeltaTime();
        }
    }
    setAlpha(0);
    if (engine::UiImage* img = handle.Get()) img->GetGameObject()->SetActive(false);
}

void QCamera::OnChangeViewRequested(QCameraView* view, float delay, float duration, std::function<void()> onReachedView) {
    CoverView(view, delay, duration, std::move(onReachedView));
}
void QCamera::OnShakeRequested(float power, float duration) { Shake(power, duration); }
void QCamera::OnFlashRequested(const GlobalCamMan::FlashData& data) { Flash(data); }

// The size is the local scale, so a scaled parent is not taken into account.
float QCameraView::Width() const { return GetTransform()->LocalScale().x; }
float QCameraView::Height() const { return GetTransform()->LocalScale().y; }

void QCameraView::AlignWithMainCamera() {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    engine::Transform* ct = cam->GetTransform();
    engine::Transform* t = GetTransform();
    t->SetPosition(ct->Position() + ct->Forward() * distanceFromCam);
    // Turns the view to face the camera, the orientation ComputeFraming expects.
    t->SetRotation(engine::Quaternion::LookRotation(-ct->Forward(), ct->Up()));
    // The inverse of the Pos distance in ComputeFraming: at distance 10 and 60 degrees the visible
    // height is about 11.5, and on a 16:9 screen the width is about 20.5.
    const float height = 2 * distanceFromCam * std::tan(cam->fieldOfView * kDegToRad / 2);
    t->SetLocalScale({height * ScreenAspect(), height, 1});
}

void QCameraView::AlignCameraWithView() {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    // Applies the framing at once, without a routine or callback; a main camera that has no
    // QCamera is left as it is.
    if (QCamera* q = cam->GetComponent<QCamera>()) q->CoverViewEditor(this);
}

}  // namespace QUtilities

ENGINE_REGISTER(QUtilities::QCamera) {
    using Q = QUtilities::QCamera;
    engine::Registry::DefineEnum<Q::AdaptionType>("QUtilities.QCamera.AdaptionType", {{"Pos", 0}, {"FoV", 1}});
    engine::Registry::DefineEnum<Q::CoveringType>("QUtilities.QCamera.CoveringType", {{"FitInside", 0}, {"Envelope", 1}});
    engine::Registry::DefineEnum<Q::Pivot>("QUtilities.QCamera.Pivot",
                                           {{"Center", 0}, {"Top", 1}, {"Bottom", 2}, {"Left", 3}, {"Right", 4},
                                            {"TopLeft", 5}, {"TopRight", 6}, {"BottomLeft", 7}, {"BottomRight", 8}});
    type.Name("QUtilities.QCamera")
        .Base<engine::Component>()
        .Field("initialView", &Q::initialView, "the view framed at creation (optional)")
        .Field("camAdaptionType", &Q::camAdaptionType, "Pos moves the camera, FoV changes its field of view")
        .Field("flasher", &Q::flasher, "the full-screen flash image")
        .Field("myCam", &Q::myCam, "its own camera (found on the object when empty)");
}

// The coveringType and pivot fields use the enums that QCamera's registration defines.
ENGINE_REGISTER(QUtilities::QCameraView) {
    using V = QUtilities::QCameraView;
    type.Name("QUtilities.QCameraView")
        .Base<engine::Component>()
        .Field("coveringType", &V::coveringType, "FitInside fills the screen, Envelope shows the whole view")
        .Field("pivot", &V::pivot, "the side of the view kept on the frame's edge")
        .Field("distanceFromCam", &V::distanceFromCam, "units in front of the main camera when aligning")
        .Method("AlignWithMainCamera", &V::AlignWithMainCamera)
        .Method("AlignCameraWithView", &V::AlignCameraWithView);
}
