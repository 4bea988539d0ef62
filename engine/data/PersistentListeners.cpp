// Designer-wired listeners: reading a listener list from data (target, component, method, argument),
// checking it against the method's argument type, and writing it back.

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/Registry.h"

namespace engine {

// Strict by type: the text "3" does not pass for an int, nor 1 for a bool. On false, out is left
// as it was. BindListener skips methods without an argument and handles objects itself, so the
// None and Object cases complete the switch.
static bool ConvertArgument(const Json& j, ValueType want, Value& out) {
    switch (want) {
        case ValueType::None: out = std::monostate{}; return true;
        case ValueType::Int: {
            int v = 0;
            if (!detail::WholeNumber(j, v)) return false;
            out = v;
            return true;
        }
        case ValueType::Float: {
            float v = 0;
            if (!detail::RealNumber(j, v)) return false;
            out = v;
            return true;
        }
        case ValueType::String:
            if (!j.is_string()) return false;
            out = j.get<std::string>();
            return true;
        case ValueType::Bool:
            if (!j.is_boolean()) return false;
            out = j.get<bool>();
            return true;
        case ValueType::Object: return false;  // objects come from the event, or as paths below
    }
    return false;
}

// Finds the method, checks the argument against it and then adds the listener; each failure
// reports and returns before the event is touched. The location arrives as text because a deferred
// call runs after the context's scopes have closed.
static void BindListener(Object* target, const Json& entry, EventBase& event, LoadContext& ctx, const std::string& where) {
    std::string method = entry.value("method", "");
    const MethodInfo* m = nullptr;
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        std::string component = entry.value("component", "");
        if (!component.empty()) {
            Component* c = go->GetComponent(component);
            if (!c) {
                ctx.ErrorAt(where, "the object \"" + go->Name() + "\" has no component " + component);
                return;
            }
            target = c;
            if (const TypeInfo* t = c->Type()) m = t->FindMethod(method);
        } else {
            // Without a component name, the first component that has the method wins. If two
            // components both offer "Play", the later one is reached only by giving "component".
            for (auto& c : go->Components()) {
                const TypeInfo* t = c->Type();
                // The assignment inside the condition is intended: m keeps the result and is null
                // again after a failed lookup, so the search goes on.
                if (t && (m = t->FindMethod(method))) {
                    target = c.get();
                    break;
                }
            }
            // The object's own methods are tried last, so a component's method of the same name
            // takes precedence.
            if (!m) {
                if (const TypeInfo* t = go->Type()) m = t->FindMethod(method);
                target = go;
            }
        }
    } else if (const TypeInfo* t = target->Type()) {
        // Targets that are not game objects, such as assets, are asked directly; "component" has
        // no effect for them.
        m = t->FindMethod(method);
    }
    if (!m) {
        ctx.ErrorAt(where, "no method \"" + method + "\" on " + target->ToString());
        return;
    }
    PersistentListener l;
    // A handle and not a bare pointer, so a target that has since gone can be noticed, as
    // WritePersistentListeners does.
    l.target = Handle<Object>(target);
    l.method = m;
    l.useEventArgument = entry.value("useEventArgument", false);
    if (l.useEventArgument) {
        // Only the first argument of the event counts: an event passing an int and a string fits a
        // method that takes an int, not one that takes a string.
        auto args = event.ArgumentTypes();
        if (args.empty() || args[0] != m->argumentType) {
            ctx.ErrorAt(where, m->owner + "." + method + " takes " + ValueTypeName(m->argumentType) +
                       ", which the event does not pass");
            return;
        }
    } else if (m->argumentType != ValueType::None) {
        if (!entry.contains("argument")) {
            ctx.ErrorAt(where, m->owner + "." + method + " needs an argument");
            return;
        }
        const Json& a = entry["argument"];
        // An object argument is given as an asset path, so it is loaded here instead of going
        // through ConvertArgument.
        if (m->argumentType == ValueType::Object) {
            if (a.is_string()) {
                if (Asset* asset = LoadAssetForField(a.get<std::string>(), ctx)) l.argument = Handle<Object>(asset);
            }
        } else if (!ConvertArgument(a, m->argumentType, l.argument)) {
            ctx.ErrorAt(where, m->owner + "." + method + " takes " + ValueTypeName(m->argumentType) +
                       ", found " + DescribeJsonType(a));
            return;
        }
    }
    event.AddPersistentListener(std::move(l));
}

// Replaces the event's listeners with those in the data. A value that is no array leaves the old
// ones in place, while an empty array removes them all. A faulty entry is reported and the rest
// are still read.
void ReadPersistentListeners(const Json& j, EventBase& event, LoadContext& ctx) {
    if (!j.is_array()) {
        ctx.Error("expected an array of listeners, found " + DescribeJsonType(j));
        return;
    }
    event.ClearPersistentListeners();
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, LoadContext::IndexSegment(i));
        const Json& entry = j[i];
        if (!entry.is_object() || !entry.contains("target") || !entry.contains("method")) {
            ctx.Error("a listener needs a \"target\" and a \"method\"");
            continue;
        }
        // Every member is checked here, before the binding (which may be deferred) reads it.
        bool wellTyped = true;
        // An absent member passes; a null one does not. The three checks run before wellTyped is
        // tested, so one entry can report several faults.
        auto expect = [&](const char* key, bool (Json::*is)() const noexcept, const char* what) {
            auto it = entry.find(key);
            if (it == entry.end() || ((*it).*is)()) return;
            LoadContext::Scope ks(ctx, key);
            ctx.Error(std::string("expected ") + what + ", found " + DescribeJsonType(*it));
            wellTyped = false;
        };
        expect("method", &Json::is_string, "a method name");
        expect("component", &Json::is_string, "a component type name");
        expect("useEventArgument", &Json::is_boolean, "true or false");
        if (!wellTyped) continue;
        const Json& target = entry["target"];
        // Taken now, while the scopes are open, for messages that may come from the deferred
        // callback.
        std::string where = ctx.Where();
        // Tested before "id", so a target holding both keys is read as an asset.
        if (target.is_object() && target.contains("asset")) {
            if (!target["asset"].is_string()) {
                LoadContext::Scope ts(ctx, "target");
                ctx.Error("expected an asset path, found " + DescribeJsonType(target["asset"]));
                continue;
            }
            Asset* a = LoadAssetForField(target["asset"].get<std::string>(), ctx);
            if (a) BindListener(a, entry, event, ctx, where);
        } else if (target.is_object() && target.contains("id")) {
            if (Object* o = ReadObjectId(target)) BindListener(o, entry, event, ctx, where);
            else ctx.Error("the listener's target id names no live object");
        } else if (target.is_string()) {
            // The callback owns a copy of the entry, because the JSON may be gone when it runs.
            // The event and ctx are only referred to and must live until the deferred work is
            // resolved; BuildObjects does that before its context ends. Deferred listeners can
            // therefore land behind ones bound at once, whatever their order in the data.
            Json copy = entry;
            EventBase* ev = &event;
            ctx.DeferObject(target.get<std::string>(), [copy, ev, &ctx, where](GameObject* o) {
                if (o) BindListener(o, copy, *ev, ctx, where);
            });
        } else {
            ctx.Error("a listener's target is an object path or {\"asset\": path}");
        }
    }
}

// Writes what ReadPersistentListeners reads. Listeners whose target is gone or that have no method
// are left out.
Json WritePersistentListeners(const EventBase& event, SaveContext& ctx) {
    Json out = Json::array();
    for (auto& l : event.PersistentListeners()) {
        Object* target = l.target.Get();
        if (!target || !l.method) continue;
        Json e;
        Json ref = WriteObjectRef(target, ctx);
        // A bare string would be read back as an object path, so an asset's string is wrapped:
        // "a/b" becomes {"asset": "a/b"}.
        if (dynamic_cast<Asset*>(target) && ref.is_string()) e["target"] = Json{{"asset", ref}};
        else e["target"] = ref;
        // Without this name, reading back would settle for the first component that has the
        // method.
        if (auto* c = dynamic_cast<Component*>(target)) e["component"] = c->TypeName();
        e["method"] = l.method->name;
        if (l.useEventArgument) {
            e["useEventArgument"] = true;
        } else {
            std::visit(
                [&](auto&& v) {
                    using V = std::decay_t<decltype(v)>;
                    // Resolved at compile time, as a handle needs its own written form while the
                    // other types convert to JSON directly. An empty argument writes nothing.
                    if constexpr (std::is_same_v<V, Handle<Object>>) {
                        if (Object* o = v.Get()) e["argument"] = WriteObjectRef(o, ctx);
                    } else if constexpr (!std::is_same_v<V, std::monostate>) {
                        e["argument"] = v;
                    }
                },
                l.argument);
        }
        out.push_back(e);
    }
    return out;
}

}  // namespace engine
