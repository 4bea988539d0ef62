#pragma once
// FieldType: how the loader reads and writes one C++ field type, erased behind plain function
// pointers so that registering a field costs its registration block almost nothing to compile.
// The reading code lives once, in engine/data/FieldTypes.cpp: the common value types (bool,
// integers, float, double, text, vectors, quaternions, colours) are defined there outright; the
// families (handles, lists, enums, events, registered plain types) share one reader each and a
// registration only instantiates a few one-line helpers (a cast, a size, an element) per type.
//
// A type with its own JSON form declares ENGINE_FIELD_TYPE(X) in its header and defines it in its
// source with ENGINE_FIELD_TYPE_FROM_CODEC(X, "name") over a FieldCodec<X> (FieldCodecs.h).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <type_traits>
#include <typeindex>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace engine {

using Json = nlohmann::json;
class Asset;
class Component;
class GameObject;
class LoadContext;
class SaveContext;
class TypeInfo;

enum class FieldTypeKind { Value, Handle, Sequence, Enum, Event, Struct, Custom };

struct FieldType {
    FieldTypeKind kind = FieldTypeKind::Value;
    // The type as the designers' reference names it ("float", "list of Vector3").
    std::string (*describe)(const FieldType& self) = nullptr;
    void (*read)(const FieldType& self, const Json& j, void* value, LoadContext& ctx) = nullptr;
    Json (*write)(const FieldType& self, const void* value, SaveContext& ctx) = nullptr;
    // The family's own operations (HandleOps, SequenceOps, EnumOps, EventOps, StructOps) or a name.
    const void* ops = nullptr;

    std::string Describe() const { return describe(*this); }
};

// What a reference field refers to, and how to set and read the handle.
struct HandleOps {
    enum class Target { AnyObject, Asset, GameObject, Component };
    Target target;
    Object* (*cast)(Object* o);            // the object as the handle's type, or null
    void (*set)(void* field, Object* o);   // o is already of the handle's type (or null)
    Object* (*get)(const void* field);
    const TypeInfo* (*type)();             // the registered type referred to (for names)
};

// A list (std::vector or std::deque) of one element type.
struct SequenceOps {
    const FieldType& (*element)();
    size_t (*size)(const void* list);
    void (*resize)(void* list, size_t n);  // clears first: elements start from their defaults
    void* (*at)(void* list, size_t i);
    const void* (*atConst)(const void* list, size_t i);
};

struct EnumOps {
    std::type_index type;
    int64_t (*get)(const void* value);
    void (*set)(void* value, int64_t number);
};

struct EventOps {
    EventBase* (*base)(void* event);
    const EventBase* (*baseConst)(const void* event);
};

struct StructOps {
    std::type_index type;
};

namespace detail {
// The family readers, defined once in FieldTypes.cpp.
std::string DescribeHandle(const FieldType&);
void ReadHandle(const FieldType&, const Json&, void*, LoadContext&);
Json WriteHandle(const FieldType&, const void*, SaveContext&);
std::string DescribeSequence(const FieldType&);
void ReadSequence(const FieldType&, const Json&, void*, LoadContext&);
Json WriteSequence(const FieldType&, const void*, SaveContext&);
std::string DescribeEnum(const FieldType&);
void ReadEnum(const FieldType&, const Json&, void*, LoadContext&);
Json WriteEnum(const FieldType&, const void*, SaveContext&);
std::string DescribeEvent(const FieldType&);
void ReadEvent(const FieldType&, const Json&, void*, LoadContext&);
Json WriteEvent(const FieldType&, const void*, SaveContext&);
std::string DescribeStruct(const FieldType&);
void ReadStruct(const FieldType&, const Json&, void*, LoadContext&);
Json WriteStruct(const FieldType&, const void*, SaveContext&);
std::string DescribeByName(const FieldType&);

template <class T> struct IsHandle : std::false_type {};
template <class T> struct IsHandle<Handle<T>> : std::true_type { using Target = T; };
template <class T> struct IsSequence : std::false_type {};
template <class T> struct IsSequence<std::vector<T>> : std::bool_constant<!std::is_same_v<T, bool>> { using Element = T; };
template <class T, class A> struct IsSequence<std::deque<T, A>> : std::true_type { using Element = T; };
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

const TypeInfo* RegisteredType(std::type_index type);
}  // namespace detail

// The FieldType of F; the common value types are specialised below and defined in FieldTypes.cpp.
template <class F, class Enable = void>
struct FieldTypeFor;

template <class F>
const FieldType& FieldTypeOf() {
    return FieldTypeFor<F>::Get();
}

#define ENGINE_DECLARE_VALUE_FIELD_TYPE(X) \
    template <>                            \
    struct FieldTypeFor<X, void> {         \
        static const FieldType& Get();     \
    };
ENGINE_DECLARE_VALUE_FIELD_TYPE(bool)
ENGINE_DECLARE_VALUE_FIELD_TYPE(int)
ENGINE_DECLARE_VALUE_FIELD_TYPE(unsigned)
ENGINE_DECLARE_VALUE_FIELD_TYPE(long)
ENGINE_DECLARE_VALUE_FIELD_TYPE(unsigned long)
ENGINE_DECLARE_VALUE_FIELD_TYPE(long long)
ENGINE_DECLARE_VALUE_FIELD_TYPE(unsigned long long)
ENGINE_DECLARE_VALUE_FIELD_TYPE(float)
ENGINE_DECLARE_VALUE_FIELD_TYPE(double)
ENGINE_DECLARE_VALUE_FIELD_TYPE(std::string)
ENGINE_DECLARE_VALUE_FIELD_TYPE(Vector2)
ENGINE_DECLARE_VALUE_FIELD_TYPE(Vector3)
ENGINE_DECLARE_VALUE_FIELD_TYPE(Quaternion)
ENGINE_DECLARE_VALUE_FIELD_TYPE(Color)
ENGINE_DECLARE_VALUE_FIELD_TYPE(std::vector<bool>)

// References to assets, scene objects and components.
template <class T>
struct FieldTypeFor<Handle<T>, void> {
    static const FieldType& Get() {
        using Target = HandleOps::Target;
        static const HandleOps ops{
            std::is_same_v<T, Object>             ? Target::AnyObject
            : std::is_base_of_v<Asset, T>         ? Target::Asset
            : std::is_same_v<T, GameObject>       ? Target::GameObject
                                                  : Target::Component,
            [](Object* o) -> Object* { return dynamic_cast<T*>(o); },
            [](void* field, Object* o) { *static_cast<Handle<T>*>(field) = Handle<T>(static_cast<T*>(o)); },
            [](const void* field) -> Object* { return static_cast<const Handle<T>*>(field)->Get(); },
            [] { return detail::RegisteredType(typeid(T)); }};
        static_assert(std::is_same_v<T, Object> || std::is_base_of_v<Asset, T> || std::is_same_v<T, GameObject> ||
                          std::is_base_of_v<Component, T>,
                      "Handle fields must be of assets, objects or components");
        static const FieldType type{FieldTypeKind::Handle, &detail::DescribeHandle, &detail::ReadHandle,
                                    &detail::WriteHandle, &ops};
        return type;
    }
};

// Lists: an array of the element type.
template <class L>
struct FieldTypeFor<L, std::enable_if_t<detail::IsSequence<L>::value>> {
    using E = typename detail::IsSequence<L>::Element;
    static const FieldType& Get() {
        static const SequenceOps ops{
            &FieldTypeOf<E>,
            [](const void* l) { return static_cast<const L*>(l)->size(); },
            [](void* l, size_t n) {
                static_cast<L*>(l)->clear();
                static_cast<L*>(l)->resize(n);
            },
            [](void* l, size_t i) -> void* { return &(*static_cast<L*>(l))[i]; },
            [](const void* l, size_t i) -> const void* { return &(*static_cast<const L*>(l))[i]; }};
        static const FieldType type{FieldTypeKind::Sequence, &detail::DescribeSequence, &detail::ReadSequence,
                                    &detail::WriteSequence, &ops};
        return type;
    }
};

// Enums: their registered name or their number.
template <class E>
struct FieldTypeFor<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const FieldType& Get() {
        static const EnumOps ops{typeid(E),
                                 [](const void* v) { return static_cast<int64_t>(*static_cast<const E*>(v)); },
                                 [](void* v, int64_t n) { *static_cast<E*>(v) = static_cast<E>(n); }};
        static const FieldType type{FieldTypeKind::Enum, &detail::DescribeEnum, &detail::ReadEnum, &detail::WriteEnum,
                                    &ops};
        return type;
    }
};

// Designer-wired listener lists.
template <class... A>
struct FieldTypeFor<Event<A...>, void> {
    static const FieldType& Get() {
        static const EventOps ops{[](void* e) -> EventBase* { return static_cast<Event<A...>*>(e); },
                                  [](const void* e) -> const EventBase* { return static_cast<const Event<A...>*>(e); }};
        static const FieldType type{FieldTypeKind::Event, &detail::DescribeEvent, &detail::ReadEvent,
                                    &detail::WriteEvent, &ops};
        return type;
    }
};

// std::optional<T> fields: their FieldType is in FieldCodecs.h, which a registration of one includes.
template <class T>
struct FieldTypeFor<std::optional<T>, void>;

// Every other class: a registered plain data type, read as an object of its fields. The check at
// start-up names a field whose type is not registered.
template <class S>
struct FieldTypeFor<S, std::enable_if_t<std::is_class_v<S> && !detail::IsHandle<S>::value &&
                                        !detail::IsSequence<S>::value && !detail::IsOptional<S>::value &&
                                        !std::is_base_of_v<EventBase, S>>> {
    static const FieldType& Get() {
        static const StructOps ops{typeid(S)};
        static const FieldType type{FieldTypeKind::Struct, &detail::DescribeStruct, &detail::ReadStruct,
                                    &detail::WriteStruct, &ops};
        return type;
    }
};

}  // namespace engine

// A type with its own JSON form (a FieldCodec<X> specialisation): declare in its header, at global
// scope, then define in one source with ENGINE_FIELD_TYPE_FROM_CODEC.
#define ENGINE_FIELD_TYPE(X)                   \
    namespace engine {                         \
    template <>                                \
    struct FieldTypeFor<X, void> {             \
        static const FieldType& Get();         \
    };                                         \
    }
