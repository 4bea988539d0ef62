#pragma once
// AnalyticsManager: the game's analytics, one component of the start-up objects that lives as long
// as the process. Before any record may go to the analytics back end, the back end has to pass its
// dependency check-and-fix; the remote-config handler waits for the same check, since both stand
// behind it. This class holds that start-up (the shared instance, the flag that gates every
// back-end record, the event that tells the check has ended) and the game events on top of it:
// one operation per game event, each sending up to three records (the back end, the publisher's
// SDK, an attribution token), and the few saved counters those records need (first launch,
// attempts per level, interstitials and rewarded ads watched).
//
// Back-end records are dropped (never queued) until the check passes; publisher and attribution
// records go out regardless. Main thread only: the check runs on the back end's worker and its
// outcome is handed back to the main thread by the platform before this class sees it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/platform/AnalyticsBackEnd.h"
#include "kit/core/ScriptableFloat.h"

class AnalyticsManager : public engine::Component {
public:
    // One attribution event: sent with the Android token and the event name as its callback id.
    struct CustomAttributionEvent {
        std::string EventName;
        std::string AndroidKey;
        std::string IOSKey;
        void TrackEvent() const;
    };
    struct CustomAttributionLevelEvent {
        int32_t Level = 0;
        std::vector<CustomAttributionEvent> Events;
    };

    // The shared instance: the first one created; null until then and once it is destroyed.
    static engine::Handle<AnalyticsManager> Instance;

    // Also send the publisher SDK's custom events.
    bool logOrlumAnalyticsCustomEvents = false;
    // The selected hero's index, sent as "Character"; unset reads as 0.
    engine::Handle<NorvoKit::ScriptableFloat> selectedCharacterIndex;
    // The player's level; its change event drives the level-up record. Unset: no level-up record.
    engine::Handle<NorvoKit::ScriptableFloat> playerLevel;
    // Per-level attribution records; nothing sends them.
    std::vector<CustomAttributionLevelEvent> attributionLevelWavesCompleteEvents;
    // Key of the first-launch flag (int, 1 once the first launch was reported).
    std::string playerPrefs_RegisteredUser = "User_Reg";
    int32_t registeredUserFlag = 0;
    // The attempt count read at the level's start, sent as "Attempt".
    int32_t currentLevelAttempt = 0;

    // Attribution event tokens (6 lowercase letters and digits each): every level completed,
    // levels 1 to 5 completed, every interstitial, the 5th..30th interstitial (every 5th), and the
    // 3rd, 5th, 10th, 15th and 20th rewarded ad.
    std::string levelCompleteToken;
    std::vector<std::string> levelCompleteTokens;         // levels 1..5
    std::string interstitialToken;
    std::vector<std::string> interstitialMilestoneTokens;  // 5, 10, 15, 20, 25, 30
    std::vector<std::string> rewardedMilestoneTokens;      // 3, 5, 10, 15, 20

    // The dependency check passed: records go to the back end only while this is set.
    bool backEndInitialized = false;
    // Raised once, on the main thread, when the dependency check has ended, passed or not. A
    // listener that joins later is not called: test IsDepCheckComplete() first.
    engine::Event<> OnBackEndDepCheckComplete;

    // Becomes the shared instance when there is none, and starts the dependency check.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // The launch records, then the level-up and ad listeners.
    void Start() override;
    void OnDestroy() override;

    // The dependency check passed.
    bool IsBackEndInitialized() const { return backEndInitialized; }
    // The dependency check has ended (passed or failed) and its event was raised.
    bool IsDepCheckComplete() const { return depCheckComplete; }
    // Sends one record to the back end when it is initialised; otherwise drops it (nothing is queued).
    void LogEventToBackEnd(const std::string& name, const std::vector<engine::AnalyticsParameter>& parameters);

    // The level being played (last opened level's build index over the first level's, from 1).
    static int CurrentLevelNumber();
    // The survived time of the level's director: its director registers the source (a timer, a
    // wave director's total time) and it counts while the owner lives. None gives 0.
    static void RegisterSurvivedTimeSource(engine::Object* owner, std::function<float()> seconds);
    static void UnregisterSurvivedTimeSource(engine::Object* owner);
    // The minute of the level: survived seconds / 60, up to the next whole number.
    static int Minute();

    void GameStarted();
    void GameFirstLaunch();
    void AddAttempt(int lvl);
    void AddAttempt();
    void LevelStarted();
    void LevelReplayed();
    void LevelCompleted();
    void LevelFailed();
    void LevelQuit();
    void DailyRewardClaimed(int day);
    void InterstitialAdEvent(std::string source, std::string adUnitId);
    void RewardedAdEvent(std::string source, std::string adUnitId);
    void ExtraUpgradeAd(const std::string& upgradeName);
    void ExtraDronesAd();
    void CollectLootAd();
    void ExtraLevelStartPerkAd(const std::string& upgradeName);
    void OnArenaUnlocked(int arenaNumber);
    void OnPlayerLevelUp(bool hidden);
    void OnUpgradeUnlocked(const std::string& upgradeName);
    void ItemUpgraded(const std::string& itemName, int level, const std::string& currency);
    void CharacterRequirementReached(int characterIndex);
    void CharacterPurchased(int characterIndex, const std::string& currency);
    void CharacterSelected(int characterIndex);
    void ItemPurchased(const std::string& itemId);
    void PetPurchased(int petIndex);
    void OnLanguageSwitch(const std::string& lang);
    void OnShopEntered(const std::string& name, const std::string& type);
    void OnUpgrade(const std::string& name, int upgradeNumber);
    void OnChestCollection(int chestNumber);
    void OnPlayerKilled(int minute);
    void OnPlayerRevived(int minute);
    void OnDroneSpawned();
    void OnSettingSwitch(const std::string& settingName, bool state);

private:
    void OnDependencyCheck(engine::DependencyStatus status);
    // A publisher custom event, only while logOrlumAnalyticsCustomEvents.
    void Custom(const std::string& name, const std::vector<engine::AnalyticsParameter>& values);
    static void Token(const std::string& token, const std::string& callbackId);
    int Character() const;
    static std::string AttemptsKey(int lvl);
    static int Attempts(int lvl);

    bool depCheckComplete = false;
    std::vector<engine::ListenerId> levelListeners;
    engine::ListenerId levelUpListener = 0;
    engine::ListenerId rewardedListener = 0;
    engine::ListenerId interstitialListener = 0;
};
