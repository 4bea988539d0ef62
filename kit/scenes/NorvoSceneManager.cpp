// The kit's scene manager: the transitions registered at launch, and scene loads through the
// first active transition.

#include <nlohmann/json.hpp>

#include "engine/core/Launch.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/scene/SceneManager.h"
#include "engine/text/Format.h"
#include "kit/core/NorvoDebugger.h"
#include "kit/core/NorvoSettings.h"
#include "kit/scenes/NorvoSceneManager.h"
#include "kit/scenes/SceneTransition.h"

namespace NorvoKit {
namespace SceneManagement {

namespace {
constexpr const char* kLogger = "Scene Manager";
using LogType = NorvoDebugger::LogType;
}  // namespace

engine::Handle<SceneManagerSettings> NorvoSceneManager::settings;

// The list is built on first use, so it exists for whoever asks first, whatever the order of
// static initialization. An entry can turn null when its transition is destroyed elsewhere, so
// callers check Get().
std::vector<engine::Handle<SceneTransition>>& NorvoSceneManager::activeTransitions() {
    static std::vector<engine::Handle<SceneTransition>> list;
    return list;
}

// A missing module or an unset template registers nothing, and scene loads then switch directly.
// Existing entries are kept; Reset is what empties the list.
void NorvoSceneManager::Initialize() {
    settings = NorvoSettings::GetSettings<SceneManagerSettings>();
    if (SceneManagerSettings* s = settings.Get(); s && s->DefaultTransition) RegisterSceneTransition(s->DefaultTransition.Get());
}

// Copies the template into the world and makes the copy the active transition. A null template,
// one without a transition and a failed copy all return null and leave the list as it was.
SceneTransition* NorvoSceneManager::RegisterSceneTransition(const engine::Template* transitionTemplate) {
    if (!transitionTemplate) {
        NorvoDebugger::Log(kLogger, "The transition you're attempting to register is null.", LogType::Error);
        return nullptr;
    }
    // The template must carry a transition; look before making a copy.
    bool hasTransition = false;
    // Only the root object's components are examined, so a template with its transition on a child
    // object is refused.
    const auto& comps = transitionTemplate->Tree()["root"];
    if (comps.contains("components") && comps["components"].is_array())
        for (const auto& c : comps["components"]) {
            const engine::TypeInfo* t = engine::Registry::Find(c.value("type", ""));
            // A type name the registry does not know is skipped. IsA also accepts derived types,
            // so SceneTransitionUIEG qualifies through the base named in its registration.
            if (t && t->IsA(engine::Registry::Of<SceneTransition>())) hasTransition = true;
        }
    if (!hasTransition) {
        NorvoDebugger::Log(kLogger,
                           "The transition game object you're attempting to register does not have a transition script attached to it.",
                           LogType::Error, transitionTemplate);
        return nullptr;
    }
    engine::GameObject* instance = engine::Instantiate(transitionTemplate);
    if (!instance) return nullptr;
    // The same instance plays In over the old scene and Out over the new one, so it must not be
    // destroyed with the old scene.
    engine::World::Current()->SurviveLoads(instance);
    SceneTransition* transition = instance->GetComponent<SceneTransition>();
    auto& list = activeTransitions();
    // Inserting at the front makes the newest one active: registering a fade and then a wipe gives
    // wipe, fade. Unregistering index 0 brings the fade back.
    list.insert(list.begin(), engine::Handle<SceneTransition>(transition));
    return transition;
}

void NorvoSceneManager::UnregisterSceneTransition(SceneTransition* transition) {
    auto& list = activeTransitions();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == transition && transition) {
            // The indexed overload erases from the list being walked, so the loop has to end right
            // after it.
            UnregisterSceneTransition(static_cast<int>(i));
            return;
        }
    NorvoDebugger::Log(kLogger, "The transition you're trying to unregister isn't in the active transitions list.", LogType::Info);
}

void NorvoSceneManager::UnregisterSceneTransition(int transitionIndex) {
    auto& list = activeTransitions();
    // With two entries, 0 and 1 are accepted, while -1 and 2 are only logged. The size is cast to
    // int so that a negative index is compared as a signed number.
    if (transitionIndex < 0 || transitionIndex >= static_cast<int>(list.size())) {
        NorvoDebugger::Log(kLogger,
                           engine::Format("The index of the transition you're trying to unregister ({0}) isn't in the range of the active transitions list (count: {1}).",
                                          transitionIndex, static_cast<int>(list.size())),
                           LogType::Info);
        return;
    }
    // The transition is destroyed before its handle is erased, since the handle is what leads to
    // it. An entry that is already null is still removed.
    if (SceneTransition* t = list[static_cast<size_t>(transitionIndex)].Get()) engine::World::Current()->Destroy(t);
    list.erase(list.begin() + transitionIndex);
    NorvoDebugger::Log(kLogger, engine::Format("Unregistered transitoin (index: {0}).", transitionIndex), LogType::Verbose);
}

// Null means an empty list or a first entry that has been destroyed; the entries behind it are not
// tried.
SceneTransition* NorvoSceneManager::GetActiveTransition() {
    auto& list = activeTransitions();
    return list.empty() ? nullptr : list.front().Get();
}

namespace {
// One body serves both build indexes and scene names. When the first entry is null or destroyed,
// the switch is requested at once.
template <class Target>
void LoadThroughTransition(const Target& scene) {
    auto& list = NorvoSceneManager::activeTransitions();
    SceneTransition* transition = list.empty() ? nullptr : list.front().Get();
    if (transition && !transition->IsDestroyed()) {
        // In may finish many frames later, and the transition can be unregistered meanwhile; a
        // handle then gives null where a raw pointer would dangle.
        engine::Handle<SceneTransition> remembered(transition);
        // The scene is captured by value, because a name passed by the caller may be gone by the
        // time the cover is complete.
        transition->In([remembered, scene] {
            engine::SceneManager::LoadScene(scene);
            // The load above is only a request, carried out at the end of the frame, so Out can
            // begin in the same frame.
            if (SceneTransition* t = remembered.Get()) t->Out(nullptr);
        });
        return;
    }
    engine::SceneManager::LoadScene(scene);
}
}  // namespace

void NorvoSceneManager::LoadScene(int sceneBuildIndex) { LoadThroughTransition(sceneBuildIndex); }
void NorvoSceneManager::LoadScene(const std::string& sceneName) { LoadThroughTransition(sceneName); }

// Drops the handles only; the transition objects themselves are not destroyed here.
void NorvoSceneManager::Reset() {
    activeTransitions().clear();
    settings = nullptr;
}

namespace {
// Running before the first scene loads means the default transition is ready for the first scene
// change.
[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::BeforeSceneLoad, &NorvoSceneManager::Initialize, "NorvoSceneManager.Initialize");
}

}  // namespace SceneManagement
}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::SceneManagement::SceneManagerSettings) {
    type.Name("NorvoKit.SceneManagement.SceneManagerSettings")
        .Base<NorvoKit::SettingsModule>()
        .Field("DefaultTransition", &NorvoKit::SceneManagement::SceneManagerSettings::DefaultTransition,
               "the transition registered at launch (a template carrying a SceneTransition)");
}
