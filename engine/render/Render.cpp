#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/WorldDrawer.h"

namespace engine {

Camera* Camera::Main() {
    World* w = World::Current();
    if (!w) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : w->FindObjectsOfType<Camera>()) {
        if (!c->Enabled()) continue;
        if (c->GetGameObject()->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

CameraProjection Camera::Projection(int pixelWidth, int pixelHeight) const {
    CameraProjection p;
    p.fieldOfView = fieldOfView;
    p.orthographic = orthographic;
    p.orthographicSize = orthographicSize;
    p.nearClip = nearClipPlane;
    p.farClip = farClipPlane;
    p.pixelWidth = std::max(1, pixelWidth);
    p.pixelHeight = std::max(1, pixelHeight);
    p.position = GetTransform()->Position();
    p.rotation = GetTransform()->Rotation();
    return p;
}

namespace {

Color Darker(Color c) { return {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a}; }

struct Projected {
    Vector2 screen;
    float depth;
};

Projected Project(const CameraProjection& p, Vector3 world) {
    Vector3 s = p.WorldToScreenPoint(world);
    return {{s.x, s.y}, s.z};
}

// Pixels per world unit at a point, measured along the camera's right axis.
float PixelsPerUnit(const CameraProjection& p, Vector3 at) {
    Vector3 right = p.rotation * Vector3::Right();
    Vector2 a = Project(p, at).screen;
    Vector2 b = Project(p, at + right).screen;
    return (b - a).Magnitude();
}

}  // namespace

int DrawWorld(const World& world, const Camera* camera, int w, int h, DrawList& out) {
    out.Clear(camera ? camera->backgroundColor : Color{0.11f, 0.13f, 0.16f, 1});
    if (!camera) return 0;
    CameraProjection p = camera->Projection(w, h);
    std::vector<ShapeRenderer*> shapes = world.FindObjectsOfType<ShapeRenderer>();
    std::erase_if(shapes, [](ShapeRenderer* s) { return !s->Enabled(); });
    std::stable_sort(shapes.begin(), shapes.end(), [](ShapeRenderer* a, ShapeRenderer* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->GetTransform()->Position().y < b->GetTransform()->Position().y;
    });
    int drawn = 0;
    for (ShapeRenderer* s : shapes) {
        const Transform* t = s->GetTransform();
        Vector3 pos = t->Position();
        Projected c = Project(p, pos);
        if (c.depth <= p.nearClip) continue;  // behind the camera
        Vector3 scale = t->LossyScale();
        float ppu = PixelsPerUnit(p, pos);
        float r = s->radius * std::max(std::abs(scale.x), std::abs(scale.z)) * ppu;
        switch (s->shape) {
            case ShapeKind::Sphere:
            case ShapeKind::Capsule:
                out.Disc(c.screen, r, s->color);
                if (s->outline) out.Ring(c.screen, r, std::max(1.0f, r * 0.15f), Darker(s->color));
                break;
            case ShapeKind::Disc: out.Disc(c.screen, r, s->color); break;
            case ShapeKind::Ring:
                out.Ring(c.screen, r, std::max(1.0f, s->thickness * ppu), s->color);
                break;
            case ShapeKind::Box: {
                Vector3 half = Vector3::Scale(s->size, scale) * 0.5f;
                Quaternion rot = t->Rotation();
                Vector3 top = pos + rot * Vector3{0, half.y, 0};
                Vector2 pts[4];
                const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
                for (int i = 0; i < 4; ++i)
                    pts[i] = Project(p, top + rot * Vector3{half.x * sx[i], 0, half.z * sz[i]}).screen;
                out.Polygon(pts, s->color);
                if (s->outline) out.OutlinePolygon(pts, Darker(s->color), 2);
                break;
            }
        }
        if (s->showFacing) {
            Vector3 tip = pos + t->Forward() * (s->radius * 1.4f);
            out.Line(c.screen, Project(p, tip).screen, Darker(s->color), std::max(2.0f, r * 0.25f));
        }
        ++drawn;
    }
    for (WorldText* text : world.FindObjectsOfType<WorldText>()) {
        if (!text->Enabled() || text->text.empty()) continue;
        Vector3 pos = text->GetTransform()->Position();
        Projected c = Project(p, pos);
        if (c.depth <= p.nearClip) continue;
        float px = text->fontSize * PixelsPerUnit(p, pos);
        TextStyle style;
        style.size = std::max(8.0f, px);
        style.color = text->color;
        style.bold = true;
        style.alignH = TextAlignH::Center;
        style.alignV = TextAlignV::Middle;
        out.Text(text->text, Rect{c.screen.x - 200, c.screen.y - px, 400, px * 2}, style);
    }
    return drawn;
}

}  // namespace engine

ENGINE_REGISTER(engine::Camera) {
    type.Name("Engine.Camera")
        .Base<engine::Component>()
        .Field("fieldOfView", &engine::Camera::fieldOfView, "vertical, degrees")
        .Field("orthographic", &engine::Camera::orthographic)
        .Field("orthographicSize", &engine::Camera::orthographicSize, "half the view's height, units")
        .Field("nearClipPlane", &engine::Camera::nearClipPlane)
        .Field("farClipPlane", &engine::Camera::farClipPlane)
        .Field("backgroundColor", &engine::Camera::backgroundColor);
}

ENGINE_REGISTER(engine::ShapeRenderer) {
    engine::Registry::DefineEnum<engine::ShapeKind>(
        "Engine.ShapeKind", {{"Sphere", 0}, {"Capsule", 1}, {"Box", 2}, {"Ring", 3}, {"Disc", 4}});
    type.Name("Engine.ShapeRenderer")
        .Base<engine::Component>()
        .Field("shape", &engine::ShapeRenderer::shape)
        .Field("color", &engine::ShapeRenderer::color)
        .Field("radius", &engine::ShapeRenderer::radius, "units")
        .Field("size", &engine::ShapeRenderer::size, "box size, units")
        .Field("thickness", &engine::ShapeRenderer::thickness, "ring width, units")
        .Field("outline", &engine::ShapeRenderer::outline)
        .Field("showFacing", &engine::ShapeRenderer::showFacing)
        .Field("sortingOrder", &engine::ShapeRenderer::sortingOrder);
}

ENGINE_REGISTER(engine::WorldText) {
    type.Name("Engine.WorldText")
        .Base<engine::Component>()
        .Field("text", &engine::WorldText::text)
        .Field("color", &engine::WorldText::color)
        .Field("fontSize", &engine::WorldText::fontSize, "world units of a line's height");
}
