#include "kit/ui/screens/KitDemos.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/loc/GameLocalization.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "kit/core/TimeMachine.h"
#include "kit/progression/ProgressManager.h"

namespace NorvoKit::Demos {

ENGINE_REGISTER(NorvoKit::Demos::LevelManager) {
    type.Name("NorvoKit.Demos.LevelManager")
        .Base<engine::Component>()
        .Field("levelTitle", &LevelManager::levelTitle)
        .Method("CompleteLevel", &LevelManager::CompleteLevel)
        .Method("FailLevel", &LevelManager::FailLevel);
}
ENGINE_REGISTER(NorvoKit::Demos::TMDemo) { type.Name("NorvoKit.Demos.TMDemo").Base<engine::Component>(); }
ENGINE_REGISTER(NorvoKit::Demos::CameraFollow) {
    type.Name("NorvoKit.Demos.CameraFollow")
        .Base<engine::Component>()
        .Field("target", &CameraFollow::target)
        .Field("offset", &CameraFollow::offset, "set from the placement when the component first runs");
}

void LevelManager::Awake() {
    engine::Text* title = levelTitle.Get();
    if (!title) return;
    const std::string number = std::to_string(ProgressManager::OpenedLevelNumber());
    const std::string format = levelTitleFormat.GetLocalizedString();
    title->SetText(engine::Localization::Substitute(format, engine::LocArguments{}.Add(number)));
}

void LevelManager::CompleteLevel() { ProgressManager::CompleteCurrentLevel(); }

void LevelManager::FailLevel() { ProgressManager::FailCurrentLevel(); }

void TMDemo::Update() {
    engine::Input* in = engine::EventSystem::GetInput();
    if (!in)
        if (engine::Runtime* rt = engine::Runtime::Current()) in = &rt->GetInput();
    if (!in) return;
    using engine::Key;
    if (in->GetKeyDown(Key::Digit1)) TimeMachine::SetTimeScale("alpha1", 0.1f);
    if (in->GetKeyDown(Key::Digit2)) TimeMachine::SetTimeScale("alpha2", 0.3f);
    if (in->GetKeyDown(Key::Digit3)) TimeMachine::SetTimeScale("alpha3", 0.5f);
    if (in->GetKeyDown(Key::F1)) TimeMachine::RemoveTimeScaleControl("alpha1");
    if (in->GetKeyDown(Key::F2)) TimeMachine::RemoveTimeScaleControl("alpha2");
    if (in->GetKeyDown(Key::F3)) TimeMachine::RemoveTimeScaleControl("alpha3");
    if (in->GetKeyDown(Key::Digit0)) TimeMachine::RemoveAllTimeScaleControls();
}

void CameraFollow::Start() {
    if (engine::Transform* t = target.Get()) offset = GetTransform()->Position() - t->Position();
}

void CameraFollow::LateUpdate() {
    if (engine::Transform* t = target.Get()) GetTransform()->SetPosition(t->Position() + offset);
}

}  // namespace NorvoKit::Demos
