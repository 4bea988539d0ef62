/*
 * Shows an end-of-level panel when an event fires and turns a button press into a request to level
 * progression. The base class holds all the behaviour, and a subclass only supplies its event
 * through ShowEvent. OnEnable and OnDisable both call that method, so it must return the same
 * event each time or the listener would be left behind. After a request the buttons stay locked
 * until the next Show.
 */
#include "kit/ui/screens/LevelScreens.h"

#include "engine/data/Registry.h"
#include "kit/progression/GameManager.h"
#include "kit/progression/ProgressManager.h"

namespace NorvoKit {

ENGINE_REGISTER(NorvoKit::LevelEndScreen) {
    type.Name("NorvoKit.LevelEndScreen")
        .Base<engine::Component>()
        .Field("myUIEG", &LevelEndScreen::myUIEG, "the screen's panel group")
        .Field("replayBTN", &LevelEndScreen::replayBTN, "optional")
        .Method("Show", &LevelEndScreen::Show)
        .Method("Next", &LevelEndScreen::Next)
        .Method("Replay", &LevelEndScreen::Replay);
}
ENGINE_REGISTER(NorvoKit::LevelWinScreen) {
    // The member belongs to the base, so its address has the base's pointer type and is cast to
    // this class's. Registering it here instead of on the base keeps the field off the lose
    // screen.
    type.Name("NorvoKit.LevelWinScreen").Base<LevelEndScreen>().Field("nextBTN", static_cast<engine::Handle<engine::Button> LevelWinScreen::*>(&LevelEndScreen::nextBTN), "optional");
}
ENGINE_REGISTER(NorvoKit::LevelWonScreen) {
    type.Name("NorvoKit.LevelWonScreen").Base<LevelEndScreen>().Field("nextBTN", static_cast<engine::Handle<engine::Button> LevelWonScreen::*>(&LevelEndScreen::nextBTN), "optional");
}
ENGINE_REGISTER(NorvoKit::LevelLoseScreen) {
    type.Name("NorvoKit.LevelLoseScreen")
        .Base<LevelEndScreen>()
        .Field("sceneTransition", &LevelLoseScreen::sceneTransition, "not read");
}

engine::Event<>& LevelWinScreen::ShowEvent() const { return ProgressManager::OnLevelCompleted; }
engine::Event<>& LevelWonScreen::ShowEvent() const { return GameManager::OnLevelWinDisplay; }
engine::Event<>& LevelLoseScreen::ShowEvent() const { return ProgressManager::OnLevelFailed; }

void LevelEndScreen::OnEnable() {
    // The event reaches the screen only while this component is enabled, so it must stay enabled
    // while its panel group is hidden.
    showListener_ = ShowEvent().AddListener(this, &LevelEndScreen::Show);
    if (engine::Button* b = nextBTN.Get()) nextListener_ = b->onClick.AddListener(this, &LevelEndScreen::Next);
    if (engine::Button* b = replayBTN.Get()) replayListener_ = b->onClick.AddListener(this, &LevelEndScreen::Replay);
}

void LevelEndScreen::OnDisable() {
    ShowEvent().RemoveListener(showListener_);
    if (engine::Button* b = nextBTN.Get()) b->onClick.RemoveListener(nextListener_);
    if (engine::Button* b = replayBTN.Get()) b->onClick.RemoveListener(replayListener_);
    showListener_ = nextListener_ = replayListener_ = 0;
}

void LevelEndScreen::SetButtonsInteractable(bool value) {
    if (engine::Button* b = nextBTN.Get()) b->SetInteractable(value);
    if (engine::Button* b = replayBTN.Get()) b->SetInteractable(value);
}

void LevelEndScreen::Show() {
    SetButtonsInteractable(true);
    if (engine::UIElementGroup* g = myUIEG.Get()) g->ShowAnimated();
}

void LevelEndScreen::Next() {
    ProgressManager::LoadNextLevel();
    Close();
}

void LevelEndScreen::Replay() {
    ProgressManager::ReplayCurrentLevel();
    Close();
}

void LevelEndScreen::Close() {
    // Locked before the hide starts, because the buttons may still be on screen while it animates.
    SetButtonsInteractable(false);
    if (engine::UIElementGroup* g = myUIEG.Get()) g->HideAnimated();
}

}  // namespace NorvoKit
