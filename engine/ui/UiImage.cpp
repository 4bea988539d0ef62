/*
 * Draws an interface image whole, as a strip or as a pie, from a sprite or a plain colour.
 * AppendDraw checks that something would show, finds the sprite, and then takes one of three
 * paths: a simple image or a strip becomes a single quad, a radial fill a fan of triangles. The
 * fan's outline comes from RadialFillPolygon, which works in the rect's own space and knows
 * nothing of sprites or the screen. The names of missing sprites are remembered in one set for all
 * images.
 */
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/present/SpriteLibrary.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiResources.h"

namespace engine {

ENGINE_REGISTER(UiImage) {
    Registry::DefineEnum<ImageType>("UI.ImageType", {{"Simple", 0}, {"Filled", 1}});
    Registry::DefineEnum<FillMethod>("UI.FillMethod", {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2},
                                                       {"Radial180", 3}, {"Radial360", 4}});
    type.Name("UI.Image")
        .Base<Graphic>()
        .Field("sprite", &UiImage::sprite, "sprite name; empty draws a filled box")
        .Field("imageType", &UiImage::imageType, "Simple or Filled")
        .Field("fillMethod", &UiImage::fillMethod, "Horizontal, Vertical, Radial90, Radial180 or Radial360")
        .Field("fillAmount", &UiImage::fillAmount, "0..1 of the image shown when filled")
        .Field("fillOrigin", &UiImage::fillOrigin, "edge or corner the fill starts from")
        .Field("fillClockwise", &UiImage::fillClockwise, "radial fills grow clockwise")
        .Field("preserveAspect", &UiImage::preserveAspect, "fit the sprite without stretching");
}

namespace {

constexpr float kPi = 3.14159265358979f;

// Where a ray from `c` (inside or on the edge of `r`) at `degrees` leaves the rect.
Vector2 RayToEdge(const Rect& r, Vector2 c, float degrees) {
    float rad = degrees * kPi / 180.0f;
    float dx = std::cos(rad), dy = std::sin(rad);
    // Rounding can leave a tiny dy on a level ray. From the middle of the bottom edge, a dy just
    // below zero would meet that edge at once with t = 0, and the point would fall back on the
    // centre.
    if (std::abs(dx) < 1e-6f) dx = 0;
    if (std::abs(dy) < 1e-6f) dy = 0;
    // Each axis the ray moves along limits t to the distance of the side ahead; the smallest is
    // the side reached first.
    float t = 1e30f;
    if (dx > 0) t = std::min(t, (r.x + r.width - c.x) / dx);
    if (dx < 0) t = std::min(t, (r.x - c.x) / dx);
    if (dy > 0) t = std::min(t, (r.y + r.height - c.y) / dy);
    if (dy < 0) t = std::min(t, (r.y - c.y) / dy);
    if (t > 1e29f) t = 0;
    return {c.x + dx * t, c.y + dy * t};
}

float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 here.
    return a < 0 ? a + 360.0f : a;
}

// Names already reported missing, so a missing sprite warns once.
std::set<std::string>& ReportedSprites() {
    static std::set<std::string> reported;
    return reported;
}

// The world rotation of the element about the screen's z axis, degrees counter-clockwise.
float ScreenRotation(const Transform* t) {
    Vector3 right = t->Rotation() * Vector3::Right();
    return std::atan2(right.y, right.x) * 180.0f / kPi;
}

}  // namespace

// Walks the fill as angles from the start, 0 up to the sweep, and casts a ray to the rect's edge
// at each. For a 100 by 100 rect at the origin, Radial360 from the top, clockwise, amount 0.25:
// start 90, sweep 90, one corner passed at 45, so the points are (50,50), (50,100), (100,100),
// (100,50).
std::vector<Vector2> UiImage::RadialFillPolygon(const Rect& r, FillMethod method, int origin, bool clockwise,
                                              float amount) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0 || r.width <= 0 || r.height <= 0) return {};
    // Any integer lands in 0..3: 5 becomes 1, and -1, whose remainder is negative, becomes 3.
    origin = ((origin % 4) + 4) % 4;
    Vector2 centre;
    float start = 0, range = 360;
    if (method == FillMethod::Radial90) {
        // Listed by origin number, which is not the order of the corners further down; inward
        // below follows this same order.
        const Vector2 corners[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
        const float inward[4] = {45, -45, -135, 135};
        centre = corners[origin];
        range = 90;
        // The fill starts on one side of the corner: bottom-left clockwise starts at 45 + 45 = 90,
        // straight up, and turns down to 0.
        start = inward[origin] + (clockwise ? 45.0f : -45.0f);
    } else {
        // Bottom, left, top, right: the inward direction from each edge (or from the centre, the
        // direction the fill starts at).
        const float edgeInward[4] = {90, 0, -90, 180};
        if (method == FillMethod::Radial180) {
            const Vector2 mids[4] = {{r.x + r.width * 0.5f, r.y}, {r.x, r.y + r.height * 0.5f},
                                     {r.x + r.width * 0.5f, r.y + r.height}, {r.x + r.width, r.y + r.height * 0.5f}};
            centre = mids[origin];
            range = 180;
            // A quarter turn from the inward direction lies along the edge itself: from the
            // bottom, clockwise, the fill runs from 180 over 90 to 0.
            start = edgeInward[origin] + (clockwise ? 90.0f : -90.0f);
        } else {
            centre = r.Center();
            range = 360;
            start = edgeInward[origin] + 180.0f;  // from the centre towards the origin edge
        }
    }
    float sweep = range * amount;
    float sign = clockwise ? -1.0f : 1.0f;
    // Boundary angles in fill order: the start, every rect corner the sweep passes, the end.
    std::vector<float> steps{0};
    const Vector2 corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    for (Vector2 k : corners) {
        Vector2 d = k - centre;
        // A 90 degree fill is centred on a corner, and that corner has no direction from itself.
        if (d.SqrMagnitude() < 1e-8f) continue;
        float a = std::atan2(d.y, d.x) * 180.0f / kPi;
        // The angle from the start in the direction of growth, so both directions can be compared
        // with the sweep in the same way.
        float along = Wrap360(sign * (a - start));
        // Corners at the very start or end are left out because those two points are added anyway
        // and would be doubled.
        if (along > 1e-4f && along < sweep - 1e-4f) steps.push_back(along);
    }
    steps.push_back(sweep);
    // The corners were added in rect order; unsorted, the outline would cross itself.
    std::sort(steps.begin(), steps.end());
    std::vector<Vector2> out{centre};
    for (float s : steps) out.push_back(RayToEdge(r, centre, start + sign * s));
    return out;
}

float UiImage::PreferredSize(int axis) {
    // -1 is the answer when there is no sprite to measure, whether the name is empty or not found.
    if (sprite.empty()) return -1;
    SpriteId id = UiResources::Sprites().Find(sprite);
    if (!id.IsValid()) return -1;
    Vector2 size = UiResources::Sprites().Size(id);
    return axis == 0 ? size.x : size.y;
}

void UiImage::AppendDraw(DrawList& list, float groupAlpha) {
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    Color c = DrawColor(groupAlpha);
    if (c.a <= 0) return;
    Rect r = rt->GetRect();
    if (r.width <= 0 || r.height <= 0) return;
    SpriteLibrary& sprites = UiResources::Sprites();
    SpriteId id;
    bool hasSprite = !sprite.empty();
    if (hasSprite) {
        id = sprites.Find(sprite);
        // insert reports true only for a name new to the set, so the warning is not repeated each
        // frame or for each image.
        if (!id.IsValid() && ReportedSprites().insert(sprite).second)
            Log::Warning("The sprite \"" + sprite + "\" is missing; a placeholder is drawn.", this);
    }
    Vector3 scale = rt->LossyScale();
    float rotation = ScreenRotation(rt);
    // Draws a part of the rect (local space) with the matching part of the sprite.
    auto drawPart = [&](Rect part, Rect uv) {
        if (part.width <= 0 || part.height <= 0) return;
        // The centre is transformed, and size and rotation are passed separately, so the quad
        // turns about its own middle.
        Vector3 centre = rt->TransformPoint({part.x + part.width * 0.5f, part.y + part.height * 0.5f, 0});
        Vector2 size{part.width * std::abs(scale.x), part.height * std::abs(scale.y)};
        if (hasSprite) list.Sprite(id, {centre.x, centre.y}, size, c, rotation, uv);
        else list.FillBox({centre.x, centre.y}, size, c, rotation);
    };

    if (imageType == ImageType::Simple) {
        Rect part = r;
        if (preserveAspect && id.IsValid()) {
            Vector2 native = sprites.Size(id);
            if (native.x > 0 && native.y > 0) {
                float aspect = native.x / native.y;
                // In a 200 by 100 rect a square sprite becomes 100 wide, and the spare 100 is
                // shared out by the pivot: 0.5 centres it, 0 keeps it at the left.
                if (r.width / r.height > aspect) {
                    part.width = r.height * aspect;
                    part.x += (r.width - part.width) * rt->pivot.x;
                } else {
                    part.height = r.width / aspect;
                    part.y += (r.height - part.height) * rt->pivot.y;
                }
            }
        }
        drawPart(part, {0, 0, 1, 1});
        return;
    }
    float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    if (amount <= 0) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        Rect part = r;
        Rect uv{0, 0, 1, 1};
        bool fromFar = fillOrigin == 1;
        if (fillMethod == FillMethod::Horizontal) {
            part.width = r.width * amount;
            // The sprite is cut by the same share as the rect, so it is uncovered rather than
            // squeezed. At 0.25 from the far side of a 200 wide rect, the part starts at 150 and
            // the sprite at 0.75.
            uv.width = amount;
            if (fromFar) {
                part.x = r.x + r.width - part.width;
                uv.x = 1 - amount;
            }
        } else {
            part.height = r.height * amount;
            uv.height = amount;
            if (fromFar) {
                part.y = r.y + r.height - part.height;
                uv.y = 1 - amount;
            }
        }
        drawPart(part, uv);
        return;
    }
    std::vector<Vector2> poly = RadialFillPolygon(r, fillMethod, fillOrigin, fillClockwise, amount);
    if (poly.size() < 3) return;
    std::vector<DrawVertex> vertices;
    vertices.reserve((poly.size() - 2) * 3);
    auto vertex = [&](Vector2 p) {
        Vector3 s = rt->TransformPoint({p.x, p.y, 0});
        // Texture coordinates come from the place in the full rect, so the picture stays still
        // while the pie grows.
        return DrawVertex{{s.x, s.y}, c, {(p.x - r.x) / r.width, (p.y - r.y) / r.height}};
    };
    // A fan around the centre: n points give n - 2 triangles, so 4 points give 6 vertices.
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        vertices.push_back(vertex(poly[0]));
        vertices.push_back(vertex(poly[i]));
        vertices.push_back(vertex(poly[i + 1]));
    }
    list.Triangles(vertices, id);
}

}  // namespace engine
