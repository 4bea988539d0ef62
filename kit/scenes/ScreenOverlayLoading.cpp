// The loading overlay: a panel kept through scene loads, shown while any loader holds it.

#include "engine/core/Launch.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "kit/core/NorvoDebugger.h"
#include "kit/scenes/ScreenOverlayLoading.h"

namespace NorvoKit {

// Null until Initialize finds the panel. The receiver's callbacks test for that, so loaders can be
// set and removed with no overlay present.
engine::Handle<engine::UIElementGroup> ScreenOverlayLoading::myUIEG;

// Turns loader requests into Show and Hide on the panel. The comparison favours the strictly
// smaller number: 1 beats 5, and an equal priority does not win.
InfluenceReceiver<int>& ScreenOverlayLoading::influenceReceiver() {
    static InfluenceReceiver<int> receiver(
        [](const int& newPriority, const int& oldPriority) { return newPriority < oldPriority; },
        [](const int&) {
            // The visibility test keeps a change of active loader from playing the show animation
            // again on a panel that is already up.
            if (engine::UIElementGroup* g = myUIEG.Get(); g && !g->IsVisible()) g->Show();
        },
        [](const std::string&, const int&) {},
        [] {
            if (engine::UIElementGroup* g = myUIEG.Get()) g->Hide();
        });
    return receiver;
}

void ScreenOverlayLoading::Initialize() {
    // Clears the handle from an earlier launch in the same process, so each early return below
    // leaves the overlay without a panel.
    myUIEG = nullptr;
    const std::string path = std::string("Utilities/") + "ScreenOverlayLoading";
    if (!engine::Resources::Exists(path)) return;  // no overlay: it stays inert, silently
    engine::Template* t = engine::Resources::LoadTemplate(path);
    if (!t) return;
    engine::GameObject* instance = engine::Instantiate(t);
    if (!instance) return;
    instance->SetName("ScreenOverlayLoading");
    // The copy is made after the first scene has loaded and would otherwise be lost at the next
    // scene change.
    engine::World::Current()->SurviveLoads(instance);
    // Only direct children are searched, by exact name and component. If several match, the last
    // one is used.
    for (engine::Transform* child : instance->GetTransform()->Children())
        if (child->GetGameObject()->Name() == "UIEG")
            if (auto* g = child->GetGameObject()->GetComponent<engine::UIElementGroup>()) myUIEG = g;
    if (!myUIEG)
        NorvoDebugger::Log("Screen Overlay Loading",
                           "An overlay panel was found without a UI element group: the template needs a direct child named \"UIEG\" carrying one.",
                           NorvoDebugger::LogType::Warning, instance);
}

// The id is what keeps the panel up: a caller has to pass the same one to RemoveLoader, or the
// overlay stays until RemoveAllLoaders.
void ScreenOverlayLoading::SetLoader(const std::string& controllerId, int priority) {
    influenceReceiver().SetInfluence(controllerId, priority);
}
void ScreenOverlayLoading::RemoveLoader(const std::string& controllerId) { influenceReceiver().RemoveInfluence(controllerId); }
void ScreenOverlayLoading::RemoveAllLoaders() { influenceReceiver().RemoveAllInfluences(); }

namespace {
[[maybe_unused]] const bool overlayRegistered = engine::LaunchHooks::Register(
    engine::LaunchStage::AfterSceneLoad, &ScreenOverlayLoading::Initialize, "ScreenOverlayLoading.Initialize");
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::ScreenOverlayLoading) { type.Name("NorvoKit.ScreenOverlayLoading").Base<engine::Component>(); }
