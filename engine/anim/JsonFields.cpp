/*
 * Reads typed fields from a JSON node that it points to but does not own. The getters share one
 * pattern: check that the key exists, check its type, then convert, with Warn reporting a
 * mismatch. Child and Element extend the trace and return new readers, so nested data is walked by
 * chaining them, and a missing branch becomes a reader on a shared null node.
 */
#include "engine/anim/JsonFields.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

namespace {
// The static lives until the program ends, so a reader may keep pointing at it. On this node Has
// is false, so the getters return their fallbacks and further Child calls chain without null
// checks.
const nlohmann::json& NullNode() {
    static const nlohmann::json null;
    return null;
}
}  // namespace

FieldReader::FieldReader(const nlohmann::json& node, std::string trace)
    : node_(&node), trace_(std::move(trace)) {}

bool FieldReader::Has(const char* key) const {
    return node_->is_object() && node_->contains(key);
}

// With trace "hero.json:/layers/0" and key "speed", the message starts "hero.json:/layers/0/speed:
// ". An empty key adds no slash and reports on the node itself.
void FieldReader::Warn(std::string_view key, std::string_view what) const {
    std::string message = trace_;
    if (!key.empty()) {
        message += "/";
        message += key;
    }
    message += ": ";
    message += what;
    Log::Warning(message);
}

float FieldReader::Float(const char* key, float fallback) const {
    // This check must come first: indexing a const JSON object with a missing key is undefined
    // behaviour in nlohmann::json.
    if (!Has(key)) return fallback;
    const auto& v = (*node_)[key];
    if (!v.is_number()) {
        Warn(key, "expected a number; using the default");
        return fallback;
    }
    return v.get<float>();
}

int FieldReader::Int(const char* key, int fallback) const {
    if (!Has(key)) return fallback;
    const auto& v = (*node_)[key];
    // A number written as 2.0 is stored as floating point and is refused here, while Float accepts
    // both 2 and 2.0.
    if (!v.is_number_integer()) {
        Warn(key, "expected a whole number; using the default");
        return fallback;
    }
    return v.get<int>();
}

bool FieldReader::Bool(const char* key, bool fallback) const {
    if (!Has(key)) return fallback;
    const auto& v = (*node_)[key];
    if (!v.is_boolean()) {
        Warn(key, "expected true or false; using the default");
        return fallback;
    }
    return v.get<bool>();
}

std::string FieldReader::String(const char* key, const std::string& fallback) const {
    if (!Has(key)) return fallback;
    const auto& v = (*node_)[key];
    if (!v.is_string()) {
        Warn(key, "expected a text; using the default");
        return fallback;
    }
    return v.get<std::string>();
}

// Returns false without touching out when the shape is wrong. It logs nothing itself; Vec3 adds
// the warning.
bool FieldReader::ReadVec3(const nlohmann::json& j, Vector3& out) {
    if (j.is_array() && j.size() == 3 && std::all_of(j.begin(), j.end(), [](const auto& e) { return e.is_number(); })) {
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
        return true;
    }
    if (j.is_object()) {
        // A single foreign key rejects the whole object, so {"x": 1, "w": 2} fails instead of
        // being half read.
        for (const auto& item : j.items())
            if (item.key() != "x" && item.key() != "y" && item.key() != "z") return false;
        // Components are collected in a local, so a bad z cannot leave out with only x and y
        // changed. Absent components keep the vector's default.
        Vector3 v;
        for (auto [k, dst] : {std::pair{"x", &v.x}, std::pair{"y", &v.y}, std::pair{"z", &v.z}}) {
            if (j.contains(k)) {
                if (!j[k].is_number()) return false;
                *dst = j[k].get<float>();
            }
        }
        out = v;
        return true;
    }
    return false;
}

bool FieldReader::ReadColour(const nlohmann::json& j, Color& out) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4) &&
        std::all_of(j.begin(), j.end(), [](const auto& e) { return e.is_number(); })) {
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
        return true;
    }
    if (j.is_object()) {
        for (const auto& item : j.items())
            if (item.key() != "r" && item.key() != "g" && item.key() != "b" && item.key() != "a") return false;
        // Absent channels are black and opaque: {"r": 1} gives (1, 0, 0, 1). The three-element
        // array form gets alpha 1 as well.
        Color c{0, 0, 0, 1};
        for (auto [k, dst] : {std::pair{"r", &c.r}, std::pair{"g", &c.g}, std::pair{"b", &c.b}, std::pair{"a", &c.a}}) {
            if (j.contains(k)) {
                if (!j[k].is_number()) return false;
                *dst = j[k].get<float>();
            }
        }
        out = c;
        return true;
    }
    return false;
}

Vector3 FieldReader::Vec3(const char* key, Vector3 fallback) const {
    if (!Has(key)) return fallback;
    Vector3 v;
    if (!ReadVec3((*node_)[key], v)) {
        Warn(key, "expected [x, y, z]; using the default");
        return fallback;
    }
    return v;
}

Color FieldReader::Colour(const char* key, Color fallback) const {
    if (!Has(key)) return fallback;
    Color c;
    if (!ReadColour((*node_)[key], c)) {
        Warn(key, "expected a colour [r, g, b, a]; using the default");
        return fallback;
    }
    return c;
}

FieldReader FieldReader::Child(const char* key) const {
    if (!Has(key)) return FieldReader(NullNode(), trace_ + "/" + key);
    return FieldReader((*node_)[key], trace_ + "/" + key);
}

FieldReader FieldReader::Element(size_t i) const {
    // An index past the end, or a node that is not an array, gives a null reader that still
    // carries the trace.
    if (!node_->is_array() || i >= node_->size()) return FieldReader(NullNode(), trace_ + "/" + std::to_string(i));
    return FieldReader((*node_)[i], trace_ + "/" + std::to_string(i));
}

void FieldReader::WarnUnknownKeys(std::initializer_list<std::string_view> known) const {
    // A missing child is a null node, so it passes silently.
    if (!node_->is_object()) return;
    for (const auto& item : node_->items()) {
        if (std::find(known.begin(), known.end(), std::string_view(item.key())) == known.end())
            Warn(item.key(), "unknown field; ignored");
    }
}

}  // namespace engine
