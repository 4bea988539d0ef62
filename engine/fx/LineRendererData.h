#pragma once
// LineRendererData: a polyline the presenter draws as a ribbon (the boss laser, the crossbow
// string, a line telegraph): its points, a width that runs from the first to the last point, and
// a colour that does the same. Headless it is only state game code writes and tests read.
// Registered as "Engine.LineRendererData": as data, an object of its fields.

#include <vector>

#include "engine/math/Vector.h"

namespace engine {

class LineRendererData {
public:
    bool enabled = true;
    bool useWorldSpace = true;  // points in world space, or in the owner's local space
    float startWidth = 1;       // units at the first point
    float endWidth = 1;         // units at the last point
    Color startColor = Color::White();
    Color endColor = Color::White();

    // Resizes the point list; new points are at the origin.
    void SetPositionCount(int count);
    int PositionCount() const { return static_cast<int>(points.size()); }
    // Sets point i; an index out of range logs a warning and changes nothing.
    void SetPosition(int index, Vector3 position);
    // Point i, or the origin when out of range.
    Vector3 GetPosition(int index) const;
    void SetPositions(std::vector<Vector3> points) { points = std::move(points); }
    const std::vector<Vector3>& Positions() const { return points; }

    // Width and colour at a share t of the line's length order (0 first point, 1 last).
    float WidthAt(float t) const;
    Color ColorAt(float t) const;

    // The points, first to last; as data, "points": [[x, y, z], ...].
    std::vector<Vector3> points;
};

}  // namespace engine
