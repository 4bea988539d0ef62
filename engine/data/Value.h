#pragma once
// Value: the argument of a method called by name and of a designer-wired listener. Holds one of
// the kit's event argument types: nothing, int, float, string, bool or a scene object / asset.

#include <string>
#include <variant>

#include "engine/core/Object.h"

namespace engine {

enum class ValueType { None, Int, Float, String, Bool, Object };

using Value = std::variant<std::monostate, int, float, std::string, bool, Handle<Object>>;

inline ValueType TypeOf(const Value& v) { return static_cast<ValueType>(v.index()); }
const char* ValueTypeName(ValueType type);

// The ValueType that carries a C++ argument type (Object for any Object-derived pointer).
template <class T>
constexpr ValueType ValueTypeOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, int>) return ValueType::Int;
    else if constexpr (std::is_same_v<U, float>) return ValueType::Float;
    else if constexpr (std::is_same_v<U, std::string>) return ValueType::String;
    else if constexpr (std::is_same_v<U, bool>) return ValueType::Bool;
    else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<Object, std::remove_pointer_t<U>>)
        return ValueType::Object;
    else if constexpr (std::is_same_v<U, std::monostate>) return ValueType::None;
    else static_assert(sizeof(U) == 0, "not a type a method by name can take");
}

// Whether a C++ type can travel as a Value (events of other types have no designer-wired calls
// with the event's own argument).
template <class T>
constexpr bool IsValueType() {
    using U = std::remove_cvref_t<T>;
    return std::is_same_v<U, int> || std::is_same_v<U, float> || std::is_same_v<U, std::string> ||
           std::is_same_v<U, bool> || (std::is_pointer_v<U> && std::is_base_of_v<Object, std::remove_pointer_t<U>>);
}

template <class T>
Value ToValue(const T& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_pointer_v<U>) return Value(Handle<Object>(static_cast<const Object*>(v)));
    else return Value(v);
}

// Reads a Value as T; a pointer type resolves the handle and casts (null when gone or other type).
template <class T>
T FromValue(const Value& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_pointer_v<U>) {
        auto* h = std::get_if<Handle<Object>>(&v);
        return h ? dynamic_cast<U>(h->Get()) : nullptr;
    } else {
        auto* p = std::get_if<U>(&v);
        return p ? *p : U{};
    }
}

}  // namespace engine
