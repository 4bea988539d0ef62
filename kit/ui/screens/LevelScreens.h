#pragma once
// The kit's three minimal end-of-level screens for games built on it (this game's own end screen
// is the rewards one). Each shows its panel group on one event and offers next and/or replay:
//   LevelWinScreen  - level progression's OnLevelCompleted; next and replay
//   LevelWonScreen  - GameManager's OnLevelWinDisplay; next and replay
//   LevelLoseScreen - level progression's OnLevelFailed; replay
// Showing makes every present button interactable; a press asks level progression for the next
// level or a replay, then locks the buttons (so a second press cannot load twice) and hides the
// group. A missing button is simply skipped.

#include "engine/core/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/scenes/SceneTransition.h"

namespace NorvoKit {

// The shared behaviour; each screen names the event it shows on.
class LevelEndScreen : public engine::Component {
public:
    engine::Handle<engine::UIElementGroup> myUIEG;
    engine::Handle<engine::Button> nextBTN;    // optional
    engine::Handle<engine::Button> replayBTN;  // optional

    void OnEnable() override;
    void OnDisable() override;

    // The screen's event: makes the buttons interactable and shows the group.
    void Show();
    // Button handlers.
    void Next();
    void Replay();

protected:
    virtual engine::Event<>& ShowEvent() const = 0;

private:
    void Close();
    void SetButtonsInteractable(bool value);
    engine::ListenerId showListener_ = 0;
    engine::ListenerId nextListener_ = 0;
    engine::ListenerId replayListener_ = 0;
};

class LevelWinScreen : public LevelEndScreen {
protected:
    engine::Event<>& ShowEvent() const override;
};

class LevelWonScreen : public LevelEndScreen {
protected:
    engine::Event<>& ShowEvent() const override;
};

class LevelLoseScreen : public LevelEndScreen {
public:
    // Kept for designers; the screen does not read it.
    engine::Handle<SceneManagement::SceneTransition> sceneTransition;

protected:
    engine::Event<>& ShowEvent() const override;
};

}  // namespace NorvoKit
