/*
 * Finds the main camera, builds its projection and turns the world's visual components into 2D
 * draw commands. DrawWorld clears the target, then adds shapes, meshes, lines, trails, particles
 * and text in that order, so later kinds cover earlier ones. Each kind is projected point by point
 * with Project, and world sizes become pixels through PixelsPerUnit. There is no depth buffer:
 * what covers what depends only on the order of commands. The registrations at the end expose the
 * components' fields by name.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/MaterialColors.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshDisplay.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/WorldDrawer.h"

namespace engine {

Camera* Camera::Main() {
    World* w = World::Current();
    if (!w) return nullptr;
    // The first enabled camera tagged "MainCamera" in scene order, else the first enabled one;
    // read many times a frame, so from the world's kept cameras rather than a scene walk.
    Camera* firstTagged = nullptr;
    Camera* first = nullptr;
    // Both candidates are kept in one pass. The InSceneOrder tests make the result independent of
    // the order in which the kept cameras are visited.
    w->ForEachKept<Camera>([&](Camera* c) {
        if (!c->Enabled()) return;
        if (c->GetGameObject()->CompareTag("MainCamera") && (!firstTagged || w->InSceneOrder(c, firstTagged))) firstTagged = c;
        if (!first || w->InSceneOrder(c, first)) first = c;
    });
    return firstTagged ? firstTagged : first;
}

CameraProjection Camera::Projection(int pixelWidth, int pixelHeight) const {
    CameraProjection p;
    p.fieldOfView = fieldOfView;
    p.orthographic = orthographic;
    p.orthographicSize = orthographicSize;
    p.nearClip = nearClipPlane;
    p.farClip = farClipPlane;
    // At least one pixel each way, so that a zero-sized target cannot lead to a division by zero
    // in the aspect ratio.
    p.pixelWidth = std::max(1, pixelWidth);
    p.pixelHeight = std::max(1, pixelHeight);
    p.position = GetTransform()->Position();
    p.rotation = GetTransform()->Rotation();
    return p;
}

namespace {

Color Darker(Color c) { return {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a}; }

// A point in pixels plus its depth from the camera. Callers compare depth with nearClip, since the
// screen position of a point behind a perspective camera is meaningless.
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
    // Projects the point and another one unit to its right, and takes the distance between them:
    // (100, 50) and (140, 50) give 40 pixels per unit. The camera's right axis keeps both points
    // at the same depth, so perspective does not distort the measure.
    Vector3 right = p.rotation * Vector3::Right();
    Vector2 a = Project(p, at).screen;
    Vector2 b = Project(p, at + right).screen;
    return (b - a).Magnitude();
}

// Line renderers as segments of their ribbon, each as wide and coloured as its middle.
void DrawLines(const World& world, const CameraProjection& p, DrawList& out) {
    for (const LineRenderer* lr : world.FindObjectsOfType<LineRenderer>()) {
        const LineRendererData& line = lr->line;
        int n = line.PositionCount();
        if (!lr->Enabled() || !line.enabled || n < 2) continue;
        for (int i = 0; i + 1 < n; ++i) {
            Vector3 a = lr->WorldPosition(i), b = lr->WorldPosition(i + 1);
            Projected pa = Project(p, a), pb = Project(p, b);
            // A segment with either end at or before the near plane is left out whole; it is not
            // cut at the plane.
            if (pa.depth <= p.nearClip || pb.depth <= p.nearClip) continue;
            // The middle of segment i as a fraction of the line: three points make two segments,
            // with t = 0.25 and 0.75. The check for n < 2 above keeps the divisor from being zero.
            float t = (i + 0.5f) / static_cast<float>(n - 1);
            // The scale is taken at the segment's midpoint. The floor of one pixel keeps distant
            // lines from vanishing.
            float width = std::max(1.0f, line.WidthAt(t) * PixelsPerUnit(p, (a + b) * 0.5f));
            out.Line(pa.screen, pb.screen, line.ColorAt(t), width);
        }
    }
}

// Trails as strips from the tail to the head, thinning and fading with age.
void DrawTrails(const World& world, const CameraProjection& p, DrawList& out) {
    for (const TrailRenderer* tr : world.FindObjectsOfType<TrailRenderer>()) {
        const TrailData& trail = tr->trail;
        const auto& points = trail.Points();
        if (!tr->Enabled() || points.size() < 2) continue;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            Projected pa = Project(p, points[i].position), pb = Project(p, points[i + 1].position);
            if (pa.depth <= p.nearClip || pb.depth <= p.nearClip) continue;
            float age = (points[i].age + points[i + 1].age) * 0.5f;
            // Age drives both width and colour. With time 1 and ends aged 0.2 and 0.4, t is 0.3,
            // so a trail going from width 1 to 0 is 0.7 wide here. A trail time of zero would
            // divide by zero, so it uses the head's look.
            float t = trail.time > 0 ? std::clamp(age / trail.time, 0.0f, 1.0f) : 0;  // 0 head, 1 tail
            float width = trail.startWidth + (trail.endWidth - trail.startWidth) * t;
            Color c = trail.startColor + (trail.endColor - trail.startColor) * t;
            width = std::max(1.0f, width * PixelsPerUnit(p, points[i].position));
            out.Line(pa.screen, pb.screen, c, width);
        }
    }
}

// Particles as points of their size and colour, one batch per system.
void DrawParticles(const World& world, const CameraProjection& p, DrawList& out) {
    std::vector<DrawPoint> points;
    for (const ParticleSystem* ps : world.FindObjectsOfType<ParticleSystem>()) {
        const ParticleEmitter* e = ps->Emitter();
        if (!ps->Enabled() || !e || e->ParticleCount() == 0) continue;
        // One vector serves all the systems: clearing it drops the last system's points but keeps
        // the memory.
        points.clear();
        for (const ParticleEmitter::Particle& particle : e->Particles()) {
            Vector3 w = e->WorldPosition(particle);
            Projected c = Project(p, w);
            if (c.depth <= p.nearClip) continue;
            points.push_back({c.screen, std::max(1.0f, particle.size * PixelsPerUnit(p, w)), particle.color});
        }
        if (!points.empty()) out.Points(points);
    }
}

// Meshes as translucent filled triangles over the shapes (a field of view sweeping the ground).
void DrawMeshes(const World& world, const CameraProjection& p, DrawList& out) {
    std::vector<MeshDisplay*> meshes = world.FindObjectsOfType<MeshDisplay>();
    // Disabled and empty meshes go before the sort. The sort is stable, so meshes of equal
    // sortingOrder keep the order in which the world returned them.
    std::erase_if(meshes, [](MeshDisplay* m) { return !m->Enabled() || m->mesh.Triangles().empty(); });
    std::stable_sort(meshes.begin(), meshes.end(),
                     [](MeshDisplay* a, MeshDisplay* b) { return a->sortingOrder < b->sortingOrder; });
    for (const MeshDisplay* m : meshes) {
        const Transform* t = m->GetTransform();
        const std::vector<Vector3>& v = m->mesh.Vertices();
        const std::vector<int>& tri = m->mesh.Triangles();
        // Each three indices make one triangle; one or two left over at the end are ignored.
        for (size_t i = 0; i + 2 < tri.size(); i += 3) {
            Vector2 pts[3];
            bool visible = true;
            for (int k = 0; k < 3; ++k) {
                Projected c = Project(p, t->TransformPoint(v[static_cast<size_t>(tri[i + static_cast<size_t>(k)])]));
                // All three corners must lie beyond the near plane, or the triangle is skipped;
                // its neighbours are still drawn.
                visible = visible && c.depth > p.nearClip;
                pts[k] = c.screen;
            }
            if (visible) out.Polygon(pts, m->color);
        }
    }
}

}  // namespace

// Returns the number of shapes drawn; meshes, lines, trails, particles and texts are not counted.
// Without a camera it still clears the target, to a default colour, and returns 0, so the last
// frame does not show through.
int DrawWorld(const World& world, const Camera* camera, int w, int h, DrawList& out) {
    out.Clear(camera ? camera->backgroundColor : Color{0.11f, 0.13f, 0.16f, 1});
    if (!camera) return 0;
    CameraProjection p = camera->Projection(w, h);
    std::vector<ShapeRenderer*> shapes = world.FindObjectsOfType<ShapeRenderer>();
    std::erase_if(shapes, [](ShapeRenderer* s) { return !s->Enabled(); });
    // Lower sortingOrder draws first; within one order, the shape with the lower world y does, so
    // higher ones cover it. Full ties keep the world's order, which stops overlapping shapes from
    // swapping places between frames.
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
        // Material colours beside the shape tint it and carry the hit and freeze overlays.
        const MaterialColors* materials = s->GetComponent<MaterialColors>();
        const Color color = materials ? materials->Apply(s->color) : s->color;
        // The larger of the x and z scales sets the radius, so an uneven scale still gives a round
        // shape, and abs keeps a mirrored one positive. Radius 0.5 with scale (2, 1, 3) at 40
        // pixels per unit gives 0.5 * 3 * 40 = 60 pixels.
        float r = s->radius * std::max(std::abs(scale.x), std::abs(scale.z)) * ppu;
        switch (s->shape) {
            case ShapeKind::Sphere:
            case ShapeKind::Capsule:
                out.Disc(c.screen, r, color);
                // The outline grows with the shape: a radius of 60 gives a ring 9 pixels wide, and
                // small shapes still get one pixel. It is added after the disc so that it lies on
                // top.
                if (s->outline) out.Ring(c.screen, r, std::max(1.0f, r * 0.15f), Darker(color));
                break;
            case ShapeKind::Disc: out.Disc(c.screen, r, color); break;
            case ShapeKind::Ring:
                out.Ring(c.screen, r, std::max(1.0f, s->thickness * ppu), color);
                break;
            case ShapeKind::Box: {
                // Only the box's top face is drawn. A size of (2, 1, 4) at scale 1 has half sizes
                // (1, 0.5, 2), so the face's centre is 0.5 above the position along the box's own
                // up axis.
                Vector3 half = Vector3::Scale(s->size, scale) * 0.5f;
                Quaternion rot = t->Rotation();
                Vector3 top = pos + rot * Vector3{0, half.y, 0};
                Vector2 pts[4];
                // The signs walk round the face: (-1, -1), (1, -1), (1, 1), (-1, 1). Swapping two
                // neighbours would make the outline cross itself.
                const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
                for (int i = 0; i < 4; ++i)
                    pts[i] = Project(p, top + rot * Vector3{half.x * sx[i], 0, half.z * sz[i]}).screen;
                out.Polygon(pts, color);
                if (s->outline) out.OutlinePolygon(pts, Darker(color), 2);
                break;
            }
        }
        if (s->showFacing) {
            // The line runs from the centre to 1.4 times the radius ahead, so at scale 1 it sticks
            // out past a round shape's edge.
            Vector3 tip = pos + t->Forward() * (s->radius * 1.4f);
            out.Line(c.screen, Project(p, tip).screen, Darker(color), std::max(2.0f, r * 0.25f));
        }
        ++drawn;
    }
    // These calls are in drawing order: each covers the ones before it and the shapes, and the
    // texts below come last so that nothing in the world hides them.
    DrawMeshes(world, p, out);
    DrawLines(world, p, out);
    DrawTrails(world, p, out);
    DrawParticles(world, p, out);
    for (WorldText* text : world.FindObjectsOfType<WorldText>()) {
        if (!text->Enabled() || text->text.empty()) continue;
        Vector3 pos = text->GetTransform()->Position();
        Projected c = Project(p, pos);
        if (c.depth <= p.nearClip) continue;
        float px = text->fontSize * PixelsPerUnit(p, pos);
        TextStyle style;
        // Text does not shrink below 8 pixels, so distant labels stay readable.
        style.size = std::max(8.0f, px);
        style.color = text->color;
        style.bold = true;
        style.alignH = TextAlignH::Center;
        style.alignV = TextAlignV::Middle;
        // The box is centred on the projected point, and the centred alignment does the rest. A
        // fontSize of 0.5 at 40 pixels per unit gives px = 20 and a box 400 wide and 40 high.
        out.Text(text->text, Rect{c.screen.x - 200, c.screen.y - px, 400, px * 2}, style);
    }
    return drawn;
}

}  // namespace engine

// The mesh itself is not registered: game code rebuilds it while playing, so only the look is
// exposed.
ENGINE_REGISTER(engine::MeshDisplay) {
    type.Name("Engine.MeshDisplay")
        .Base<engine::Component>()
        .Field("color", &engine::MeshDisplay::color, "fill colour of the triangles")
        .Field("sortingOrder", &engine::MeshDisplay::sortingOrder, "higher draws later");
}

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

// The numbers tie each name to a ShapeKind value, so they must be kept in step with that enum.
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

// DrawWorld multiplies fontSize by the pixels per unit at the text's position, so the text grows
// and shrinks with the view.
ENGINE_REGISTER(engine::WorldText) {
    type.Name("Engine.WorldText")
        .Base<engine::Component>()
        .Field("text", &engine::WorldText::text)
        .Field("color", &engine::WorldText::color)
        .Field("fontSize", &engine::WorldText::fontSize, "world units of a line's height");
}
