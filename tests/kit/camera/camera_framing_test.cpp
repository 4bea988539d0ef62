#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiImage.h"
#include "kit/camera/QCamera.h"
#include "tests/kit/core/KitFixture.h"

using QUtilities::QCamera;
using QUtilities::QCameraView;
using QUtilities::GlobalCamMan;
using engine::Vector3;

namespace {

constexpr float kRad = 3.14159265358979f / 180.0f;

// A view at the origin facing the camera along -z (its forward axis points at a camera standing on -z).
QCamera::ViewPose View(float w, float h) {
    QCamera::ViewPose v;
    v.position = {0, 0, 0};
    v.rotation = engine::Quaternion::LookRotation(Vector3::Back(), Vector3::Up());
    v.width = w;
    v.height = h;
    return v;
}

class CameraFraming : public kittest::KitTest {
protected:
    ~CameraFraming() override { engine::Screen::Reset(); }
};

}  // namespace

// Cover (FitInside) and fit (Envelope) across aspects, pivots and both adaptions: where the camera
// lands and which field of view it takes.
TEST_F(CameraFraming, CoverAndFitTable) {
    using C = QCamera::CoveringType;
    using P = QCamera::Pivot;
    using A = QCamera::AdaptionType;
    const float fov = 60;
    const float tanHalf = std::tan(fov * kRad / 2);
    struct Case {
        const char* name;
        float aspect, w, h;
        C covering;
        P pivot;
        A adaption;
        float expectDistance;  // along the view's forward (-z) for Pos; the start distance 10 for FoV
        float expectUp;        // offset along the view's up axis
        float expectRight;     // offset along the view's right axis
        float expectFov;
    } cases[] = {
        // 16:9 on a 2 x 1 view, shown whole: the frame is as wide as the view, margins above and below.
        {"envelope centre", 16.f / 9, 2, 1, C::Envelope, P::Center, A::Pos, (2 / (16.f / 9)) / 2 / tanHalf, 0, 0, fov},
        {"envelope top", 16.f / 9, 2, 1, C::Envelope, P::Top, A::Pos, (2 / (16.f / 9)) / 2 / tanHalf,
         -((2 / (16.f / 9)) - 1) / 2, 0, fov},
        {"envelope bottom", 16.f / 9, 2, 1, C::Envelope, P::Bottom, A::Pos, (2 / (16.f / 9)) / 2 / tanHalf,
         ((2 / (16.f / 9)) - 1) / 2, 0, fov},
        // A 2.5 camera covering a 2 x 1 view: as wide as the view, cropped above and below.
        {"cover wide", 2.5f, 2, 1, C::FitInside, P::Center, A::Pos, 0.8f / 2 / tanHalf, 0, 0, fov},
        // A portrait camera on a 2 x 1 view: covering is as tall as the view, fitting as wide.
        {"cover tall", 0.5f, 2, 1, C::FitInside, P::Center, A::Pos, 0.5f / tanHalf, 0, 0, fov},
        {"envelope tall", 0.5f, 2, 1, C::Envelope, P::Center, A::Pos, 2.f / 0.5f / 2 / tanHalf, 0, 0, fov},
        // A wide camera fitting a square view: as tall as the view, margins left and right.
        {"envelope left", 2, 1, 1, C::Envelope, P::Left, A::Pos, 0.5f / tanHalf, 0, (2 - 1) / 2.f, fov},
        {"envelope right", 2, 1, 1, C::Envelope, P::Right, A::Pos, 0.5f / tanHalf, 0, -(2 - 1) / 2.f, fov},
        // FoV adaption keeps the distance (10) and opens the lens to the needed half-extent.
        {"fov envelope", 16.f / 9, 2, 1, C::Envelope, P::Center, A::FoV, 10, 0, 0,
         2 * std::atan((2 / (16.f / 9)) / 2 / 10) / kRad},
        {"fov cover", 0.5f, 2, 1, C::FitInside, P::Center, A::FoV, 10, 0, 0, 2 * std::atan(0.5f / 10) / kRad},
    };
    for (const Case& c : cases) {
        QCamera::CameraPose cam{{0, 0, -10}, fov, c.aspect};
        QCamera::ViewPose view = View(c.w, c.h);
        QCamera::Framing f = QCamera::ComputeFraming(cam, view, c.adaption, c.covering, c.pivot);
        const Vector3 fwd = view.rotation * Vector3::Forward();
        const Vector3 up = view.rotation * Vector3::Up();
        const Vector3 right = view.rotation * Vector3::Right();
        const Vector3 expected = fwd * c.expectDistance + up * c.expectUp + right * c.expectRight;
        EXPECT_NEAR(f.position.x, expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(f.position.y, expected.y, 1e-4f) << c.name;
        EXPECT_NEAR(f.position.z, expected.z, 1e-4f) << c.name;
        EXPECT_NEAR(f.fieldOfView, c.expectFov, 1e-3f) << c.name;
        // The camera always looks along the view's backward axis: at the view.
        const Vector3 look = f.rotation * Vector3::Forward();
        EXPECT_NEAR(look.z, 1, 1e-4f) << c.name;
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// Covering with a side pivot is not supported: the error is logged and the camera stays.
TEST_F(CameraFraming, FitInsideWithSidePivotKeepsPosition) {
    QCamera::CameraPose cam{{1, 2, -7}, 60, 2.5f};
    QCamera::Framing f = QCamera::ComputeFraming(cam, View(2, 1), QCamera::AdaptionType::Pos,
                                                 QCamera::CoveringType::FitInside, QCamera::Pivot::Bottom);
    EXPECT_EQ(f.position, (Vector3{1, 2, -7}));
    EXPECT_THAT(Messages(), testing::Contains("FitInside is not developed yet!"));
}

// The component frames its initial view at creation, applies a zero-length change at once with the
// callback in the same call, eases a timed one, and shakes back to its framed position.
TEST_F(CameraFraming, ComponentFramesTransitionsAndShakes) {
    engine::Screen::SetSize(1920, 1080);
    engine::GameObject* viewObj = engine::GameObject::Create("View");
    viewObj->GetTransform()->SetRotation(engine::Quaternion::LookRotation(Vector3::Back(), Vector3::Up()));
    viewObj->GetTransform()->SetLocalScale({2, 1, 1});
    auto* view = viewObj->AddComponent<QCameraView>();

    engine::GameObject* camObj = engine::GameObject::Create("Cam");
    camObj->GetTransform()->SetPosition({0, 0, -10});
    camObj->AddComponent<engine::Camera>();
    auto* q = camObj->AddComponent<QCamera>();
    const float d = (2 / (1920.f / 1080)) / 2 / std::tan(30 * kRad);
    EXPECT_NEAR(camObj->GetTransform()->Position().z, -10, 1e-4f);  // no initial view set

    int reached = 0;
    q->CoverView(view, 0, 0.001f, [&] { ++reached; });
    EXPECT_EQ(reached, 1);
    EXPECT_NEAR(camObj->GetTransform()->Position().z, -d, 1e-4f);

    // Back far away, then ease in over 0.5 s through the relay.
    camObj->GetTransform()->SetPosition({0, 0, -20});
    GlobalCamMan::ChangeView(view, 0, 0.5f, [&] { ++reached; });
    rt.Frames(15);
    const float mid = camObj->GetTransform()->Position().z;
    EXPECT_GT(mid, -20);
    EXPECT_LT(mid, -d);
    EXPECT_EQ(reached, 1);
    rt.Frames(30);
    EXPECT_EQ(reached, 2);
    EXPECT_NEAR(camObj->GetTransform()->Position().z, -d, 1e-4f);

    q->normalPos = camObj->GetTransform()->Position();
    GlobalCamMan::Shake(0.1f, 0.5f);
    rt.Frames(2);
    EXPECT_NE(camObj->GetTransform()->Position(), q->normalPos);
    rt.Frames(40);
    EXPECT_EQ(camObj->GetTransform()->Position(), q->normalPos);
}

// A flash with no durations shows the flasher at alpha 0 and hides it at once; a timed one peaks
// at its power and ends hidden.
TEST_F(CameraFraming, Flash) {
    engine::GameObject* camObj = engine::GameObject::Create("Cam");
    camObj->AddComponent<engine::Camera>();
    auto* q = camObj->AddComponent<QCamera>();
    engine::GameObject* flashObj = engine::GameObject::Create("Flash");
    auto* image = flashObj->AddComponent<engine::UiImage>();
    flashObj->SetActive(false);
    q->flasher = image;

    GlobalCamMan::FlashData instant;
    instant.Color = engine::Color{1, 0, 0, 1};
    q->Flash(instant);
    EXPECT_FALSE(flashObj->ActiveSelf());
    EXPECT_EQ(image->color.a, 0);
    EXPECT_EQ(image->color.r, 1);

    GlobalCamMan::FlashData timed;
    timed.Power = 0.8f;
    timed.ShowDuration = 0.1f;
    timed.VisibleDuration = 0.1f;
    timed.HideDuration = 0.1f;
    q->Flash(timed);
    EXPECT_TRUE(flashObj->ActiveSelf());
    rt.Frames(9);
    EXPECT_FLOAT_EQ(image->color.a, 0.8f);
    rt.Frames(20);
    EXPECT_FALSE(flashObj->ActiveSelf());
    EXPECT_EQ(image->color.a, 0);
}
