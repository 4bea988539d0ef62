#pragma once
// The home screen's tournament button: opens the tournament screen. Locked until the player's
// level reaches `unlockLvl` (when `lockedByLevel`), then it shows the tournament's state: the
// ready icon and label, the ongoing icon with the time left counting down each second of game
// time ("dd:hh:mm:ss"), or the completed icon and label. An unlocked button follows every state
// change, also when it unlocked after its start; it listens only while enabled.

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/LocalizedString.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/ui/widgets/QButton.h"
#include "live/tournaments/TournamentPanel.h"

class TournamentPanelBtn : public engine::Component {
public:
    bool lockedByLevel = true;
    engine::Handle<NorvoKit::ScriptableFloat> playerLvl;
    int unlockLvl = 0;
    engine::Handle<engine::UiImage> icon;
    engine::Handle<engine::Text> infoTxt;
    engine::Handle<engine::UIElement> lockPanel;
    engine::Handle<engine::UIElement> unlockPanel;
    std::string readyIcon;
    NorvoKit::LocalizedString readyLabel;
    std::string onGoingIcon;
    std::string completeIcon;
    NorvoKit::LocalizedString completeLabel;
    bool isLocked = false;
    engine::Handle<TournamentPanel> panel;
    engine::Handle<TournamentHandler> handler;
    engine::Handle<NorvoKit::UI::QButton> btn;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void CheckLockState(bool hidden);
    void Unlock();
    void Lock();
    void OnStateChanged(TournamentStates state);
    void UpdateTimer();
    void OpenPanel();

private:
    void ListenToState();
    void StopListeningToState();
    void ListenToLevel();
    void StopListeningToLevel();
    bool started_ = false;
    engine::ListenerId stateListener_ = 0, levelListener_ = 0;
};
