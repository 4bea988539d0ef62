#pragma once
// DeveloperOptionsPopup: the developers' own tools on a test build, kept in the home scene and the
// level rig: grant every listed currency, reset all saved progress, unlock every level and every
// hero, hide the gameplay interface (for recordings), open the remote-config list and the ad
// mediation SDK's debugger. It exists in developer (Debug) builds only: in other builds the popup
// switches itself off when it wakes and every action refuses, so a shipped scene can hold no grant
// or key wipe. Its own open button stays hidden; the settings popup's developer button opens it.
//
// The reset is a full one: every key goes, every loaded saved number reads the emptied store (the
// listed currencies show their fresh-install values at once), and every holder of saved state
// reads its keys again (NorvoKit::GameReset). Its confirm lifts every time-scale request and, in a
// level, replays it and closes the pause menu; elsewhere it opens the home scene.
//
// The interface choice outlives the scene: the popups of later scenes take it over, so an
// interface hidden in one level stays hidden in the next.

#include <vector>

#include "combat/hero/PlayableCharactersContainer.h"
#include "engine/core/Component.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/tween/ToggleWithMotion.h"
#include "meta/items/Currency.h"

class DeveloperOptionsPopup : public engine::Component {
public:
    static constexpr float kGrantAmount = 10000;

    engine::Handle<engine::GameObject> openDeveloperOptionsBtn;
    engine::Handle<NorvoKit::UI::ToggleWithMotion> uiToggle;
    // The currencies the grant and the reset touch.
    std::vector<engine::Handle<Currency>> skullsSF;
    engine::Handle<PlayableCharactersContainer> charactersContainer;
    // The popup's panel group.
    engine::Handle<engine::UIElementGroup> uieg;

    // Whether the gameplay interface shows; the last choice of any popup this process.
    static bool interfaceVisible;

    // Hides its open button; switches itself off outside developer builds.
    void Awake() override;
    // Shows the remembered interface choice, then follows the toggle and level starts.
    void OnEnable() override;
    void OnDisable() override;

    void Open();
    void Close();
    bool IsOpen() const;

    void AddUnlimitedSkulls();
    void ResetGame();
    void UnlockAllLevels();
    void UnlockAllCharacters();
    void OpenRemoteVariables();
    void OpenMediationDebugger();
    // Shows or hides the level's "Gamplay_Canvas" and the joystick's look; nothing without it.
    void ChangeUIVisibility(bool isVisible);

private:
    void OnToggle(bool on);
    void OnLevelStarted();
    // After the reset's confirm: time back to normal, then the level again or the home.
    static void AfterReset();
    engine::ListenerId toggleListener_ = 0;
    engine::ListenerId levelListener_ = 0;
};
