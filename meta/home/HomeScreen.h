#pragma once
// HomeScreen: the arena selector, the home's main view. Each arena (level n + 1 is arena index n)
// stands as a diorama on a turntable that turns so the selected arena faces the camera, while the
// ground, the ground patches and the dunes take the arena's colours. Under it the selector shows
// the arena's name and the player's best time there, and either the arena's Play button (an
// unlocked arena), the keys that unlock it (the arena right after the latest unlocked one) or a
// locked look. Playing selects the arena in the arena counters, counts an attempt and loads the
// level; on the next arena the same button pays its keys and unlocks it. The nightmare button
// reads and writes the game mode here and plays through PlaySelectedLevel.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/FloatChange.h"
#include "kit/core/LocalizedString.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/tween/MotionEquations.h"
#include "kit/tween/ObjectMotion.h"
#include "kit/ui/widgets/TimerDisplayer.h"

// One arena of the selector, in level order.
struct LevelsData {
    NorvoKit::LocalizedString Name;
    engine::Handle<engine::GameObject> environmentHolder;  // the arena's diorama on the turntable
    engine::Color groundColor = engine::Color::White();
    engine::Color patchesColor = engine::Color::White();
    engine::Color dunesColor = engine::Color::White();
    engine::Handle<engine::ParticleSystem> particles;
    engine::Handle<engine::UIElement> playBTNUIE;  // the arena's Play button
    FloatChange requirement;                        // the keys that unlock it

    std::string name() const { return Name.GetLocalizedString(); }
};

class HomeScreen : public engine::Component {
public:
    static constexpr float kNoteSeconds = 3;
    // The turn's overshoot: elastic ease-out of this magnitude.
    static constexpr float kTurnElasticity = 0.126f;
    static constexpr const char* kBarControllerId = "ArenaSelector";
    static constexpr const char* kBestTimeKeyPrefix = "BEST_TIME_LV_";

    int levelsCount = 2;
    engine::Handle<engine::Transform> levelsHolder;
    int degreeBetweenLevels = -120;
    std::vector<LevelsData> levelsData;
    engine::Handle<NorvoKit::ScriptableFloat> gameModeSF;  // 0 waves, 1 endless
    engine::Handle<NorvoKit::ScriptableFloat> arenaKeysSF;
    engine::Handle<engine::ShapeRenderer> groundMeshRenderer;
    std::vector<engine::Handle<engine::ShapeRenderer>> patchesMeshRenderers;
    std::vector<engine::Handle<engine::ShapeRenderer>> dunesMeshRenderers;
    float rotationDuration = 1;
    NorvoKit::EasingType rotationEasingType;  // kept for designers; the turn uses its fixed elastic ease
    float colorChangingDuration = 1;
    NorvoKit::EasingType colorChangingEaseType;
    engine::Handle<engine::UIElementGroup> homeUIEG;
    engine::Handle<engine::Button> nextBTN;
    engine::Handle<engine::Button> prevBTN;
    engine::Handle<engine::Text> levelNameTXT;
    engine::Handle<engine::UIElement> levelNameUIE;
    engine::Handle<engine::UIElement> bestTimeUIE;
    engine::Handle<NorvoKit::TimerDisplayer> bestTimeDisplayer;
    NorvoKit::LocalizedString lockedAreaMsg;
    std::vector<engine::Handle<engine::UIElement>> lockedUIEs;
    std::vector<engine::Handle<engine::UIElement>> unlockableUIEs;
    std::vector<engine::Handle<engine::UIElement>> lockedOrUnlockableUIEs;
    engine::Handle<engine::Text> requiredKeysText;
    NorvoKit::LocalizedString requiredKeysMsg;
    NorvoKit::LocalizedString playText;
    NorvoKit::LocalizedString unlockText;
    engine::Handle<engine::UIElement> playUnlockTextUIE;
    engine::Handle<engine::Text> playUnlockText;
    engine::Handle<NorvoKit::TransToTransMotion> unlockedNewAreaTransMotion;
    std::string keyTextIconId = "Key";

    // Run-time state.
    int curLevelIndex = 0;
    bool selectedLevelIsLocked = false;
    bool selectedLevelIsUnlockable = false;
    bool prevSelectedLevelIsLocked = false;
    engine::Handle<engine::GameObject> prevLevelEnvironmentHolder;
    engine::Handle<engine::ParticleSystem> prevLevelEffects;
    engine::Event<> OnLevelSelected;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Selects an arena, animated unless `instant`.
    void SelectLevel(int levelIndex, bool instant = false);
    void SelectNextLevel();
    void SelectPreviousLevel();
    // The play-or-unlock button: plays an unlocked arena, unlocks the next one with its keys,
    // shows a note on any other.
    void PlaySelectedLevel();
    // The arena's Play button: the waves mode, then play.
    void PlayWaves();
    void SetCurGameModeIndex(int index);
    int GetCurGameModeIndex() const;
    // True when the selected level number is below the latest unlocked one.
    bool IsSelectedLevelCompleted() const;
    bool IsSelectedLevelUnlocked() const;
    int GetCurLevelIndex() const { return curLevelIndex; }
    // Whether that level's keys are affordable; false for a level number without an arena.
    bool IsLevelRequirementFulfilled(int lvlNum) const;
    // Shows the play-or-unlock caption for the selected arena when its lock state changed.
    void UpdateCurrentLevelUnlockableUI(bool instant);
    bool IsCurrentLockStateEqualsPreviousLockState() const;
    // The key price as the selector writes it.
    std::string RequiredKeysText(float amount) const;
    // The colours of the ground, the first patch and the first dune (for tests and tools).
    engine::Color GroundColor() const;

private:
    int ArenaCount() const { return static_cast<int>(levelsData.size()); }
    void UpdateColors(bool instant);
    void UpdateRotation(bool instant);
    void UpdateName(bool instant);
    void UpdateBestTime(bool instant);
    void SetColors(engine::Color ground, engine::Color patches, engine::Color dunes);
    void ShowElements(const std::vector<engine::Handle<engine::UIElement>>& elements, bool show, bool instant);
    void SwitchOffPreviousEnvironment();
    engine::Routine ChangeName(std::string text, float hideSeconds);
    engine::Routine ChangeCaption(std::string text, float hideSeconds);
    void OnHomeShown();
    void OnHomeHidden();
    void OnLocaleChanged();

    engine::RoutineHandle colorChangingEnum;
    engine::RoutineHandle nameChangingEnum;
    engine::RoutineHandle playUnlockBtnTextChangingEnum;
    engine::RoutineHandle levelRotatingEnum;
    engine::ListenerId shownListener_ = 0;
    engine::ListenerId hiddenListener_ = 0;
    int localeListener_ = 0;
    bool selectedBeforeStart_ = false;
    bool started_ = false;
};
