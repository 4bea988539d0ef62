#pragma once
// The daily login reward. One reward per login day from a fixed list of days: the first time a
// scene opens at least 24 hours after the reward screen was last shown by a check, the next day
// of the list becomes claimable and the screen opens by itself. Claiming grants the day's amounts
// (they fly to the currency bars), counts the claim and schedules a reminder. The home button
// shows the countdown to the next day or its ready look. After the last day the cycle starts
// again at day 1 once that day is claimed and a new day is due; with breakStreakOnMissedDay,
// more than 48 hours between showings restart it at once.
//
// The clock is the device clock (UTC) or, with useTimeAPI, a world-time service asked on scene
// loads (its "datetime" read with its offset, as UTC). The checks run on every scene load but
// the splash and the very first level load of a fresh install, and when the countdown runs out.
// In a level the screen pauses the game under "DailyRewarder" until it hides.
//
// Saved keys: "DRew_StartDate" and "DRew_LastLogin" (UtcTimeText; a text that does not read is
// written anew), "DRew_LoginCount" (the last counted day, -1 none), "DRew_LoginSupCount" (the
// day counter that advances once per 24 hours), "DRew_IsRewardAvailable", "DRew_FirstRun".

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/FloatChange.h"
#include "kit/core/LocalizedString.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/notifications/MobileNotificationsSettings.h"
#include "kit/ui/widgets/QButton.h"

class DailyRewardSlot;

class DailyRewarder : public engine::Component {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // One day of the list.
    struct DailyReward {
        NorvoKit::LocalizedString Title;
        std::string Icon;  // nothing reads it: the card's own image shows the day
        engine::Color Color = engine::Color::White();
        std::vector<FloatChange> Rewards;
        engine::Event<> OnReward;
        bool IsClaimed = false;  // the card's starting look
        engine::Handle<DailyRewardSlot> SlotRef;
    };
    // The world-time reply.
    struct TimeData {
        std::string datetime;
    };

    static constexpr double timerDuration = 86400;     // 24 h
    static constexpr double timerDurationMax = 172800;  // 48 h
    static constexpr const char* kPauseId = "DailyRewarder";
    static constexpr const char* kWorldTimePath = "/api/ip";

    static engine::Handle<DailyRewarder> Instance;
    // The device clock (UTC); tests replace it (null: the system clock).
    static std::function<TimePoint()> clock;

    bool breakStreakOnMissedDay = false;
    bool useTimeAPI = true;
    std::string worldTimeHost = "https://worldtimeapi.org";  // HTTPS only
    engine::Handle<engine::UIElementGroup> dailyRewardUIEG;
    engine::Handle<NorvoKit::UI::QButton> claimBtn;
    engine::Handle<engine::UIElement> claimBtnUIE;
    NorvoKit::MobileNotifications::Notification reminderNotification;
    // The reminder's own id, apart from the closing notifications': a new claim replaces the last.
    int reminderNotificationId = 20000;
    // The reminder's texts in the player's language (over the notification's own when set).
    NorvoKit::LocalizedString reminderTitle, reminderBody;
    engine::Handle<NorvoKit::ScriptableFloat> collectedDailyRewardsSF;
    engine::Handle<NorvoKit::ScriptableFloat> collectedConsecutiveDailyRewardsSF;
    engine::Color timerTxtColor = engine::Color::White();
    engine::Color readyTxtColor = engine::Color::White();
    std::string timerBtnSprite, readyBtnSprite;  // nothing reads them
    NorvoKit::LocalizedString readyLabel;
    std::vector<engine::Handle<DailyRewardSlot>> slots;
    std::vector<DailyReward> dailyRewards;

    bool isRewardAvailable = false;
    engine::Handle<engine::GameObject> normalButton;
    engine::Handle<engine::GameObject> claimableButton;
    engine::Handle<engine::Text> timerTxt;
    bool isInitialized = false;
    int streak = -1;
    int supposedStreak = 0;
    std::string prefsStartDate = "DRew_StartDate";
    std::string prefsLastLogin = "DRew_LastLogin";
    std::string prefsLoginCount = "DRew_LoginCount";
    std::string prefsLoginSupCount = "DRew_LoginSupCount";
    std::string prefsIsRewardAvailable = "DRew_IsRewardAvailable";
    std::string prefsFirstRun = "DRew_FirstRun";
    TimePoint startDate, lastLoginDate, loginDate;
    double timeSinceLastLogin = 0;   // seconds from startDate to lastLoginDate
    double timeSinceFirstLogin = 0;  // seconds from startDate to now
    double timer = 0;                // seconds to the next reward
    bool isReady = false;
    bool isStreak = false;
    bool isFirstRun = false;
    bool isLevel = false;
    bool isSplash = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    void Show();
    void Hide();
    void Claim();
    void CheckReward(TimePoint now);
    void SetBtnUI(engine::GameObject* normal, engine::GameObject* claimable, engine::Text* text);
    void UpdateBtnState(double t);
    bool IsVisible() const;
    engine::UIElementGroup* GetUIEG() const { return dailyRewardUIEG.Get(); }
    // Reads every key again (a developer reset deleted them).
    void Load();

    // The moment a world-time reply stands for; empty when its "datetime" does not read.
    static std::optional<TimePoint> ReadWorldTime(const std::string& body);
    bool IsRequestInFlight() const { return requestInFlight_; }
    bool IsClaiming() const { return claiming_.IsValid(); }

private:
    static TimePoint DeviceNow();
    void OnSceneLoaded(engine::Scene scene);
    void OnGameReset();
    // Notifications turned off cancel the scheduled reminder.
    void OnNotificationsMuted(bool muted);
    void RequestWorldTime();
    void PopulateUI();
    engine::Routine Claiming();
    // A saved moment, or nothing (with a warning) when it is absent or does not read.
    std::optional<TimePoint> ReadDate(const std::string& key);
    engine::ListenerId sceneListener_ = 0, resetListener_ = 0, muteListener_ = 0;
    engine::RoutineHandle claiming_;
    bool requestInFlight_ = false;
    bool pausedByShow_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int64_t shownSecond_ = -1;  // the whole second the button's countdown shows
};

// One day card of the reward screen.
class DailyRewardSlot : public engine::Component {
public:
    engine::Handle<engine::UiImage> slotBg;
    engine::Handle<engine::UiImage> icon;
    engine::Handle<engine::Text> titleTxt;
    engine::Handle<engine::Text> statusTxt;
    engine::Handle<engine::UIElement> collectionMarker;
    engine::Handle<engine::UIElement> currentLook;
    engine::Handle<engine::UIElement> claimedLook;
    engine::Handle<engine::UIElement> unClaimedLook;
    NorvoKit::LocalizedString dayXLabel;
    NorvoKit::LocalizedString claimedLabel;
    int dayLabel = 0;
    bool isClaimed = false;

    void OnEnable() override;
    void OnDisable() override;

    void Init(const DailyRewarder::DailyReward& reward, int day);
    // Shows the claimed or unclaimed look; returns the marker's total show time.
    float SetCollectionMarker(bool claimed);
    void SetAsCurrent();

private:
    void RefreshStatus();
    int languageListener_ = 0;
};

// The home screen's daily reward button.
class DailyRewarderButton : public engine::Component {
public:
    engine::Handle<engine::UiImage> btnImage;  // nothing reads it
    engine::Handle<engine::Text> timerTxt;
    engine::Handle<engine::UiImage> iconSTS;  // nothing reads it
    engine::Handle<engine::GameObject> normalButton;
    engine::Handle<engine::GameObject> claimableButton;
    engine::Handle<DailyRewarder> dailyRewarder;

    void Start() override;
    void OpenDailyRewardsScreen();
};
