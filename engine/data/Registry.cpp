#include "engine/data/Registry.h"

#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct RegistryState {
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    std::vector<TypeInfo*> order;  // registration order
    std::map<std::string, TypeInfo*, std::less<>> byName;
    bool linked = false;
    std::unordered_map<std::type_index, std::vector<std::pair<std::string, int>>> enums;
};

RegistryState& State() {
    static RegistryState state;
    return state;
}

}  // namespace

const char* ValueTypeName(ValueType type) {
    switch (type) {
        case ValueType::None: return "none";
        case ValueType::Int: return "int";
        case ValueType::Float: return "float";
        case ValueType::String: return "string";
        case ValueType::Bool: return "bool";
        case ValueType::Object: return "object";
    }
    return "?";
}

bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (t == other) return true;
    return false;
}

std::unique_ptr<Object> TypeInfo::Create() const { return factory_ ? factory_() : nullptr; }

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (auto& f : t->fields_)
            if (f.name == name) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (auto& m : t->methods_)
            if (m.name == name) return &m;
    return nullptr;
}

const EventInfo* TypeInfo::FindEvent(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (auto& e : t->events_)
            if (e.name == name) return &e;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base_) chain.push_back(t);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->fields_) out.push_back(&f);
    return out;
}

TypeInfo& Registry::NewType(std::type_index type) {
    RegistryState& s = State();
    auto& slot = s.byType[type];
    if (!slot) {
        slot = std::make_unique<TypeInfo>();
        s.order.push_back(slot.get());
    }
    s.linked = false;
    return *slot;
}

static void Link() {
    RegistryState& s = State();
    if (s.linked) return;
    s.byName.clear();
    for (TypeInfo* t : s.order) {
        if (!t->Name().empty()) s.byName.emplace(t->Name(), t);
    }
    s.linked = true;
}

const TypeInfo* Registry::Find(std::string_view name) {
    Link();
    auto& m = State().byName;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) {
    Validate();
    auto& m = State().byType;
    auto it = m.find(type);
    return it == m.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> Registry::All() {
    Link();
    return {State().order.begin(), State().order.end()};
}

void Registry::AddEnum(std::type_index type, std::string, std::vector<std::pair<std::string, int>> values) {
    State().enums[type] = std::move(values);
}

const std::vector<std::pair<std::string, int>>* Registry::EnumValues(std::type_index type) {
    auto& m = State().enums;
    auto it = m.find(type);
    return it == m.end() ? nullptr : &it->second;
}

bool Registry::Validate() {
    RegistryState& s = State();
    static bool validatedOnce = false;
    static size_t validatedCount = 0;
    if (validatedOnce && validatedCount == s.order.size()) return true;
    bool ok = true;
    // Link bases by C++ type.
    for (TypeInfo* t : s.order) {
        t->base_ = nullptr;
        if (t->baseCppType_ == std::type_index(typeid(void))) continue;
        auto it = s.byType.find(t->baseCppType_);
        if (it == s.byType.end()) {
            Log::Error(t->Name() + ": its base type is not registered.");
            ok = false;
        } else {
            t->base_ = it->second.get();
        }
    }
    std::set<std::string, std::less<>> names;
    for (TypeInfo* t : s.order) {
        if (t->Name().empty()) {
            Log::Error(std::string("A type registered without a name (") + t->cppType_.name() + ").");
            ok = false;
            continue;
        }
        if (!names.insert(t->Name()).second) {
            Log::Error(t->Name() + ": the type name is registered twice.");
            ok = false;
        }
        // Member names must be unique along the chain (fields, events and methods each).
        std::set<std::string, std::less<>> fields, events, methods;
        for (const TypeInfo* c = t; c; c = c->base_) {
            for (auto& f : c->fields_)
                if (!fields.insert(f.name).second && c == t) {
                    Log::Error(t->Name() + "." + f.name + ": the field is declared twice in its chain.");
                    ok = false;
                }
            for (auto& e : c->events_)
                if (!events.insert(e.name).second && c == t) {
                    Log::Error(t->Name() + "." + e.name + ": the event is declared twice in its chain.");
                    ok = false;
                }
            for (auto& m : c->methods_)
                if (!methods.insert(m.name).second && c == t) {
                    Log::Error(t->Name() + "." + m.name + ": the method is declared twice in its chain.");
                    ok = false;
                }
        }
        // Only components and assets carry events and methods callable by name.
        if ((t->kind_ == TypeKind::Struct) && (!t->methods_.empty() || !t->events_.empty())) {
            Log::Error(t->Name() + ": a plain data type cannot have methods or events by name.");
            ok = false;
        }
    }
    s.linked = false;
    Link();
    validatedOnce = true;
    validatedCount = s.order.size();
    return ok;
}

}  // namespace engine

// The engine's own base types.
ENGINE_REGISTER(engine::Object) { type.Name("Engine.Object"); }
ENGINE_REGISTER(engine::Component) { type.Name("Engine.Component").Base<engine::Object>(); }
ENGINE_REGISTER(engine::Transform) { type.Name("Engine.Transform").Base<engine::Component>(); }
ENGINE_REGISTER(engine::GameObject) { type.Name("Engine.GameObject").Base<engine::Object>(); }
ENGINE_REGISTER(engine::Asset) { type.Name("Engine.Asset").Base<engine::Object>(); }
