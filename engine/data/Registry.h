#pragma once
// The type registry: every component, data asset and serializable struct type registers once,
// in its own source file, with its full name (namespace included, such as
// "NorvoKit.UtilitiesSettings"), its base, a factory, its fields (the JSON schema), its events by
// name and its methods callable by name. The registry checks itself at start-up
// (Registry::Validate) and names `Type.member` for every fault.
//
// Registering a class:
//
//     ENGINE_REGISTER(Spinner) {
//         type.Name("Demo.Spinner").Base<engine::Component>()
//             .Field("speed", &Spinner::speed, "degrees per second")
//             .Event("OnTurn", &Spinner::OnTurn)   // by name, and its designer-wired listeners
//             .Method("Reverse", &Spinner::Reverse);
//     }

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/data/Asset.h"
#include "engine/data/FieldType.h"
#include "engine/data/Value.h"

namespace engine {

class LoadContext;
class SaveContext;
using Json = nlohmann::json;

enum class TypeKind { Object, Component, Asset, Struct };

class TypeInfo;
template <class T>
class ClassBuilder;

namespace detail {
struct TypeTable;
template <class T>
void FillType(TypeInfo& info, void (*define)(ClassBuilder<T>&));
}  // namespace detail

// A field as the loader sees it: its name, help line and type, and where it sits in an instance
// (passed as void* pointing at the registered type itself).
struct FieldInfo {
    std::string name;
    std::string help;
    const FieldType* type = nullptr;
    // The designer-wired listener list of an event: declared by ClassBuilder::Event, which
    // registers the event by name and this field together.
    bool ofEvent = false;
    // The field's C++ type is an event (a plain data type's listener list is such a field).
    bool eventType = false;
    // The member inside an instance: a pointer-to-member kept as bytes and the one function that
    // applies it.
    void* (*access)(void* instance, const unsigned char* member) = nullptr;
    alignas(std::max_align_t) unsigned char member[2 * sizeof(void*)] = {};

    void* In(void* instance) const { return access(instance, member); }
    const void* In(const void* instance) const { return access(const_cast<void*>(instance), member); }
    // Reads the field of `instance` from JSON; writes it as JSON (both in engine/data/Fields.cpp).
    void Read(void* instance, const Json& value, LoadContext& ctx) const;
    Json Write(const void* instance, SaveContext& ctx) const;
};

namespace detail {
template <class T, class F>
void* MemberAt(void* instance, const unsigned char* member) {
    F T::*m;
    std::memcpy(&m, member, sizeof m);
    return &(static_cast<T*>(instance)->*m);
}
}  // namespace detail

// A method callable by name with no argument or one argument of a kit event type. The method is
// kept as the bytes of its pointer-to-member and called through one function per signature.
class MethodInfo {
public:
    std::string name;
    std::string owner;  // the registered type name, for messages
    ValueType argumentType = ValueType::None;
    // Calls the method on `target` (nothing when the target is not of the method's type).
    void Invoke(Object* target, const Value& argument) const { call(target, fn, argument); }

    void (*call)(Object* target, const unsigned char* fn, const Value& argument) = nullptr;
    alignas(std::max_align_t) unsigned char fn[2 * sizeof(void*)] = {};
};

// An event by name, with its argument types, reached on an instance.
struct EventInfo {
    std::string name;
    std::vector<ValueType> argumentTypes;
    // The event on `instance`, or null when the instance is not of the declaring type.
    EventBase* Get(Object* instance) const { return get(instance, member); }

    EventBase* (*get)(Object* instance, const unsigned char* member) = nullptr;
    alignas(std::max_align_t) unsigned char member[2 * sizeof(void*)] = {};
};

namespace detail {
template <class T>
void CallMethod(Object* o, const unsigned char* fn, const Value&) {
    void (T::*m)();
    std::memcpy(&m, fn, sizeof m);
    if (T* t = dynamic_cast<T*>(o)) (t->*m)();
}
template <class T, class A>
void CallMethodWith(Object* o, const unsigned char* fn, const Value& v) {
    void (T::*m)(A);
    std::memcpy(&m, fn, sizeof m);
    if (T* t = dynamic_cast<T*>(o)) (t->*m)(FromValue<std::remove_cvref_t<A>>(v));
}
template <class T, class E>
EventBase* EventAt(Object* o, const unsigned char* member) {
    E T::*m;
    std::memcpy(&m, member, sizeof m);
    T* t = dynamic_cast<T*>(o);
    return t ? &(t->*m) : nullptr;
}
}  // namespace detail

class TypeInfo {
public:
    const std::string& Name() const { return name_; }
    const TypeInfo* Base() const { return base_; }
    TypeKind Kind() const { return kind_; }
    int ExecutionOrder() const { return executionOrder_; }
    bool IsA(const TypeInfo* other) const;
    bool IsAbstract() const { return !factory_; }

    // New instance of the type (null for abstract types and structs).
    std::unique_ptr<Object> Create() const;
    bool HasExecutionOrder() const { return hasExecutionOrder_; }
    // For plain data types: a new default instance and its deleter.
    void* NewStruct() const { return structFactory_ ? structFactory_() : nullptr; }
    void DeleteStruct(void* p) const { if (structDeleter_) structDeleter_(p); }

    // Lookups walk the base chain; null when none is found.
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
    const EventInfo* FindEvent(std::string_view name) const;
    // Fields of the whole chain, bases first.
    std::vector<const FieldInfo*> AllFields() const;
    const std::vector<FieldInfo>& OwnFields() const { return fields_; }
    const std::vector<MethodInfo>& OwnMethods() const { return methods_; }
    const std::vector<EventInfo>& OwnEvents() const { return events_; }

    // The offset from a pointer to Object to a pointer to this type, for field access.
    void* (*fromObject)(Object*) = nullptr;
    const void* (*fromObjectConst)(const Object*) = nullptr;

private:
    friend class Registry;
    friend struct TypeInfoAccess;
    template <class T> friend class ClassBuilder;
    template <class T>
    friend void detail::FillType(TypeInfo& info, void (*define)(ClassBuilder<T>&));

    std::string name_;
    std::type_index cppType_ = typeid(void);
    std::type_index baseCppType_ = typeid(void);
    const TypeInfo* base_ = nullptr;
    TypeKind kind_ = TypeKind::Object;
    int executionOrder_ = 0;
    bool hasExecutionOrder_ = false;
    std::unique_ptr<Object> (*factory_)() = nullptr;
    void* (*structFactory_)() = nullptr;
    void (*structDeleter_)(void*) = nullptr;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
    std::vector<EventInfo> events_;
};

// The registry's own access to a type's links (its check sets the base).
struct TypeInfoAccess {
    static void SetBase(TypeInfo& t, const TypeInfo* base) { t.base_ = base; }
    static std::type_index BaseCppType(const TypeInfo& t) { return t.baseCppType_; }
    static std::type_index CppType(const TypeInfo& t) { return t.cppType_; }
};

// A read/write codec for one field type, for code that reads values itself (FieldCodecs.h).
template <class T, class Enable = void>
struct FieldCodec;

class Registry {
public:
    // Registers T through its registration function; called by ENGINE_REGISTER.
    template <class T>
    static bool Add(void (*define)(ClassBuilder<T>&));

    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo* Of() {
        static const TypeInfo* cached = nullptr;
        if (!cached) cached = Find(std::type_index(typeid(T)));
        return cached;
    }
    static std::vector<const TypeInfo*> All();

    // Links bases and checks every type: a missing name or base, a duplicate type name, a member
    // name declared twice anywhere along a chain (fields, events and methods each, and an event
    // against a field), an event of a component or asset declared as a plain field. Logs each
    // fault as "Type.member: ..." and returns whether all is well. The answer is kept until more
    // types register: a failed check stays failed. The runtime refuses to start on a failure.
    static bool Validate();
    // The faults the last check found, one message each (empty when it passed).
    static const std::vector<std::string>& Faults();

    // Enum names for the loader (an enum field accepts its number or its name).
    template <class E>
    static void DefineEnum(std::string name, std::vector<std::pair<std::string, int>> values);
    static const std::vector<std::pair<std::string, int>>* EnumValues(std::type_index type);
    // Every registered enum by its name, sorted.
    static std::vector<std::pair<std::string, const std::vector<std::pair<std::string, int>>*>> EnumsByName();

    // The designers' reference: every type (or the one named, with its ancestors' members) with its
    // kind, base, fields (type, default, help), events and methods, and every enum. False, with a
    // message in `out`, when no type has that name.
    static bool Schema(std::string_view typeName, std::string& out);

private:
    static TypeInfo& NewType(std::type_index type);
    static void AddEnum(std::type_index type, std::string name, std::vector<std::pair<std::string, int>> values);
};

// Types registered apart from the game's registry and checked the same way; bases outside the
// set are found in the game's registry. Tests of the check register deliberately faulty types here.
class TypeSet {
public:
    TypeSet();
    ~TypeSet();
    TypeSet(const TypeSet&) = delete;
    TypeSet& operator=(const TypeSet&) = delete;

    template <class T>
    TypeSet& Add(void (*define)(ClassBuilder<T>&)) {
        detail::FillType<T>(NewType(typeid(T)), define);
        return *this;
    }
    // The same check as Registry::Validate, remembered the same way.
    bool Validate();
    const std::vector<std::string>& Faults() const;
    const TypeInfo* Find(std::string_view name) const;

private:
    TypeInfo& NewType(std::type_index type);
    std::unique_ptr<detail::TypeTable> table_;
};

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(TypeInfo& info) : info_(info) {}

    ClassBuilder& Name(std::string name) {
        info_.name_ = std::move(name);
        return *this;
    }
    template <class B>
    ClassBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.baseCppType_ = typeid(B);
        return *this;
    }
    // The order this type's creation and enabling run in when a scene loads (lower first).
    ClassBuilder& ExecutionOrder(int order) {
        info_.executionOrder_ = order;
        info_.hasExecutionOrder_ = true;
        return *this;
    }
    template <class F>
    ClassBuilder& Field(std::string name, F T::*member, std::string help = {}) {
        static_assert(sizeof(member) <= sizeof(FieldInfo::member));
        FieldInfo f;
        f.name = std::move(name);
        f.help = std::move(help);
        f.type = &FieldTypeOf<F>();
        f.access = &detail::MemberAt<T, F>;
        std::memcpy(f.member, &member, sizeof member);
        f.eventType = std::is_base_of_v<EventBase, F>;
        info_.fields_.push_back(std::move(f));
        return *this;
    }
    // An event by name, and the field of the same name that holds its designer-wired listeners.
    template <class... A>
    ClassBuilder& Event(std::string name, engine::Event<A...> T::*member, std::string help = {}) {
        Field(name, member, std::move(help));
        info_.fields_.back().ofEvent = true;
        EventInfo e;
        e.name = std::move(name);
        if constexpr ((IsValueType<A>() && ...)) e.argumentTypes = {ValueTypeOf<A>()...};
        static_assert(sizeof(member) <= sizeof(EventInfo::member));
        e.get = &detail::EventAt<T, engine::Event<A...>>;
        std::memcpy(e.member, &member, sizeof member);
        info_.events_.push_back(std::move(e));
        return *this;
    }
    ClassBuilder& Method(std::string name, void (T::*fn)()) {
        return AddMethod(std::move(name), ValueType::None, &detail::CallMethod<T>, &fn, sizeof fn);
    }
    template <class A>
    ClassBuilder& Method(std::string name, void (T::*fn)(A)) {
        return AddMethod(std::move(name), ValueTypeOf<A>(), &detail::CallMethodWith<T, A>, &fn, sizeof fn);
    }

private:
    ClassBuilder& AddMethod(std::string name, ValueType arg, decltype(MethodInfo::call) call, const void* fn,
                            size_t size) {
        MethodInfo m;
        m.name = std::move(name);
        m.argumentType = arg;
        m.call = call;
        std::memcpy(m.fn, fn, size);
        info_.methods_.push_back(std::move(m));
        return *this;
    }
    TypeInfo& info_;
};

namespace detail {
template <class T>
constexpr TypeKind KindOf() {
    if constexpr (std::is_base_of_v<Component, T>) return TypeKind::Component;
    else if constexpr (std::is_base_of_v<Asset, T>) return TypeKind::Asset;
    else if constexpr (std::is_base_of_v<Object, T>) return TypeKind::Object;
    else return TypeKind::Struct;
}
}  // namespace detail

template <class T>
void detail::FillType(TypeInfo& info, void (*define)(ClassBuilder<T>&)) {
    info.cppType_ = typeid(T);
    info.kind_ = detail::KindOf<T>();
    if constexpr (std::is_base_of_v<Object, T>) {
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            if constexpr (std::is_base_of_v<Component, T>)
                info.factory_ = [] { return std::unique_ptr<Object>(MakeComponent<T>().release()); };
            else
                info.factory_ = [] { return std::unique_ptr<Object>(new T()); };
        }
        info.fromObject = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
        info.fromObjectConst = [](const Object* o) -> const void* { return dynamic_cast<const T*>(o); };
    } else {
        info.structFactory_ = [] { return static_cast<void*>(new T()); };
        info.structDeleter_ = [](void* p) { delete static_cast<T*>(p); };
    }
    ClassBuilder<T> builder(info);
    define(builder);
    for (auto& m : info.methods_) m.owner = info.name_;
}

template <class T>
bool Registry::Add(void (*define)(ClassBuilder<T>&)) {
    detail::FillType<T>(NewType(typeid(T)), define);
    return true;
}

template <class E>
void Registry::DefineEnum(std::string name, std::vector<std::pair<std::string, int>> values) {
    AddEnum(typeid(E), std::move(name), std::move(values));
}

}  // namespace engine

#define ENGINE_REGISTER_CONCAT2(a, b) a##b
#define ENGINE_REGISTER_CONCAT(a, b) ENGINE_REGISTER_CONCAT2(a, b)
// Registers T in the type registry; the block that follows fills `type`, a ClassBuilder<T>&.
#define ENGINE_REGISTER(T)                                                                        \
    static void ENGINE_REGISTER_CONCAT(RegisterType_, __LINE__)(::engine::ClassBuilder<T> & type); \
    [[maybe_unused]] static const bool ENGINE_REGISTER_CONCAT(registered_, __LINE__) =            \
        ::engine::Registry::Add<T>(&ENGINE_REGISTER_CONCAT(RegisterType_, __LINE__));             \
    static void ENGINE_REGISTER_CONCAT(RegisterType_, __LINE__)(::engine::ClassBuilder<T> & type)
