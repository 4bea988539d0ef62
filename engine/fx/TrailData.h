#pragma once
// TrailData: the fading ribbon left behind a moving object (a missile's smoke, a dash streak).
// While emitting, each Update records the owner's position; points older than `time` seconds
// drop off the tail. Turning it off stops recording and lets the tail fade; Clear removes it.
// The presenter draws Points() oldest first with a width and colour from head to tail.
// Registered as "Engine.TrailData": as data, an object of the fields below (recorded points are
// not kept).

#include <vector>

#include "engine/math/Vector.h"

namespace engine {

class TrailData {
public:
    struct Point {
        Vector3 position;
        float age = 0;  // seconds since it was recorded
    };

    float time = 0.5f;              // seconds a point lives
    float minVertexDistance = 0.1f; // units the owner must move before a new point is recorded
    float startWidth = 1;           // at the head (newest point)
    float endWidth = 0;             // at the tail
    Color startColor = Color::White();
    Color endColor = Color{1, 1, 1, 0};
    bool emitting = true;           // recording; as data, whether the trail starts recording

    // Turns recording on or off (the trail toggled with its object or by game code).
    void SetEmitting(bool on) { emitting = on; }
    bool Emitting() const { return emitting; }
    // Ages the points by dt, drops expired ones and, while emitting, records `ownerPosition`.
    void Update(float dt, Vector3 ownerPosition);
    void Clear() { points_.clear(); }
    const std::vector<Point>& Points() const { return points_; }

private:
    std::vector<Point> points_;  // recorded at run time, never data
};

}  // namespace engine
