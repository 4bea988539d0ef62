// The resource store: data assets and templates by path, loaded once and shared.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/JsonText.h"
#include "engine/data/ObjectFields.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Keeps one process-wide table of loaded assets keyed by root-relative path, and fills it from
// JSON files on demand. Load checks the path, answers from the table when it can, and otherwise
// hands the file to LoadFromFile, which stores the new object through Add before finishing it. The
// table owns the assets, so callers hold plain pointers that last until UnloadAll or a replacement
// under the same path. Template requests wait in a separate list until CompletePendingRequests
// runs them through the same Load. The ordered map is what makes Loaded come out sorted by path.
struct Store {
    std::string root;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets;
    std::vector<std::shared_ptr<TemplateRequest>> pending;
};

// Built at the first call, so code running during another source file's static initialisation
// still finds a constructed store.
Store& S() {
    static Store s;
    return s;
}

std::string DisplayPath(const fs::path& p) { return p.generic_string(); }

}  // namespace

// The header only forward-declares the JSON type, so the tree sits behind a pointer and is created
// and destroyed here, where the type is complete.
Template::Template() : tree_(std::make_unique<Json>()) {}
Template::~Template() = default;
void Template::SetTree(const Json& tree) { *tree_ = tree; }

void Resources::SetRoot(const std::string& root) {
    if (S().root != root) UnloadAll();
    S().root = root;
}

const std::string& Resources::Root() { return S().root; }

bool Resources::Exists(std::string_view path) {
    if (!IsSafePath(path)) return false;
    // An asset added from code counts as existing even with no file behind it.
    if (S().assets.find(path) != S().assets.end()) return true;
    fs::path base = fs::path(S().root) / std::string(path);
    std::error_code ec;
    for (const char* ext : {".asset.json", ".template.json"}) {
        fs::path f = base;
        f += ext;
        if (fs::is_regular_file(f, ec)) return true;
    }
    return false;
}

bool Resources::IsSafePath(std::string_view path) {
    if (path.empty()) return false;
    if (path.front() == '/' || path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos)
        return false;
    if (path.find('\0') != std::string_view::npos) return false;
    fs::path p{std::string(path)};
    // Compares whole path components, so "a/../b" is refused while "a..b" passes.
    for (auto& part : p)
        if (part == "..") return false;
    return true;
}

// Each asset gets OnDisable while all the others are still alive; only then are they destroyed.
// Pointers from earlier loads dangle afterwards.
void Resources::UnloadAll() {
    for (auto& [path, a] : S().assets) a->OnDisable();
    S().assets.clear();
    S().pending.clear();
}

Asset* Resources::Add(std::string path, std::unique_ptr<Asset> asset) {
    asset->SetPath(path);
    // An asset without a name takes the last part of its path: "Norvo Settings/Debugger" has its
    // slash at index 14, so the name is "Debugger". Without a slash the whole path is used.
    if (asset->Name().empty()) {
        size_t slash = path.rfind('/');
        asset->SetName(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    Asset* raw = asset.get();
    S().assets[path] = std::move(asset);
    return raw;
}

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
        Template* raw = t.get();
        Resources::Add(path, std::move(t));
        raw->OnEnable();
        // Runs after Add, so a nested reference back to this path finds the stored template
        // instead of reading the file again.
        CheckTemplate(raw);
        return raw;
    }
    LoadContext ctx(DisplayPath(file));
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        ctx.Error("an asset needs a \"type\"");
        return nullptr;
    }
    std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = Registry::Find(typeName);
    // The engine's asset base is for deriving; a bare one holds nothing.
    if (!type || type->Kind() != TypeKind::Asset || type->IsAbstract() || type == Registry::Of<Asset>()) {
        ctx.Error("\"" + typeName + "\" is not a known asset type");
        return nullptr;
    }
    std::unique_ptr<Object> obj = type->Create();
    // The kind check above guarantees the object derives from Asset, which is what makes this
    // static_cast valid.
    std::unique_ptr<Asset> asset(static_cast<Asset*>(obj.release()));
    asset->SetName(name);
    // Stored before its fields are read, so assets that refer back to it find it.
    Asset* raw = Resources::Add(path, std::move(asset));
    ReadObjectFields(*type, raw, j, ctx, {"type"});
    // Comes after the fields are read, so the hook sees the values from the file.
    raw->OnEnable();
    return raw;
}

Asset* Resources::Load(std::string_view path) {
    if (!IsSafePath(path)) {
        Log::Error("The resource path \"" + std::string(path) + "\" is refused: it must stay inside the resource folder.");
        return nullptr;
    }
    Store& s = S();
    if (auto it = s.assets.find(path); it != s.assets.end()) return it->second.get();
    fs::path base = fs::path(s.root) / std::string(path);
    fs::path asAsset = base;
    // Appends the suffix rather than replacing an extension, so a dotted name such as "a.b"
    // becomes "a.b.asset.json".
    asAsset += ".asset.json";
    fs::path asTemplate = base;
    asTemplate += ".template.json";
    std::error_code ec;
    // The asset file wins when both kinds exist at one path. A failed lookup is not remembered, so
    // a later call tries the disk again.
    if (fs::is_regular_file(asAsset, ec)) return LoadFromFile(std::string(path), asAsset, false);
    if (fs::is_regular_file(asTemplate, ec)) return LoadFromFile(std::string(path), asTemplate, true);
    Log::Error("No resource at \"" + std::string(path) + "\".");
    return nullptr;
}

std::vector<Asset*> Resources::Loaded() {
    std::vector<Asset*> out;
    out.reserve(S().assets.size());
    for (auto& [path, asset] : S().assets) out.push_back(asset.get());
    return out;
}

std::vector<Asset*> Resources::LoadAll(std::string_view folder) {
    std::vector<Asset*> out;
    // An empty folder is let through here and means the whole root, though IsSafePath refuses an
    // empty path.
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
        // Made relative to the root, not to the folder, because Load expects such paths.
        std::string rel = fs::relative(it->path(), fs::path(S().root), ec).generic_string();
        for (const char* ext : {".asset.json", ".template.json"}) {
            std::string e = ext;
            // "UI/Menu.template.json" has 21 characters and the suffix 14, so the first 7,
            // "UI/Menu", are kept. The strict size test keeps a file named only by the suffix from
            // giving an empty path.
            if (rel.size() > e.size() && rel.compare(rel.size() - e.size(), e.size(), e) == 0) {
                paths.push_back(rel.substr(0, rel.size() - e.size()));
            }
        }
    }
    // Directory iteration has no specified order; sorting makes the load order repeatable.
    std::sort(paths.begin(), paths.end());
    for (auto& p : paths)
        if (Asset* a = Load(p)) out.push_back(a);
    return out;
}

// Only queues the request; the path is checked and the file read on completion. Caller and store
// share ownership, so either may let go first.
std::shared_ptr<TemplateRequest> Resources::LoadTemplateAsync(std::string_view path) {
    auto r = std::make_shared<TemplateRequest>();
    r->path = std::string(path);
    S().pending.push_back(r);
    return r;
}

void Resources::CompletePendingRequests() {
    // The list is taken out first, so a request queued while these load goes into the fresh list
    // and waits for the next call, without disturbing this loop.
    auto pending = std::move(S().pending);
    S().pending.clear();
    for (auto& r : pending) {
        r->result = LoadTemplate(r->path);
        r->progress = 1;
        // Set on failure too, so callers must test result for null.
        r->isDone = true;
    }
}

Asset* LoadAssetForField(const std::string& path, LoadContext& ctx) {
    // An empty path means the field refers to nothing, which is not an error.
    if (path.empty()) return nullptr;
    if (!Resources::IsSafePath(path)) {
        ctx.Error("the resource path \"" + path + "\" is refused: it must stay inside the resource folder");
        return nullptr;
    }
    Asset* a = Resources::Load(path);
    if (!a) ctx.Error("no asset at \"" + path + "\"");
    return a;
}

// Copies by writing the fields to JSON and reading them into a new instance. The copy is not put
// in the store, so the caller owns it.
std::unique_ptr<Asset> Asset::Clone() const {
    const TypeInfo* type = Type();
    if (!type || type->IsAbstract()) return nullptr;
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

}  // namespace engine
