/*
 * Turns moments of play into records for the analytics back end, the publisher SDK and the
 * attribution SDK. Awake starts the dependency check, its outcome arrives in OnDependencyCheck,
 * and from then on LogEventToBackEnd lets records through; Custom and Token apply their own
 * conditions. Level events come in through the listeners joined in OnEnable, ad and level-up
 * events through those joined in Start, and the rest by direct calls. LevelStarted stores the
 * attempt number that later records of the same level reuse, so it has to run before them.
 * Counters that must outlast a run are kept in PlayerPrefs.
 */
#include "services/analytics/AnalyticsManager.h"

#include <cmath>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/platform/AttributionSdk.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/platform/PublisherSdk.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"
#include "kit/progression/ProgressManager.h"
#include "services/ads/OrlumAdsManager.h"

engine::Handle<AnalyticsManager> AnalyticsManager::Instance;

// A second component leaves the shared instance as it is, yet still runs a check of its own and
// keeps its own flags.
void AnalyticsManager::Awake() {
    if (!Instance) Instance = this;
    engine::AnalyticsBackEnd* backEnd = engine::AnalyticsBackEnd::Current();
    if (!backEnd) {
        // No back end at all (outside a run): the check cannot pass; waiting code still goes on.
        engine::Log::Error("Analytics back end: no back end is available; analytics records will be dropped.");
        // Takes the same path as a failed check, so the completion event is raised at once, inside
        // Awake. Code that joins the event after that has to test IsDepCheckComplete() or it waits
        // forever.
        OnDependencyCheck(engine::DependencyStatus::UnavailableMissing);
        return;
    }
    // The continuation is posted to the main thread; the handle drops it when this object is gone.
    engine::Handle<AnalyticsManager> self(this);
    backEnd->CheckAndFixDependencies([self](engine::DependencyStatus status) {
        if (AnalyticsManager* manager = self.Get()) manager->OnDependencyCheck(status);
    });
}

void AnalyticsManager::OnDestroy() {
    // Only the holder clears the handle, so destroying a second component does not take the shared
    // instance away from the first.
    if (Instance.Get() == this) Instance = nullptr;
}

void AnalyticsManager::OnEnable() {
    using PM = NorvoKit::ProgressManager;
    // The ids are stored in the order of the events[] array in OnDisable, which pairs them by
    // index. A new event has to be added at the same place in both lists.
    levelListeners = {PM::OnLevelStarted.AddListener(this, &AnalyticsManager::LevelStarted),
                      PM::OnLevelReplayed.AddListener(this, &AnalyticsManager::LevelReplayed),
                      PM::OnLevelCompleted.AddListener(this, &AnalyticsManager::LevelCompleted),
                      PM::OnLevelFailed.AddListener(this, &AnalyticsManager::LevelFailed),
                      PM::OnLevelQuit.AddListener(this, &AnalyticsManager::LevelQuit)};
}

void AnalyticsManager::OnDisable() {
    using PM = NorvoKit::ProgressManager;
    engine::Event<>* events[] = {&PM::OnLevelStarted, &PM::OnLevelReplayed, &PM::OnLevelCompleted, &PM::OnLevelFailed,
                                 &PM::OnLevelQuit};
    // Id i goes back to event i, the one that issued it. The double bound also covers an empty
    // list, as when OnDisable comes without an earlier OnEnable.
    for (size_t i = 0; i < levelListeners.size() && i < std::size(events); ++i) events[i]->RemoveListener(levelListeners[i]);
    // Emptied so that a repeated OnDisable has no stale ids to remove.
    levelListeners.clear();
}

// Both sources are looked up once, here. Without a playerLevel or an ads manager at this moment
// the matching listeners are not joined, so those objects have to exist before Start runs.
void AnalyticsManager::Start() {
    GameStarted();
    GameFirstLaunch();
    if (NorvoKit::ScriptableFloat* level = playerLevel.Get())
        levelUpListener = level->OnChange.AddListener(this, &AnalyticsManager::OnPlayerLevelUp);
    if (OrlumAdsManager* ads = OrlumAdsManager::Instance.Get()) {
        rewardedListener = ads->RewardedAd.AddListener(this, &AnalyticsManager::RewardedAdEvent);
        interstitialListener = ads->InterstitialAd.AddListener(this, &AnalyticsManager::InterstitialAdEvent);
    }
}

// Ends the check for both outcomes. The state is settled first and the event comes last, so a
// listener may log to the back end from inside its callback.
void AnalyticsManager::OnDependencyCheck(engine::DependencyStatus status) {
    if (status == engine::DependencyStatus::Available) {
        engine::Log::Info("Analytics back end started: its dependencies are available.");
        if (engine::AnalyticsBackEnd* backEnd = engine::AnalyticsBackEnd::Current())
            backEnd->SetAnalyticsCollectionEnabled(true);
        // Set only on success; it is the flag LogEventToBackEnd tests. A failed check leaves it
        // false and the back-end records keep being dropped, while the game carries on.
        backEndInitialized = true;
    } else {
        engine::Log::Error(std::string("Analytics back end could not start: its dependency status is ") +
                           engine::DependencyStatusName(status) + ".");
    }
    // Set before the event is raised, so a listener that asks IsDepCheckComplete() during the call
    // already gets true.
    depCheckComplete = true;
    OnBackEndDepCheckComplete.Invoke();
}

void AnalyticsManager::LogEventToBackEnd(const std::string& name,
                                         const std::vector<engine::AnalyticsParameter>& parameters) {
    if (!backEndInitialized) return;
    // The back end is fetched anew for each record and no pointer is kept, so a back end that has
    // gone away just means the record is dropped.
    if (engine::AnalyticsBackEnd* backEnd = engine::AnalyticsBackEnd::Current()) backEnd->LogEvent(name, parameters);
}

// ---- the game events ------------------------------------------------------------------------

namespace {

using P = engine::AnalyticsParameter;

// Where Minute() gets its time from. The function may reach into its owner, so the owner's handle
// is kept beside it and tested before the function is called.
struct SurvivedTimeSource {
    engine::Handle<engine::Object> owner;
    std::function<float()> seconds;
};
// One source for the whole process, built on first use. Registering replaces it and unregistering
// resets it to an empty one.
SurvivedTimeSource& TimeSource() {
    static SurvivedTimeSource source;
    return source;
}

// Builds event names with a number in them. The pattern {0:00} pads to two digits: 7 gives
// "level_start_07", 12 gives "level_start_12". The invariant culture keeps the names the same
// whatever the device's language.
std::string Numbered(const char* pattern, int n) { return engine::Format(engine::Culture::Invariant, pattern, n); }

engine::PublisherSdk* Publisher() { return engine::PublisherSdk::Current(); }

}  // namespace

int AnalyticsManager::CurrentLevelNumber() {
    // Build indices count scenes, so the first level's index is taken off and 1 added: with the
    // first level at index 2 and the last opened one at 4, the result is 4 - 2 + 1 = 3.
    return NorvoKit::ProgressManager::GetLastOpenedLevelIndexInBuild() - NorvoKit::ProgressManager::GetFirstLevelIndexInBuild() + 1;
}

void AnalyticsManager::RegisterSurvivedTimeSource(engine::Object* owner, std::function<float()> seconds) {
    // The latest registration wins; an earlier source is replaced even if its owner is still
    // alive.
    TimeSource() = SurvivedTimeSource{engine::Handle<engine::Object>(owner), std::move(seconds)};
}

void AnalyticsManager::UnregisterSurvivedTimeSource(engine::Object* owner) {
    // Only the current owner can clear the source. If the next level's director registers before
    // the old one unregisters, the late call finds another owner and leaves the new source in
    // place.
    if (TimeSource().owner.Get() == owner) TimeSource() = {};
}

int AnalyticsManager::Minute() {
    const SurvivedTimeSource& source = TimeSource();
    // A dead owner or an empty function counts as no time, and the function is not called.
    if (!source.owner || !source.seconds) return 0;
    // Rounded up, so a minute is counted from its first moment: 0 s gives 0, 1 s gives 1, 60 s
    // gives 1 and 61 s gives 2.
    return static_cast<int>(std::ceil(source.seconds() / 60.0f));
}

int AnalyticsManager::Character() const {
    NorvoKit::ScriptableFloat* index = selectedCharacterIndex.Get();
    // The index is held as a float and has to be turned into an integer. Exact halves go to the
    // even neighbour, so 2.5 would give 2 and 3.5 would give 4; whole values pass unchanged.
    return index ? engine::Mathf::RoundHalfEven(index->GetValue()) : 0;
}

// Level 3 gives "3_attempts". Saved counts are found by this text, so changing the pattern would
// make every level start again from 0.
std::string AnalyticsManager::AttemptsKey(int lvl) { return engine::Format(engine::Culture::Invariant, "{0}_attempts", lvl); }
int AnalyticsManager::Attempts(int lvl) { return engine::PlayerPrefs::GetInt(AttemptsKey(lvl), 0); }

// The switch covers custom events only. Game start, level, options and shop reports call the
// publisher SDK directly and go out with the switch off.
void AnalyticsManager::Custom(const std::string& name, const std::vector<engine::AnalyticsParameter>& values) {
    if (!logOrlumAnalyticsCustomEvents) return;
    if (engine::PublisherSdk* publisher = Publisher()) publisher->CustomEvent(name, values);
}

// An empty token sends nothing, so leaving a token field blank turns that one attribution record
// off. The logOrlumAnalyticsCustomEvents switch has no say here.
void AnalyticsManager::Token(const std::string& token, const std::string& callbackId) {
    if (token.empty()) return;
    if (engine::AttributionSdk* attribution = engine::AttributionSdk::Current()) attribution->TrackEvent(token, callbackId);
}

// A nested type may use the private static Token. IOSKey takes no part in the call.
void AnalyticsManager::CustomAttributionEvent::TrackEvent() const { Token(AndroidKey, EventName); }

void AnalyticsManager::GameStarted() {
    if (engine::PublisherSdk* publisher = Publisher()) publisher->ReportGameStart();
    LogEventToBackEnd("game_start", {});
}

// The flag reads as 0 while its key is absent, and that marks a first launch. Any other value ends
// the method before a record is sent.
void AnalyticsManager::GameFirstLaunch() {
    registeredUserFlag = engine::PlayerPrefs::GetInt(playerPrefs_RegisteredUser, 0);
    if (registeredUserFlag != 0) return;
    Custom("First_launch", {});
    LogEventToBackEnd("first_launch", {});
    // LevelStarted only reads the count, so level 1 gets its first attempt here; its first start
    // then reports attempt 1 and not 0.
    AddAttempt(1);
    // Written whether or not a receiver took the records, so the first launch is reported, and
    // level 1 credited, once per saved profile.
    engine::PlayerPrefs::SetInt(playerPrefs_RegisteredUser, 1);
}

// Reads, adds one and writes back; a level without a saved count goes from 0 to 1. This changes
// the saved count only, and currentLevelAttempt keeps its value until the next LevelStarted.
void AnalyticsManager::AddAttempt(int lvl) { engine::PlayerPrefs::SetInt(AttemptsKey(lvl), Attempts(lvl) + 1); }
void AnalyticsManager::AddAttempt() { AddAttempt(CurrentLevelNumber()); }

void AnalyticsManager::LevelStarted() {
    const int level = CurrentLevelNumber();
    // Held for the whole attempt, so restart, complete, fail and quit records carry the same
    // number as the start record even if the saved count moves on meanwhile.
    currentLevelAttempt = Attempts(level);
    if (engine::PublisherSdk* publisher = Publisher())
        publisher->ReportLevel(engine::PublisherLevelEvent::Start, level, currentLevelAttempt, "Level", "Level",
                               {P::Int("Character", Character())});
    LogEventToBackEnd(Numbered("level_start_{0:00}", level), {P::Int("Attempt", currentLevelAttempt), P::Int("Character", Character())});
}

void AnalyticsManager::LevelReplayed() {
    const int level = CurrentLevelNumber();
    // Read once, so the publisher and the back end get the same minute.
    const int minute = Minute();
    if (engine::PublisherSdk* publisher = Publisher())
        publisher->ReportLevel(engine::PublisherLevelEvent::Restart, level, currentLevelAttempt, "Level", "Level",
                               {P::Int("Minute", minute), P::Int("Character", Character())});
    LogEventToBackEnd(Numbered("level_restart_{0:00}", level), {P::Int("Attempt", currentLevelAttempt),
                                                                 P::Int("Minute", minute), P::Int("Character", Character())});
    // Counted after both records, so they still belong to the attempt that is ending. With 2 saved
    // at the start, the restart sends attempt 2, saves 3, and the next LevelStarted reads 3.
    AddAttempt(level);
}

// Sends a general record for any level, with the number as a parameter, and for levels 1 to 5 a
// second one with the number in its name.
void AnalyticsManager::LevelCompleted() {
    const int level = NorvoKit::ProgressManager::OpenedLevelNumber();
    if (engine::PublisherSdk* publisher = Publisher())
        publisher->ReportLevel(engine::PublisherLevelEvent::Complete, level, currentLevelAttempt, "Level", "Level",
                               {P::Int("Character", Character())});
    Token(levelCompleteToken, "level_complete");
    LogEventToBackEnd("level_complete", {P::Int("Level", level), P::Int("Attempt", currentLevelAttempt),
                                         P::Int("Character", Character())});
    // Level 6 and above stop here with just the general records. The lower bound also keeps level
    // - 1 from going below 0 as an index.
    if (level < 1 || level > 5) return;
    // Tokens are stored from index 0, so level 3 uses slot 2. A list that is too short skips the
    // token alone; the numbered back-end record below is still sent.
    if (static_cast<size_t>(level) <= levelCompleteTokens.size())
        Token(levelCompleteTokens[level - 1], Numbered("level_complete_{0:00}", level));
    LogEventToBackEnd(Numbered("level_complete_{0:00}", level), {P::Int("Attempt", currentLevelAttempt), P::Int("Character", Character())});
}

// Leaves the attempt count alone; within this class it grows on a replay, on the first launch and
// through AddAttempt.
void AnalyticsManager::LevelFailed() {
    const int level = CurrentLevelNumber();
    const int minute = Minute();
    if (engine::PublisherSdk* publisher = Publisher())
        publisher->ReportLevel(engine::PublisherLevelEvent::Fail, level, currentLevelAttempt, "Level", "Level",
                               {P::Int("Minute", minute), P::Int("Character", Character())});
    LogEventToBackEnd(Numbered("level_fail_{0:00}", level), {P::Int("Attempt", currentLevelAttempt), P::Int("Minute", minute),
                                                              P::Int("Character", Character())});
}

// Unlike the fail and restart records, neither quit record carries the character.
void AnalyticsManager::LevelQuit() {
    const int level = CurrentLevelNumber();
    const int minute = Minute();
    if (engine::PublisherSdk* publisher = Publisher())
        publisher->ReportLevel(engine::PublisherLevelEvent::Abandon, level, currentLevelAttempt, "Level", "Level",
                               {P::Int("Minute", minute)});
    LogEventToBackEnd(Numbered("level_quit_{0:00}", level), {P::Int("Attempt", currentLevelAttempt), P::Int("Minute", minute)});
}

void AnalyticsManager::DailyRewardClaimed(int day) {
    Custom("Daily_reward_claimed", {P::Int("Day", day)});
    LogEventToBackEnd("daily_reward_claimed", {P::Int("Day", day)});
}

// The second argument, the ad unit id, is accepted to fit the event's signature and is not sent.
void AnalyticsManager::InterstitialAdEvent(std::string source, std::string) {
    const int n = engine::PlayerPrefs::GetInt("IntAdCount", 0);
    Token(interstitialToken, "watch_interstitial");
    LogEventToBackEnd("watch_interstitial", {P::Int("Level", CurrentLevelNumber()), P::Text("Source", source)});
    // The ad just watched is included: with 4 saved, this one is the 5th and reaches the first
    // milestone.
    const int count = n + 1;
    if (count % 5 == 0 && count <= 30) {
        // Every fifth ad up to the 30th maps to slots 0 to 5: the 10th gives 10 / 5 - 1 = 1. The
        // 35th is past the limit and sends the general records only.
        const size_t slot = static_cast<size_t>(count / 5 - 1);
        if (slot < interstitialMilestoneTokens.size())
            Token(interstitialMilestoneTokens[slot], Numbered("watch_interstitial_{0:00}", count));
        LogEventToBackEnd(Numbered("watch_interstitial_{0:00}", count), {});
    }
    // The count goes on past the last milestone, so no milestone comes round a second time.
    engine::PlayerPrefs::SetInt("IntAdCount", count);
}

void AnalyticsManager::RewardedAdEvent(std::string source, std::string) {
    // These steps are uneven, so they are looked up and not calculated. The position here is also
    // the index into rewardedMilestoneTokens, and both have to keep the same order.
    static const int milestones[] = {3, 5, 10, 15, 20};
    const int n = engine::PlayerPrefs::GetInt("RewAdCount", 0);
    LogEventToBackEnd("watch_rewarded", {P::Int("Level", CurrentLevelNumber()), P::Text("Source", source)});
    const int count = n + 1;
    for (size_t i = 0; i < std::size(milestones); ++i) {
        // The values differ from each other, so at most one matches. The 5th ad matches index 1,
        // uses the second token and sends "watch_rewarded_05"; the 4th matches none.
        if (milestones[i] != count) continue;
        if (i < rewardedMilestoneTokens.size()) Token(rewardedMilestoneTokens[i], Numbered("watch_rewarded_{0:00}", count));
        LogEventToBackEnd(Numbered("watch_rewarded_{0:00}", count), {});
    }
    engine::PlayerPrefs::SetInt("RewAdCount", count);
}

void AnalyticsManager::ExtraUpgradeAd(const std::string& upgradeName) {
    // One list serves both receivers, so their parameters cannot drift apart. The same pattern is
    // used in the methods below.
    const std::vector<P> values = {P::Int("Level", CurrentLevelNumber()), P::Text("Upgrade", upgradeName)};
    Custom("Extra_upgrade", values);
    LogEventToBackEnd("extra_upgrade", values);
}

void AnalyticsManager::ExtraDronesAd() {
    const std::vector<P> values = {P::Int("Level", CurrentLevelNumber())};
    Custom("Extra_drones", values);
    LogEventToBackEnd("extra_drones", values);
}

void AnalyticsManager::CollectLootAd() {
    const std::vector<P> values = {P::Int("Level", CurrentLevelNumber())};
    Custom("Collect_loot", values);
    LogEventToBackEnd("collect_loot", values);
}

void AnalyticsManager::ExtraLevelStartPerkAd(const std::string& upgradeName) {
    // The attempt is the one stored by the latest LevelStarted, or 0 when no level has started yet
    // in this run.
    const std::vector<P> values = {P::Int("Level", CurrentLevelNumber()), P::Int("Attempt", currentLevelAttempt),
                                   P::Text("Upgrade", upgradeName)};
    Custom("Level_start_perk", values);
    LogEventToBackEnd("level_start_perk", values);
}

void AnalyticsManager::OnArenaUnlocked(int arenaNumber) {
    const std::vector<P> values = {P::Int("Arena", arenaNumber)};
    Custom("arena_unlocked", values);
    LogEventToBackEnd("arena_unlocked", values);
}

// The flag passed by the change event is ignored. The new level is read from playerLevel itself,
// so it must already hold the new value when the event is raised.
void AnalyticsManager::OnPlayerLevelUp(bool) {
    NorvoKit::ScriptableFloat* level = playerLevel.Get();
    // The handle is tested again because the object may have gone since Start, and the method is
    // public and can be called without one.
    if (!level) return;
    const int value = engine::Mathf::RoundHalfEven(level->GetValue());
    Custom("Player_levelup", {P::Int("Level", CurrentLevelNumber())});
    LogEventToBackEnd(Numbered("player_levelup_{0:00}", value), {});
}

void AnalyticsManager::OnUpgradeUnlocked(const std::string& upgradeName) {
    const std::vector<P> values = {P::Text("Upgrade", upgradeName), P::Int("Character", Character())};
    Custom("Upgrade_unlocked", values);
    LogEventToBackEnd("upgrade_unlocked", values);
}

void AnalyticsManager::ItemUpgraded(const std::string& itemName, int level, const std::string& currency) {
    const std::vector<P> values = {P::Text("Name", itemName), P::Int("Level", level), P::Text("Currency", currency)};
    Custom("Item_upgraded", values);
    LogEventToBackEnd("item_upgraded", values);
}

// "Character" is the index given by the caller, here and in the purchase and selection records,
// and need not be the hero selected now.
void AnalyticsManager::CharacterRequirementReached(int characterIndex) {
    const std::vector<P> values = {P::Int("Character", characterIndex)};
    Custom("Character_requirement_reached", values);
    LogEventToBackEnd("character_requirement_reached", values);
}

void AnalyticsManager::CharacterPurchased(int characterIndex, const std::string& currency) {
    const std::vector<P> values = {P::Int("Character", characterIndex), P::Text("Currency", currency)};
    Custom("Character_purchased", values);
    LogEventToBackEnd("character_purchased", values);
}

void AnalyticsManager::CharacterSelected(int characterIndex) {
    const std::vector<P> values = {P::Int("Character", characterIndex)};
    Custom("Character_selected", values);
    LogEventToBackEnd("character_selected", values);
}

void AnalyticsManager::ItemPurchased(const std::string& itemId) {
    const std::vector<P> values = {P::Text("Item", itemId)};
    Custom("Item_purchased", values);
    LogEventToBackEnd("item_purchased", values);
}

void AnalyticsManager::PetPurchased(int petIndex) {
    const std::vector<P> values = {P::Int("Pet", petIndex)};
    Custom("Pet_purchased", values);
    LogEventToBackEnd("pet_purchased", values);
}

// Goes to the publisher as an options report and not through Custom, so it is sent with custom
// events switched off too.
void AnalyticsManager::OnLanguageSwitch(const std::string& lang) {
    if (engine::PublisherSdk* publisher = Publisher()) publisher->ReportOptions("Language selected: " + lang, "Language Select");
    LogEventToBackEnd("language_select", {P::Text("Language", lang)});
}

void AnalyticsManager::OnShopEntered(const std::string& name, const std::string& type) {
    if (engine::PublisherSdk* publisher = Publisher()) publisher->ReportShopEntered(name, "", type);
    LogEventToBackEnd("shop_entered", {P::Text("Name", name), P::Text("Type", type)});
}

void AnalyticsManager::OnUpgrade(const std::string& name, int upgradeNumber) {
    const std::vector<P> values = {P::Text("Upgrade", name), P::Int("Number", upgradeNumber), P::Int("Character", Character())};
    Custom("Player_upgrade", values);
    LogEventToBackEnd("player_upgrade", values);
}

void AnalyticsManager::OnChestCollection(int chestNumber) {
    const std::vector<P> values = {P::Int("Number", chestNumber), P::Int("Character", Character())};
    Custom("Chest_collcted", values);
    LogEventToBackEnd("chest_collected", values);
}

// The minute comes from the caller, here and in OnPlayerRevived; the registered time source is not
// asked.
void AnalyticsManager::OnPlayerKilled(int minute) {
    const std::vector<P> values = {P::Int("Level", CurrentLevelNumber()), P::Int("Minute", minute), P::Int("Character", Character())};
    Custom("Player_killed", values);
    LogEventToBackEnd("player_killed", values);
}

void AnalyticsManager::OnPlayerRevived(int minute) {
    const std::vector<P> values = {P::Int("Level", CurrentLevelNumber()), P::Int("Minute", minute), P::Int("Character", Character())};
    Custom("Player_revived", values);
    LogEventToBackEnd("player_revived", values);
}

void AnalyticsManager::OnDroneSpawned() {
    const std::vector<P> values = {P::Int("Level", CurrentLevelNumber()), P::Int("Character", Character())};
    Custom("Drone_spawned", values);
    LogEventToBackEnd("drone_spawned", values);
}

void AnalyticsManager::OnSettingSwitch(const std::string& settingName, bool state) {
    const std::string onOff = state ? "ON" : "OFF";
    if (engine::PublisherSdk* publisher = Publisher()) publisher->ReportOptions(settingName + " " + onOff, "Settings");
    // Name and state become part of the event name and no parameters are sent: "Music" switched
    // off gives "setting_Music_OFF". Each setting therefore makes two event names, and a renamed
    // setting starts new ones.
    LogEventToBackEnd("setting_" + settingName + "_" + onOff, {});
}

// The registry knows the fields by these texts, which are separate from the C++ names; a renamed
// member can keep its old text.
ENGINE_REGISTER(AnalyticsManager::CustomAttributionEvent) {
    using E = AnalyticsManager::CustomAttributionEvent;
    type.Name("AnalyticsManager.CustomAttributionEvent")
        .Field("EventName", &E::EventName)
        .Field("AndroidKey", &E::AndroidKey, "attribution event token")
        .Field("IOSKey", &E::IOSKey, "attribution event token");
}

ENGINE_REGISTER(AnalyticsManager::CustomAttributionLevelEvent) {
    using E = AnalyticsManager::CustomAttributionLevelEvent;
    type.Name("AnalyticsManager.CustomAttributionLevelEvent").Field("Level", &E::Level).Field("Events", &E::Events);
}

// Lists the settings and the completion event. Run-time state such as backEndInitialized,
// currentLevelAttempt and the listener ids is left out on purpose of use: it is rebuilt in each
// run.
ENGINE_REGISTER(AnalyticsManager) {
    using A = AnalyticsManager;
    type.Name("AnalyticsManager")
        .Base<engine::Component>()
        .Field("logOrlumAnalyticsCustomEvents", &A::logOrlumAnalyticsCustomEvents, "also send the publisher SDK's custom events")
        .Field("selectedCharacterIndex", &A::selectedCharacterIndex, "the selected hero's index")
        .Field("playerLevel", &A::playerLevel, "the player's level; each change sends a level-up record")
        .Field("attributionLevelWavesCompleteEvents", &A::attributionLevelWavesCompleteEvents)
        .Field("playerPrefs_RegisteredUser", &A::playerPrefs_RegisteredUser, "key of the first-launch flag")
        .Field("levelCompleteToken", &A::levelCompleteToken, "attribution token: every level completed")
        .Field("levelCompleteTokens", &A::levelCompleteTokens, "attribution tokens: levels 1 to 5 completed")
        .Field("interstitialToken", &A::interstitialToken, "attribution token: every interstitial")
        .Field("interstitialMilestoneTokens", &A::interstitialMilestoneTokens, "attribution tokens: the 5th to 30th interstitial")
        .Field("rewardedMilestoneTokens", &A::rewardedMilestoneTokens, "attribution tokens: the 3rd, 5th, 10th, 15th, 20th reward")
        .Event("OnBackEndDepCheckComplete", &A::OnBackEndDepCheckComplete);
}
