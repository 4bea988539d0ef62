// Scene objects from JSON nodes (templates and scenes), instantiation, and writing a live tree back.

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/ObjectFields.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"

namespace engine {

namespace {

// The keys BuildNode and its helpers read from a node. A key missing here draws the unknown-key
// warning even if code reads it, so extend the two together.
const std::initializer_list<std::string_view> kObjectKeys = {"name", "tag", "layer", "active", "position", "rotation",
                                                            "scale", "components", "children", "template"};

// Touches just the members the node names, each starting from the object's present value. When the
// node includes a template, o already carries the template's values, so a node that gives only
// "position" moves the object and keeps its tag, layer, rotation and scale.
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
        // Out of range is reported and the object keeps the layer it had: 31 is taken, 32 is
        // refused.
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

// A node's optional text member ("name", a component's "type", "template"): empty when absent;
// a value of another type is reported under its key and read as absent.
std::string TextMember(const Json& node, const char* key, LoadContext& ctx) {
    auto it = node.find(key);
    // An explicit null counts as absent and raises no error.
    if (it == node.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    LoadContext::Scope s(ctx, key);
    ctx.Error("expected text, found " + DescribeJsonType(*it));
    return {};
}

// The objects being built, across nested templates: how deep the hierarchy is, and which
// templates are open, so a template that includes itself is stopped and named with its chain.
struct BuildStack {
    // The BuildNode calls in progress. It lives outside LoadContext because each nested template
    // gets a context of its own, while the depth must add up across all of them.
    int depth = 0;
    std::vector<std::string> templates;
    // A count and not a flag, because checked templates nest: leaving the inner one must not end
    // the silence of the outer one.
    int quiet = 0;  // inside builds of templates already checked
};
// One plain static stack shared by all builds, without a lock, so trees have to be built on one
// thread at a time.
BuildStack& Building() {
    static BuildStack stack;
    return stack;
}

// Gives the level back on whichever return BuildNode takes. Copying is deleted because a copy's
// destructor would subtract a second time.
class DepthGuard {
public:
    DepthGuard() { ++Building().depth; }
    ~DepthGuard() { --Building().depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// Builds a template's tree with the template marked open, so it cannot include itself. A tree
// checked at its load builds quietly: its problems were reported then.
std::vector<GameObject*> BuildTemplate(const Template* t, Transform* parent) {
    BuildStack& b = Building();
    // Pushed before the build and popped after it, so BuildNode can compare a path with the
    // templates it is currently inside.
    b.templates.push_back(t->Path());
    if (t->Checked()) ++b.quiet;
    // BuildObjects opens a fresh context on the template's own file, so errors name that file and
    // not the one that includes it.
    auto roots = BuildObjects(t->Tree()["root"], t->File(), parent, false);
    if (t->Checked()) --b.quiet;
    b.templates.pop_back();
    return roots;
}

}  // namespace

static GameObject* BuildNode(const Json& node, Transform* parent, LoadContext& ctx);

static void BuildComponents(GameObject* o, const Json& list, LoadContext& ctx) {
    LoadContext::Scope cs(ctx, "components");
    if (!list.is_array()) {
        ctx.Error("expected an array of components");
        return;
    }
    // A faulty entry is reported and skipped; the entries after it are still built.
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        // Worked out before the entry's shape is checked, so the errors below have a label: a
        // second entry without a type reports under "[1]", a typed one under its type name.
        const bool typed = entry.is_object() && entry.contains("type") && entry["type"].is_string();
        std::string typeName = typed ? entry["type"].get<std::string>() : "";
        LoadContext::Scope s(ctx, "[" + (typeName.empty() ? std::to_string(i) : typeName) + "]");
        if (!entry.is_object()) {
            ctx.Error("expected a component object, found " + DescribeJsonType(entry));
            continue;
        }
        if (entry.contains("type") && !typed) {
            LoadContext::Scope ts(ctx, "type");
            ctx.Error("expected a component type name, found " + DescribeJsonType(entry["type"]));
            continue;
        }
        // Reached when "type" is absent or empty; one that is not text was reported above.
        if (typeName.empty()) {
            ctx.Error("a component needs a \"type\"");
            continue;
        }
        const TypeInfo* type = Registry::Find(typeName);
        // The engine's component base is for deriving; placed bare it would do nothing.
        if (!type || type->Kind() != TypeKind::Component || type->IsAbstract() || type == Registry::Of<Component>()) {
            ctx.Error("\"" + typeName + "\" is not a known component type; the component is left out");
            continue;
        }
        Component* c = nullptr;
        // The object already has its transform, so an entry of exactly this type fills that one
        // in. A type derived from Transform goes through AddComponent.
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
        // ctx serves the whole tree, so the owner is set again before an object's fields are read.
        ctx.currentObject = o;
        // "type" and "enabled" are handled above and are not fields, hence reserved.
        ReadObjectFields(*type, c, entry, ctx, {"type", "enabled"});
    }
}

// Starts from a template's root or from a fresh object, then applies the node's own header,
// components and children on top in either case. Returns null, with the error reported, when the
// node itself cannot be built. The object stays dormant until a caller activates its root.
static GameObject* BuildNode(const Json& node, Transform* parent, LoadContext& ctx) {
    if (!node.is_object()) {
        ctx.Error("expected an object node, found " + DescribeJsonType(node));
        return nullptr;
    }
    std::string name = TextMember(node, "name", ctx);
    // Tested before the guard counts this node, so a root sees 0. An included template costs two
    // levels: a template node entered at depth 3 raises it to 4, and the template's root is tested
    // against 4.
    if (Building().depth >= kMaxObjectDepth) {
        LoadContext::Scope s(ctx, name.empty() ? "(object)" : name);
        ctx.Error("objects are nested deeper than " + std::to_string(kMaxObjectDepth) +
                  " levels; the deeper ones are left out");
        return nullptr;
    }
    DepthGuard depth;
    World* world = World::Current();
    GameObject* o = nullptr;
    if (node.contains("template")) {
        std::string path = TextMember(node, "template", ctx);
        LoadContext::Scope s(ctx, name.empty() ? "(" + path + ")" : name);
        Template* t = nullptr;
        if (!Resources::IsSafePath(path)) {
            ctx.Error("the template path \"" + path + "\" is refused");
        } else {
            t = Resources::LoadTemplate(path);
            if (!t) ctx.Error("no template at \"" + path + "\"");
        }
        if (!t) return nullptr;
        std::vector<std::string>& open = Building().templates;
        // Compares with the templates open right now, so using one template twice side by side is
        // fine. With A and B open and B including A, the chain reads "A -> B -> A"; templates
        // opened before A are not listed.
        if (std::find(open.begin(), open.end(), path) != open.end()) {
            std::string chain;
            for (auto it = std::find(open.begin(), open.end(), path); it != open.end(); ++it) chain += *it + " -> ";
            ctx.Error("the template \"" + path + "\" includes itself (" + chain + path + "); it is left out");
            return nullptr;
        }
        // The template's root hangs directly under this node's parent; no wrapper object is made.
        // The node's name, if it has one, replaces the template's.
        auto built = BuildTemplate(t, parent);
        if (built.empty()) return nullptr;
        o = built[0];
        if (!name.empty()) o->SetName(name);
    } else {
        if (name.empty()) name = "GameObject";
        o = world->CreateObject(name, parent, false);
    }
    LoadContext::Scope s(ctx, o->Name());
    // Unknown keys only warn, so the rest of the node is still applied.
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
    if (node.contains("components")) BuildComponents(o, node["components"], ctx);
    if (node.contains("children")) {
        LoadContext::Scope cs(ctx, "children");
        const Json& children = node["children"];
        if (!children.is_array()) {
            ctx.Error("expected an array of children");
        } else {
            // The result is not needed: a child that fails is left out, and its parent and
            // siblings stay.
            for (const Json& child : children) BuildNode(child, o->GetTransform(), ctx);
        }
    }
    return o;
}

// Takes one node or an array of them and returns the roots that could be built, still dormant. The
// result is empty when there is no world, which is why callers can use World::Current() once they
// hold a root.
std::vector<GameObject*> BuildObjects(const Json& nodes, const std::string& file, Transform* parent, bool sceneMode) {
    std::vector<GameObject*> roots;
    if (!World::Current()) {
        Log::Error(file + ": objects need a running game: no world exists.");
        return roots;
    }
    LoadContext ctx(file);
    ctx.quiet = Building().quiet > 0;
    if (nodes.is_array()) {
        for (const Json& n : nodes)
            if (GameObject* o = BuildNode(n, parent, ctx)) roots.push_back(o);
    } else if (GameObject* o = BuildNode(nodes, parent, ctx)) {
        roots.push_back(o);
    }
    // Runs after all the nodes exist, so a reference may name an object that comes later in the
    // data. It must also run while ctx is alive, because deferred callbacks can hold a reference
    // to it.
    ctx.ResolveDeferred(roots, sceneMode);
    return roots;
}

// Builds the tree once just for its error messages and throws the objects away. Without a world
// nothing happens and the template stays unchecked.
void CheckTemplate(Template* t) {
    World* world = World::Current();
    if (!t || t->Checked() || !world) return;
    // The check reports, whatever build it happens inside (a quiet one included).
    BuildStack& b = Building();
    const int quiet = b.quiet;
    b.quiet = 0;
    for (GameObject* o : BuildTemplate(t, nullptr)) world->DiscardDormant(o);
    b.quiet = quiet;
    // Set after the build, since BuildTemplate silences a template that is already marked.
    t->SetChecked();
}

// Returns the first root without activating it, so the caller decides when it wakes. A missing
// template or world gives null with no message from here.
GameObject* BuildDormant(const Template* original) {
    if (!original || !World::Current()) return nullptr;
    auto roots = BuildTemplate(original, nullptr);
    return roots.empty() ? nullptr : roots[0];
}

GameObject* Instantiate(const Template* original, Transform* parent) {
    if (!original) {
        Log::Error("Instantiate was given no template.");
        return nullptr;
    }
    auto roots = BuildTemplate(original, parent);
    if (roots.empty()) return nullptr;
    // Activation comes last, when fields are read and references resolved, so components wake on a
    // finished tree.
    World::Current()->Activate(roots[0]);
    return roots[0];
}

GameObject* Instantiate(const Template* original, Vector3 position, Quaternion rotation, Transform* parent) {
    if (!original) {
        Log::Error("Instantiate was given no template.");
        return nullptr;
    }
    auto roots = BuildTemplate(original, parent);
    if (roots.empty()) return nullptr;
    // Placed before activation so that waking components already see the final position and
    // rotation, which replace those of the template.
    roots[0]->GetTransform()->SetPosition(position);
    roots[0]->GetTransform()->SetRotation(rotation);
    World::Current()->Activate(roots[0]);
    return roots[0];
}

// The reverse of BuildNode. Values equal to a new object's defaults are omitted, and included
// templates come out expanded, as no "template" key is written.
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
        // The fields come first and "type" and "enabled" are added to the same object, the layout
        // BuildComponents reads.
        Json e = WriteObjectFields(*type, c.get(), ctx);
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

// The root must not be null; WriteNode reads it at once.
Json WriteObjectTree(const GameObject* root) {
    SaveContext ctx(root);
    return WriteNode(root, ctx);
}

// Copies by writing the live tree to JSON and building it again, so a component of an unregistered
// type is missing from the copy. "copy of ..." stands where messages would name a file.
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
