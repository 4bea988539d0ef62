#pragma once
// QCamera: frames a perspective camera on an authored rectangle of the scene (a QCameraView), so
// that whatever the screen's aspect ratio the rectangle either fills the screen (cropped on one
// axis) or is shown whole (with margins on one axis, aligned to a chosen side). It moves the
// camera along the view's axis or changes its vertical field of view, at once or over an eased
// transition. The same component shakes the camera around its framed position and flashes a
// full-screen colour; GlobalCamMan relays those requests to it from anywhere.
//
// QCameraView: the authored rectangle. Its local scale x and y are its width and height in world
// units and its forward axis points toward the camera.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "kit/camera/GlobalCamMan.h"

namespace engine {
class Camera;
class UiImage;
}  // namespace engine

namespace QUtilities {

class QCameraView;

class QCamera : public engine::Component {
public:
    enum class AdaptionType { Pos = 0, FoV = 1 };
    // FitInside: the frame lies inside the view (the view fills the screen, cropped on one axis).
    // Envelope: the frame holds the whole view (margins on one axis).
    enum class CoveringType { FitInside = 0, Envelope = 1 };
    // The side of the view that lies on the frame's edge when there is a margin.
    enum class Pivot { Center = 0, Top = 1, Bottom = 2, Left = 3, Right = 4, TopLeft = 5, TopRight = 6, BottomLeft = 7, BottomRight = 8 };

    // The camera's state that framing starts from.
    struct CameraPose {
        engine::Vector3 position;
        float fieldOfView = 60;  // vertical, degrees
        float aspect = 1;        // width / height
    };
    // The view as framing sees it: placement and its width and height (its local scale x and y).
    struct ViewPose {
        engine::Vector3 position;
        engine::Quaternion rotation;
        float width = 1;
        float height = 1;
    };
    // Where framing puts the camera.
    struct Framing {
        engine::Vector3 position;
        engine::Quaternion rotation;
        float fieldOfView = 60;
    };

    engine::Handle<QCameraView> initialView;
    AdaptionType camAdaptionType = AdaptionType::Pos;
    engine::Handle<engine::UiImage> flasher;
    engine::Handle<engine::Camera> myCam;
    engine::Vector3 normalPos;
    engine::RoutineHandle coveringEnum;
    engine::RoutineHandle shakingEnum;
    engine::RoutineHandle flashingEnum;

    // The framing of a view for a camera; pure maths, the rules of CoverView. A side pivot with
    // FitInside logs "FitInside is not developed yet!" and keeps the camera's position.
    static Framing ComputeFraming(const CameraPose& camera, const ViewPose& view, AdaptionType adaption,
                                  CoveringType covering, Pivot pivot);

    void Awake() override;
    void OnDestroy() override;

    // Frames the view: at once when delay is 0 and duration at most 0.001 s, else over an eased
    // transition after `delay` seconds of game time. onReachedView runs once the camera is there.
    void CoverView(QCameraView* view, float delay, float duration, std::function<void()> onReachedView);
    // Frames the view at once, without transition or callback (the authoring action).
    void CoverViewEditor(QCameraView* view);
    // Shakes around normalPos by up to `power` units on each axis for `duration` game seconds.
    void Shake(float power, float duration);
    // Flashes the full-screen colour; replaces a running flash.
    void Flash(const GlobalCamMan::FlashData& data);

private:
    Framing FramingFor(QCameraView* view) const;
    void Apply(const Framing& f);
    engine::Routine Covering(engine::Vector3 startPos, engine::Quaternion startRot, float startFov, Framing target,
                             float delay, float duration, std::function<void()> onReachedView);
    engine::Routine Shaking(float power, float duration);
    engine::Routine Flashing(GlobalCamMan::FlashData data);
    void OnChangeViewRequested(QCameraView* view, float delay, float duration, std::function<void()> onReachedView);
    void OnShakeRequested(float power, float duration);
    void OnFlashRequested(const GlobalCamMan::FlashData& data);
    engine::ListenerId changeViewListener_ = 0;
    engine::ListenerId shakeListener_ = 0;
    engine::ListenerId flashListener_ = 0;
};

class QCameraView : public engine::Component {
public:
    QCamera::CoveringType coveringType = QCamera::CoveringType::Envelope;
    QCamera::Pivot pivot = QCamera::Pivot::Center;
    float distanceFromCam = 5;  // units in front of the main camera, for AlignWithMainCamera

    QCamera::CoveringType CoveringType() const { return coveringType; }
    QCamera::Pivot Pivot() const { return pivot; }
    // Width and height in world units (the local scale's x and y).
    float Width() const;
    float Height() const;

    // Authoring: places the view distanceFromCam in front of the main camera, facing it, sized
    // to fill the camera's frame exactly.
    void AlignWithMainCamera();
    // Authoring: frames this view at once on the main camera's QCamera.
    void AlignCameraWithView();
};

}  // namespace QUtilities
