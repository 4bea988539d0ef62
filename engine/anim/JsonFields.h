#pragma once
// Field reading for the animation, effects and camera loaders (included by their .cpp files
// only). A FieldReader walks one JSON object, remembers its trace ("hero.json:/layers/0") and
// reports every problem through one function, so a designer sees the file, the path and the
// field; a bad value logs a warning and the field keeps its default, so the game goes on.
// The type registry's loader takes this over once component fields are registered there.

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/math/Vector.h"

namespace engine {

class FieldReader {
public:
    // Reads `node`, which sits at `trace` ("file.json:/path"); `node` must outlive the reader.
    FieldReader(const nlohmann::json& node, std::string trace);

    const nlohmann::json& Node() const { return *node_; }
    const std::string& Trace() const { return trace_; }
    bool IsObject() const { return node_->is_object(); }
    bool Has(const char* key) const;

    // Each getter returns the field, or `fallback` with a warning when it has the wrong type;
    // a missing field returns `fallback` silently.
    float Float(const char* key, float fallback) const;
    int Int(const char* key, int fallback) const;
    bool Bool(const char* key, bool fallback) const;
    std::string String(const char* key, const std::string& fallback) const;
    Vector3 Vec3(const char* key, Vector3 fallback) const;
    Color Colour(const char* key, Color fallback) const;

    // The child object or array at key (a null node when missing), with its trace.
    FieldReader Child(const char* key) const;
    // Element i of an array node, with its trace.
    FieldReader Element(size_t i) const;
    size_t Size() const { return node_->is_array() ? node_->size() : 0; }
    bool IsArray() const { return node_->is_array(); }

    // Warns once for every key of the object that is not in `known`.
    void WarnUnknownKeys(std::initializer_list<std::string_view> known) const;
    // Logs a warning "<trace>/<key>: <what>" (key may be empty).
    void Warn(std::string_view key, std::string_view what) const;

    // Reads a colour from [r, g, b] or [r, g, b, a] or {"r":..,"g":..,"b":..,"a":..}.
    static bool ReadColour(const nlohmann::json& j, Color& out);
    static bool ReadVec3(const nlohmann::json& j, Vector3& out);

private:
    const nlohmann::json* node_;
    std::string trace_;
};

}  // namespace engine
