#pragma once
// The pause menu: one screen for the whole process, created after the first scene has loaded and
// kept through every scene load. Opening it stops game time under "pauseMenu" and shows a blurred
// copy of the world behind it; closing it gives game time back (other pauses, a dialog or an ad,
// still hold time after it closes: the lowest request wins). From the menu the player quits the
// level after confirming in the scene's confirm dialog. The level screens' pause buttons reach it
// through PauseMenuOpener and the static PauseMenuController.
//
// A scene load while the menu is open closes it at once, so "pauseMenu" never outlives the level
// it paused.

#include "engine/core/Component.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/BlurredBackdrop.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/LocalizedString.h"

class PauseMenu;

class PauseMenuController {
public:
    static constexpr const char* kTemplatePath = "Screens/PauseMenu";

    // The one pause menu, set by the launch hook.
    static engine::Handle<PauseMenu> mainMenu;
    // Nothing sets it: the welcome handler below is never subscribed.
    static bool welcomed;

    // Launch hook, after the first scene has loaded: creates the menu and keeps it across loads.
    static void Initialize();
    // Open(false) and Close(false) on the menu; nothing before the launch hook has run.
    static void Open();
    static void Close();
    static PauseMenu* GetMenu() { return mainMenu.Get(); }
    // Forgets the menu and the scene listener (tests start each runtime afresh).
    static void Reset();

private:
    // Would open the menu on the first level scene while `welcomed` is false; kept unsubscribed.
    static void OnSceneLoadedWelcome(engine::Scene scene);
    static void OnSceneLoaded(engine::Scene scene);
    static engine::ListenerId sceneListener_;
};

// The menu on the pause-menu template: panel, backdrop and the quit dialog's texts.
class PauseMenu : public engine::Component {
public:
    static constexpr const char* kTimeScaleControllerId = "pauseMenu";

    engine::Handle<engine::UIElementGroup> uieg;
    engine::Handle<engine::BlurredBackdrop> blurImage;
    NorvoKit::LocalizedString quitWarningMsg;
    NorvoKit::LocalizedString quitConfirmLabel;
    NorvoKit::LocalizedString quitCancelLabel;
    NorvoKit::LocalizedString cancelLabel;  // no operation reads it
    engine::Handle<engine::BlurredBackdropSource> blurSource;
    bool isOpened = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Stops game time, blurs the world afresh and shows the panel.
    void Open(bool immediate);
    // Gives back the menu's pause and hides the panel.
    void Close(bool immediate);
    // Asks the scene's confirm dialog; a confirm quits the level, then closes the menu.
    void QuitLevel();
    bool IsOpened() const { return isOpened; }
    // Takes the current scene's blur source.
    void UpdateSource();

private:
    engine::ListenerId sourceListener_ = 0;
};

// Placed on the level screens' pause buttons: forwards to the controller.
class PauseMenuOpener : public engine::Component {
public:
    void Open() { PauseMenuController::Open(); }
    void Close() { PauseMenuController::Close(); }
};
