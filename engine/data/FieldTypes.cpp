// The one place field values are read and written: the common value types through their codecs,
// and one reader for each family of types (references, lists, enums, listener lists, registered
// plain types) working through the small operations a registration provides.

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/Registry.h"

namespace engine {

namespace {

// Puts a typed codec behind the untyped signature that a FieldType stores. The cast is unchecked,
// so v must point to a live T, the same T the descriptor was made for.
template <class T>
void ReadValue(const FieldType&, const Json& j, void* v, LoadContext& ctx) {
    FieldCodec<T>::Read(j, *static_cast<T*>(v), ctx);
}

template <class T>
Json WriteValue(const FieldType&, const void* v, SaveContext& ctx) {
    return FieldCodec<T>::Write(*static_cast<const T*>(v), ctx);
}

template <class T>
const FieldType& ValueFieldType(const char* name) {
    // One descriptor exists per T, built on the first call, so its address stays valid for the
    // rest of the run and callers can hold on to the reference. The name goes into the ops slot,
    // where DescribeByName expects a C string, so it must be a literal or live as long.
    static const FieldType type{FieldTypeKind::Value, &detail::DescribeByName, &ReadValue<T>, &WriteValue<T>, name};
    return type;
}

}  // namespace

// The name is just the description shown to people: unsigned and long long both say "int" but
// still get separate descriptors and codecs, chosen by X. std::vector<bool> is handled as a single
// value because its packed bits have no addressable elements for SequenceOps::at to hand out.
#define ENGINE_DEFINE_VALUE_FIELD_TYPE(X, NAME) \
    const FieldType& FieldTypeFor<X, void>::Get() { return ValueFieldType<X>(NAME); }
ENGINE_DEFINE_VALUE_FIELD_TYPE(bool, "bool")
ENGINE_DEFINE_VALUE_FIELD_TYPE(int, "int")
ENGINE_DEFINE_VALUE_FIELD_TYPE(unsigned, "int")
ENGINE_DEFINE_VALUE_FIELD_TYPE(long, "int")
ENGINE_DEFINE_VALUE_FIELD_TYPE(unsigned long, "int")
ENGINE_DEFINE_VALUE_FIELD_TYPE(long long, "int")
ENGINE_DEFINE_VALUE_FIELD_TYPE(unsigned long long, "int")
ENGINE_DEFINE_VALUE_FIELD_TYPE(float, "float")
ENGINE_DEFINE_VALUE_FIELD_TYPE(double, "float")
ENGINE_DEFINE_VALUE_FIELD_TYPE(std::string, "text")
ENGINE_DEFINE_VALUE_FIELD_TYPE(Vector2, "Vector2")
ENGINE_DEFINE_VALUE_FIELD_TYPE(Vector3, "Vector3")
ENGINE_DEFINE_VALUE_FIELD_TYPE(Quaternion, "Quaternion")
ENGINE_DEFINE_VALUE_FIELD_TYPE(Color, "Color")
ENGINE_DEFINE_VALUE_FIELD_TYPE(std::vector<bool>, "list of bool")

namespace detail {

const TypeInfo* RegisteredType(std::type_index type) { return Registry::Find(type); }

// Valid just for descriptors whose ops is a name, as ValueFieldType builds them; the other kinds
// keep a struct of operations there.
std::string DescribeByName(const FieldType& self) { return static_cast<const char*>(self.ops); }

// ---- references ------------------------------------------------------------------------------

std::string DescribeHandle(const FieldType& self) {
    auto& ops = *static_cast<const HandleOps*>(self.ops);
    // The type may have no registration, in which case the description shows "?" instead of a
    // name.
    const TypeInfo* t = ops.type();
    std::string name = t ? t->Name() : "?";
    switch (ops.target) {
        case HandleOps::Target::AnyObject: return "reference (asset path or {\"object\", \"component\"})";
        case HandleOps::Target::Asset: return "asset path (" + name + ")";
        case HandleOps::Target::GameObject: return "object path";
        case HandleOps::Target::Component: return "object path (" + name + ")";
    }
    return "reference";
}

// The accepted forms are tested from most to least specific: null, then an id, then the object
// form for AnyObject, then a plain path. Paths to scene objects are resolved later through
// DeferObject, so on return such a field may still hold its old value.
void ReadHandle(const FieldType& self, const Json& j, void* field, LoadContext& ctx) {
    auto& ops = *static_cast<const HandleOps*>(self.ops);
    // An explicit null clears the reference, unlike a value of the wrong JSON type, which reports
    // an error and leaves the field as it was.
    if (j.is_null()) {
        ops.set(field, nullptr);
        return;
    }
    // Handles the {"id": [index, generation]} form that WriteObjectRef falls back to. It comes
    // before the target checks, so it works for each kind of reference, and the cast guards
    // against an object of another type.
    if (j.is_object() && j.contains("id")) {
        ops.set(field, ops.cast(ReadObjectId(j)));
        return;
    }
    if (ops.target == HandleOps::Target::AnyObject) {
        // Any object: {"object": path} is a scene object of the same tree, with "component"
        // naming one of its components; a plain path is an asset.
        if (j.is_object() && j.contains("object") && j["object"].is_string()) {
            std::string path = j["object"].get<std::string>();
            std::string component;
            // An absent or null "component" means the object itself. Any other non-text value is
            // an error, and nothing is deferred.
            if (auto c = j.find("component"); c != j.end() && !c->is_null()) {
                if (!c->is_string()) {
                    // The scope lasts to the end of this block, so that the error is reported
                    // against the "component" key and not the whole reference.
                    LoadContext::Scope s(ctx, "component");
                    ctx.Error("expected a component type name, found " + DescribeJsonType(*c));
                    return;
                }
                component = c->get<std::string>();
            }
            const HandleOps* o = &ops;
            // The target may not have been created yet, so the lookup waits. The callback keeps
            // the raw field address and a reference to ctx, so both must still be valid when it
            // runs; the path and component name are copied because these locals will be gone.
            ctx.DeferObject(path, [o, field, &ctx, path, component](GameObject* go) {
                if (!go) return;
                if (component.empty()) {
                    o->set(field, go);
                    return;
                }
                // A component that isn't found is reported and the field is set to null, so it
                // doesn't keep an older target.
                Component* c = go->GetComponent(component);
                if (!c) ctx.Error("the object \"" + path + "\" has no component " + component);
                o->set(field, c);
            });
            return;
        }
    }
    if (!j.is_string()) {
        ctx.Error("expected a path, found " + DescribeJsonType(j));
        return;
    }
    std::string path = j.get<std::string>();
    const HandleOps* o = &ops;
    switch (ops.target) {
        case HandleOps::Target::AnyObject:
        case HandleOps::Target::Asset: {
            // A failed load leaves the field unchanged and adds no message at this point; an asset
            // that loads but has the wrong type is reported below and stored as null.
            Asset* a = LoadAssetForField(path, ctx);
            if (!a) return;
            Object* t = ops.cast(a);
            if (!t) ctx.Error("\"" + path + "\" is a " + a->TypeName() + ", not the expected kind of asset");
            ops.set(field, t);
            break;
        }
        case HandleOps::Target::GameObject:
            ctx.DeferObject(path, [o, field](GameObject* go) { o->set(field, go); });
            break;
        case HandleOps::Target::Component:
            // Here the path names the object and the field's own type picks the component, so no
            // component name is needed in the JSON.
            ctx.DeferObject(path, [o, field, &ctx, path](GameObject* go) {
                if (!go) return;
                Object* c = nullptr;
                // Takes the first component that isn't destroyed and passes the cast, in the
                // object's component order. A failed cast sets c back to null, so after the loop c
                // is either the match or null.
                for (auto& each : go->Components())
                    if (!each->IsDestroyed() && (c = o->cast(each.get()))) break;
                if (!c) ctx.Error("the object \"" + path + "\" has no component of the expected type");
                o->set(field, c);
            });
            break;
    }
}

// The null check is needed here because WriteObjectRef reads the object's id without testing the
// pointer.
Json WriteHandle(const FieldType& self, const void* field, SaveContext& ctx) {
    Object* t = static_cast<const HandleOps*>(self.ops)->get(field);
    if (!t) return nullptr;
    return WriteObjectRef(t, ctx);
}

// ---- lists -----------------------------------------------------------------------------------

std::string DescribeSequence(const FieldType& self) {
    return "list of " + static_cast<const SequenceOps*>(self.ops)->element().Describe();
}

// Anything but an array leaves the list as it was. An array replaces the length: reading [5, 6]
// into a list of four resizes it to two and then reads each element in place.
void ReadSequence(const FieldType& self, const Json& j, void* list, LoadContext& ctx) {
    auto& ops = *static_cast<const SequenceOps*>(self.ops);
    if (!j.is_array()) {
        ctx.Error("expected an array, found " + DescribeJsonType(j));
        return;
    }
    // Sized once, so deferred references into the elements stay valid.
    ops.resize(list, j.size());
    const FieldType& element = ops.element();
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, LoadContext::IndexSegment(i));
        // Each element goes through its own descriptor, so nested lists and structs recurse from
        // here. A bad element reports under its index and the loop goes on to the next one.
        element.read(element, j[i], ops.at(list, i), ctx);
    }
}

Json WriteSequence(const FieldType& self, const void* list, SaveContext& ctx) {
    auto& ops = *static_cast<const SequenceOps*>(self.ops);
    const FieldType& element = ops.element();
    Json a = Json::array();
    for (size_t i = 0, n = ops.size(list); i < n; ++i) a.push_back(element.write(element, ops.atConst(list, i), ctx));
    return a;
}

// ---- enums -----------------------------------------------------------------------------------

std::string DescribeEnum(const FieldType& self) {
    auto& ops = *static_cast<const EnumOps*>(self.ops);
    const auto* values = Registry::EnumValues(ops.type);
    if (!values || values->empty()) return "whole number";
    std::string out = "one of ";
    // With the values Low and High registered this gives "one of Low|High"; the separator is
    // skipped before the first name.
    for (size_t i = 0; i < values->size(); ++i) out += (i ? "|" : "") + (*values)[i].first;
    return out;
}

void ReadEnum(const FieldType& self, const Json& j, void* v, LoadContext& ctx) {
    auto& ops = *static_cast<const EnumOps*>(self.ops);
    if (j.is_number()) {
        // A number must be one of the registered values (any whole number when none are).
        int number = 0;
        // Json counts fractions as numbers too, so WholeNumber has to accept the value and fit it
        // into an int before any comparison.
        if (!detail::WholeNumber(j, number)) {
            ctx.Error("expected a name or a whole number, found " + DescribeJsonType(j));
            return;
        }
        const auto* values = Registry::EnumValues(ops.type);
        if (!values || values->empty()) {
            ops.set(v, number);
            return;
        }
        std::string names;
        // Names are gathered while searching, so a failed search has the full list ready. With Low
        // = 0 and High = 2, the number 1 gives "unknown value 1 (known: Low, High)".
        for (auto& [name, n] : *values) {
            if (n == number) {
                ops.set(v, number);
                return;
            }
            names += (names.empty() ? "" : ", ") + name;
        }
        ctx.Error("unknown value " + std::to_string(number) + " (known: " + names + ")");
        return;
    }
    if (j.is_string()) {
        // Names are compared exactly, including case. An enum with no registered values can't be
        // read from text, just from a number.
        if (auto* values = Registry::EnumValues(ops.type)) {
            for (auto& [name, number] : *values)
                if (name == j.get<std::string>()) {
                    ops.set(v, number);
                    return;
                }
        }
        ctx.Error("unknown value \"" + j.get<std::string>() + "\"");
        return;
    }
    ctx.Error("expected a name or a number, found " + DescribeJsonType(j));
}

// Prefers the name, so saved data survives a renumbering of the enum. If two names share a number,
// the one registered first is written; a number without a name is written as it is.
Json WriteEnum(const FieldType& self, const void* v, SaveContext&) {
    auto& ops = *static_cast<const EnumOps*>(self.ops);
    const int number = static_cast<int>(ops.get(v));
    if (auto* values = Registry::EnumValues(ops.type))
        for (auto& [name, n] : *values)
            if (n == number) return name;
    return number;
}

// ---- listener lists --------------------------------------------------------------------------

std::string DescribeEvent(const FieldType&) { return "listeners"; }

// The listener code works on a common base, and base() converts the concrete event's address to
// it; casting e directly would be wrong if the base sat at another offset.
void ReadEvent(const FieldType& self, const Json& j, void* e, LoadContext& ctx) {
    ReadPersistentListeners(j, *static_cast<const EventOps*>(self.ops)->base(e), ctx);
}

Json WriteEvent(const FieldType& self, const void* e, SaveContext& ctx) {
    return WritePersistentListeners(*static_cast<const EventOps*>(self.ops)->baseConst(e), ctx);
}

// ---- registered plain data types (ranges, weighted numbers, sound descriptions...) -----------

std::string DescribeStruct(const FieldType& self) {
    // The registry is asked on each call instead of once, so a type registered after its
    // descriptor was made is still found. Without a registration the text falls back to the
    // implementation's own spelling of the type name.
    const TypeInfo* type = Registry::Find(static_cast<const StructOps*>(self.ops)->type);
    return type ? type->Name() : std::string("unregistered type ") + static_cast<const StructOps*>(self.ops)->type.name();
}

void ReadStruct(const FieldType& self, const Json& j, void* v, LoadContext& ctx) {
    const TypeInfo* type = Registry::Find(static_cast<const StructOps*>(self.ops)->type);
    if (!type) {
        ctx.Error("this field's type is not registered");
        return;
    }
    if (!j.is_object()) {
        ctx.Error("expected an object of " + type->Name() + " fields, found " + DescribeJsonType(j));
        return;
    }
    // Reads just the fields the type itself declares; unlike ReadObjectFields, this doesn't walk
    // up a base chain. Keys absent from j keep the values already in v.
    ReadFields(*type, v, j, ctx);
}

// An unregistered type has no field list to go through, so it is written as null.
Json WriteStruct(const FieldType& self, const void* v, SaveContext& ctx) {
    const TypeInfo* type = Registry::Find(static_cast<const StructOps*>(self.ops)->type);
    return type ? WriteFields(*type, v, ctx) : Json();
}

}  // namespace detail

}  // namespace engine
