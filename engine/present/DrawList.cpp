/*
 * Turns drawing calls into a flat sequence of command values, recorded in call order and drawn by
 * someone else. Shapes with a fixed number of parameters carry them inside the command, while
 * polygons, triangles and points append their data to a shared pool and record only a start index
 * and a count. Commands and pools therefore belong together: a range means something only against
 * the pools of the same list, until Reset.
 */
#include "engine/present/DrawList.h"

#include <algorithm>

namespace engine {

// Takes the larger of the two lower corners and the smaller of the two upper ones. For {0,0,10,10}
// and {6,4,10,10} that gives corners (6,4) and (10,10), so {6,4,4,6}. Rects that lie apart would
// give a negative extent, which the clamp turns into 0.
Rect Rect::Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void DrawList::Reset() {
    // All four vectors are emptied together, because old commands would otherwise index into pools
    // that have lost their data.
    commands_.clear();
    polygonPoints_.clear();
    vertices_.clear();
    points_.clear();
}

void DrawList::Clear(Color color) { Add(draw::Clear{color}); }

void DrawList::FillRect(const Rect& rect, Color color) {
    Add(draw::Box{rect.Center(), rect.Size(), 0, color, 0});
}
void DrawList::FillBox(Vector2 center, Vector2 size, Color color, float rotation) {
    Add(draw::Box{center, size, rotation, color, 0});
}
void DrawList::OutlineRect(const Rect& rect, Color color, float width) {
    // An outlineWidth of 0 means filled, so the width is held at 0.01 or more; an outline asked
    // for with width 0 must not become a solid box.
    Add(draw::Box{rect.Center(), rect.Size(), 0, color, std::max(width, 0.01f)});
}
void DrawList::OutlineBox(Vector2 center, Vector2 size, Color color, float width, float rotation) {
    Add(draw::Box{center, size, rotation, color, std::max(width, 0.01f)});
}
void DrawList::Disc(Vector2 center, float radius, Color color) {
    Add(draw::Disc{center, radius, color, 0, 360});
}
void DrawList::Sector(Vector2 center, float radius, Color color, float startAngle, float sweep) {
    Add(draw::Disc{center, radius, color, startAngle, sweep});
}
void DrawList::Ring(Vector2 center, float radius, float thickness, Color color) {
    Add(draw::Ring{center, radius, thickness, color, 0, 360});
}
void DrawList::Arc(Vector2 center, float radius, float thickness, Color color, float startAngle,
                   float sweep) {
    Add(draw::Ring{center, radius, thickness, color, startAngle, sweep});
}
void DrawList::Line(Vector2 from, Vector2 to, Color color, float width) {
    Add(draw::Line{from, to, width, color});
}
void DrawList::Polygon(std::span<const Vector2> points, Color color) {
    // The start index is taken before the insert. An index stays valid when the pool reallocates
    // as it grows, which a pointer would not.
    auto first = static_cast<uint32_t>(polygonPoints_.size());
    polygonPoints_.insert(polygonPoints_.end(), points.begin(), points.end());
    Add(draw::Polygon{first, static_cast<uint32_t>(points.size()), color, 0});
}
void DrawList::OutlinePolygon(std::span<const Vector2> points, Color color, float width) {
    auto first = static_cast<uint32_t>(polygonPoints_.size());
    polygonPoints_.insert(polygonPoints_.end(), points.begin(), points.end());
    Add(draw::Polygon{first, static_cast<uint32_t>(points.size()), color, std::max(width, 0.01f)});
}
void DrawList::Triangle(Vector2 a, Vector2 b, Vector2 c, Color color) {
    // Goes through the polygon pool as a three-point polygon, not through the vertex pool that
    // Triangles uses.
    const Vector2 points[] = {a, b, c};
    Polygon(points, color);
}
void DrawList::Triangles(std::span<const DrawVertex> vertices, SpriteId sprite) {
    auto first = static_cast<uint32_t>(vertices_.size());
    // Drops an incomplete last triangle: 7 vertices give a count of 6.
    size_t count = vertices.size() - vertices.size() % 3;
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(count));
    Add(draw::Triangles{first, static_cast<uint32_t>(count), sprite});
}
void DrawList::Capsule(Vector2 a, Vector2 b, float radius, Color color) {
    Add(draw::Capsule{a, b, radius, color, 0});
}
void DrawList::OutlineCapsule(Vector2 a, Vector2 b, float radius, Color color, float width) {
    Add(draw::Capsule{a, b, radius, color, std::max(width, 0.01f)});
}
void DrawList::Point(Vector2 position, float size, Color color) {
    const DrawPoint p{position, size, color};
    Points(std::span<const DrawPoint>(&p, 1));
}
void DrawList::Points(std::span<const DrawPoint> points) {
    // Consecutive point calls share one command.
    if (!commands_.empty()) {
        // Merging needs the last command to be a Points whose range ends exactly at the pool's
        // end, so the new points continue it without a gap. Two Point calls in a row give one
        // command with count 2; a Line between them forces a second command, which keeps the
        // painter's order.
        if (auto* last = std::get_if<draw::Points>(&commands_.back());
            last && last->first + last->count == points_.size()) {
            points_.insert(points_.end(), points.begin(), points.end());
            last->count += static_cast<uint32_t>(points.size());
            return;
        }
    }
    auto first = static_cast<uint32_t>(points_.size());
    points_.insert(points_.end(), points.begin(), points.end());
    Add(draw::Points{first, static_cast<uint32_t>(points.size())});
}
void DrawList::Sprite(SpriteId sprite, Vector2 center, Vector2 size, Color tint, float rotation,
                      Rect uv) {
    Add(draw::Sprite{sprite, center, size, rotation, tint, uv});
}
void DrawList::Text(std::string text, const Rect& rect, const TextStyle& style) {
    Add(draw::Text{std::move(text), rect, style});
}
void DrawList::PushClip(const Rect& rect) { Add(draw::PushClip{rect}); }
void DrawList::PopClip() { Add(draw::PopClip{}); }
void DrawList::Backdrop(const Rect& rect, uint32_t source, uint32_t generation, float dim,
                        int downscale, int blurRadius) {
    // Keeps the divisor at 1 or more and the blur radius from going negative; dim is passed on as
    // given.
    Add(draw::Backdrop{rect, source, generation, dim, std::max(1, downscale), std::max(0, blurRadius),
                       Color::White()});
}

}  // namespace engine
