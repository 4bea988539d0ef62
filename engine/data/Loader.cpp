// The data loader: assets, templates and scenes from JSON, driven by the type registry's fields.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"

namespace fs = std::filesystem;

namespace engine {

// ---- contexts --------------------------------------------------------------------------------

std::string LoadContext::Where() const {
    // Joins the file and the open scopes: the segments "Player", "components", "[Health]" and
    // "maxHealth" become "Player/components[Health]/maxHealth" after the file. A segment that
    // begins with a bracket is glued to the one before it. With no open scope only the file is
    // returned.
    std::string w = file_;
    if (!path_.empty()) {
        w += ": ";
        for (size_t i = 0; i < path_.size(); ++i) {
            if (i > 0 && path_[i][0] != '[') w += '/';
            w += path_[i];
        }
    }
    return w;
}

void LoadContext::Error(std::string_view message) {
    ++errors_;
    Log::Error(Where() + ": " + std::string(message));
}

void LoadContext::Warning(std::string_view message) {
    ++warnings_;
    Log::Warning(Where() + ": " + std::string(message));
}

void LoadContext::DeferObject(std::string path, std::function<void(GameObject*)> apply) {
    // Where() is taken now, because the scopes that make up the place may be closed by the time
    // the reference is resolved.
    deferred_.push_back(Deferred{std::move(path), std::move(apply), Where()});
}

void LoadContext::ResolveDeferred(const std::vector<GameObject*>& roots, bool sceneMode) {
    // Taking the queue into a local lets an apply callback queue again without disturbing the
    // loop; whatever it adds stays in deferred_.
    auto deferred = std::move(deferred_);
    deferred_.clear();
    for (auto& d : deferred) {
        GameObject* found = nullptr;
        if (!sceneMode) {
            if (!roots.empty()) {
                if (d.path.empty() || d.path == ".") found = roots[0];
                else if (Transform* t = roots[0]->GetTransform()->Find(d.path)) found = t->GetGameObject();
            }
        } else {
            // For "Player/Gun/Muzzle" the slash is at 6, the root name is "Player" and Find gets
            // "Gun/Muzzle". Without a slash, substr up to npos takes the whole path and the root
            // object itself is the match.
            std::string_view p = d.path;
            size_t slash = p.find('/');
            std::string_view rootName = p.substr(0, slash);
            for (GameObject* r : roots) {
                if (r->Name() != rootName) continue;
                if (slash == std::string_view::npos) found = r;
                else if (Transform* t = r->GetTransform()->Find(p.substr(slash + 1))) found = t->GetGameObject();
                // Several roots may share a name, so the search goes on until one of them has the
                // rest of the path.
                if (found) break;
            }
        }
        if (!found) {
            ++errors_;
            Log::Error(d.where + ": no object at \"" + d.path + "\"");
        }
        d.apply(found);
    }
    // References queued while applying (none today) would be resolved by the caller's next call.
}

// Climbs from the object to the save's root and joins the names passed on the way, root excluded:
// Muzzle under Gun under the root gives "Gun/Muzzle". The root itself gives an empty string, which
// is also what an outside object returns, so callers must test inside and not the text.
std::string SaveContext::RelativePath(const GameObject* object, bool& inside) const {
    inside = false;
    if (!root || !object) return {};
    std::vector<std::string> parts;
    for (const Transform* t = object->GetTransform(); t; t = t->Parent()) {
        if (t == root->GetTransform()) {
            inside = true;
            break;
        }
        parts.push_back(t->GetGameObject()->Name());
    }
    if (!inside) return {};
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += *it;
    }
    return path;
}

// ---- small helpers ---------------------------------------------------------------------------

std::string DescribeJsonType(const Json& j) {
    // Words a JSON value for the "found ..." half of a message. Text and numbers carry the value
    // itself, so it can be spotted in the data.
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a true/false value";
        case Json::value_t::string: return "text \"" + j.get<std::string>() + "\"";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "the number " + j.dump();
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "an unreadable value";
    }
}

// Accepts '#' and six or eight hex digits in either letter case, and scales each byte to 0..1.
// "#FF8000" gives 1, 128/255 (about 0.502) and 0, with alpha left at 1. out is written only on
// success, so the caller's value survives bad text.
bool ParseHexColor(std::string_view text, Color& out) {
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return false;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    float ch[4] = {0, 0, 0, 1};
    // text[0] is the '#', hence the +1 and +2: i = 2 reads text[3] and text[4] into ch[1]. A
    // length of 7 gives three passes, a length of 9 gives four.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = hex(text[i + 1]), lo = text.size() > i + 2 ? hex(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return false;
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

// Callers test for the "id" key first, since operator[] on a const Json requires the key to exist.
// An id that is not a two-element array gives null.
Object* ReadObjectId(const Json& j) {
    const Json& id = j["id"];
    if (!id.is_array() || id.size() != 2) return nullptr;
    return Object::Resolve(ObjectId{id[0].get<uint32_t>(), id[1].get<uint32_t>()});
}

// Tries the forms in order: an asset that has a path by that path, an object inside the save's
// root by relative path, and the rest by id. A component is written as its GameObject, so a caller
// that needs the component must record separately which one it was. object must not be null, as
// the id form reads from it.
Json WriteObjectRef(const Object* object, SaveContext& ctx) {
    if (auto* a = dynamic_cast<const Asset*>(object); a && !a->Path().empty()) return a->Path();
    const GameObject* go = dynamic_cast<const GameObject*>(object);
    if (auto* c = dynamic_cast<const Component*>(object)) go = c->GetGameObject();
    if (go) {
        bool inside = false;
        std::string path = ctx.RelativePath(go, inside);
        if (inside) return path;
    }
    // Index 12 with generation 3 is written as {"id": [12, 3]}, the shape ReadObjectId takes back.
    return Json{{"id", Json::array({object->Id().index, object->Id().generation})}};
}

// ---- fields ----------------------------------------------------------------------------------

void ReadFields(const TypeInfo& type, void* instance, const Json& object, LoadContext& ctx,
                std::initializer_list<std::string_view> reservedKeys) {
    // Goes by the keys in the data, not by the fields of the type: a field the data leaves out
    // keeps the value the instance already has, and a key without a field only causes a warning.
    // Base types are not searched here, because instance is an untyped pointer that is handed to
    // the field as it is.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(reservedKeys.begin(), reservedKeys.end(), key) != reservedKeys.end()) continue;
        LoadContext::Scope s(ctx, key);
        const FieldInfo* f = nullptr;
        for (auto& own : type.OwnFields())
            if (own.name == key) f = &own;
        if (!f) {
            ctx.Warning("unknown field of " + type.Name() + "; it is ignored");
            continue;
        }
        f->read(instance, it.value(), ctx);
    }
}

// Reads the fields of an object's whole type chain, each through its declaring type.
static void ReadObjectFields(const TypeInfo& type, Object* object, const Json& j, LoadContext& ctx,
                             std::initializer_list<std::string_view> reserved) {
    // The same key-driven pass as ReadFields, but the search climbs from the type to its bases, so
    // a field declared again in a derived type hides the one in the base.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
        LoadContext::Scope s(ctx, key);
        const FieldInfo* f = nullptr;
        const TypeInfo* owner = nullptr;
        for (const TypeInfo* t = &type; t && !f; t = t->Base())
            for (auto& own : t->OwnFields())
                if (own.name == key) {
                    f = &own;
                    owner = t;
                    break;
                }
        if (!f) {
            ctx.Warning("unknown field of " + type.Name() + "; it is ignored");
            continue;
        }
        // read works on an untyped pointer, so the object is first converted to the type that
        // declares the field. Passing a derived type's pointer to a base's field could address the
        // wrong memory.
        f->read(owner->fromObject(object), it.value(), ctx);
    }
}

Json WriteFields(const TypeInfo& type, const void* instance, SaveContext& ctx) {
    Json out = Json::object();
    for (auto& f : type.OwnFields()) out[f.name] = f.write(instance, ctx);
    return out;
}

static Json WriteObjectFields(const TypeInfo& type, const Object* object, SaveContext& ctx) {
    Json out = Json::object();
    // Base fields land in the same flat JSON object as derived ones, which is the shape
    // ReadObjectFields searches. Each field is written through the pointer of its declaring type.
    for (const TypeInfo* t = &type; t; t = t->Base())
        for (auto& f : t->OwnFields()) out[f.name] = f.write(t->fromObjectConst(object), ctx);
    return out;
}

// ---- designer-wired listeners ---------------------------------------------------------------

static bool ConvertArgument(const Json& j, ValueType want, Value& out) {
    // Fills out only when the JSON kind fits the wanted type. Nothing is converted from text, so
    // "5" is refused for an Int, but an Int takes any JSON number and drops the fraction: 2.7
    // becomes 2. None ignores the JSON and clears the value.
    switch (want) {
        case ValueType::None: out = std::monostate{}; return true;
        case ValueType::Int:
            if (!j.is_number()) return false;
            out = j.get<int>();
            return true;
        case ValueType::Float:
            if (!j.is_number()) return false;
            out = j.get<float>();
            return true;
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

// Finds the method that a listener entry names, checks its argument and adds the listener to the
// event. When a check fails the reason is logged and nothing is added. where comes in as text
// because a deferred call runs after the entry's scopes have closed.
static void BindListener(Object* target, const Json& entry, EventBase& event, LoadContext& ctx, const std::string& where) {
    std::string method = entry.value("method", "");
    const MethodInfo* m = nullptr;
    // The target may be a GameObject while the method sits on one of its components. With a
    // "component" key only that component is tried. Without one, the first component in list order
    // that has the method wins, and the GameObject's own type is tried last.
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        std::string component = entry.value("component", "");
        if (!component.empty()) {
            Component* c = go->GetComponent(component);
            if (!c) {
                Log::Error(where + ": the object \"" + go->Name() + "\" has no component " + component);
                return;
            }
            target = c;
            if (const TypeInfo* t = c->Type()) m = t->FindMethod(method);
        } else {
            for (auto& c : go->Components()) {
                const TypeInfo* t = c->Type();
                if (t && (m = t->FindMethod(method))) {
                    target = c.get();
                    break;
                }
            }
            if (!m) {
                if (const TypeInfo* t = go->Type()) m = t->FindMethod(method);
                target = go;
            }
        }
    } else if (const TypeInfo* t = target->Type()) {
        m = t->FindMethod(method);
    }
    if (!m) {
        Log::Error(where + ": no method \"" + method + "\" on " + target->ToString());
        return;
    }
    PersistentListener l;
    // Held as a handle, so InvokePersistent and WritePersistentListeners can test whether the
    // target still resolves before they use it.
    l.target = Handle<Object>(target);
    l.method = m;
    l.useEventArgument = entry.value("useEventArgument", false);
    if (l.useEventArgument) {
        // Only the event's first argument is passed on, and its type has to equal the method's
        // exactly: an Int from the event is not converted for a method that takes a Float.
        auto args = event.ArgumentTypes();
        if (args.empty() || args[0] != m->argumentType) {
            Log::Error(where + ": " + m->owner + "." + method + " takes " + ValueTypeName(m->argumentType) +
                       ", which the event does not pass");
            return;
        }
    } else if (m->argumentType != ValueType::None) {
        if (!entry.contains("argument")) {
            Log::Error(where + ": " + m->owner + "." + method + " needs an argument");
            return;
        }
        const Json& a = entry["argument"];
        if (m->argumentType == ValueType::Object) {
            if (a.is_string()) {
                // LoadAssetForField reports a path it cannot load, so no message is needed here.
                if (Asset* asset = LoadAssetForField(a.get<std::string>(), ctx)) l.argument = Handle<Object>(asset);
            }
        } else if (!ConvertArgument(a, m->argumentType, l.argument)) {
            Log::Error(where + ": " + m->owner + "." + method + " takes " + ValueTypeName(m->argumentType) +
                       ", found " + DescribeJsonType(a));
            return;
        }
    }
    event.AddPersistentListener(std::move(l));
}

void ReadPersistentListeners(const Json& j, EventBase& event, LoadContext& ctx) {
    if (!j.is_array()) {
        ctx.Error("expected an array of listeners, found " + DescribeJsonType(j));
        return;
    }
    // Data replaces the list instead of adding to it, so reading the same event twice does not
    // double its listeners. A value that is not an array has returned above and leaves the old
    // list alone.
    event.ClearPersistentListeners();
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, LoadContext::IndexSegment(i));
        const Json& entry = j[i];
        if (!entry.is_object() || !entry.contains("target") || !entry.contains("method")) {
            ctx.Error("a listener needs a \"target\" and a \"method\"");
            continue;
        }
        const Json& target = entry["target"];
        std::string where = ctx.Where();
        // Assets and ids can be looked up at once, so those listeners are bound here. A bare
        // string is a path in the tree being built and may name an object that does not exist yet,
        // so it has to wait for ResolveDeferred. Deferred listeners therefore end up behind the
        // ones bound directly, whatever their order in the data.
        if (target.is_object() && target.contains("asset")) {
            Asset* a = LoadAssetForField(target["asset"].get<std::string>(), ctx);
            if (a) BindListener(a, entry, event, ctx, where);
        } else if (target.is_object() && target.contains("id")) {
            if (Object* o = ReadObjectId(target)) BindListener(o, entry, event, ctx, where);
        } else if (target.is_string()) {
            // The callback owns a copy of the entry but holds the event by pointer and ctx by
            // reference, so both must still be alive when ResolveDeferred runs it. A null object
            // needs no message here, as ResolveDeferred has logged one.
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

Json WritePersistentListeners(const EventBase& event, SaveContext& ctx) {
    Json out = Json::array();
    for (auto& l : event.PersistentListeners()) {
        Object* target = l.target.Get();
        // A listener whose target no longer resolves has nothing to refer to and is left out of
        // the saved list.
        if (!target || !l.method) continue;
        Json e;
        Json ref = WriteObjectRef(target, ctx);
        // A bare string is read back as an object path, so an asset's path is wrapped in {"asset":
        // ...} to tell the two apart.
        if (dynamic_cast<Asset*>(target) && ref.is_string()) e["target"] = Json{{"asset", ref}};
        else e["target"] = ref;
        // WriteObjectRef gave the path or id of the owning GameObject; the type name lets
        // BindListener find the component on it again.
        if (auto* c = dynamic_cast<Component*>(target)) e["component"] = c->TypeName();
        e["method"] = l.method->name;
        if (l.useEventArgument) {
            e["useEventArgument"] = true;
        } else {
            // A listener without an argument (monostate) gets no "argument" key, an object is
            // written as a reference if it still resolves, and the other kinds become plain JSON
            // values. if constexpr drops the branches that do not fit the type V.
            std::visit(
                [&](auto&& v) {
                    using V = std::decay_t<decltype(v)>;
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

// Calls the listeners in list order. count is fixed at the start, so a listener added during the
// loop waits for the next invoke, while the second bound ends the loop if the list gets shorter.
void EventBase::InvokePersistent(const Value& first) const {
    // By index, without a copy: the list only changes when data is loaded, and a shrink is noticed.
    const size_t count = persistent_.size();
    for (size_t i = 0; i < count && i < persistent_.size(); ++i) {
        Object* target = persistent_[i].target.Get();
        if (!target || !persistent_[i].method) continue;
        // A resolving handle does not rule out a component already marked as destroyed, so the
        // component is asked as well.
        if (auto* c = dynamic_cast<Component*>(target); c && c->IsDestroyed()) continue;
        // The listener is copied only for a constant argument (the call may load data into this event).
        if (persistent_[i].useEventArgument) {
            persistent_[i].method->invoke(target, first);
        } else {
            PersistentListener l = persistent_[i];
            l.method->invoke(target, l.argument);
        }
    }
}

// ---- resource store --------------------------------------------------------------------------

namespace {

// The cache behind Resources. It owns the assets, keyed by resource path without the file
// extension; pointers handed out are good until UnloadAll or until Add replaces the entry.
// std::less<> lets find take a string_view without building a string.
struct Store {
    std::string root;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets;
    std::vector<std::shared_ptr<TemplateRequest>> pending;
};

// A function-local static is built on first use, so code that runs during static initialisation
// can already reach the store.
Store& S() {
    static Store s;
    return s;
}

// Leaves out untouched on failure and words error as the end of a sentence, because the caller
// puts the file name in front of it. Invalid JSON is turned from an exception into a false result
// here.
bool ReadJsonFile(const fs::path& file, Json& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        out = Json::parse(ss.str());
    } catch (const Json::parse_error& e) {
        error = std::string("is not valid JSON: ") + e.what();
        return false;
    }
    return true;
}

std::string DisplayPath(const fs::path& p) { return p.generic_string(); }

}  // namespace

Template::Template() : tree_(std::make_unique<Json>()) {}
// Defaulted here, where Json is a complete type, which unique_ptr needs in order to delete the
// tree.
Template::~Template() = default;
void Template::SetTree(const Json& tree) { *tree_ = tree; }

void Resources::SetRoot(const std::string& root) {
    // Cached assets are keyed by paths relative to the root, so a different root makes them stale
    // and empties the cache. Setting the same root again keeps everything loaded.
    if (S().root != root) UnloadAll();
    S().root = root;
}

const std::string& Resources::Root() { return S().root; }

// Answers without loading anything. The cache is asked first, so an asset that was put in through
// Add counts even when it has no file.
bool Resources::Exists(std::string_view path) {
    if (!IsSafePath(path)) return false;
    if (S().assets.find(path) != S().assets.end()) return true;
    fs::path base = fs::path(S().root) / std::string(path);
    std::error_code ec;
    for (const char* ext : {".asset.json", ".template.json"}) {
        fs::path f = base;
        // += appends to the file name without a separator, where /= would start a new path part:
        // "ui/button" becomes "ui/button.asset.json".
        f += ext;
        if (fs::is_regular_file(f, ec)) return true;
    }
    return false;
}

// Looks only at the text of the path, not at the disk. It refuses an empty path, a leading '/', a
// backslash, a colon, a zero byte and a ".." part. Parts are compared whole, so "a/../b" is
// refused while "a..b/c" passes.
bool Resources::IsSafePath(std::string_view path) {
    if (path.empty()) return false;
    if (path.front() == '/' || path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos)
        return false;
    if (path.find('\0') != std::string_view::npos) return false;
    fs::path p{std::string(path)};
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

void Resources::UnloadAll() {
    // OnDisable runs for the whole cache before the first asset is destroyed, so an asset can
    // still reach the others while it shuts down. Waiting requests leave the queue too; their
    // callers keep the shared request, but CompletePendingRequests no longer visits it.
    for (auto& [path, a] : S().assets) a->OnDisable();
    S().assets.clear();
    S().pending.clear();
}

// Puts the asset under its path and returns a plain pointer, while the store keeps ownership. An
// unnamed asset takes the last path segment: "ui/icons/close" has its last slash at 8 and becomes
// "close". An asset already stored under the path is replaced and destroyed.
Asset* Resources::Add(std::string path, std::unique_ptr<Asset> asset) {
    asset->SetPath(path);
    if (asset->Name().empty()) {
        size_t slash = path.rfind('/');
        asset->SetName(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    Asset* raw = asset.get();
    S().assets[path] = std::move(asset);
    return raw;
}

// Reads one file into the store. A template keeps its JSON as it is, to be built on each use,
// while another asset is created from its "type" and filled field by field. A failed check returns
// null before Add, so nothing is cached for that path and a later Load tries the file again.
static Asset* LoadFromFile(const std::string& path, const fs::path& file, bool isTemplate) {
    Json j;
    std::string error;
    if (!ReadJsonFile(file, j, error)) {
        Log::Error(DisplayPath(file) + " " + error);
        return nullptr;
    }
    std::string name = fs::path(path).filename().string();
    if (isTemplate) {
        if (!j.is_object() || !j.contains("root") || !j["root"].is_object()) {
            Log::Error(DisplayPath(file) + ": a template needs a \"root\" object");
            return nullptr;
        }
        auto t = std::make_unique<Template>();
        t->SetName(name);
        t->SetTree(j);
        t->SetFile(DisplayPath(file));
        Asset* raw = Resources::Add(path, std::move(t));
        raw->OnEnable();
        return raw;
    }
    LoadContext ctx(DisplayPath(file));
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        ctx.Error("an asset needs a \"type\"");
        return nullptr;
    }
    std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = Registry::Find(typeName);
    // The kind check is what makes the static_cast below valid, and an abstract type is refused
    // before Create is called on it.
    if (!type || type->Kind() != TypeKind::Asset || type->IsAbstract()) {
        ctx.Error("\"" + typeName + "\" is not a known asset type");
        return nullptr;
    }
    std::unique_ptr<Object> obj = type->Create();
    // Create hands over an Object pointer; releasing it into a new unique_ptr of the derived type
    // passes ownership on without a copy.
    std::unique_ptr<Asset> asset(static_cast<Asset*>(obj.release()));
    asset->SetName(name);
    // Stored before its fields are read, so assets that refer back to it find it.
    Asset* raw = Resources::Add(path, std::move(asset));
    // Reading a field can load other assets. If A refers to B and B refers back to A, the inner
    // Load finds A in the store, with its fields only partly read, instead of opening the file
    // again. OnEnable comes after the fields for the same reason: A's own data is read by then.
    ReadObjectFields(*type, raw, j, ctx, {"type"});
    raw->OnEnable();
    return raw;
}

// Returns the cached asset if there is one, so repeated loads of a path share a single object.
// Otherwise it looks for a file below the root and reads it through LoadFromFile. Null means the
// path was refused, no file matched or the file failed its checks, and each case is logged.
Asset* Resources::Load(std::string_view path) {
    if (!IsSafePath(path)) {
        Log::Error("The resource path \"" + std::string(path) + "\" is refused: it must stay inside the resource folder.");
        return nullptr;
    }
    Store& s = S();
    if (auto it = s.assets.find(path); it != s.assets.end()) return it->second.get();
    fs::path base = fs::path(s.root) / std::string(path);
    fs::path asAsset = base;
    asAsset += ".asset.json";
    fs::path asTemplate = base;
    asTemplate += ".template.json";
    std::error_code ec;
    // An asset file wins over a template file of the same base name. The error_code overload makes
    // a failed file query count as no file instead of throwing.
    if (fs::is_regular_file(asAsset, ec)) return LoadFromFile(std::string(path), asAsset, false);
    if (fs::is_regular_file(asTemplate, ec)) return LoadFromFile(std::string(path), asTemplate, true);
    Log::Error("No resource at \"" + std::string(path) + "\".");
    return nullptr;
}

// Loads what lies in the folder and below it; an empty folder name means the whole root. A missing
// folder gives an empty list without a message, and a file that fails to load is left out.
std::vector<Asset*> Resources::LoadAll(std::string_view folder) {
    std::vector<Asset*> out;
    if (!folder.empty() && !IsSafePath(folder)) {
        Log::Error("The resource folder \"" + std::string(folder) + "\" is refused: it must stay inside the resource folder.");
        return out;
    }
    fs::path dir = fs::path(S().root) / std::string(folder);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    std::vector<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        // Made relative to the root and not to the folder, since Load expects resource paths that
        // start at the root.
        std::string rel = fs::relative(it->path(), fs::path(S().root), ec).generic_string();
        for (const char* ext : {".asset.json", ".template.json"}) {
            std::string e = ext;
            // Turns a file name back into a resource path. "enemies/orc.template.json" has 25
            // characters and the ending 14, so the first 11, "enemies/orc", are kept. The size
            // test demands at least one character before the ending.
            if (rel.size() > e.size() && rel.compare(rel.size() - e.size(), e.size(), e) == 0) {
                paths.push_back(rel.substr(0, rel.size() - e.size()));
            }
        }
    }
    // Directory iteration has no fixed order; sorting makes the load order and the result the same
    // on each run.
    std::sort(paths.begin(), paths.end());
    for (auto& p : paths)
        if (Asset* a = Load(p)) out.push_back(a);
    return out;
}

// Only queues the request. The load happens inside CompletePendingRequests, on whichever thread
// calls that, and until then isDone is not set by this class. The path is checked at that later
// point, not here.
std::shared_ptr<TemplateRequest> Resources::LoadTemplateAsync(std::string_view path) {
    auto r = std::make_shared<TemplateRequest>();
    r->path = std::string(path);
    S().pending.push_back(r);
    return r;
}

void Resources::CompletePendingRequests() {
    // The queue is moved out first, so a request made while these templates load is kept for the
    // next call and does not upset the loop.
    auto pending = std::move(S().pending);
    S().pending.clear();
    for (auto& r : pending) {
        r->result = LoadTemplate(r->path);
        r->progress = 1;
        // Set last, after result, and also when the load failed, so callers have to check result
        // and not only isDone.
        r->isDone = true;
    }
}

// Load for a path found in a data field. An empty path means no asset and is not an error. Load
// logs its own failures but does not know the field, so the messages here add the file and JSON
// place from ctx.
Asset* LoadAssetForField(const std::string& path, LoadContext& ctx) {
    if (path.empty()) return nullptr;
    if (!Resources::IsSafePath(path)) {
        ctx.Error("the resource path \"" + path + "\" is refused: it must stay inside the resource folder");
        return nullptr;
    }
    Asset* a = Resources::Load(path);
    if (!a) ctx.Error("no asset at \"" + path + "\"");
    return a;
}

// Copies by a round trip through JSON: the fields of the whole type chain are written out and read
// into a new instance. What is not a registered field is therefore not copied, apart from the
// name. The copy belongs to the caller and is not put in the store, so Load does not find it.
std::unique_ptr<Asset> Asset::Clone() const {
    const TypeInfo* type = Type();
    if (!type || type->IsAbstract()) return nullptr;
    // With no root set, RelativePath finds nothing inside, so references to scene objects are
    // written by id and lead to the same objects as in the original.
    SaveContext save;
    Json fields = WriteObjectFields(*type, this, save);
    std::unique_ptr<Object> obj = type->Create();
    std::unique_ptr<Asset> copy(static_cast<Asset*>(obj.release()));
    copy->SetName(Name());
    LoadContext ctx("copy of " + Name());
    ReadObjectFields(*type, copy.get(), fields, ctx, {});
    copy->OnEnable();
    return copy;
}

// ---- scene objects ---------------------------------------------------------------------------

namespace {

// The keys a scene node may hold. BuildNode warns about others, so a key that is newly handled
// there or in ApplyObjectHeader has to be added here as well.
const std::initializer_list<std::string_view> kObjectKeys = {"name", "tag", "layer", "active", "position", "rotation",
                                                            "scale", "components", "children", "template"};

// Applies the keys that are present and leaves the others alone. Each read starts from the
// object's current value, because on a template instance that value comes from the template and
// the node only overrides parts of it.
void ApplyObjectHeader(GameObject* o, const Json& node, LoadContext& ctx) {
    if (node.contains("tag")) {
        std::string tag = o->Tag();
        LoadContext::Scope s(ctx, "tag");
        FieldCodec<std::string>::Read(node["tag"], tag, ctx);
        o->SetTag(tag);
    }
    if (node.contains("layer")) {
        int layer = o->Layer();
        LoadContext::Scope s(ctx, "layer");
        FieldCodec<int>::Read(node["layer"], layer, ctx);
        // An out-of-range layer such as 32 is reported and the object keeps the layer it had.
        if (layer < 0 || layer > 31) ctx.Error("a layer is between 0 and 31");
        else o->SetLayer(layer);
    }
    Transform* t = o->GetTransform();
    if (node.contains("position")) {
        Vector3 p = t->LocalPosition();
        LoadContext::Scope s(ctx, "position");
        FieldCodec<Vector3>::Read(node["position"], p, ctx);
        t->SetLocalPosition(p);
    }
    if (node.contains("rotation")) {
        Quaternion r = t->LocalRotation();
        LoadContext::Scope s(ctx, "rotation");
        FieldCodec<Quaternion>::Read(node["rotation"], r, ctx);
        t->SetLocalRotation(r);
    }
    if (node.contains("scale")) {
        Vector3 sc = t->LocalScale();
        LoadContext::Scope s(ctx, "scale");
        FieldCodec<Vector3>::Read(node["scale"], sc, ctx);
        t->SetLocalScale(sc);
    }
}

}  // namespace

static GameObject* BuildNode(const Json& node, Transform* parent, LoadContext& ctx);

// Adds the listed components to an object in list order and fills their fields. A bad entry is
// reported and skipped, and the entries after it are still built.
static void BuildComponents(GameObject* o, const Json& list, LoadContext& ctx) {
    LoadContext::Scope cs(ctx, "components");
    if (!list.is_array()) {
        ctx.Error("expected an array of components");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        std::string typeName = entry.is_object() ? entry.value("type", "") : "";
        // Messages name the component by type, as in "components[Health]", or by position, as in
        // "components[2]", when the entry has no type.
        LoadContext::Scope s(ctx, "[" + (typeName.empty() ? std::to_string(i) : typeName) + "]");
        if (typeName.empty()) {
            ctx.Error("a component needs a \"type\"");
            continue;
        }
        const TypeInfo* type = Registry::Find(typeName);
        if (!type || type->Kind() != TypeKind::Component || type->IsAbstract()) {
            ctx.Error("\"" + typeName + "\" is not a known component type; the component is left out");
            continue;
        }
        Component* c = nullptr;
        // The object already has its Transform, so an entry of exactly that type configures the
        // existing one instead of adding a second.
        if (type == Registry::Of<Transform>()) {
            c = o->GetTransform();
        } else {
            c = o->AddComponent(type);  // dormant object: nothing wakes yet
        }
        if (!c) continue;
        if (entry.contains("enabled")) {
            bool enabled = true;
            LoadContext::Scope es(ctx, "enabled");
            FieldCodec<bool>::Read(entry["enabled"], enabled, ctx);
            c->SetEnabled(enabled);
        }
        // Set before the fields are read, so that a field's read can look things up relative to
        // the object that owns the component.
        ctx.currentObject = o;
        // "type" and "enabled" were handled above; without reserving them they would be reported
        // as unknown fields.
        ReadObjectFields(*type, c, entry, ctx, {"type", "enabled"});
    }
}

// Builds one object and, through recursion, its children. The object comes either from a template
// or new from the world, and the node's own keys are then applied on top. Null means the node was
// no object or its template could not be built; the node's children are then not built either.
static GameObject* BuildNode(const Json& node, Transform* parent, LoadContext& ctx) {
    if (!node.is_object()) {
        ctx.Error("expected an object node, found " + DescribeJsonType(node));
        return nullptr;
    }
    std::string name = node.value("name", "");
    World* world = World::Current();
    GameObject* o = nullptr;
    if (node.contains("template")) {
        std::string path = node["template"].is_string() ? node["template"].get<std::string>() : "";
        // No object exists yet, so messages use the node's name, or the template path in
        // parentheses if it has none.
        LoadContext::Scope s(ctx, name.empty() ? "(" + path + ")" : name);
        Template* t = nullptr;
        if (!Resources::IsSafePath(path)) {
            ctx.Error("the template path \"" + path + "\" is refused");
        } else {
            t = Resources::LoadTemplate(path);
            if (!t) ctx.Error("no template at \"" + path + "\"");
        }
        if (!t) return nullptr;
        // The nested template gets its own LoadContext inside BuildObjects. Its messages name its
        // own file, and its object references are resolved within its own tree before this node
        // changes anything. sceneMode is false because those paths start at the template's root.
        auto built = BuildObjects(t->Tree()["root"], t->File(), parent, false);
        if (built.empty()) return nullptr;
        o = built[0];
        if (!name.empty()) o->SetName(name);
    } else {
        if (name.empty()) name = "GameObject";
        o = world->CreateObject(name, parent, false);
    }
    // From here on messages use the object's final name, which may have come from the template or
    // from the default.
    LoadContext::Scope s(ctx, o->Name());
    for (auto it = node.begin(); it != node.end(); ++it)
        if (std::find(kObjectKeys.begin(), kObjectKeys.end(), it.key()) == kObjectKeys.end())
            ctx.Warning("unknown key \"" + it.key() + "\" of a scene object; it is ignored");
    ApplyObjectHeader(o, node, ctx);
    if (node.contains("active")) {
        bool active = true;
        LoadContext::Scope as(ctx, "active");
        FieldCodec<bool>::Read(node["active"], active, ctx);
        o->SetActive(active);  // dormant: only the flag changes
    }
    // On a template instance, components and children listed in the node are built in addition to
    // those the template made.
    if (node.contains("components")) BuildComponents(o, node["components"], ctx);
    if (node.contains("children")) {
        LoadContext::Scope cs(ctx, "children");
        const Json& children = node["children"];
        if (!children.is_array()) {
            ctx.Error("expected an array of children");
        } else {
            for (const Json& child : children) BuildNode(child, o->GetTransform(), ctx);
        }
    }
    return o;
}

// Builds one node or an array of nodes and returns the roots that succeeded. The objects are still
// dormant when it returns, so the caller has to activate them, as the Instantiate functions do.
// sceneMode chooses how reference paths are read.
std::vector<GameObject*> BuildObjects(const Json& nodes, const std::string& file, Transform* parent, bool sceneMode) {
    std::vector<GameObject*> roots;
    if (!World::Current()) {
        Log::Error(file + ": objects need a running game: no world exists.");
        return roots;
    }
    LoadContext ctx(file);
    if (nodes.is_array()) {
        for (const Json& n : nodes)
            if (GameObject* o = BuildNode(n, parent, ctx)) roots.push_back(o);
    } else if (GameObject* o = BuildNode(nodes, parent, ctx)) {
        roots.push_back(o);
    }
    // Runs once after the last node, so a reference may point forwards or, in a scene, from one
    // root to another. ctx has to live until here because queued listener callbacks refer to it.
    ctx.ResolveDeferred(roots, sceneMode);
    return roots;
}

// Builds the template's tree dormant and wakes it in one step afterwards, so components find the
// whole tree with its references resolved when they start.
GameObject* Instantiate(const Template* original, Transform* parent) {
    if (!original) {
        Log::Error("Instantiate was given no template.");
        return nullptr;
    }
    auto roots = BuildObjects(original->Tree()["root"], original->File(), parent, false);
    if (roots.empty()) return nullptr;
    World::Current()->Activate(roots[0]);
    return roots[0];
}

GameObject* Instantiate(const Template* original, Vector3 position, Quaternion rotation, Transform* parent) {
    if (!original) {
        Log::Error("Instantiate was given no template.");
        return nullptr;
    }
    auto roots = BuildObjects(original->Tree()["root"], original->File(), parent, false);
    if (roots.empty()) return nullptr;
    // Placed after the build, to override what the template's root node set, and before Activate,
    // so waking components see the final position and rotation.
    roots[0]->GetTransform()->SetPosition(position);
    roots[0]->GetTransform()->SetRotation(rotation);
    World::Current()->Activate(roots[0]);
    return roots[0];
}

// The counterpart of BuildNode: writes an object, its components and its children in the form
// BuildNode reads. A tag of "Untagged", layer 0 and the active and enabled states are left out
// when they hold their usual values, while the position, rotation and scale are written each time.
static Json WriteNode(const GameObject* o, SaveContext& ctx) {
    Json n;
    n["name"] = o->Name();
    if (o->Tag() != "Untagged") n["tag"] = o->Tag();
    if (o->Layer() != 0) n["layer"] = o->Layer();
    if (!o->ActiveSelf()) n["active"] = false;
    const Transform* t = o->GetTransform();
    n["position"] = FieldCodec<Vector3>::Write(t->LocalPosition(), ctx);
    n["rotation"] = FieldCodec<Quaternion>::Write(t->LocalRotation(), ctx);
    n["scale"] = FieldCodec<Vector3>::Write(t->LocalScale(), ctx);
    Json comps = Json::array();
    for (auto& c : o->Components()) {
        if (c->IsDestroyed()) continue;
        const TypeInfo* type = c->Type();
        // A plain Transform is the header above; a derived one (a UI rect) keeps its fields.
        if (c.get() == t && (!type || type == Registry::Of<Transform>())) continue;
        if (!type) {
            Log::Warning("A component of an unregistered type cannot be copied.", c.get());
            continue;
        }
        Json e = WriteObjectFields(*type, c.get(), ctx);
        // WriteObjectFields gives only the fields, so the type name that BuildComponents looks up
        // is added here.
        e["type"] = type->Name();
        if (!c->Enabled()) e["enabled"] = false;
        comps.push_back(e);
    }
    if (!comps.empty()) n["components"] = comps;
    Json children = Json::array();
    for (const Transform* child : t->Children())
        if (!child->GetGameObject()->IsDestroyed()) children.push_back(WriteNode(child->GetGameObject(), ctx));
    if (!children.empty()) n["children"] = children;
    return n;
}

// Using the copied object as the save's root decides where references lead. One to an object
// inside the tree becomes a relative path and will point into the copy, while one to an object
// outside is written by id and keeps pointing at the same object.
Json WriteObjectTree(const GameObject* root) {
    SaveContext ctx(root);
    return WriteNode(root, ctx);
}

// Copies a living object by writing its tree to JSON and building that like a template. The copy
// thus gets the current values of registered fields, not those of the template it once came from.
// No file is involved, so messages show "copy of" and the name instead.
GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original) {
        Log::Error("Instantiate was given no object.");
        return nullptr;
    }
    Json tree = WriteObjectTree(original);
    auto roots = BuildObjects(tree, "copy of " + original->Name(), parent, false);
    if (roots.empty()) return nullptr;
    World::Current()->Activate(roots[0]);
    return roots[0];
}

}  // namespace engine
