/*
 * Creates one pause menu at launch and drives it from static calls. PauseMenuController holds the
 * handle and forwards Open and Close; PauseMenu does the work on game time, blur and panel. Open
 * and Close are a pair around one time-scale request under a fixed id, so an Open needs a Close
 * before that request is lifted. A listener keeps the blur source current, and quitting runs
 * through callbacks given to the confirm dialog.
 */
#include "level/hud/PauseMenu.h"

#include "engine/core/GameObject.h"
#include "engine/core/Launch.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "kit/core/TimeMachine.h"
#include "kit/progression/ProgressManager.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "kit/ui/widgets/TransulcentSourceGrabber.h"
#include "level/run/LevelManager.h"

engine::Handle<PauseMenu> PauseMenuController::mainMenu;
bool PauseMenuController::welcomed = false;
engine::ListenerId PauseMenuController::sceneListener_ = 0;

void PauseMenuController::Initialize() {
    // A repeated launch would otherwise add a second scene listener beside the first.
    Reset();
    if (!engine::Resources::Exists(kTemplatePath)) {
        engine::Log::Warning(std::string("PauseMenuController: no template \"") + kTemplatePath + "\"; the game has no pause menu.");
        return;
    }
    engine::Template* t = engine::Resources::LoadTemplate(kTemplatePath);
    engine::GameObject* instance = t ? engine::Instantiate(t) : nullptr;
    if (!instance) return;
    engine::World::Current()->SurviveLoads(instance);
    mainMenu = instance->GetComponent<PauseMenu>();
    if (!mainMenu) {
        engine::Log::Error(std::string("PauseMenuController: the template \"") + kTemplatePath + "\" has no PauseMenu.");
        return;
    }
    // Subscribed last, so the early returns above leave no listener behind and sceneListener_
    // stays 0, which Reset reads as none.
    sceneListener_ = engine::SceneManager::sceneLoaded.AddListener(&PauseMenuController::OnSceneLoaded);
}

// Drops the handle only; the menu object itself is not destroyed here.
void PauseMenuController::Reset() {
    if (sceneListener_) engine::SceneManager::sceneLoaded.RemoveListener(sceneListener_);
    sceneListener_ = 0;
    mainMenu.Reset();
}

void PauseMenuController::Open() {
    if (PauseMenu* menu = mainMenu.Get()) menu->Open(false);
}

void PauseMenuController::Close() {
    if (PauseMenu* menu = mainMenu.Get()) menu->Close(false);
}

void PauseMenuController::OnSceneLoaded(engine::Scene) {
    // Only an open menu is closed, so a load with the menu shut neither runs Hide nor touches the
    // time scale.
    if (PauseMenu* menu = mainMenu.Get(); menu && menu->IsOpened()) menu->Close(true);
}

void PauseMenuController::OnSceneLoadedWelcome(engine::Scene) {
    if (!welcomed && NorvoKit::ProgressManager::IsCurrentSceneALevel()) Open();
}

// Takes the source that is already there; the listener added in OnEnable reports only later
// changes.
void PauseMenu::Awake() { UpdateSource(); }

void PauseMenu::OnEnable() {
    sourceListener_ = TransulcentSourceGrabber::OnSourceUpdated().AddListener(this, &PauseMenu::UpdateSource);
}

void PauseMenu::OnDisable() {
    // Balances OnEnable: without it, each switch off and on would leave one more listener behind.
    TransulcentSourceGrabber::OnSourceUpdated().RemoveListener(sourceListener_);
    sourceListener_ = 0;
}

void PauseMenu::UpdateSource() { blurSource = TransulcentSourceGrabber::BlurSource; }

void PauseMenu::Open(bool immediate) {
    // The pause and isOpened do not depend on the panel or the blur source: with either missing,
    // time still stops and OnSceneLoaded can still close the menu.
    NorvoKit::TimeMachine::SetTimeScale(kTimeScaleControllerId, 0);
    isOpened = true;
    // Blurred before Show, so that the panel appears over a fresh picture.
    if (engine::BlurredBackdropSource* source = blurSource.Get()) source->RenderFreshBlur();
    if (engine::UIElementGroup* panel = uieg.Get()) panel->Show(immediate);
}

void PauseMenu::Close(bool immediate) {
    // There is no isOpened check: closing a closed menu repeats the removal and the hide.
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleControllerId);
    isOpened = false;
    if (engine::UIElementGroup* panel = uieg.Get()) panel->Hide(immediate);
}

void PauseMenu::QuitLevel() {
    InfoPopup* popup = InfoPopup::Instance();
    if (!popup) {
        engine::Log::Warning("PauseMenu: the scene has no confirm dialog; the level cannot be quit from the menu.");
        return;
    }
    // The dialog calls back later, when the menu may be gone; a confirm then still quits the level
    // and skips the close.
    engine::Handle<PauseMenu> self(this);
    popup->Display(
        "", quitWarningMsg.GetLocalizedString(), quitConfirmLabel.GetLocalizedString(),
        [self] {
            // With no level hub (a menu opened outside a level) the confirm only closes the menu.
            if (LevelManager* hub = LevelManager::Instance.Get()) hub->QuitLevel();
            if (PauseMenu* menu = self.Get()) menu->Close(false);
        },
        // The dialog shows its cancel button only with a cancel action: cancelling leaves the
        // menu open and game time stopped.
        quitCancelLabel.GetLocalizedString(), [] {}, false);
}

namespace {
// The bool is there for its initializer, which registers the launch hook during static
// initialization; its value is not read.
[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::AfterSceneLoad, &PauseMenuController::Initialize, "PauseMenuController.Initialize");
}

ENGINE_REGISTER(PauseMenu) {
    using T = PauseMenu;
    // blurSource and isOpened are left out: UpdateSource, Open and Close set them at run time.
    type.Name("PauseMenu")
        .Base<engine::Component>()
        .Field("uieg", &T::uieg, "the menu's panel")
        .Field("blurImage", &T::blurImage, "the blurred backdrop")
        .Field("quitWarningMsg", &T::quitWarningMsg, "the quit dialog's question")
        .Field("quitConfirmLabel", &T::quitConfirmLabel, "the quit dialog's confirm label")
        .Field("quitCancelLabel", &T::quitCancelLabel, "the quit dialog's cancel label")
        .Field("cancelLabel", &T::cancelLabel, "not used by any operation")
        .Method("Open", &T::Open)
        .Method("Close", &T::Close)
        .Method("QuitLevel", &T::QuitLevel)
        .Method("UpdateSource", &T::UpdateSource);
}

// No field points to the menu, since it is created at run time; the static controller finds it.
ENGINE_REGISTER(PauseMenuOpener) {
    type.Name("PauseMenuOpener")
        .Base<engine::Component>()
        .Method("Open", &PauseMenuOpener::Open)
        .Method("Close", &PauseMenuOpener::Close);
}
