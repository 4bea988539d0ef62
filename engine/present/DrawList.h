#pragma once
// DrawList: everything the presenter draws in one frame, as a list of commands in painter's
// order, built by the engine each frame (the world from the camera, then every canvas) and
// handed to a Renderer. It holds no library type, so it is built the same way in headless runs,
// where nothing draws it, and tests can inspect it.
//
// Coordinates are screen pixels with the origin at the BOTTOM-LEFT and y up, as input
// positions and the UI's rects are; rotations are degrees counter-clockwise; angles of arcs
// are degrees counter-clockwise from +x. Colours are straight-alpha 0..1 and blend over what is
// below. Texture coordinates are 0..1 with (0,0) at the sprite's bottom-left.
//
// Cost: commands are small values; polygon, triangle and point data go into shared pools, so a
// frame's list reuses its memory when Reset keeps the capacity.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/present/SpriteLibrary.h"

namespace engine {

// Axis-aligned rectangle: x, y is the bottom-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Vector2 Min() const { return {x, y}; }
    constexpr Vector2 Max() const { return {x + width, y + height}; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
    // The overlap of two rects; zero-sized when they do not overlap.
    static Rect Intersect(const Rect& a, const Rect& b);
    static constexpr Rect FromCenter(Vector2 c, Vector2 size) {
        return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
    }
};

enum class TextAlignH : uint8_t { Left, Center, Right };
enum class TextAlignV : uint8_t { Top, Middle, Bottom };

// How a run of text looks and sits in its rect. Size is the font's pixel size (the line box is
// a little taller, see FontLibrary::LineHeight).
struct TextStyle {
    float size = 24;
    Color color = Color::White();
    bool bold = false;
    bool italic = false;
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    // Break lines at spaces to fit the rect's width; otherwise one line per '\n'.
    bool wrap = false;
};

// A vertex of free triangles: position in pixels, colour, texture coordinate.
struct DrawVertex {
    Vector2 position;
    Color color = Color::White();
    Vector2 uv;
};

// A particle-like point: a small disc (or square when tiny) of `size` pixels across.
struct DrawPoint {
    Vector2 position;
    float size = 2;
    Color color = Color::White();
};

namespace draw {

struct Clear { Color color; };
// A rectangle around `center`, turned by `rotation`; filled when outlineWidth is 0, otherwise an
// outline that wide drawn inside the edge.
struct Box { Vector2 center; Vector2 size; float rotation = 0; Color color; float outlineWidth = 0; };
// A filled disc, or a pie slice of it when sweep < 360 (radial fills, cone telegraphs).
struct Disc { Vector2 center; float radius = 0; Color color; float startAngle = 0; float sweep = 360; };
// A band between radius - thickness and radius, optionally only an arc of it.
struct Ring { Vector2 center; float radius = 0; float thickness = 1; Color color; float startAngle = 0; float sweep = 360; };
// A straight segment `width` pixels wide with square ends.
struct Line { Vector2 from; Vector2 to; float width = 1; Color color; };
// A convex polygon from the point pool (`first`, `count`); filled, or outlined when
// outlineWidth > 0.
struct Polygon { uint32_t first = 0; uint32_t count = 0; Color color; float outlineWidth = 0; };
// Free triangles from the vertex pool, three vertices each, textured when `sprite` is valid.
struct Triangles { uint32_t first = 0; uint32_t count = 0; SpriteId sprite; };
// A capsule seen from above: the segment a-b widened by `radius` with round ends.
struct Capsule { Vector2 a; Vector2 b; float radius = 0; Color color; float outlineWidth = 0; };
// Points from the point pool.
struct Points { uint32_t first = 0; uint32_t count = 0; };
// A sprite drawn into a rotated quad; `uv` picks the part of the sprite (0..1), `tint`
// multiplies its colours. An invalid sprite draws a placeholder.
struct Sprite { SpriteId sprite; Vector2 center; Vector2 size; float rotation = 0; Color tint = Color::White(); Rect uv{0, 0, 1, 1}; };
// A text run laid out in a rect with one style.
struct Text { std::string text; Rect rect; TextStyle style; };
// Clips later commands to the rect (intersected with the current clip) until the matching pop.
struct PushClip { Rect rect; };
struct PopClip {};
// Fills `rect` with a dimmed, downscaled, blurred copy of everything drawn so far this frame:
// the backdrop behind a panel. The renderer keeps the blur per `source` and computes a fresh
// one only when `generation` changes ("render a fresh blur"); `dim` 0..1 darkens it,
// `downscale` (>= 1) shrinks it before the blur, `blurRadius` is in downscaled pixels.
struct Backdrop { Rect rect; uint32_t source = 0; uint32_t generation = 0; float dim = 0.5f; int downscale = 4; int blurRadius = 2; Color tint = Color::White(); };

}  // namespace draw

using DrawCommand = std::variant<draw::Clear, draw::Box, draw::Disc, draw::Ring, draw::Line,
                                 draw::Polygon, draw::Triangles, draw::Capsule, draw::Points,
                                 draw::Sprite, draw::Text, draw::PushClip, draw::PopClip,
                                 draw::Backdrop>;

class DrawList {
public:
    // Empties the list for a new frame, keeping its memory.
    void Reset();

    void Clear(Color color);
    void FillRect(const Rect& rect, Color color);
    void FillBox(Vector2 center, Vector2 size, Color color, float rotation = 0);
    void OutlineRect(const Rect& rect, Color color, float width = 1);
    void OutlineBox(Vector2 center, Vector2 size, Color color, float width = 1, float rotation = 0);
    void Disc(Vector2 center, float radius, Color color);
    // A pie slice from startAngle over sweep degrees (counter-clockwise).
    void Sector(Vector2 center, float radius, Color color, float startAngle, float sweep);
    void Ring(Vector2 center, float radius, float thickness, Color color);
    void Arc(Vector2 center, float radius, float thickness, Color color, float startAngle, float sweep);
    void Line(Vector2 from, Vector2 to, Color color, float width = 1);
    // A convex polygon, points in either winding.
    void Polygon(std::span<const Vector2> points, Color color);
    void OutlinePolygon(std::span<const Vector2> points, Color color, float width = 1);
    void Triangle(Vector2 a, Vector2 b, Vector2 c, Color color);
    // Free triangles (count a multiple of 3), textured when the sprite is valid.
    void Triangles(std::span<const DrawVertex> vertices, SpriteId sprite = {});
    void Capsule(Vector2 a, Vector2 b, float radius, Color color);
    void OutlineCapsule(Vector2 a, Vector2 b, float radius, Color color, float width = 1);
    void Point(Vector2 position, float size, Color color);
    void Points(std::span<const DrawPoint> points);
    void Sprite(SpriteId sprite, Vector2 center, Vector2 size, Color tint = Color::White(),
                float rotation = 0, Rect uv = {0, 0, 1, 1});
    void Text(std::string text, const Rect& rect, const TextStyle& style);
    void PushClip(const Rect& rect);
    void PopClip();
    void Backdrop(const Rect& rect, uint32_t source, uint32_t generation, float dim = 0.5f,
                  int downscale = 4, int blurRadius = 2);
    // Appends any command (pool ranges must refer to this list's pools).
    void Add(DrawCommand command) { commands_.push_back(std::move(command)); }

    const std::vector<DrawCommand>& Commands() const { return commands_; }
    const std::vector<Vector2>& PolygonPoints() const { return polygonPoints_; }
    const std::vector<DrawVertex>& Vertices() const { return vertices_; }
    const std::vector<DrawPoint>& PointPool() const { return points_; }

private:
    std::vector<DrawCommand> commands_;
    std::vector<Vector2> polygonPoints_;
    std::vector<DrawVertex> vertices_;
    std::vector<DrawPoint> points_;
};

}  // namespace engine
