/*
 * Runs a cycle of daily rewards. A check on scene load or at the end of the countdown compares the
 * time with the saved last showing; streak is the zero-based index of the last day counted,
 * supposedStreak the one that should be, and a difference between them opens the screen on a new
 * day. Claim starts the Claiming routine, which grants the amounts, spends the day and restarts
 * the countdown. Progress is kept in PlayerPrefs, while the cards and the button only show it.
 */
#include "live/daily/DailyRewarder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/JsonText.h"
#include "engine/data/Registry.h"
#include "engine/input/Input.h"
#include "engine/loc/GameLocalization.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "kit/core/GameReset.h"
#include "kit/core/TimeMachine.h"
#include "kit/notifications/NotificationsManager.h"
#include "kit/progression/ProgressManager.h"
#include "live/TimeSpanText.h"
#include "meta/presentation/ConsumableAnimationHandler.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/clock/UtcTimeText.h"

engine::Handle<DailyRewarder> DailyRewarder::Instance;
std::function<DailyRewarder::TimePoint()> DailyRewarder::clock;

namespace {

using engine::PlayerPrefs;
using NorvoKit::MobileNotifications::NotificationsManager;

// Signed: the result is negative when the second moment lies before the first.
double Seconds(DailyRewarder::TimePoint from, DailyRewarder::TimePoint to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

// A function set in the static clock takes the place of the system clock for the checks that use
// device time. World-time checks pass their own moment to CheckReward and do not come through
// here.
DailyRewarder::TimePoint DailyRewarder::DeviceNow() { return clock ? clock() : std::chrono::system_clock::now(); }

void DailyRewarder::Awake() {
    Instance = engine::Handle<DailyRewarder>(this);
    Load();
}

// Restores only the waiting flag. The day index, the dates and the remaining time are read by
// CheckReward, so until a check has run the timer is 0 and Update counts nothing down.
void DailyRewarder::Load() {
    isRewardAvailable = PlayerPrefs::GetInt(prefsIsRewardAvailable, 0) == 1;
    // A day counted before a restart and still waiting is part of the unbroken cycle it was
    // counted in: its claim counts as consecutive.
    isStreak = isRewardAvailable;
    timer = 0;
    isReady = false;
}

void DailyRewarder::OnEnable() {
    sceneListener_ = engine::SceneManager::sceneLoaded.AddListener(this, &DailyRewarder::OnSceneLoaded);
    resetListener_ = NorvoKit::GameReset::OnGameReset.AddListener(this, &DailyRewarder::OnGameReset);
    muteListener_ = NorvoKit::MobileNotifications::NotificationsManager::OnMuteChanged.AddListener(
        this, &DailyRewarder::OnNotificationsMuted);
}

void DailyRewarder::OnNotificationsMuted(bool muted) {
    // A player who turns notifications off is not reminded by the one already scheduled.
    if (!muted) return;
    if (engine::NotificationCenter* center = engine::NotificationCenter::Current()) center->Cancel(reminderNotificationId);
}

// Order matters: Hide comes first because it also lifts a pause set by Show, and Load comes before
// the button is redrawn because it clears the waiting flag and the timer.
void DailyRewarder::OnGameReset() {
    // Every key is gone: the next check is the first one ever, the cards fill anew.
    if (IsVisible()) Hide();
    Load();
    streak = -1;
    supposedStreak = 0;
    isInitialized = false;
    for (DailyReward& day : dailyRewards)
        if (DailyRewardSlot* slot = day.SlotRef.Get()) slot->SetCollectionMarker(day.IsClaimed);
    shownSecond_ = -1;
    UpdateBtnState(timer);
}

void DailyRewarder::OnDisable() {
    engine::SceneManager::sceneLoaded.RemoveListener(sceneListener_);
    NorvoKit::GameReset::OnGameReset.RemoveListener(resetListener_);
    NorvoKit::MobileNotifications::NotificationsManager::OnMuteChanged.RemoveListener(muteListener_);
    sceneListener_ = resetListener_ = muteListener_ = 0;
    // The time scale control would outlive this component otherwise, and a level would stay at
    // scale 0 with no Hide to lift it.
    if (pausedByShow_) {
        NorvoKit::TimeMachine::RemoveTimeScaleControl(kPauseId);
        pausedByShow_ = false;
    }
}

void DailyRewarder::OnDestroy() { *alive_ = false; }

// Decides whether this scene gets a check. The splash and demo scenes return before the first-run
// flag is touched, so opening one of them does not use up the exemption of the first level.
void DailyRewarder::OnSceneLoaded(engine::Scene scene) {
    isFirstRun = PlayerPrefs::GetInt(prefsFirstRun, 1) == 1;
    isLevel = NorvoKit::ProgressManager::IsCurrentSceneALevel();
    isSplash = scene.buildIndex == 0;
    if (isSplash) return;
    // The developer's demo scenes are opened by file and are not in the build list: they are not
    // the game's, and a daily screen over them would only hide what they show.
    if (scene.buildIndex < 0) return;
    if (isLevel && isFirstRun) {
        // The very first level of a fresh install never opens the reward screen.
        PlayerPrefs::SetInt(prefsFirstRun, 0);
        return;
    }
    if (useTimeAPI)
        RequestWorldTime();
    else
        CheckReward(DeviceNow());
}

void DailyRewarder::RequestWorldTime() {
    // One request at a time: the one on its way makes the check for this load too.
    if (requestInFlight_) return;
    engine::HttpClient* http = engine::HttpClient::Current();
    if (!http) {
        engine::Log::Error(">> Error: no HTTP client for the world time", GetGameObject());
        return;
    }
    std::string host = worldTimeHost;
    while (!host.empty() && host.back() == '/') host.pop_back();
    // Set before the request goes out, so that a reply delivered from inside Get would still find
    // the flag set and clear it.
    requestInFlight_ = true;
    std::weak_ptr<bool> alive = alive_;
    engine::Handle<DailyRewarder> self(this);
    http->Get(host + kWorldTimePath, [alive, self](engine::HttpResponse response) {
        // The reply may come after this component is gone, so the rewarder is reached only through
        // the weak pointer and the handle, not through a captured this.
        if (alive.expired()) return;
        DailyRewarder* rewarder = self.Get();
        if (!rewarder) return;
        // Cleared ahead of every error return below. If a failed reply left it set, no later scene
        // load could ask for the time again.
        rewarder->requestInFlight_ = false;
        switch (response.result) {
            case engine::HttpResult::Success: break;
            case engine::HttpResult::ProtocolError:
                engine::Log::Error(">> HTTP Error: " + response.error, rewarder->GetGameObject());
                return;
            case engine::HttpResult::ConnectionError:
            case engine::HttpResult::DataProcessingError:
                engine::Log::Error(">> Error: " + response.error, rewarder->GetGameObject());
                return;
        }
        std::optional<TimePoint> now = ReadWorldTime(response.body);
        if (!now) {
            engine::Log::Error(">> Error: the world time reply has no readable \"datetime\"", rewarder->GetGameObject());
            return;
        }
        rewarder->CheckReward(*now);
    });
}

// Gives nothing when the body does not parse, is not an object, or has no "datetime" string. The
// caller then logs the failure and makes no check for that load.
std::optional<DailyRewarder::TimePoint> DailyRewarder::ReadWorldTime(const std::string& body) {
    nlohmann::json j;
    std::string error;
    if (!engine::ParseJsonText(body, j, error, 8) || !j.is_object()) return std::nullopt;
    auto it = j.find("datetime");
    if (it == j.end() || !it->is_string()) return std::nullopt;
    // "2026-12-27T01:00:15.250000+01:30": the caller's local time and its offset, one moment.
    return UtcTimeText::Read(it->get<std::string>());
}

// A missing key and an unreadable text both give nothing, but only the second is logged.
// CheckReward replaces either with the current time.
std::optional<DailyRewarder::TimePoint> DailyRewarder::ReadDate(const std::string& key) {
    if (!PlayerPrefs::HasKey(key)) return std::nullopt;
    const std::string text = PlayerPrefs::GetString(key, "");
    std::optional<TimePoint> t = UtcTimeText::Read(text);
    if (!t)
        engine::Log::Warning("DailyRewarder: the saved time \"" + text + "\" (\"" + key + "\") does not read; it is written anew.",
                             GetGameObject());
    return t;
}

// Brings the saved state up to the given moment and opens the screen if a day is new or still
// waiting. With a 24-hour wait, streak 1 and a last showing 25 hours ago, supposedStreak goes from
// 1 to 2, the screen opens and streak becomes 2. A second check an hour later finds both at 2: it
// returns at once if the day was claimed, and shows the day again if not.
void DailyRewarder::CheckReward(TimePoint now) {
    const int days = static_cast<int>(dailyRewards.size());
    if (days == 0) {
        engine::Log::Error("DailyRewarder: no days to reward.", GetGameObject());
        return;
    }
    std::optional<TimePoint> start = ReadDate(prefsStartDate);
    // Must be read before the start date is written a few lines down, or the key would exist and
    // no check would ever count as the first. It asks for the key, not for a readable value, so a
    // damaged date does not make the check a first one.
    const bool firstCheckEver = !PlayerPrefs::HasKey(prefsStartDate);
    if (!start) {
        start = now;
        PlayerPrefs::SetString(prefsStartDate, UtcTimeText::Write(now));
    }
    std::optional<TimePoint> last = ReadDate(prefsLastLogin);
    if (!last) {
        last = now;
        PlayerPrefs::SetString(prefsLastLogin, UtcTimeText::Write(now));
    }
    // A clock moved back behind the last showing: the wait starts again from now, so a day never
    // hangs on a moment the clock has not reached.
    if (now < *last) {
        last = now;
        PlayerPrefs::SetString(prefsLastLogin, UtcTimeText::Write(now));
    }
    streak = PlayerPrefs::GetInt(prefsLoginCount, -1);
    // -1 means that no day has been counted yet, so the valid range is -1 to days - 1. A value
    // outside it would be a wrong index into the list, and the waiting flag is dropped with it
    // because it belonged to that day.
    if (streak < -1 || streak >= days) {
        engine::Log::Warning("DailyRewarder: the saved day " + std::to_string(streak) + " is outside the list; the cycle starts again.",
                             GetGameObject());
        streak = -1;
        PlayerPrefs::SetInt(prefsLoginCount, -1);
        isRewardAvailable = false;
        PlayerPrefs::SetInt(prefsIsRewardAvailable, 0);
    }
    startDate = *start;
    lastLoginDate = *last;
    loginDate = now;
    timeSinceLastLogin = Seconds(startDate, lastLoginDate);
    timeSinceFirstLogin = Seconds(startDate, now);
    const double gap = std::max(0.0, Seconds(lastLoginDate, now));

    // The first check gives its day at once. Later ones wait out the rest: with a 24-hour wait and
    // a gap of 6 hours, 64,800 seconds remain.
    timer = firstCheckEver ? 0 : timerDuration - gap;
    UpdateBtnState(timer);

    supposedStreak = PlayerPrefs::GetInt(prefsLoginSupCount, 0);
    // A saved count can fall outside the list, for example when the list has become shorter. It is
    // brought inside before the step below: with 7 days, a saved 9 becomes 6.
    if (supposedStreak < 0 || supposedStreak >= days) supposedStreak = std::clamp(supposedStreak, 0, days - 1);
    const bool newDayDue = gap >= timerDuration;
    if (newDayDue) {
        // Wraps after the last day: with 7 days, 6 is followed by 0. However long the gap was, one
        // check moves on by a single day.
        supposedStreak = (supposedStreak + 1) % days;
        PlayerPrefs::SetInt(prefsLoginSupCount, supposedStreak);
    }

    const bool lastDayCounted = streak >= days - 1;
    const bool missed = breakStreakOnMissedDay && gap > timerDurationMax;
    // Putting streak back to -1 makes it differ from supposedStreak 0, so the code below opens day
    // 1. This matters most for a list of one day, where the wrap gives 0 again and both numbers
    // would otherwise stay equal.
    if (missed || (lastDayCounted && !isRewardAvailable && newDayDue)) {
        // The cycle starts again: day N was claimed and a new day is due, or a day was missed.
        if (NorvoKit::ScriptableFloat* consecutive = collectedConsecutiveDailyRewardsSF.Get()) consecutive->Set(0);
        isStreak = false;
        streak = -1;
        supposedStreak = 0;
        PlayerPrefs::SetInt(prefsLoginSupCount, 0);
    } else if (lastDayCounted) {
        // Day N waits to be claimed (or was claimed less than a day ago): no day past it.
        supposedStreak = streak;
        PlayerPrefs::SetInt(prefsLoginSupCount, supposedStreak);
    }

    if (streak == supposedStreak) {
        if (!isRewardAvailable) return;
        // The waiting day shows again; the 24 hours count from this showing.
        --streak;
        Show();
        ++streak;
        PlayerPrefs::SetString(prefsLastLogin, UtcTimeText::Write(now));
        return;
    }
    // Show runs before streak is raised for the same reason: the new day is still streak + 1 when
    // the cards are filled.
    Show();
    isStreak = true;
    ++streak;
    isRewardAvailable = true;
    PlayerPrefs::SetInt(prefsIsRewardAvailable, 1);
    PlayerPrefs::SetInt(prefsLoginCount, streak);
    PlayerPrefs::SetString(prefsLastLogin, UtcTimeText::Write(now));
    UpdateBtnState(timer);
}

// Takes over the widgets of a button, which may belong to a newly loaded scene. Resetting
// shownSecond_ forces a full redraw, since what was drawn before was drawn on other widgets.
void DailyRewarder::SetBtnUI(engine::GameObject* normal, engine::GameObject* claimable, engine::Text* text) {
    normalButton = engine::Handle<engine::GameObject>(normal);
    claimableButton = engine::Handle<engine::GameObject>(claimable);
    timerTxt = engine::Handle<engine::Text>(text);
    shownSecond_ = -1;
    UpdateBtnState(timer);
}

// Draws the button and the claim button for the remaining time t, and sets isReady, which Claim
// and the back key rely on. A waiting reward counts as ready even while t is above 0. shownSecond_
// remembers what is drawn: -1 for nothing, -2 for the ready look, otherwise the whole second
// shown, so the widgets are touched only on a change. Inside a level the button's look is left
// alone, but isReady and the claim button are still kept up to date.
void DailyRewarder::UpdateBtnState(double t) {
    const bool inLevel = NorvoKit::ProgressManager::IsCurrentSceneALevel();
    engine::GameObject* normal = normalButton.Get();
    engine::GameObject* claimable = claimableButton.Get();
    engine::Text* text = timerTxt.Get();
    NorvoKit::UI::QButton* claim = claimBtn.Get();
    if (t <= 0 || isRewardAvailable) {
        const bool changed = !isReady || shownSecond_ != -2;
        isReady = true;
        if (!inLevel && changed) {
            if (normal) normal->SetActive(false);
            if (claimable) claimable->SetActive(true);
            if (text) {
                text->SetText(readyLabel.GetLocalizedString());
                text->color = readyTxtColor;
            }
            shownSecond_ = -2;
        }
        if (claimable && claim && !claim->GetGameObject()->ActiveSelf()) {
            claim->GetGameObject()->SetActive(true);
            claim->interactable = true;
        }
        return;
    }
    isReady = false;
    if (!inLevel) {
        // The text changes only when its second does.
        const int64_t second = static_cast<int64_t>(std::floor(t));
        if (second != shownSecond_) {
            if (normal) normal->SetActive(true);
            if (claimable) claimable->SetActive(false);
            if (text) {
                text->SetText(TimeSpanText::HoursMinutesSeconds(t));
                text->color = timerTxtColor;
            }
            shownSecond_ = second;
        }
    }
    if (claimable && claim && claim->GetGameObject()->ActiveSelf()) {
        claim->interactable = false;
        claim->GetGameObject()->SetActive(false);
    }
}

// Counts down and, in the frame that crosses zero, makes one check; the test for a timer above 0
// keeps it from repeating each frame. If the clock finds that less than the full wait has passed,
// CheckReward sets a positive timer again and the countdown goes on.
void DailyRewarder::Update() {
    if (timer > 0) {
        timer -= engine::Time::DeltaTime();
        UpdateBtnState(timer);
        if (timer <= 0) CheckReward(DeviceNow());  // the device clock, even with useTimeAPI
    }
    if (!IsVisible()) return;
    engine::Input* in = engine::EventSystem::GetInput();
    if (!in)
        if (engine::Runtime* rt = engine::Runtime::Current()) in = &rt->GetInput();
    // The device's back key; Escape on the desktop.
    if (in && in->GetKeyUp(engine::Key::Escape)) {
        // While ready, the back key claims instead of closing. After a claim isReady is false, so
        // a second press only hides the screen and cannot grant twice.
        if (isReady)
            Claim();
        else
            Hide();
    }
}

bool DailyRewarder::IsVisible() const {
    const engine::UIElementGroup* g = dailyRewardUIEG.Get();
    return g && g->IsVisible();
}

// Opens the screen whether or not a reward waits; the claim button's panel element appears only
// when one does. Called again while open in a level, it does not set the pause a second time.
void DailyRewarder::Show() {
    if (!isInitialized) PopulateUI();
    if (NorvoKit::ProgressManager::IsCurrentSceneALevel() && !pausedByShow_) {
        NorvoKit::TimeMachine::SetTimeScale(kPauseId, 0);
        pausedByShow_ = true;
    }
    if (claimBtnUIE.Get() && isRewardAvailable) claimBtnUIE->Show(true);
    if (NorvoKit::UI::QButton* b = claimBtn.Get()) b->interactable = true;
    if (engine::UIElementGroup* g = dailyRewardUIEG.Get()) g->Show(false);
}

void DailyRewarder::Hide() {
    // Whatever scene set the pause, the hide lifts it.
    if (pausedByShow_) {
        NorvoKit::TimeMachine::RemoveTimeScaleControl(kPauseId);
        pausedByShow_ = false;
    }
    if (engine::UIElementGroup* g = dailyRewardUIEG.Get()) g->Hide(false);
}

void DailyRewarder::PopulateUI() {
    for (size_t i = 0; i < dailyRewards.size(); ++i) {
        DailyRewardSlot* slot = i < slots.size() ? slots[i].Get() : nullptr;
        if (!slot) continue;
        const int day = static_cast<int>(i);
        // Init sets the card from its own IsClaimed value, so it has to come before the two lines
        // that follow, which put the saved progress on top. Days without a card are skipped and
        // can still be granted.
        slot->Init(dailyRewards[i], day + 1);
        if (day <= streak) slot->SetCollectionMarker(true);
        if (day == streak + 1) slot->SetAsCurrent();
        dailyRewards[i].SlotRef = engine::Handle<DailyRewardSlot>(slot);
    }
    isInitialized = true;
}

// Starts a claim if a counted day waits and no claim is running. Clearing isReady and disabling
// the button at once stops a second press, and the reminder and the analytics event follow only
// for a claim that really began.
void DailyRewarder::Claim() {
    // Nothing counted to grant (the countdown ran out before a check counted a day): just close.
    if (!isReady || !isRewardAvailable || claiming_.IsValid()) {
        if (!claiming_.IsValid()) Hide();
        return;
    }
    if (NorvoKit::ScriptableFloat* total = collectedDailyRewardsSF.Get()) total->Add(1);
    // isStreak is false only until a check counts a new day after a restart of the cycle, or after
    // Load with nothing waiting.
    if (isStreak)
        if (NorvoKit::ScriptableFloat* consecutive = collectedConsecutiveDailyRewardsSF.Get()) consecutive->Add(1);
    isReady = false;
    if (NorvoKit::UI::QButton* b = claimBtn.Get()) b->interactable = false;
    if (engine::UIElement* e = claimBtnUIE.Get()) e->Hide(false);
    claiming_ = StartRoutine(Claiming());
    // The reminder only for a player who takes notifications, with the module on.
    NorvoKit::MobileNotifications::MobileNotificationsSettings* module = NotificationsManager::settings.Get();
    if (!NotificationsManager::IsMuted() && module && module->Enabled) {
        // A copy, so the localized title and body are not written into the configured notification
        // and an empty label falls back to the configured text.
        NorvoKit::MobileNotifications::Notification reminder = reminderNotification;
        if (!reminderTitle.IsEmpty()) reminder.Title = reminderTitle.GetLocalizedString();
        if (!reminderBody.IsEmpty()) reminder.Body = reminderBody.GetLocalizedString();
        NotificationsManager::ScheduleNotification(reminder, reminderNotificationId);
    }
    // streak is zero-based, so the third day, index 2, is reported as 3.
    if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get()) analytics->DailyRewardClaimed(streak + 1);
}

engine::Routine DailyRewarder::Claiming() {
    const int days = static_cast<int>(dailyRewards.size());
    // The second remainder keeps the index inside the list even for a negative streak: with 7
    // days, -1 % 7 is -1, plus 7 is 6.
    const size_t index = static_cast<size_t>(((streak % days) + days) % days);
    DailyReward& reward = dailyRewards[index];
    DailyRewardSlot* slot = reward.SlotRef.Get();
    std::optional<engine::Vector2> from;
    if (slot) {
        const engine::Vector3 p = slot->GetTransform()->Position();
        from = engine::Vector2{p.x, p.y};
    }
    ConsumableAnimationHandler* flights = ConsumableAnimationHandler::Instance.Get();
    for (const FloatChange& change : reward.Rewards) {
        NorvoKit::ScriptableFloat* target = change.GetFloat();
        if (!target) continue;
        const float amount = change.GetChangeAmount(false);
        // The amount is added before any presentation, so the player has it even when no animation
        // handler exists. Entries without a target are skipped and the rest are still granted.
        target->Add(amount, true);
        if (flights)
            flights->Play(target, amount, from);
        else
            target->Set(target->GetValue(), false);  // no presentation: the bars show the new value at once
    }
    reward.OnReward.Invoke();
    // The day is spent in the frame that grants it: the store commits the currencies and the
    // spent day together, so a game killed while the marker plays cannot grant the day twice.
    isRewardAvailable = false;
    PlayerPrefs::SetInt(prefsIsRewardAvailable, 0);
    const float markerTime = slot ? slot->SetCollectionMarker(true) : 0.0f;
    // Waits in real time because Show sets the time scale to 0 in a level, where a scaled wait
    // would not end. The extra second leaves the finished marker on screen for a moment.
    co_await engine::WaitForSecondsRealtime(markerTime + 1.0f);
    // The countdown starts over from the end of the claim, while the saved last login stays at the
    // showing. The next scene-load check works out the remaining time from that earlier moment.
    timer = timerDuration;
    Hide();
    shownSecond_ = -1;
    UpdateBtnState(timer);
    // Released last: while this handle is valid, Claim refuses to start another routine.
    claiming_ = {};
}

// ---------------------------------------------------------------------------------------------
// DailyRewardSlot

void DailyRewardSlot::OnEnable() {
    if (engine::Localization* loc = engine::GameLocalization::Current()) {
        // The listener holds a handle instead of this, so a language change that arrives after the
        // card is gone does nothing.
        engine::Handle<DailyRewardSlot> self(this);
        languageListener_ = loc->AddChangeListener([self](const std::string&) {
            if (DailyRewardSlot* s = self.Get()) s->RefreshStatus();
        });
    }
}

void DailyRewardSlot::OnDisable() {
    if (languageListener_ != 0)
        if (engine::Localization* loc = engine::GameLocalization::Find()) loc->RemoveChangeListener(languageListener_);
    languageListener_ = 0;
}

// The day number is stored first because SetCollectionMarker rewrites the status text, which
// contains it. Numbers start at 1, unlike the list index.
void DailyRewardSlot::Init(const DailyRewarder::DailyReward& reward, int day) {
    dayLabel = day;
    if (engine::Text* t = titleTxt.Get()) {
        t->SetText(reward.Title.GetLocalizedString());
        t->color = reward.Color;
    }
    SetCollectionMarker(reward.IsClaimed);
}

void DailyRewardSlot::RefreshStatus() {
    if (engine::Text* t = statusTxt.Get())
        t->SetText(isClaimed ? claimedLabel.GetLocalizedString()
                             : engine::Format("{0} {1}", dayXLabel.GetLocalizedString(), dayLabel));
}

// Sets the claimed state, the status text and the matching look, and returns the marker's show
// time so that Claiming can wait for it. Without a marker it returns 0, after the looks have
// already changed.
float DailyRewardSlot::SetCollectionMarker(bool claimed) {
    isClaimed = claimed;
    RefreshStatus();
    if (claimed) {
        if (engine::UIElement* e = claimedLook.Get()) e->Show(false);
        if (engine::UIElement* e = currentLook.Get()) e->Hide(true);
        if (engine::UIElement* e = unClaimedLook.Get()) e->Hide(true);
    } else {
        if (engine::UIElement* e = unClaimedLook.Get()) e->Show(true);
        if (engine::UIElement* e = claimedLook.Get()) e->Hide(true);
    }
    engine::UIElement* marker = collectionMarker.Get();
    if (!marker) return 0;
    if (claimed)
        marker->Show(false);
    else
        marker->Hide(false);
    return marker->TotalShowTime();
}

// Replaces the look of a day to come with that of the day to claim. It leaves isClaimed and the
// status text alone, so the card still reads as its day number.
void DailyRewardSlot::SetAsCurrent() {
    if (engine::UIElement* e = unClaimedLook.Get()) e->Hide(true);
    if (engine::UIElement* e = currentLook.Get()) e->Show(true);
}

// ---------------------------------------------------------------------------------------------
// DailyRewarderButton

void DailyRewarderButton::Start() {
    // A rewarder set on the button takes precedence. Otherwise Instance is used, which
    // DailyRewarder sets in Awake, so that must have run before this.
    if (!dailyRewarder.Get()) dailyRewarder = DailyRewarder::Instance;
    DailyRewarder* rewarder = dailyRewarder.Get();
    if (!rewarder) {
        engine::Log::Error("DailyRewarderButton: no daily rewarder in the game.", GetGameObject());
        return;
    }
    rewarder->SetBtnUI(normalButton.Get(), claimableButton.Get(), timerTxt.Get());
}

void DailyRewarderButton::OpenDailyRewardsScreen() {
    // Opens the screen during the countdown too; no check is made, so pressing the button never
    // counts a day.
    if (DailyRewarder* rewarder = dailyRewarder.Get()) rewarder->Show();
}

// SlotRef is not registered here, because PopulateUI fills it at run time.
ENGINE_REGISTER(DailyRewarder::DailyReward) {
    using T = DailyRewarder::DailyReward;
    type.Name("DailyRewarder.DailyReward")
        .Field("Title", &T::Title, "the card's title")
        .Field("Icon", &T::Icon, "not read: the card's own image shows the day")
        .Field("Color", &T::Color, "the title's colour")
        .Field("Rewards", &T::Rewards, "the amounts the day grants")
        .Field("OnReward", &T::OnReward, "raised when the day is claimed")
        .Field("IsClaimed", &T::IsClaimed, "the card's starting look");
}

// The progress fields, such as streak and timer, are not registered: they come from PlayerPrefs
// and the checks. The wait lengths are not registered either, so they cannot be set through these
// fields.
ENGINE_REGISTER(DailyRewarder) {
    using T = DailyRewarder;
    type.Name("DailyRewarder")
        .Base<engine::Component>()
        .Field("breakStreakOnMissedDay", &T::breakStreakOnMissedDay, "more than 48 h between showings restart the cycle")
        .Field("useTimeAPI", &T::useTimeAPI, "scene-load checks ask the world-time service")
        .Field("worldTimeHost", &T::worldTimeHost, "the world-time service, https://host")
        .Field("dailyRewardUIEG", &T::dailyRewardUIEG, "the reward screen")
        .Field("claimBtn", &T::claimBtn, "the claim button")
        .Field("claimBtnUIE", &T::claimBtnUIE, "the claim button's panel element")
        .Field("reminderNotification", &T::reminderNotification, "scheduled after a claim")
        .Field("reminderNotificationId", &T::reminderNotificationId, "the reminder's own id (a new one replaces it)")
        .Field("reminderTitle", &T::reminderTitle, "the reminder's title in the player's language")
        .Field("reminderBody", &T::reminderBody, "the reminder's text in the player's language")
        .Field("collectedDailyRewardsSF", &T::collectedDailyRewardsSF, "counts every claim")
        .Field("collectedConsecutiveDailyRewardsSF", &T::collectedConsecutiveDailyRewardsSF, "counts the claims of an unbroken cycle")
        .Field("timerTxtColor", &T::timerTxtColor, "the button's text while counting down")
        .Field("readyTxtColor", &T::readyTxtColor, "the button's text when ready")
        .Field("timerBtnSprite", &T::timerBtnSprite, "not read")
        .Field("readyBtnSprite", &T::readyBtnSprite, "not read")
        .Field("readyLabel", &T::readyLabel, "the button's text when ready")
        .Field("slots", &T::slots, "the day cards, one per day")
        .Field("dailyRewards", &T::dailyRewards, "the days")
        .Method("Show", &T::Show)
        .Method("Hide", &T::Hide)
        .Method("Claim", &T::Claim)
        .Method("Load", &T::Load);
}

// The day number and the claimed state are left out, since Init and SetCollectionMarker set them
// whenever the cards are filled.
ENGINE_REGISTER(DailyRewardSlot) {
    using T = DailyRewardSlot;
    type.Name("DailyRewardSlot")
        .Base<engine::Component>()
        .Field("slotBg", &T::slotBg, "the card's background")
        .Field("icon", &T::icon, "the card's image")
        .Field("titleTxt", &T::titleTxt, "the day's title")
        .Field("statusTxt", &T::statusTxt, "\"Day N\" or the claimed text")
        .Field("collectionMarker", &T::collectionMarker, "the claimed tick")
        .Field("currentLook", &T::currentLook, "the look of the day to claim")
        .Field("claimedLook", &T::claimedLook, "the look of a claimed day")
        .Field("unClaimedLook", &T::unClaimedLook, "the look of a day to come")
        .Field("dayXLabel", &T::dayXLabel, "\"Day\"")
        .Field("claimedLabel", &T::claimedLabel, "\"Claimed\"");
}

ENGINE_REGISTER(DailyRewarderButton) {
    using T = DailyRewarderButton;
    type.Name("DailyRewarderButton")
        .Base<engine::Component>()
        .Field("btnImage", &T::btnImage, "not read")
        .Field("timerTxt", &T::timerTxt, "the countdown or the ready text")
        .Field("iconSTS", &T::iconSTS, "not read")
        .Field("normalButton", &T::normalButton, "the look while counting down")
        .Field("claimableButton", &T::claimableButton, "the look when ready")
        .Field("dailyRewarder", &T::dailyRewarder, "the game's rewarder (found when empty)")
        .Method("OpenDailyRewardsScreen", &T::OpenDailyRewardsScreen);
}
