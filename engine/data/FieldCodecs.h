#pragma once
// How each field type reads from and writes to JSON, for code that reads values itself (the
// object header, a type with its own JSON form). Registration does not include this: fields go
// through their FieldType (FieldType.h), whose readers are compiled once in FieldTypes.cpp. A type
// with its own JSON form gets a FieldCodec specialisation beside it and ENGINE_FIELD_TYPE.
//
// Accepted JSON per type:
//   bool: true/false (or 0/1)          int, float, double: numbers
//   string: text                       enums: the number or the registered name
//   Vector2/Vector3: [x, y(, z)]       Quaternion: [x, y, z] Euler degrees or [x, y, z, w]
//   Color: [r, g, b(, a)] in 0..1 or "#RRGGBB(AA)"
//   std::vector<T>: array of T         registered plain data types: an object of their fields
//   std::optional<T>: a T, or null; a key left out stays empty (include this header to register one)
//   Handle<asset type>: the asset's path in the resource store, or null
//   Handle<Object>: an asset's path, or {"object": path, "component": type} for a scene object
//   Handle<GameObject or component>: the object's path inside the same template or scene
//   Event<...>: array of {"target": path, "component": type, "method": name, "argument": value}
//              ("target" may be {"asset": path}; "useEventArgument": true passes the event's own)

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/data/Asset.h"
#include "engine/data/LoadContext.h"
#include "engine/data/Registry.h"
#include "engine/math/Vector.h"

namespace engine {

// Loads an asset for a field (through the resource store); logs through ctx when missing.
Asset* LoadAssetForField(const std::string& path, LoadContext& ctx);
// Reads a designer-wired listener list into an event.
void ReadPersistentListeners(const Json& j, EventBase& event, LoadContext& ctx);
Json WritePersistentListeners(const EventBase& event, SaveContext& ctx);
// Reads the fields of `type` from a JSON object into `instance` (a pointer to that type).
void ReadFields(const TypeInfo& type, void* instance, const Json& object, LoadContext& ctx,
                std::initializer_list<std::string_view> reservedKeys = {});
Json WriteFields(const TypeInfo& type, const void* instance, SaveContext& ctx);
// Reads an object reference {"id": [index, generation]} written for a copy.
Object* ReadObjectId(const Json& j);
Json WriteObjectRef(const Object* object, SaveContext& ctx);
bool ParseHexColor(std::string_view text, Color& out);
std::string DescribeJsonType(const Json& j);

template <>
struct FieldCodec<bool> {
    static void Read(const Json& j, bool& v, LoadContext& ctx) {
        if (j.is_boolean()) v = j.get<bool>();
        else if (j.is_number_integer() && (j.get<long long>() == 0 || j.get<long long>() == 1)) v = j.get<long long>() == 1;
        else ctx.Error("expected true or false, found " + DescribeJsonType(j));
    }
    static Json Write(bool v, SaveContext&) { return v; }
};

namespace detail {
// A JSON number as a whole number of type T: false when it is not one or is out of T's range
// (a float 1e300 or an integer past the type's limits never wraps or converts out of range).
template <class T>
bool WholeNumber(const Json& j, T& out) {
    using L = std::numeric_limits<T>;
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(L::max())) return false;
        out = static_cast<T>(u);
        return true;
    }
    if (j.is_number_integer()) {
        const int64_t i = j.get<int64_t>();
        if constexpr (std::is_unsigned_v<T>) {
            if (i < 0 || static_cast<uint64_t>(i) > static_cast<uint64_t>(L::max())) return false;
        } else {
            if (i < static_cast<int64_t>(L::min()) || i > static_cast<int64_t>(L::max())) return false;
        }
        out = static_cast<T>(i);
        return true;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // Bounds as doubles: L::max() + 1 is a power of two, so it is exact.
        const double upper = (static_cast<double>(L::max() / 2 + 1)) * 2.0;
        const double lower = static_cast<double>(L::min());
        if (!std::isfinite(d) || std::floor(d) != d || d < lower || d >= upper) return false;
        out = static_cast<T>(d);
        return true;
    }
    return false;
}

// "from -2147483648 to 2147483647"
template <class T>
std::string RangeText() {
    return "from " + std::to_string(std::numeric_limits<T>::min()) + " to " + std::to_string(std::numeric_limits<T>::max());
}

// A JSON number as T (float or double): false when it is not a number or too large for T.
template <class T>
bool RealNumber(const Json& j, T& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(d);
    return true;
}
}  // namespace detail

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        if (detail::WholeNumber(j, v)) return;
        if (j.is_number())
            ctx.Error("expected a whole number " + detail::RangeText<T>() + ", found " + DescribeJsonType(j));
        else
            ctx.Error("expected a whole number, found " + DescribeJsonType(j));
    }
    static Json Write(T v, SaveContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        if (detail::RealNumber(j, v)) return;
        if (j.is_number()) ctx.Error("the number " + j.dump() + " is too large");
        else ctx.Error("expected a number, found " + DescribeJsonType(j));
    }
    static Json Write(T v, SaveContext&) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const Json& j, std::string& v, LoadContext& ctx) {
        if (j.is_string()) v = j.get<std::string>();
        else ctx.Error("expected text, found " + DescribeJsonType(j));
    }
    static Json Write(const std::string& v, SaveContext&) { return v; }
};

namespace detail {
inline bool ReadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, LoadContext& ctx, size_t& count) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
        ctx.Error("expected an array of " + std::to_string(minCount) +
                  (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) + " numbers, found " + DescribeJsonType(j));
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!RealNumber(j[i], out[i])) {
            if (j[i].is_number()) ctx.Error("the number " + j[i].dump() + " in the array is too large");
            else ctx.Error("expected numbers in the array, found " + DescribeJsonType(j[i]));
            return false;
        }
    }
    count = j.size();
    return true;
}
}  // namespace detail

template <>
struct FieldCodec<Vector2> {
    static void Read(const Json& j, Vector2& v, LoadContext& ctx) {
        float f[2];
        size_t n;
        if (detail::ReadFloats(j, f, 2, 2, ctx, n)) v = {f[0], f[1]};
    }
    static Json Write(Vector2 v, SaveContext&) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vector3> {
    static void Read(const Json& j, Vector3& v, LoadContext& ctx) {
        float f[3];
        size_t n;
        if (detail::ReadFloats(j, f, 3, 3, ctx, n)) v = {f[0], f[1], f[2]};
    }
    static Json Write(Vector3 v, SaveContext&) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<Quaternion> {
    static void Read(const Json& j, Quaternion& v, LoadContext& ctx) {
        float f[4];
        size_t n;
        if (!detail::ReadFloats(j, f, 3, 4, ctx, n)) return;
        v = n == 3 ? Quaternion::Euler(f[0], f[1], f[2]) : Quaternion{f[0], f[1], f[2], f[3]};
    }
    static Json Write(Quaternion v, SaveContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};

template <>
struct FieldCodec<Color> {
    static void Read(const Json& j, Color& v, LoadContext& ctx) {
        if (j.is_string()) {
            if (!ParseHexColor(j.get<std::string>(), v)) ctx.Error("expected a colour like \"#RRGGBB\", found \"" + j.get<std::string>() + "\"");
            return;
        }
        float f[4] = {0, 0, 0, 1};
        size_t n;
        if (detail::ReadFloats(j, f, 3, 4, ctx, n)) v = {f[0], f[1], f[2], n == 4 ? f[3] : 1.0f};
    }
    static Json Write(Color v, SaveContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
};

// A list of true/false values (std::vector<bool> has no element to point at).
template <>
struct FieldCodec<std::vector<bool>> {
    static void Read(const Json& j, std::vector<bool>& v, LoadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected an array, found " + DescribeJsonType(j));
            return;
        }
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope s(ctx, LoadContext::IndexSegment(i));
            bool b = false;
            FieldCodec<bool>::Read(j[i], b, ctx);
            v[i] = b;
        }
    }
    static Json Write(const std::vector<bool>& v, SaveContext&) {
        Json a = Json::array();
        for (bool e : v) a.push_back(e);
        return a;
    }
};

// Every other field type (references, lists, enums, listener lists, registered plain types) reads
// through its FieldType (engine/data/FieldTypes.cpp).
template <class T, class Enable>
struct FieldCodec {
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        const FieldType& f = FieldTypeOf<T>();
        f.read(f, j, &v, ctx);
    }
    static Json Write(const T& v, SaveContext& ctx) {
        const FieldType& f = FieldTypeOf<T>();
        return f.write(f, &v, ctx);
    }
};

// A value that may be absent: a T, or null; a key left out stays empty, so an absent list differs
// from an empty one.
template <class T>
struct FieldTypeFor<std::optional<T>, void> {
    static const FieldType& Get() {
        static const FieldType type{
            FieldTypeKind::Custom,
            [](const FieldType&) { return "optional " + FieldTypeOf<T>().Describe(); },
            [](const FieldType&, const Json& j, void* v, LoadContext& ctx) {
                auto& value = *static_cast<std::optional<T>*>(v);
                if (j.is_null()) {
                    value.reset();
                    return;
                }
                value.emplace();
                const FieldType& inner = FieldTypeOf<T>();
                inner.read(inner, j, &*value, ctx);
            },
            [](const FieldType&, const void* v, SaveContext& ctx) -> Json {
                const auto& value = *static_cast<const std::optional<T>*>(v);
                if (!value) return Json();
                const FieldType& inner = FieldTypeOf<T>();
                return inner.write(inner, &*value, ctx);
            },
            nullptr};
        return type;
    }
};

namespace detail {
template <class T>
void ReadByCodec(const FieldType&, const Json& j, void* v, LoadContext& ctx) {
    FieldCodec<T>::Read(j, *static_cast<T*>(v), ctx);
}
template <class T>
Json WriteByCodec(const FieldType&, const void* v, SaveContext& ctx) {
    return FieldCodec<T>::Write(*static_cast<const T*>(v), ctx);
}
// The FieldType of a type with its own FieldCodec.
template <class T>
const FieldType& CodecFieldType(const char* name) {
    static const FieldType type{FieldTypeKind::Custom, &DescribeByName, &ReadByCodec<T>, &WriteByCodec<T>, name};
    return type;
}
}  // namespace detail

}  // namespace engine

// Defines the FieldType declared with ENGINE_FIELD_TYPE(X) from X's own FieldCodec; NAME is how the
// designers' reference names its JSON form.
#define ENGINE_FIELD_TYPE_FROM_CODEC(X, NAME) \
    const ::engine::FieldType& engine::FieldTypeFor<X, void>::Get() { return ::engine::detail::CodecFieldType<X>(NAME); }
