/*
 * Turns the wave events of the running level into HUD: notes with a countdown, a progress bar, a
 * button that cuts the delay, and a timer. Except for the timer, which follows WavesHandler
 * directly, the components pick their director from the game-mode value in Awake and keep a handle
 * to it, so it has to exist by then. Its events start notes or change state, FixedUpdate counts
 * the local timers, and routines handle the parts that wait. Wave labels are rebuilt from a stored
 * wave number when the language changes.
 */
#include "level/hud/WaveDisplay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/loc/GameLocalization.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "level/modes/EndlessHandler.h"
#include "level/modes/WavesHandler.h"
#include "services/ads/OrlumAdsManager.h"

namespace wavedisplay {

// Null covers an unset mode, a value other than exactly 0 or 1, and a mode whose director does not
// exist; the callers then leave their wave events unsubscribed.
EnemiesHandler* DirectorForMode(NorvoKit::ScriptableFloat* gameMode) {
    if (!gameMode) return nullptr;
    const float mode = gameMode->GetValue();
    if (mode == 0) return WavesHandler::Instance.Get();
    if (mode == 1) return EndlessHandler::Instance.Get();
    return nullptr;
}

}  // namespace wavedisplay

namespace {

void PlayIfSet(const NorvoKit::SFXClip& clip) {
    if (clip.Clip().IsSet()) NorvoKit::SFXPlayer::Play(clip, false);
}

std::string WaveText(const std::string& label, int waveNum) { return engine::Format("{0} {1}", label, waveNum); }

}  // namespace

void LocaleFollower::Follow(std::function<void()> onChange) {
    // Stopping first keeps one listener at most per follower, so calling Follow on each enable
    // does not pile them up.
    Stop();
    if (engine::Localization* loc = engine::GameLocalization::Current())
        listener_ = loc->AddChangeListener([onChange = std::move(onChange)](const std::string&) { onChange(); });
}

void LocaleFollower::Stop() {
    if (listener_)
        if (engine::Localization* loc = engine::GameLocalization::Find()) loc->RemoveChangeListener(listener_);
    listener_ = 0;
}

// ---- WavesNotificationUI ----------------------------------------------------------------------

void WavesNotificationUI::Awake() {
    // The rect that moves between placements holds the panel element (an element keeps its own
    // resting place); without one the panel stays where it was placed.
    if (!panelRT)
        if (engine::UIElement* p = panel.Get()) panelRT = p->GetGameObject()->GetComponent<engine::RectTransform>();
    EnemiesHandler* director = wavedisplay::DirectorForMode(gameMode.Get());
    if (!director) return;
    // The handle keeps the director chosen here, so OnDestroy unsubscribes from the same one even
    // if the mode value has changed since.
    enemiesHandler = director;
    timerListener_ = director->OnWaveStartedTimer.AddListener(this, &WavesNotificationUI::OnWaveTimerStarted);
    completedListener_ = director->OnWaveCompleted.AddListener(this, &WavesNotificationUI::OnWaveCompleted);
    if (NorvoKit::UI::QButton* b = skipBtn.Get()) skipListener_ = b->m_OnClick.AddListener(this, &WavesNotificationUI::OnSkip);
}

void WavesNotificationUI::OnDestroy() {
    if (EnemiesHandler* director = enemiesHandler.Get()) {
        director->OnWaveStartedTimer.RemoveListener(timerListener_);
        director->OnWaveCompleted.RemoveListener(completedListener_);
    }
    if (NorvoKit::UI::QButton* b = skipBtn.Get()) b->m_OnClick.RemoveListener(skipListener_);
}

void WavesNotificationUI::OnEnable() {
    engine::Handle<WavesNotificationUI> self(this);
    locale_.Follow([self] {
        if (WavesNotificationUI* ui = self.Get()) ui->OnWaveLabelChanged(ui->waveLabel.GetLocalizedString());
    });
}

void WavesNotificationUI::OnDisable() {
    locale_.Stop();
    // The showing routine ends with its host; the next note must not wait for it.
    inDisplay = false;
}

void WavesNotificationUI::OnSkip() {
    if (EnemiesHandler* director = enemiesHandler.Get()) director->SkipCurrentWaveDelay();
    // Zero ends a running countdown: the next FixedUpdate finds the timer at or below zero, stops
    // it and hides the panel.
    timer = 0;
}

void WavesNotificationUI::SetWaveNumText(const std::string& label) {
    if (engine::Text* t = waveNumTxt.Get()) t->SetText(WaveText(label, waveNumber_));
}

// The start sound plays even without a delay; the note needs one, as its time on screen is set to
// the delay's length.
void WavesNotificationUI::OnWaveTimerStarted(int waveNum, float waveTime) {
    PlayIfSet(waveStartSFX);
    if (waveTime <= 0) return;
    approaching.HidingTime = waveTime;
    engine::Handle<WavesNotificationUI> self(this);
    // Runs once the panel is shown and not when the event arrives. A note held back by the queue
    // or its Delay thus counts from what is left of the director's delay, and waveNum is captured
    // so that the note keeps its own wave.
    approaching.OnDisplay = [self, waveNum] {
        WavesNotificationUI* ui = self.Get();
        EnemiesHandler* director = ui ? ui->enemiesHandler.Get() : nullptr;
        if (!director) return;
        ui->waveNumber_ = waveNum;
        ui->SetWaveNumText(ui->waveLabel.GetLocalizedString());
        if (engine::Text* t = ui->waveTimerTxt.Get()) t->SetText(engine::Format("{0}", director->waveDelayTimer));
        ui->timer = director->waveDelayTimer;
        ui->timerTextSecond_ = kNoSecond;
        ui->isTimerActive = true;
    };
    ShowNotification(approaching);
}

void WavesNotificationUI::OnWaveCompleted(int waveNum) {
    PlayIfSet(waveCompleteSFX);
    EnemiesHandler* director = enemiesHandler.Get();
    // No note follows the last wave: with 10 waves, wave 9 gets one and wave 10 does not.
    if (director && waveNum < director->GetWavesCount()) ShowNotification(completed);
}

// Shows one note at a time. The queue holds copies, so changing approaching for a later wave does
// not touch one that waits. A note that finds the panel free starts at once, after the contents of
// both notes are switched off.
void WavesNotificationUI::ShowNotification(const Notification& n) {
    if (inDisplay) {
        messageQueue.push_back(n);
        return;
    }
    Clear();
    StartRoutine(ShowingRoutine(n));
}

void WavesNotificationUI::HideNotification() {
    if (engine::UIElement* p = panel.Get()) p->Hide();
}

void WavesNotificationUI::Clear() {
    for (Notification* n : {&approaching, &completed})
        if (engine::GameObject* content = n->Content.Get()) content->SetActive(false);
}

// The note is taken by value because the routine outlives its caller's reference: the last step
// passes a local of the finishing routine.
engine::Routine WavesNotificationUI::ShowingRoutine(Notification n) {
    EnemiesHandler* director = enemiesHandler.Get();
    // A note dropped here has not set inDisplay, so it does not hold up the next one. With
    // MinShowingTime 3 and 2 seconds of delay left it is dropped; a MinShowingTime of 0 turns the
    // check off.
    if (n.MinShowingTime > 0 && director && director->waveDelayTimer < n.MinShowingTime) co_return;
    inDisplay = true;
    // An index out of range, such as -1, leaves the panel where it stands. Anchors and pivot are
    // copied too, since anchoredPosition is measured relative to them.
    if (n.PlacementIndex >= 0 && n.PlacementIndex < static_cast<int>(placements.size()))
        if (engine::RectTransform* place = placements[static_cast<size_t>(n.PlacementIndex)].Get())
            if (engine::RectTransform* rt = panelRT.Get()) {
                rt->anchorMin = place->anchorMin;
                rt->anchorMax = place->anchorMax;
                rt->pivot = place->pivot;
                rt->anchoredPosition = place->anchoredPosition;
            }
    if (engine::GameObject* content = n.Content.Get()) content->SetActive(true);
    // The delay counts real seconds and the stay game time, so a slowed game lengthens the stay
    // but not this wait.
    if (n.Delay > 0.001f) co_await engine::WaitForSecondsRealtime(n.Delay);

    if (engine::UIElement* p = panel.Get()) p->Show();
    if (n.OnDisplay) n.OnDisplay();
    if (n.HidingTime > 0.001f) co_await engine::WaitForSeconds(n.HidingTime);

    HideNotification();
    director = enemiesHandler.Get();
    if (n.ShowIntersitial && director && director->CurrentWaveNumber() >= kInterstitialFromWave) {
        if (debugLogs)
            engine::Log::Info(std::string("WavesNotificationUI: interstitial \"") + kInterstitialSource + "\" asked at wave " +
                              std::to_string(director->CurrentWaveNumber()));
        if (OrlumAdsManager* ads = OrlumAdsManager::Instance.Get()) ads->ShowInterstitialAd(kInterstitialSource, false);
    }
    const engine::UIElement* p = panel.Get();
    // The panel gets its full hide time before the next note, whose content would otherwise appear
    // while this one is still disappearing.
    co_await engine::WaitForSecondsRealtime(p ? p->TotalHideTime() : 0);

    // Must be cleared before the call below, or ShowNotification would put the note straight back
    // in the queue instead of showing it.
    inDisplay = false;
    if (!messageQueue.empty()) {
        Notification next = std::move(messageQueue.front());
        messageQueue.pop_front();
        ShowNotification(next);
    }
}

// Counts a local copy of the delay down. The text is tested for first, so TimerTextMayChange
// records a second only when it can be written.
void WavesNotificationUI::FixedUpdate() {
    if (!isTimerActive) return;
    timer -= engine::Time::FixedDeltaTime();
    if (engine::Text* t = waveTimerTxt.Get(); t && TimerTextMayChange()) t->SetText(engine::Format("{0:0}", timer));
    if (timer <= 0) {
        isTimerActive = false;
        HideNotification();
    }
}

// The countdown shows "{0:0}", a whole number that can change only where the timer crosses a half
// second. It is formatted again when the nearest whole second changes, and at every step within a
// thousandth of a half (there the format's own rounding of the float decides) or past 1 000 s, so
// the text is the same as formatting it every step, at one format a second.
bool WavesNotificationUI::TimerTextMayChange() {
    // Adding a half turns rounding into a floor: 7.6 gives 8.1 and second 8, 7.3 gives 7.8 and
    // second 7. At 7.4995 the sum 7.9995 lies within a thousandth of a whole number, so the text
    // is formatted regardless.
    const float shifted = timer + 0.5f;
    if (std::fabs(timer) >= 1000 || std::fabs(shifted - std::round(shifted)) < 1e-3f) {
        // Nothing is remembered in this zone, so the first step outside it formats again, whatever
        // the format made of the half.
        timerTextSecond_ = kNoSecond;
        return true;
    }
    const int second = static_cast<int>(std::floor(shifted));
    if (second == timerTextSecond_) return false;
    timerTextSecond_ = second;
    return true;
}

void WavesNotificationUI::OnWaveLabelChanged(const std::string& value) {
    // The wave number is kept, not read back from the shown text, so a translation without a
    // space (or with several) still shows the right number.
    if (waveNumber_ > 0) SetWaveNumText(value);
}

// ---- WavesProgressUI --------------------------------------------------------------------------

void WavesProgressUI::Awake() {
    NorvoKit::ScriptableFloat* mode = gameMode.Get();
    EnemiesHandler* director = wavedisplay::DirectorForMode(mode);
    if (!director) return;
    enemiesHandler = director;
    following_ = true;
    const bool endless = mode->GetValue() == 1;
    if (engine::GameObject* icon = progressIcon.Get()) icon->SetActive(endless);
    if (engine::Text* t = progressTxt.Get()) t->GetGameObject()->SetActive(!endless);
}

void WavesProgressUI::OnEnable() {
    EnemiesHandler* director = enemiesHandler.Get();
    if (!following_ || !director) return;
    // The order of this list is a contract with OnDisable, which removes by index and expects five
    // entries. A new event has to be added at the same place in both, and the count changed.
    listeners_ = {director->OnWaveStartedTimer.AddListener(this, &WavesProgressUI::OnWaveTimerStarted),
                  director->OnWaveCompletedTimer.AddListener(this, &WavesProgressUI::OnWaveTimerCompleted),
                  director->OnWaveStarted.AddListener(this, &WavesProgressUI::OnWaveStart),
                  director->OnWaveCompleted.AddListener(this, &WavesProgressUI::OnWaveCompleted),
                  director->OnWaveProgress.AddListener(this, &WavesProgressUI::OnWaveProgress)};
    engine::Handle<WavesProgressUI> self(this);
    // Both label handlers are called, but one at most writes: the incoming label needs a running
    // countdown, the wave label needs none.
    locale_.Follow([self] {
        if (WavesProgressUI* ui = self.Get()) {
            ui->OnIncomingLabelChanged(ui->incomingLabel.GetLocalizedString());
            ui->OnWaveLabelChanged(ui->waveLabel.GetLocalizedString());
        }
    });
}

void WavesProgressUI::OnDisable() {
    // A display that follows no director has nothing to let go.
    locale_.Stop();
    if (EnemiesHandler* director = enemiesHandler.Get(); director && listeners_.size() == 5) {
        director->OnWaveStartedTimer.RemoveListener(listeners_[0]);
        director->OnWaveCompletedTimer.RemoveListener(listeners_[1]);
        director->OnWaveStarted.RemoveListener(listeners_[2]);
        director->OnWaveCompleted.RemoveListener(listeners_[3]);
        director->OnWaveProgress.RemoveListener(listeners_[4]);
    }
    listeners_.clear();
}

void WavesProgressUI::Start() {
    if (following_) StartRoutine(FirstFrame());
}

// Waits for the end of the first frame, so that the frame's other start-up work is done before the
// progress is read; the bar then jumps there without a slide.
engine::Routine WavesProgressUI::FirstFrame() {
    co_await engine::EndOfFrame{};
    if (EnemiesHandler* director = enemiesHandler.Get()) SetProgress(director->GetCurrentWaveProgress(), true);
}

void WavesProgressUI::SetProgress(float val, bool snapToVal) {
    val = std::clamp(val, 0.0f, 1.0f);
    // A slide still running is stopped first; otherwise it would keep writing its old values over
    // the new one on later frames.
    if (barAnimation.IsValid()) StopRoutine(barAnimation);
    barAnimation = {};
    engine::Slider* s = progressSlider.Get();
    if (!s) return;
    if (snapToVal) s->SetValue(val);
    else barAnimation = StartRoutine(BarAnimation(s->Value(), val));
}

engine::Routine WavesProgressUI::BarAnimation(float from, float to) {
    // A linear slide: from 0.2 to 0.6 the bar stands at 0.4 at half time. The min caps a long
    // frame at the target, and the last line sets the target exactly, even for a slide of zero
    // length.
    for (float t = 0; t < kBarSlideSeconds;) {
        co_await engine::NextFrame{};
        t += engine::Time::DeltaTime();
        if (engine::Slider* s = progressSlider.Get()) s->SetValue(from + (to - from) * std::min(1.0f, t / kBarSlideSeconds));
    }
    if (engine::Slider* s = progressSlider.Get()) s->SetValue(to);
}

void WavesProgressUI::SetProgressTxt(const std::string& text) {
    if (engine::Text* t = progressTxt.Get()) t->SetText(text);
}

void WavesProgressUI::SetWaveNumTxt(const std::string& text) {
    if (engine::Text* t = waveNumTxt.Get()) t->SetText(text);
}

void WavesProgressUI::OnWaveTimerStarted(int waveNum, float t) {
    waveNumber_ = waveNum;
    EnemiesHandler* director = enemiesHandler.Get();
    // In the endless mode Awake switched this text off, so no total is written. Wave 3 of 10 reads
    // 3/10, with the total in smaller type.
    if (engine::Text* txt = progressTxt.Get(); txt && txt->GetGameObject()->ActiveSelf() && director)
        SetProgressTxt(engine::Format("{0}<size=70%>/{1}</size>", waveNum, director->GetWavesCount()));
    SetWaveNumTxt(incomingLabel.GetLocalizedString());
    // timerMax keeps the full length as the divisor for the bar. A delay of 0 starts no countdown,
    // so the bar is left as it is.
    countDowntimer = timerMax = t;
    countDownTimerActive = t > 0;
}

void WavesProgressUI::FixedUpdate() {
    if (!countDownTimerActive) return;
    countDowntimer -= engine::Time::FixedDeltaTime();
    // The bar drains with the delay: 4 of 10 seconds left gives 0.4. Snapping also stops a slide
    // left over from the wave before.
    SetProgress(timerMax > 0 ? countDowntimer / timerMax : 0, true);
    if (countDowntimer <= 0) countDownTimerActive = false;
}

// Common to the start and end of a wave and the end of the delay: it replaces the incoming label
// by the numbered one and sets the bar from the director without a slide.
void WavesProgressUI::ShowWave(int waveNum) {
    waveNumber_ = waveNum;
    SetWaveNumTxt(WaveText(waveLabel.GetLocalizedString(), waveNum));
    if (EnemiesHandler* director = enemiesHandler.Get()) SetProgress(director->GetCurrentWaveProgress(), true);
}

void WavesProgressUI::OnWaveTimerCompleted(int waveNum) {
    ShowWave(waveNum);
    // Needed when the delay ends before the local countdown does: FixedUpdate would otherwise go
    // on and pull the bar back to the countdown's value.
    countDownTimerActive = false;
}

void WavesProgressUI::OnWaveStart(int waveNum) { ShowWave(waveNum); }
void WavesProgressUI::OnWaveCompleted(int waveNum) { ShowWave(waveNum); }
void WavesProgressUI::OnWaveProgress(float val) { SetProgress(val, false); }

void WavesProgressUI::OnWaveLabelChanged(const std::string& value) {
    if (countDownTimerActive || waveNumber_ <= 0) return;
    SetWaveNumTxt(WaveText(value, waveNumber_));
}

void WavesProgressUI::OnIncomingLabelChanged(const std::string& value) {
    if (countDownTimerActive) SetWaveNumTxt(value);
}

// ---- NextWaveBtn ------------------------------------------------------------------------------

engine::Handle<NextWaveBtn> NextWaveBtn::Instance;

void NextWaveBtn::Awake() {
    Instance = this;
    EnemiesHandler* director = wavedisplay::DirectorForMode(gameModeSF.Get());
    if (!director) return;
    enemiesHandler = director;
    completedListener_ = director->OnWaveCompleted.AddListener(this, &NextWaveBtn::OnDirectorWaveCompleted);
    // Once the delay is over there is nothing left to cut: a button left on screen would cut the
    // delay of the wave after.
    delayOverListener_ = director->OnWaveCompletedTimer.AddListener(this, &NextWaveBtn::OnDelayOver);
    if (NorvoKit::UI::QButton* b = btn.Get()) clickListener_ = b->m_OnClick.AddListener(this, &NextWaveBtn::OnClick);
    // The run's end (a win, a loss, a quit) holds the level: the button leaves with the HUD's
    // play, so it never stands on the end screen; a revive brings it back while a delay runs.
    if (LevelManager* hub = LevelManager::Instance.Get()) {
        hub_ = hub;
        holdListener_ = hub->OnLevelHold.AddListener(this, &NextWaveBtn::OnLevelHold);
        unholdListener_ = hub->OnLevelUnhold.AddListener(this, &NextWaveBtn::OnLevelUnhold);
    }
}

// The last wave is told by the hold, not by its number, so the level must already be on hold when
// this event arrives.
void NextWaveBtn::OnDirectorWaveCompleted(int) {
    // The last wave's completion ends the run: there is no delay to cut.
    if (LevelManager::IsLevelOnHold()) return;
    ShowBtn();
}

void NextWaveBtn::OnLevelUnhold() {
    if (EnemiesHandler* director = enemiesHandler.Get(); director && director->waveDelayTimer > 0) ShowBtn();
}

void NextWaveBtn::OnDestroy() {
    if (EnemiesHandler* director = enemiesHandler.Get()) {
        director->OnWaveCompleted.RemoveListener(completedListener_);
        director->OnWaveCompletedTimer.RemoveListener(delayOverListener_);
    }
    if (LevelManager* hub = hub_.Get()) {
        hub->OnLevelHold.RemoveListener(holdListener_);
        hub->OnLevelUnhold.RemoveListener(unholdListener_);
    }
    if (NorvoKit::UI::QButton* b = btn.Get()) b->m_OnClick.RemoveListener(clickListener_);
}

void NextWaveBtn::OnClick() {
    HideBtn();
    // The delay may have run out between showing the button and the click, so it is tested again
    // before it is skipped.
    if (EnemiesHandler* director = enemiesHandler.Get(); director && director->waveDelayTimer > 0) director->SkipCurrentWaveDelay();
}

void NextWaveBtn::ShowBtn() {
    if (engine::UIElement* e = uie.Get()) e->Show();
}

void NextWaveBtn::HideBtn() {
    if (engine::UIElement* e = uie.Get(); e && e->IsVisible()) e->Hide();
}

bool NextWaveBtn::IsBtnVisible() const {
    const engine::UIElement* e = uie.Get();
    return e && e->IsVisible();
}

void NextWaveBtn::OnWaveTimerStarted(int waveNum, float) {
    if (waveNum > 1) ShowBtn();
}

// ---- TimerUI ----------------------------------------------------------------------------------

void TimerUI::Awake() {
    // Follows the authored waves alone, whatever the game mode; without that director the timer
    // can still be run through Initialize.
    WavesHandler* director = WavesHandler::Instance.Get();
    if (!director) return;
    wavesHandler = director;
    timerListener_ = director->OnWaveStartedTimer.AddListener(this, &TimerUI::OnWaveTimerStarted);
}

void TimerUI::OnDestroy() {
    if (EnemiesHandler* director = wavesHandler.Get()) director->OnWaveStartedTimer.RemoveListener(timerListener_);
}

void TimerUI::OnWaveTimerStarted(int, float time) {
    if (time <= 0) return;
    targetTime = time;
    isCountDown = countDown;
    SetActive(true);
}

// Starts the timer from code. With activateImmediate off, the time waits for a later
// SetActive(true). The callback is held for one run: a new one replaces it and SetActive(false)
// drops it.
void TimerUI::Initialize(float time, bool activateImmediate, std::function<void()> onComplete) {
    if (time <= 0) return;
    targetTime = time;
    isCountDown = countDown;
    if (activateImmediate) SetActive(true);
    if (onComplete) {
        if (completeListener_) OnTimerComplete.RemoveListener(completeListener_);
        onCompleteAction = std::move(onComplete);
        completeListener_ = OnTimerComplete.AddListener([this] {
            if (onCompleteAction) onCompleteAction();
        });
    }
}

// Turning it on restarts from the target time or from 0, even when it is already running. Turning
// it off early cancels: the completion callback is removed without being called.
void TimerUI::SetActive(bool state) {
    isActive = state;
    if (state) {
        if (engine::UIElement* e = uie.Get()) e->Show();
        timer = isCountDown ? targetTime : 0;
        UpdateDisplay();
        OnTimerStart.Invoke();
        return;
    }
    if (engine::UIElement* e = uie.Get(); e && e->IsVisible()) e->Hide();
    if (completeListener_) OnTimerComplete.RemoveListener(completeListener_);
    completeListener_ = 0;
    onCompleteAction = nullptr;
}

std::string TimerUI::FormatTime(float seconds) {
    // 125.9 becomes 125 and reads 2:05; a value below zero reads 0:00. Minutes wrap at 60, so 3725
    // also reads 2:05.
    const long total = static_cast<long>(std::max(0.0f, seconds));  // truncated
    return engine::Format("{0}:{1:00}", (total / 60) % 60, total % 60);
}

void TimerUI::UpdateDisplay() {
    if (engine::Text* t = counterTxt.Get()) t->SetText(FormatTime(timer));
    if (engine::UiImage* fill = slider.Get()) fill->fillAmount = targetTime > 0 ? std::clamp(timer / targetTime, 0.0f, 1.0f) : 0;
}

void TimerUI::FixedUpdate() {
    if (!isActive) return;
    timer += isCountDown ? -engine::Time::FixedDeltaTime() : engine::Time::FixedDeltaTime();
    const bool done = isCountDown ? timer <= 0 : timer >= targetTime;
    // The overshoot of the last step is cut off, so the display ends on exactly 0 or the target
    // time.
    if (done) timer = isCountDown ? 0 : targetTime;
    UpdateDisplay();
    if (done) {
        // Comes before SetActive(false), which removes the one-shot callback: the other way round
        // it would not be called.
        OnTimerComplete.Invoke();
        SetActive(false);
    }
}

// ---- registration -----------------------------------------------------------------------------

ENGINE_REGISTER(WavesNotificationUI::Notification) {
    using N = WavesNotificationUI::Notification;
    type.Name("WavesNotificationUI.Notification")
        .Field("Content", &N::Content, "what the panel shows for this note")
        .Field("PlacementIndex", &N::PlacementIndex, "index into the placements")
        .Field("Delay", &N::Delay, "real seconds before the note shows")
        .Field("HidingTime", &N::HidingTime, "seconds of game time the note stays")
        .Field("MinShowingTime", &N::MinShowingTime, "dropped when the start delay has less left")
        .Field("ShowIntersitial", &N::ShowIntersitial, "asks the \"waveComplete\" interstitial from wave 3");
}

ENGINE_REGISTER(WavesNotificationUI) {
    using T = WavesNotificationUI;
    // The execution order matters because Awake looks for the director once and does not try
    // again.
    type.Name("WavesNotificationUI")
        .Base<engine::Component>()
        .ExecutionOrder(wavedisplay::kExecutionOrder)
        .Field("gameMode", &T::gameMode, "0 authored waves, 1 endless, else none")
        .Field("panel", &T::panel, "the note panel")
        .Field("panelRT", &T::panelRT, "the rect moved to a note's placement, holding the panel")
        .Field("placements", &T::placements, "where the panel can stand")
        .Field("approaching", &T::approaching, "the note of a wave approaching")
        .Field("waveNumTxt", &T::waveNumTxt)
        .Field("waveTimerTxt", &T::waveTimerTxt)
        .Field("skipBtn", &T::skipBtn, "optional: cuts the start delay")
        .Field("waveLabel", &T::waveLabel, "the word for a wave")
        .Field("completed", &T::completed, "the note of a wave completed")
        .Field("waveStartSFX", &T::waveStartSFX)
        .Field("waveCompleteSFX", &T::waveCompleteSFX)
        .Field("waveSkipSFX", &T::waveSkipSFX, "not played")
        .Field("debugLogs", &T::debugLogs, "log the interstitial requests")
        .Method("HideNotification", &T::HideNotification)
        .Method("Clear", &T::Clear);
}

ENGINE_REGISTER(WavesProgressUI) {
    using T = WavesProgressUI;
    type.Name("WavesProgressUI")
        .Base<engine::Component>()
        .ExecutionOrder(wavedisplay::kExecutionOrder)
        .Field("gameMode", &T::gameMode, "0 authored waves, 1 endless, else none")
        .Field("progressIcon", &T::progressIcon, "shown in the endless mode")
        .Field("progressTxt", &T::progressTxt, "the wave out of the total, authored waves only")
        .Field("waveNumTxt", &T::waveNumTxt)
        .Field("progressSlider", &T::progressSlider)
        .Field("incomingLabel", &T::incomingLabel, "shown during the start delay")
        .Field("waveLabel", &T::waveLabel, "the word for a wave");
}

ENGINE_REGISTER(NextWaveBtn) {
    using T = NextWaveBtn;
    type.Name("NextWaveBtn")
        .Base<engine::Component>()
        .ExecutionOrder(wavedisplay::kExecutionOrder)
        .Field("btn", &T::btn)
        .Field("gameModeSF", &T::gameModeSF, "0 authored waves, 1 endless, else none")
        .Field("uie", &T::uie, "the button's panel element")
        .Method("ShowBtn", &T::ShowBtn)
        .Method("HideBtn", &T::HideBtn);
}

ENGINE_REGISTER(TimerUI) {
    using T = TimerUI;
    type.Name("TimerUI")
        .Base<engine::Component>()
        .ExecutionOrder(wavedisplay::kExecutionOrder)
        .Field("countDown", &T::countDown, "count down from the target time, else up from 0")
        .Field("uie", &T::uie, "the timer's panel")
        .Field("slider", &T::slider, "the filled image")
        .Field("counterTxt", &T::counterTxt)
        .Event("OnTimerStart", &T::OnTimerStart)
        .Event("OnTimerComplete", &T::OnTimerComplete)
        .Method("SetActive", &T::SetActive);
}
