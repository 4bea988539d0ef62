#pragma once
// The wave display of a wave level: four HUD components that only listen to the wave director's
// events (and ask it to skip a start delay). Which director they follow is the saved game-mode
// number: 0 the authored waves, 1 the endless waves; any other value leaves the first three idle.
// TimerUI always follows the authored-wave director when the scene has one.
//
//   WavesNotificationUI  the "wave approaching" note (countdown, skip) and the "wave completed"
//                        note, one at a time, later ones queued
//   WavesProgressUI      the wave label, "n/total" (or the endless icon) and the progress bar:
//                        draining through the start delay, then the share of the wave killed
//   NextWaveBtn          the button shown after each completed wave that cuts the next delay
//   TimerUI              a countdown (or count-up) of the start delay, "m:ss" and a fill
//
// The displays wake after the directors (their execution order is behind them), so the director of
// the saved mode has published its instance when they pick it.

#include <deque>
#include <limits>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/LocalizedString.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/ui/widgets/QButton.h"
#include "level/run/LevelManager.h"
#include "level/modes/EnemiesHandler.h"

namespace wavedisplay {
// Behind every director and the mode switch.
constexpr int kExecutionOrder = 100;
// The director the game-mode number selects: 0 authored waves, 1 endless, else none.
EnemiesHandler* DirectorForMode(NorvoKit::ScriptableFloat* gameMode);
}  // namespace wavedisplay

// Follows the selected locale while enabled; the owner rebuilds its texts on each change.
class LocaleFollower {
public:
    void Follow(std::function<void()> onChange);
    void Stop();
    ~LocaleFollower() { Stop(); }

private:
    int listener_ = 0;
};

class WavesNotificationUI : public engine::Component {
public:
    // One note: what the panel shows, where, for how long.
    struct Notification {
        engine::Handle<engine::GameObject> Content;
        int PlacementIndex = 0;
        float Delay = 0;           // real seconds before the note shows
        float HidingTime = 0;      // seconds of game time the note stays
        float MinShowingTime = 0;  // a note that would not stay this long during the start delay is dropped
        bool ShowIntersitial = false;
        std::function<void()> OnDisplay;  // set by code

        Notification() = default;
        Notification(engine::Handle<engine::GameObject> content, int placementIndex, float delay, float hidingTime,
                     float minShowingTime, bool showInterstitial, std::function<void()> onDisplay)
            : Content(content), PlacementIndex(placementIndex), Delay(delay), HidingTime(hidingTime),
              MinShowingTime(minShowingTime), ShowIntersitial(showInterstitial), OnDisplay(std::move(onDisplay)) {}
    };
    static constexpr const char* kInterstitialSource = "waveComplete";
    static constexpr int kInterstitialFromWave = 3;

    engine::Handle<NorvoKit::ScriptableFloat> gameMode;
    engine::Handle<engine::UIElement> panel;
    std::vector<engine::Handle<engine::RectTransform>> placements;
    Notification approaching;
    engine::Handle<engine::Text> waveNumTxt;
    engine::Handle<engine::Text> waveTimerTxt;
    engine::Handle<NorvoKit::UI::QButton> skipBtn;
    NorvoKit::LocalizedString waveLabel;
    Notification completed;
    NorvoKit::SFXClip waveStartSFX;
    NorvoKit::SFXClip waveCompleteSFX;
    NorvoKit::SFXClip waveSkipSFX;  // kept for designers; nothing plays it
    bool debugLogs = false;

    // Run-time state.
    engine::Handle<EnemiesHandler> enemiesHandler;
    engine::Handle<engine::RectTransform> panelRT;  // the rect that moves; defaults to the panel's own
    float timer = 0;
    bool isTimerActive = false;
    bool inDisplay = false;
    std::deque<Notification> messageQueue;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;

    void ShowNotification(const Notification& notification);
    void HideNotification();
    // Switches off the content of both notes.
    void Clear();
    void OnWaveTimerStarted(int waveNum, float waveTime);
    void OnWaveCompleted(int waveNum);
    // The language changed: the wave text is rebuilt from the kept wave number.
    void OnWaveLabelChanged(const std::string& value);

private:
    engine::Routine ShowingRoutine(Notification n);
    void OnSkip();
    void SetWaveNumText(const std::string& label);
    bool TimerTextMayChange();
    static constexpr int kNoSecond = std::numeric_limits<int>::min();
    int timerTextSecond_ = kNoSecond;  // the nearest whole second of the countdown's shown text
    int waveNumber_ = 0;
    engine::ListenerId timerListener_ = 0, completedListener_ = 0, skipListener_ = 0;
    LocaleFollower locale_;
};

class WavesProgressUI : public engine::Component {
public:
    static constexpr float kBarSlideSeconds = 0.1f;

    engine::Handle<NorvoKit::ScriptableFloat> gameMode;
    engine::Handle<engine::GameObject> progressIcon;
    engine::Handle<engine::Text> progressTxt;
    engine::Handle<engine::Text> waveNumTxt;
    engine::Handle<engine::Slider> progressSlider;
    NorvoKit::LocalizedString incomingLabel;
    NorvoKit::LocalizedString waveLabel;

    // Run-time state.
    engine::Handle<EnemiesHandler> enemiesHandler;
    engine::RoutineHandle barAnimation;
    float countDowntimer = 0;
    float timerMax = 0;
    bool countDownTimerActive = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void FixedUpdate() override;

    // Moves the bar to val (0..1): at once, or over 0.1 s of game time.
    void SetProgress(float val, bool snapToVal);
    void SetProgressTxt(const std::string& text);
    void SetWaveNumTxt(const std::string& text);
    void OnWaveTimerStarted(int waveNum, float t);
    void OnWaveTimerCompleted(int waveNum);
    void OnWaveStart(int waveNum);
    void OnWaveCompleted(int waveNum);
    void OnWaveProgress(float val);
    void OnWaveLabelChanged(const std::string& value);
    void OnIncomingLabelChanged(const std::string& value);

private:
    void ShowWave(int waveNum);
    engine::Routine FirstFrame();
    engine::Routine BarAnimation(float from, float to);
    bool following_ = false;
    int waveNumber_ = 0;
    std::vector<engine::ListenerId> listeners_;
    LocaleFollower locale_;
};

class NextWaveBtn : public engine::Component {
public:
    // The latest created button.
    static engine::Handle<NextWaveBtn> Instance;

    engine::Handle<NorvoKit::UI::QButton> btn;
    engine::Handle<NorvoKit::ScriptableFloat> gameModeSF;
    engine::Handle<EnemiesHandler> enemiesHandler;
    engine::Handle<engine::UIElement> uie;

    void Awake() override;
    void OnDestroy() override;

    void ShowBtn();
    void HideBtn();
    bool IsBtnVisible() const;
    // For designers' wiring: shows the button from the second wave on.
    void OnWaveTimerStarted(int waveNum, float waveTime);

private:
    void OnClick();
    void OnDirectorWaveCompleted(int);
    void OnDelayOver(int) { HideBtn(); }
    void OnLevelHold() { HideBtn(); }
    void OnLevelUnhold();
    engine::ListenerId completedListener_ = 0, delayOverListener_ = 0, clickListener_ = 0, holdListener_ = 0,
                       unholdListener_ = 0;
    engine::Handle<LevelManager> hub_;
};

class TimerUI : public engine::Component {
public:
    bool countDown = true;
    engine::Handle<engine::UIElement> uie;
    engine::Handle<engine::UiImage> slider;
    engine::Handle<engine::Text> counterTxt;
    engine::Event<> OnTimerStart;
    engine::Event<> OnTimerComplete;

    // Run-time state.
    engine::Handle<EnemiesHandler> wavesHandler;
    float timer = 0;
    float targetTime = 0;
    bool isActive = false;
    bool isCountDown = true;
    std::function<void()> onCompleteAction;

    void Awake() override;
    void OnDestroy() override;
    void FixedUpdate() override;

    // Sets the target time (ignored at 0 or less); starts at once when asked; onComplete is
    // called at the timer's completion until the timer is switched off.
    void Initialize(float time, bool activateImmediate, std::function<void()> onComplete = {});
    void SetActive(bool state);
    // "m:ss": whole minutes (hours dropped) and the seconds truncated, two digits.
    static std::string FormatTime(float seconds);

private:
    void OnWaveTimerStarted(int waveNum, float time);
    void UpdateDisplay();
    engine::ListenerId timerListener_ = 0;
    engine::ListenerId completeListener_ = 0;
};
