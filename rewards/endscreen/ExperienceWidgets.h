#pragma once
// The experience widgets: an experience number shown against what its level needs, each bound by
// the designer to an experience-to-level link and its saved numbers. They only display.
//
//   LevelXPBar           the run's experience bar on the level HUD: slides to each gain, flashes
//                        its overlay and pulses the skull beside it
//   LevelExpCircularBar  a round fill with the level number, a title and a hint button (home)
//   PlayerLevelBar       a plain fill and the level number (pause menu)
//
// A requirement of 0 (a level at its cap) shows a full fill, never a division by zero.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "kit/core/LocalizedString.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/core/ScriptableFloatsEquationLink.h"
#include "kit/tween/MotionEquations.h"
#include "kit/ui/widgets/QButton.h"
#include "level/hud/WaveDisplay.h"

namespace expwidgets {
// experience / required, or a full fill when nothing is required.
float Fill(float experience, float required);
}  // namespace expwidgets

class LevelXPBar : public engine::Component {
public:
    engine::Handle<ScriptableFloatsEquationLink> levelXPLink;
    engine::Handle<NorvoKit::ScriptableFloat> xpSF;
    engine::Handle<engine::Slider> bar;
    float barDuration = 0.25f;
    NorvoKit::EasingType barEasing;
    engine::Handle<engine::Transform> skullIMG;
    float skullUpDuration = 0.25f;
    NorvoKit::EasingType skullUpEasing;
    float skullDownDuration = 0.5f;
    NorvoKit::EasingType skullDownEasing;
    engine::Vector3 targetScale{-1.1f, 1.1f, 1.1f};  // the skull faces the bar: its x is mirrored
    engine::Handle<engine::UiImage> barFlashIMG;
    engine::Color defaultFlashColor;
    engine::Color targetFlashColor = engine::Color::White();
    float flashInDuration = 0.35f;
    NorvoKit::EasingType flashInEasing;
    float flashOutDuration = 0.35f;
    NorvoKit::EasingType flashOutEasing;

    // Run-time state.
    float curRequiredXP = 0;
    engine::RoutineHandle changingXPEnum, flashingXPEnum, animatingSkullEnum;
    engine::Vector3 defaultSkullScale{1, 1, 1};

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // The requirement of the new level, then the bar at once.
    void OnLevelChange();
    // At once for a hidden change; otherwise the slide, the flash and the pulse start again.
    void OnXPChange(bool immediate);

private:
    engine::Routine C_ChangingXPBar(float from, float to);
    engine::Routine C_FlashingXPBar();
    engine::Routine C_AnimatingSkull();
    // The easing is one of this bar's own fields (read in place: copying it into the routine
    // copies its curve on every kill's experience); the routines run on the bar and end with it.
    engine::Routine C_TweenFlash(engine::Color from, engine::Color to, float duration, const NorvoKit::EasingType* easing);
    engine::Routine C_TweenSkull(engine::Vector3 from, engine::Vector3 to, float duration, const NorvoKit::EasingType* easing);
    float Target();
    void Restart(engine::RoutineHandle& handle, engine::Routine routine);
    engine::ListenerId xpListener_ = 0, levelListener_ = 0;
    bool started_ = false;
};

class LevelExpCircularBar : public engine::Component {
public:
    static constexpr float kFillSeconds = 0.3f;
    static constexpr float kPulseSeconds = 0.5f;
    static constexpr float kPulseScale = 1.3f;

    engine::Handle<ScriptableFloatsEquationLink> link;
    engine::Handle<engine::Text> titleTxt;
    engine::Handle<engine::Text> lvlTxt;
    engine::Handle<engine::UiImage> expProgress;
    engine::Handle<NorvoKit::UI::QButton> btn;
    NorvoKit::LocalizedString displayName;
    NorvoKit::LocalizedString hintMessage;
    engine::Handle<NorvoKit::ScriptableFloat> exp;
    engine::Handle<NorvoKit::ScriptableFloat> lvl;
    engine::RoutineHandle progressEnum, levelUpEnum, hintHidingEnum;

    void OnEnable() override;
    void OnDisable() override;

    // Opens the confirm dialog with the widget's title and hint, pausing the game.
    void ShowHint();

private:
    void OnExpChange(bool hidden);
    void OnLevelChange(bool hidden);
    void RefreshTitle();
    void RefreshLevelText();
    float Target();
    engine::Routine C_Progress(float from, float to);
    engine::Routine C_LevelUp();
    // Hides a panel element after a delay; nothing starts it.
    engine::Routine HideAfter(engine::Handle<engine::UIElement> element, float delay);
    engine::ListenerId expListener_ = 0, lvlListener_ = 0, clickListener_ = 0;
    LocaleFollower locale_;
};

class PlayerLevelBar : public engine::Component {
public:
    engine::Handle<ScriptableFloatsEquationLink> playerLevelEquationLink;
    engine::Handle<engine::UiImage> expFillImg;
    engine::Handle<engine::Text> playerLevelText;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    // Fill and level text from the link's numbers.
    void Refresh();

private:
    void OnExperienceChange(bool) { Refresh(); }
    engine::Handle<NorvoKit::ScriptableFloat> listened_;
    engine::ListenerId listener_ = 0;
};
