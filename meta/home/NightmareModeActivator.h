#pragma once
// NightmareModeActivator: the home screen's nightmare (endless) button. It shows the selected
// level's best endless wave on a badge, looks locked until the level is completed, and starts the
// endless mode, optionally after a short change of the fog and sky to the nightmare colours. A
// preview switch shows the nightmare look without playing.

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/LocalizedString.h"
#include "kit/core/ScriptableFloat.h"

class HomeScreen;

class NightmareModeActivator : public engine::Component {
public:
    static constexpr float kNoteSeconds = 3;

    bool showEffect = false;
    float effectDuration = 0.5f;
    float playDelay = 1.5f;
    engine::Color defaultFogColor{0, 0, 0, 0}, nightmareFogColor{0, 0, 0, 0};
    engine::Color defaultSkyColor{0, 0, 0, 0}, nightmareSkyColor{0, 0, 0, 0};
    engine::Handle<engine::ShapeRenderer> skySpriteRenderer;
    engine::Handle<engine::GameObject> nightmareGO;
    engine::Handle<engine::GameObject> vCam;
    std::vector<engine::Handle<NorvoKit::ScriptableFloat>> levelsHighScore;  // one per level
    engine::Handle<engine::UIElement> bestScoreUIE;
    engine::Handle<engine::Text> bestScoreTxt;
    engine::Handle<engine::UIElement> lockedBTNUIE;
    engine::Handle<engine::GameObject> touchBlocker;
    engine::Handle<engine::UIElementGroup> mainUIEG;
    NorvoKit::LocalizedString lockedNightmareMsg;
    NorvoKit::LocalizedString waveLabel;

    // Run-time state.
    bool isNightmareEnabled = false;
    engine::Handle<HomeScreen> homeScreen;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The nightmare play button: the endless mode of a completed level, else the locked note.
    void PlayMode();
    // The preview switch.
    void ChangeNightmareActivation(bool isActivated);
    // The preview switch as one button: the other look.
    void ToggleNightmareActivation() { ChangeNightmareActivation(!isNightmareEnabled); }
    void ShowEffect(std::function<void()> onCompleted);
    void RefreshNightmareButtonVisibility(bool immediate);
    void SetBestScoreTxt(float bestScore);
    void OnLevelSelected();
    bool IsTransitionRunning() const { return transitionEnum_.IsValid(); }

private:
    void StartTransition(engine::Color fogFrom, engine::Color fogTo, engine::Color skyFrom, engine::Color skyTo,
                         std::function<void()> onCompleted);
    engine::Routine Transition(engine::Color fogFrom, engine::Color fogTo, engine::Color skyFrom, engine::Color skyTo,
                               std::function<void()> onCompleted);
    void ApplyColors(engine::Color fog, engine::Color sky);
    engine::RoutineHandle transitionEnum_;
    engine::ListenerId selectedListener_ = 0;
};
