/*
 * Loads skin templates by name and swaps them in as child objects, for one object or for a group.
 * A load first checks the name, then fetches the template at once or in a routine that waits frame
 * by frame, and ends in ApplySkin, which creates the instance and keeps its handle in curSkinGO.
 * The group's routine fetches the template once and passes it to its skinners' ApplySkin,
 * bypassing their own load routines. The name given to the instance is what later tells a routine
 * that the wanted skin is already shown.
 */
#include "combat/hero/ObjectSkinner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"

namespace {

std::string SkinPath(const std::string& skinsPath, const std::string& skinName) {
    // An empty folder gives the bare name, without a leading slash: "Heroes" and "Red" give
    // "Heroes/Red", while "" and "Red" give "Red".
    return skinsPath.empty() ? skinName : skinsPath + "/" + skinName;
}

}  // namespace

bool ObjectSkinner::IsSafeSkinName(const std::string& skinName, const engine::Object* context) {
    if (skinName.empty()) {
        engine::Log::Error("No skin name is given; the skin is not loaded.", context);
        return false;
    }
    // The ".." test matches anywhere in the name, so "red..blue" is refused as well as "../red".
    if (skinName.find('/') != std::string::npos || skinName.find('\\') != std::string::npos ||
        skinName.find("..") != std::string::npos) {
        engine::Log::Error("The skin name \"" + skinName + "\" is refused: a skin name holds no path separator or \"..\".",
                           context);
        return false;
    }
    return true;
}

void ObjectSkinner::Start() {
    if (controlledByGroup || !autoLoadSavedSkin) return;
    // With nothing saved and no default set, the name is empty: LoadSkin logs an error and loads
    // nothing.
    LoadSkin(engine::PlayerPrefs::GetString(SkinKey(objectID), defaultSkin), false);
}

void ObjectSkinner::LoadSkin(const std::string& skinName, bool immediate) {
    if (!IsSafeSkinName(skinName, this)) return;
    if (!immediate) {
        StartRoutine(LoadRoutine(skinName));
        return;
    }
    // This path has no test for the skin already shown, so asking for the same skin builds it
    // anew. When no template is found, the current skin stays.
    if (auto* skin = engine::Resources::Load<engine::Template>(SkinPath(skinsPath, skinName))) ApplySkin(skin);
}

// The name is taken by value because the routine outlives the call that started it; a reference
// could dangle after the first wait.
engine::Routine ObjectSkinner::LoadRoutine(std::string skinName) {
    if (engine::GameObject* current = curSkinGO.Get(); current && current->Name() == skinName) {
        engine::Log::Info("No need to load the skin again.", this);
        co_return;
    }
    std::shared_ptr<engine::TemplateRequest> request = engine::Resources::LoadTemplateAsync(SkinPath(skinsPath, skinName));
    while (!request->isDone) co_await engine::NextFrame{};
    // The old skin is removed only inside ApplySkin, so it stays visible while the request runs
    // and also when the load fails.
    if (request->result) ApplySkin(request->result);
}

void ObjectSkinner::ApplySkin(engine::Template* skinTemplate) {
    if (!skinTemplate) return;
    // The old instance goes before the new one is made. If instantiation then yields nothing, the
    // object is left without a skin and OnSkinChanged is not raised.
    ClearSkin();
    engine::Transform* holder = skinHolder ? skinHolder.Get() : GetTransform();
    engine::GameObject* skin = engine::Instantiate(skinTemplate, holder);
    if (!skin) return;
    // LoadRoutine compares this name with the requested one to skip a needless reload.
    skin->SetName(skinTemplate->Name());
    curSkinGO = engine::Handle<engine::GameObject>(skin);
    OnSkinChanged.Invoke();
}

void ObjectSkinner::ClearSkin() {
    if (engine::GameObject* current = curSkinGO.Get()) engine::World::Current()->Destroy(current);
    curSkinGO.Reset();
}

void GroupObjectSkinner::Start() {
    if (!autoLoadSavedSkin) return;
    LoadSkin(engine::PlayerPrefs::GetString(ObjectSkinner::SkinKey(objectID), defaultSkin));
}

void GroupObjectSkinner::LoadSkin(const std::string& skinName) {
    if (!ObjectSkinner::IsSafeSkinName(skinName, this)) return;
    StartRoutine(LoadRoutine(skinName));
}

// The first skinner speaks for the whole group: the routine skips its load when that one already
// shows the skin, whatever the others show. An empty list or an empty first slot gives null, so
// the load goes ahead.
engine::GameObject* GroupObjectSkinner::CurrentSkin() const {
    if (objectSkinners.empty()) return nullptr;
    ObjectSkinner* first = objectSkinners.front().Get();
    return first ? first->CurrentSkin() : nullptr;
}

engine::Routine GroupObjectSkinner::LoadRoutine(std::string skinName) {
    if (engine::GameObject* current = CurrentSkin(); current && current->Name() == skinName) {
        engine::Log::Info("No need to load the skin again.", this);
        co_return;
    }
    std::shared_ptr<engine::TemplateRequest> request = engine::Resources::LoadTemplateAsync(SkinPath(skinsPath, skinName));
    while (!request->isDone) co_await engine::NextFrame{};
    if (!request->result) {
        engine::Log::Info("Couldn't load the skin.", this);
        co_return;
    }
    // Each skinner raises its own OnSkinChanged inside ApplySkin, before the group's event is
    // raised once after the loop.
    for (const auto& s : objectSkinners)
        if (ObjectSkinner* skinner = s.Get()) skinner->ApplySkin(request->result);
    OnSkinChanged.Invoke();
}

ENGINE_REGISTER(ObjectSkinner) {
    using T = ObjectSkinner;
    type.Name("ObjectSkinner")
        .Base<engine::Component>()
        .Event("OnSkinChanged", &T::OnSkinChanged)
        .Field("controlledByGroup", &T::controlledByGroup, "a group skinner drives this one")
        .Field("objectID", &T::objectID, "prefix of the saved skin's key \"<objectID>_SKIN\"")
        .Field("skinsPath", &T::skinsPath, "folder of the skin templates")
        .Field("defaultSkin", &T::defaultSkin, "skin used when none is saved")
        .Field("skinHolder", &T::skinHolder, "parent of the skin; this object when unset")
        .Field("autoLoadSavedSkin", &T::autoLoadSavedSkin, "load the saved skin at the first frame")
        .Field("autoLoadSavedSkinImmediately", &T::autoLoadSavedSkinImmediately, "not read: the first frame loads in the background")
        .Method("ClearSkin", &T::ClearSkin);
}

ENGINE_REGISTER(GroupObjectSkinner) {
    using T = GroupObjectSkinner;
    type.Name("GroupObjectSkinner")
        .Base<engine::Component>()
        .Event("OnSkinChanged", &T::OnSkinChanged)
        .Field("objectSkinners", &T::objectSkinners, "the skinners that share the skin, in order")
        .Field("objectID", &T::objectID, "prefix of the saved skin's key \"<objectID>_SKIN\"")
        .Field("skinsPath", &T::skinsPath, "folder of the skin templates")
        .Field("defaultSkin", &T::defaultSkin, "skin used when none is saved")
        .Field("autoLoadSavedSkin", &T::autoLoadSavedSkin, "load the saved skin at the first frame")
        .Method("LoadSkin", &T::LoadSkin);
}
