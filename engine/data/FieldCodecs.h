#pragma once
// How each field type reads from and writes to JSON. Included by Registry.h; a new field type
// gets a FieldCodec specialisation here (or beside its own type).
//
// Accepted JSON per type:
//   bool: true/false (or 0/1)          int, float, double: numbers
//   string: text                       enums: the number or the registered name
//   Vector2/Vector3: [x, y(, z)]       Quaternion: [x, y, z] Euler degrees or [x, y, z, w]
//   Color: [r, g, b(, a)] in 0..1 or "#RRGGBB(AA)"
//   std::vector<T>: array of T         registered plain data types: an object of their fields
//   std::optional<T>: a T, or null; a key left out stays empty (so "absent" differs from "[]")
//   Handle<asset type>: the asset's path in the resource store, or null
//   Handle<Object>: an asset's path, or {"object": path, "component": type} for a scene object
//   Handle<GameObject or component>: the object's path inside the same template or scene
//   Event<...>: array of {"target": path, "component": type, "method": name, "argument": value}
//              ("target" may be {"asset": path}; "useEventArgument": true passes the event's own)

#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/data/Asset.h"
#include "engine/data/LoadContext.h"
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

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        if (j.is_number_integer() || j.is_number_unsigned()) v = j.get<T>();
        else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>()) v = static_cast<T>(j.get<double>());
        else ctx.Error("expected a whole number, found " + DescribeJsonType(j));
    }
    static Json Write(T v, SaveContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        if (j.is_number()) v = j.get<T>();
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

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const Json& j, E& v, LoadContext& ctx) {
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int>());
            return;
        }
        if (j.is_string()) {
            if (auto* values = Registry::EnumValues(typeid(E))) {
                for (auto& [name, number] : *values)
                    if (name == j.get<std::string>()) {
                        v = static_cast<E>(number);
                        return;
                    }
            }
            ctx.Error("unknown value \"" + j.get<std::string>() + "\"");
            return;
        }
        ctx.Error("expected a name or a number, found " + DescribeJsonType(j));
    }
    static Json Write(E v, SaveContext&) {
        if (auto* values = Registry::EnumValues(typeid(E)))
            for (auto& [name, number] : *values)
                if (number == static_cast<int>(v)) return name;
        return static_cast<int>(v);
    }
};

namespace detail {
inline bool ReadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, LoadContext& ctx, size_t& count) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
        ctx.Error("expected an array of " + std::to_string(minCount) +
                  (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) + " numbers, found " + DescribeJsonType(j));
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.Error("expected numbers in the array, found " + DescribeJsonType(j[i]));
            return false;
        }
        out[i] = j[i].get<float>();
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

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Read(const Json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected an array, found " + DescribeJsonType(j));
            return;
        }
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope s(ctx, LoadContext::IndexSegment(i));
            if constexpr (std::is_same_v<T, bool>) {
                bool b = false;
                FieldCodec<bool>::Read(j[i], b, ctx);
                v[i] = b;
            } else {
                FieldCodec<T>::Read(j[i], v[i], ctx);
            }
        }
    }
    static Json Write(const std::vector<T>& v, SaveContext& ctx) {
        Json a = Json::array();
        for (const auto& e : v) {
            if constexpr (std::is_same_v<T, bool>) a.push_back(static_cast<bool>(e));
            else a.push_back(FieldCodec<T>::Write(e, ctx));
        }
        return a;
    }
};

// A value that may be absent: null (or a key left out) leaves it empty.
template <class T>
struct FieldCodec<std::optional<T>> {
    static void Read(const Json& j, std::optional<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        T value{};
        FieldCodec<T>::Read(j, value, ctx);
        v = std::move(value);
    }
    static Json Write(const std::optional<T>& v, SaveContext& ctx) {
        return v ? FieldCodec<T>::Write(*v, ctx) : Json();
    }
};

// References: assets by path, scene objects and components by path in the same tree.
template <class T>
struct FieldCodec<Handle<T>> {
    static void Read(const Json& j, Handle<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (j.is_object() && j.contains("id")) {
            v = Handle<T>(dynamic_cast<T*>(ReadObjectId(j)));
            return;
        }
        if constexpr (std::is_same_v<T, Object>) {
            // Any object: {"object": path} is a scene object of the same tree, with "component"
            // naming one of its components; a plain path is an asset.
            if (j.is_object() && j.contains("object") && j["object"].is_string()) {
                std::string path = j["object"].get<std::string>();
                std::string component = j.value("component", "");
                ctx.DeferObject(path, [&v, &ctx, path, component](GameObject* o) {
                    if (!o) return;
                    if (component.empty()) {
                        v = Handle<T>(o);
                        return;
                    }
                    Component* c = o->GetComponent(component);
                    if (!c) ctx.Error("the object \"" + path + "\" has no component " + component);
                    v = Handle<T>(c);
                });
                return;
            }
        }
        if (!j.is_string()) {
            ctx.Error("expected a path, found " + DescribeJsonType(j));
            return;
        }
        std::string path = j.get<std::string>();
        if constexpr (std::is_base_of_v<Asset, T> || std::is_same_v<T, Object>) {
            Asset* a = LoadAssetForField(path, ctx);
            if (!a) return;
            T* t = dynamic_cast<T*>(a);
            if (!t) ctx.Error("\"" + path + "\" is a " + a->TypeName() + ", not the expected kind of asset");
            v = Handle<T>(t);
        } else if constexpr (std::is_same_v<T, GameObject>) {
            ctx.DeferObject(path, [&v](GameObject* o) { v = Handle<T>(o); });
        } else if constexpr (std::is_base_of_v<Component, T>) {
            ctx.DeferObject(path, [&v, &ctx, path](GameObject* o) {
                if (!o) return;
                T* c = o->GetComponent<T>();
                if (!c) ctx.Error("the object \"" + path + "\" has no component of the expected type");
                v = Handle<T>(c);
            });
        } else {
            static_assert(sizeof(T) == 0, "Handle fields must be of assets, objects or components");
        }
    }
    static Json Write(const Handle<T>& v, SaveContext& ctx) {
        T* t = v.Get();
        if (!t) return nullptr;
        return WriteObjectRef(t, ctx);
    }
};

// Designer-wired events.
template <class... A>
struct FieldCodec<Event<A...>> {
    static void Read(const Json& j, Event<A...>& v, LoadContext& ctx) { ReadPersistentListeners(j, v, ctx); }
    static Json Write(const Event<A...>& v, SaveContext& ctx) { return WritePersistentListeners(v, ctx); }
};

// Registered plain data types (ranges, weighted numbers, sound descriptions...).
template <class T, class Enable>
struct FieldCodec {
    static void Read(const Json& j, T& v, LoadContext& ctx) {
        const TypeInfo* type = Registry::Of<T>();
        if (!type) {
            ctx.Error("this field's type is not registered");
            return;
        }
        if (!j.is_object()) {
            ctx.Error("expected an object of " + type->Name() + " fields, found " + DescribeJsonType(j));
            return;
        }
        ReadFields(*type, &v, j, ctx);
    }
    static Json Write(const T& v, SaveContext& ctx) {
        const TypeInfo* type = Registry::Of<T>();
        return type ? WriteFields(*type, &v, ctx) : Json();
    }
};

}  // namespace engine
