#pragma once
// TrailData: the fading ribbon left behind a moving object (a missile's smoke, a dash streak).
// While emitting, each Update records the owner's position; points older than `time` seconds
// drop off the tail. Turning it off stops recording and lets the tail fade; Clear removes it.
// The presenter draws Points() oldest first with a width and colour from head to tail.

#include "engine/data/FieldType.h"
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

class LoadContext;
class SaveContext;
template <class T, class Enable> struct FieldCodec;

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

    // Turns recording on or off (the trail toggled with its object or by game code).
    void SetEmitting(bool emitting) { emitting_ = emitting; }
    bool Emitting() const { return emitting_; }
    // Ages the points by dt, drops expired ones and, while emitting, records `ownerPosition`.
    void Update(float dt, Vector3 ownerPosition);
    void Clear() { points_.clear(); }
    const std::vector<Point>& Points() const { return points_; }

    // Reads {"time", "minVertexDistance", "startWidth", "endWidth", "startColor", "endColor",
    // "emitting"}; problems are logged against `trace`.
    static TrailData FromJson(const nlohmann::json& j, const std::string& trace);

private:
    bool emitting_ = true;
    std::vector<Point> points_;
};

// A trail as a component field, in the JSON form FromJson reads (recorded points are not kept).
template <>
struct FieldCodec<TrailData, void> {
    static void Read(const nlohmann::json& j, TrailData& v, LoadContext& ctx);
    static nlohmann::json Write(const TrailData& v, SaveContext& ctx);
};

}  // namespace engine

ENGINE_FIELD_TYPE(engine::TrailData)
