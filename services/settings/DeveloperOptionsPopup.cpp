/*
 * Gives a test build its developer tools: grants, unlocks, a full reset, debug panels and a switch
 * for the gameplay interface. Awake turns the object off outside debug builds, and the tools that
 * change progress or open a debug panel also ask Allowed first. The interface switch works through
 * a static flag: OnToggle stores the choice, while OnEnable and each level start read it back. The
 * reset is split in two, with the data erased at once and the scene change left to the message's
 * confirm.
 */
#include "services/settings/DeveloperOptionsPopup.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "kit/core/GameReset.h"
#include "kit/core/TimeMachine.h"
#include "kit/progression/ProgressManager.h"
#include "kit/ui/input/Joystick.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "level/hud/PauseMenu.h"
#include "services/remoteconfig/RemoteConfigVisualizer.h"

// OnToggle is the one place here that writes this, so a direct call to ChangeUIVisibility lasts
// only until the next level start applies the stored choice again.
bool DeveloperOptionsPopup::interfaceVisible = true;

namespace {

// ChangeUIVisibility looks the canvas up by this exact name, so the spelling has to stay equal to
// the scene object's.
constexpr const char* kGameplayCanvas = "Gamplay_Canvas";

bool Allowed() {
    if (engine::Application::IsDebugBuild()) return true;
    engine::Log::Warning("DeveloperOptionsPopup: developer options exist in developer builds only.");
    return false;
}

// A message with an empty title and the default labels; only the reset confirms anything.
void Tell(const std::string& message, InfoPopup::Action confirm = [] {}) {
    // Without an info popup there is no button to press, so the confirm action runs at once; a
    // reset then still goes on to AfterReset.
    if (InfoPopup* popup = InfoPopup::Instance()) popup->Display("", message, "Ok", std::move(confirm), "Cancel");
    else if (confirm) confirm();
}

}  // namespace

void DeveloperOptionsPopup::Awake() {
    if (engine::GameObject* button = openDeveloperOptionsBtn.Get()) button->SetActive(false);
    if (!engine::Application::IsDebugBuild()) GetGameObject()->SetActive(false);
}

void DeveloperOptionsPopup::OnEnable() {
    if (NorvoKit::UI::ToggleWithMotion* toggle = uiToggle.Get()) {
        // Set before the listener is attached, so showing the remembered choice does not go
        // through OnToggle.
        toggle->SetValue(interfaceVisible, true);
        toggleListener_ = toggle->OnValueChanged.AddListener(this, &DeveloperOptionsPopup::OnToggle);
    }
    levelListener_ = NorvoKit::ProgressManager::OnLevelStarted.AddListener(this, &DeveloperOptionsPopup::OnLevelStarted);
}

void DeveloperOptionsPopup::OnDisable() {
    if (NorvoKit::UI::ToggleWithMotion* toggle = uiToggle.Get()) toggle->OnValueChanged.RemoveListener(toggleListener_);
    toggleListener_ = 0;
    // The event is static and outlives this popup, so the subscription made in OnEnable has to be
    // taken back here.
    NorvoKit::ProgressManager::OnLevelStarted.RemoveListener(levelListener_);
    levelListener_ = 0;
}

void DeveloperOptionsPopup::OnToggle(bool on) {
    interfaceVisible = on;
    ChangeUIVisibility(on);
}

// The choice is applied again for each level, since a newly loaded canvas knows nothing of it.
void DeveloperOptionsPopup::OnLevelStarted() { ChangeUIVisibility(interfaceVisible); }

void DeveloperOptionsPopup::Open() {
    if (engine::UIElementGroup* group = uieg.Get()) group->Show(false);
}

void DeveloperOptionsPopup::Close() {
    if (engine::UIElementGroup* group = uieg.Get()) group->Hide(false);
}

bool DeveloperOptionsPopup::IsOpen() const {
    const engine::UIElementGroup* group = uieg.Get();
    return group && group->IsVisible();
}

void DeveloperOptionsPopup::AddUnlimitedSkulls() {
    if (!Allowed()) return;
    Tell("Unlimited Skulls have been Added!");
    // The grant is a fixed 10000 for each listed currency per call, whatever the message says;
    // handles that no longer resolve are skipped.
    for (const auto& handle : skullsSF)
        if (Currency* currency = handle.Get()) currency->Add(kGrantAmount, false);
}

void DeveloperOptionsPopup::ResetGame() {
    if (!Allowed()) return;
    // The data is gone before the message appears. Ok only starts AfterReset; Cancel brings
    // nothing back and leaves the current scene running.
    NorvoKit::GameReset::ResetAllSavedData();
    Tell("Game is Reset!", &DeveloperOptionsPopup::AfterReset);
}

void DeveloperOptionsPopup::AfterReset() {
    // Requests that hold time at 0, such as an open settings popup's, are dropped first, so that
    // they do not carry a stopped clock into the scene that follows.
    NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
    if (NorvoKit::ProgressManager::IsCurrentSceneALevel()) {
        NorvoKit::ProgressManager::ReplayCurrentLevel();
        if (PauseMenu* menu = PauseMenuController::GetMenu()) menu->Close(false);
    } else {
        NorvoKit::ProgressManager::GoToHome();
    }
}

void DeveloperOptionsPopup::UnlockAllLevels() {
    if (!Allowed()) return;
    Tell("All Levels are Unlocked!");
    NorvoKit::ProgressManager::CompleteAllLevels();
}

void DeveloperOptionsPopup::UnlockAllCharacters() {
    if (!Allowed()) return;
    Tell("All Characters are Unlocked!");
    if (PlayableCharactersContainer* container = charactersContainer.Get())
        for (const auto& handle : container->GetAllPlayableCharacters())
            if (PlayableCharacter* hero = handle.Get()) hero->SetUnlockedState(true);
}

void DeveloperOptionsPopup::OpenRemoteVariables() {
    if (!Allowed()) return;
    if (RemoteConfigVisualizer* list = RemoteConfigVisualizer::Instance.Get()) list->Open();
}

void DeveloperOptionsPopup::OpenMediationDebugger() {
    if (!Allowed()) return;
    if (engine::AdMediationSdk* sdk = engine::AdMediationSdk::Current()) sdk->ShowMediationDebugger();
}

void DeveloperOptionsPopup::ChangeUIVisibility(bool isVisible) {
    engine::World* world = engine::World::Current();
    engine::GameObject* canvasObject = world ? world->Find(kGameplayCanvas) : nullptr;
    // A scene without this canvas, or no world at all, ends the call here, so the joystick is left
    // as it is too.
    if (!canvasObject) return;
    // Only the Canvas component is switched; the object's own active state is not touched.
    if (engine::Canvas* canvas = canvasObject->GetComponent<engine::Canvas>()) canvas->SetEnabled(isVisible);
    // The joystick's first child is hidden by setting its alpha to 0, while the joystick component
    // itself is not disabled.
    if (NorvoKit::Joystick* joystick = world->FindObjectOfType<NorvoKit::Joystick>(true))
        if (engine::Transform* look = joystick->GetTransform()->GetChild(0))
            if (auto* group = look->GetGameObject()->GetComponent<engine::CanvasGroup>()) group->alpha = isVisible ? 1.0f : 0.0f;
}

ENGINE_REGISTER(DeveloperOptionsPopup) {
    using T = DeveloperOptionsPopup;
    type.Name("DeveloperOptionsPopup")
        .Base<engine::Component>()
        .Field("openDeveloperOptionsBtn", &T::openDeveloperOptionsBtn, "its own open button, hidden at creation")
        .Field("uiToggle", &T::uiToggle, "the gameplay interface switch")
        .Field("skullsSF", &T::skullsSF, "the currencies the grant and the reset touch")
        .Field("charactersContainer", &T::charactersContainer, "the hero roster")
        .Field("uieg", &T::uieg, "the popup's panel group")
        .Method("Open", &T::Open)
        .Method("Close", &T::Close)
        .Method("AddUnlimitedSkulls", &T::AddUnlimitedSkulls)
        .Method("ResetGame", &T::ResetGame)
        .Method("UnlockAllLevels", &T::UnlockAllLevels)
        .Method("UnlockAllCharacters", &T::UnlockAllCharacters)
        .Method("OpenRemoteVariables", &T::OpenRemoteVariables)
        .Method("OpenMediationDebugger", &T::OpenMediationDebugger)
        .Method("ChangeUIVisibility", &T::ChangeUIVisibility);
}
