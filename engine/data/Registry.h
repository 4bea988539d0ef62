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
#include "engine/data/Asset.h"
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

// A field as the loader sees it: reads from and writes to JSON on an instance (passed as void*
// pointing at the registered type itself).
struct FieldInfo {
    std::string name;
    std::string help;
    // The designer-wired listener list of an event: declared by ClassBuilder::Event, which
    // registers the event by name and this field together.
    bool ofEvent = false;
    // The field's C++ type is an event (a plain data type's listener list is such a field).
    bool eventType = false;
    std::function<void(void* instance, const Json& value, LoadContext& ctx)> read;
    std::function<Json(const void* instance, SaveContext& ctx)> write;
};

// A method callable by name with no argument or one argument of a kit event type.
class MethodInfo {
public:
    std::string name;
    std::string owner;  // the registered type name, for messages
    ValueType argumentType = ValueType::None;
    std::function<void(Object* target, const Value& argument)> invoke;
};

// An event by name, with its argument types, reached on an instance.
struct EventInfo {
    std::string name;
    std::vector<ValueType> argumentTypes;
    std::function<EventBase*(Object* instance)> get;
};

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
    std::function<void*(Object*)> fromObject;
    std::function<const void*(const Object*)> fromObjectConst;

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
    std::function<std::unique_ptr<Object>()> factory_;
    std::function<void*()> structFactory_;
    std::function<void(void*)> structDeleter_;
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

// A read/write codec for one field type; specialised in FieldCodecs.h.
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
        FieldInfo f;
        f.name = std::move(name);
        f.help = std::move(help);
        f.read = [member](void* inst, const Json& j, LoadContext& ctx) {
            FieldCodec<F>::Read(j, static_cast<T*>(inst)->*member, ctx);
        };
        f.write = [member](const void* inst, SaveContext& ctx) {
            return FieldCodec<F>::Write(static_cast<const T*>(inst)->*member, ctx);
        };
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
        e.get = [member](Object* inst) -> EventBase* {
            T* t = dynamic_cast<T*>(inst);
            return t ? &(t->*member) : nullptr;
        };
        info_.events_.push_back(std::move(e));
        return *this;
    }
    ClassBuilder& Method(std::string name, void (T::*fn)()) {
        return AddMethod(std::move(name), ValueType::None,
                         [fn](Object* o, const Value&) { if (T* t = dynamic_cast<T*>(o)) (t->*fn)(); });
    }
    template <class A>
    ClassBuilder& Method(std::string name, void (T::*fn)(A)) {
        return AddMethod(std::move(name), ValueTypeOf<A>(), [fn](Object* o, const Value& v) {
            if (T* t = dynamic_cast<T*>(o)) (t->*fn)(FromValue<std::remove_cvref_t<A>>(v));
        });
    }

private:
    ClassBuilder& AddMethod(std::string name, ValueType arg, std::function<void(Object*, const Value&)> fn) {
        MethodInfo m;
        m.name = std::move(name);
        m.argumentType = arg;
        m.invoke = std::move(fn);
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

#include "engine/data/FieldCodecs.h"

#define ENGINE_REGISTER_CONCAT2(a, b) a##b
#define ENGINE_REGISTER_CONCAT(a, b) ENGINE_REGISTER_CONCAT2(a, b)
// Registers T in the type registry; the block that follows fills `type`, a ClassBuilder<T>&.
#define ENGINE_REGISTER(T)                                                                        \
    static void ENGINE_REGISTER_CONCAT(RegisterType_, __LINE__)(::engine::ClassBuilder<T> & type); \
    [[maybe_unused]] static const bool ENGINE_REGISTER_CONCAT(registered_, __LINE__) =            \
        ::engine::Registry::Add<T>(&ENGINE_REGISTER_CONCAT(RegisterType_, __LINE__));             \
    static void ENGINE_REGISTER_CONCAT(RegisterType_, __LINE__)(::engine::ClassBuilder<T> & type)
