// Upgrade cards on their own: saved keys, charges, availability and its conditions, what taking
// a card does to its saved number, data resets, the cap test, and the condition listeners a card
// keeps however many level scenes initialise it.

#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "rewards/awards/AwardBadges.h"
#include "tests/game/rewards/awards/AwardsFixture.h"

using awardstest::AwardsTest;
using engine::PlayerPrefs;

namespace {

constexpr const char* kGate2 = R"("conditions": [{"Type": "Run/Gate", "Operation": "GreaterThanOrEqual", "Value": 2}])";

struct Recorder {
    explicit Recorder(Award* card) {
        card->OnBecameAvailable.AddListener([this](Award*) { events.push_back("available"); });
        card->OnBecameUnavailable.AddListener([this](Award*) { events.push_back("unavailable"); });
        card->OnEnabled.AddListener([this](Award*) { events.push_back("enabled"); });
        card->OnDisabled.AddListener([this](Award*) { events.push_back("disabled"); });
        card->OnRewarded.AddListener([this] { events.push_back("rewarded"); });
        card->OnRewardedId.AddListener([this](std::string id) { events.push_back("rewarded " + id); });
        card->OnRewardedSelf.AddListener([this](Award* a) { events.push_back("rewarded self " + a->Name()); });
    }
    std::vector<std::string> events;
};

}  // namespace

TEST_F(AwardsTest, SavedKeysReadTheirDefaultsAndAreWrittenByTheirOwnOperations) {
    AwardUnlocker* card = Card("Speed", R"("enabledByDefault": false, "maxUsageCount": 3, )" + std::string(kGate2));
    EXPECT_FALSE(card->IsUnlockedOrEnabled()) << "nothing saved: the default enabled state";
    card->Init(nullptr);
    EXPECT_FALSE(card->IsEnabled());
    EXPECT_EQ(card->GetUsageCounter(), 3);
    EXPECT_TRUE(card->IsInitialized());
    EXPECT_FALSE(PlayerPrefs::HasKey("Speed_IS_ENABLED_AWARD"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Speed_COUNTER_AWARD"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Speed_UNLOCKED_AWARD"));

    card->SetEnabled(true);
    EXPECT_EQ(PlayerPrefs::GetInt("Speed_IS_ENABLED_AWARD", -1), 1);
    EXPECT_TRUE(card->IsUnlockedOrEnabled());
    Run("Gate")->Set(2);
    EXPECT_EQ(PlayerPrefs::GetInt("Speed_UNLOCKED_AWARD", -1), 1) << "written when the conditions first hold";
    card->Reward();
    EXPECT_EQ(PlayerPrefs::GetInt("Speed_COUNTER_AWARD", -1), 2);
    card->SetEnabled(false);
    EXPECT_EQ(PlayerPrefs::GetInt("Speed_IS_ENABLED_AWARD", -1), 0);
    EXPECT_TRUE(card->IsUnlockedOrEnabled()) << "an unlocked card counts as unlocked whatever its enabled key";

    // The next level scene reads the same state back.
    card->Init(nullptr);
    EXPECT_FALSE(card->IsEnabled());
    EXPECT_TRUE(card->IsUnlocked());
    EXPECT_EQ(card->GetUsageCounter(), 2);
}

TEST_F(AwardsTest, ChargesRunOutAndUnlimitedCardsNeverCountDown) {
    AwardUnlocker* twice = Card("Twice", R"("maxUsageCount": 2)");
    twice->Init(nullptr);
    twice->Reward();
    EXPECT_EQ(PlayerPrefs::GetInt("Twice_COUNTER_AWARD", -9), 1);
    twice->Reward();
    EXPECT_EQ(PlayerPrefs::GetInt("Twice_COUNTER_AWARD", -9), 0);
    twice->Reward();
    EXPECT_EQ(twice->GetUsageCounter(), 0) << "a card without charges keeps its counter at 0";
    EXPECT_EQ(Run("Target")->GetValue(), 3) << "and still applies its effect: Reward checks nothing";

    // Used up: the next scene's Init stops after loading the charges.
    AwardUnlocker* usedUp = Card("UsedUp", R"("maxUsageCount": 2, )" + std::string(kGate2));
    PlayerPrefs::SetInt("UsedUp_COUNTER_AWARD", 0);
    PlayerPrefs::SetInt("UsedUp_UNLOCKED_AWARD", 1);
    usedUp->Init(nullptr);
    EXPECT_FALSE(usedUp->IsInitialized());
    EXPECT_FALSE(usedUp->IsUnlocked()) << "the unlocked flag is not even read";
    EXPECT_EQ(usedUp->ConditionListenerCount(), 0u);
    Run("Gate")->Set(5);
    EXPECT_FALSE(usedUp->IsAvailable());

    AwardUnlocker* unlimited = Card("Unlimited", R"("maxUsageCount": -1)");
    unlimited->Init(nullptr);
    for (int i = 0; i < 3; ++i) unlimited->Reward();
    EXPECT_EQ(unlimited->GetUsageCounter(), -1);
    EXPECT_FALSE(PlayerPrefs::HasKey("Unlimited_COUNTER_AWARD"));
}

TEST_F(AwardsTest, ACardUnlocksOnceItsConditionsHoldAndOnlyWithCanUnmeetTurnsUnavailableAgain) {
    struct Case {
        bool canUnmeet;
        std::vector<std::string> events;
        bool availableAfterDrop;
    } cases[] = {{false, {"available"}, true}, {true, {"available", "unavailable", "available"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.canUnmeet);
        Run("Gate")->Set(0);
        const std::string name = c.canUnmeet ? "Unmeet" : "Sticky";
        AwardUnlocker* card = Card(name, std::string(kGate2) + (c.canUnmeet ? R"(, "canUnmeetConditions": true)" : ""));
        Recorder rec(card);
        card->Init(nullptr);
        EXPECT_FALSE(card->IsAvailable());
        Run("Gate")->Set(2);
        EXPECT_TRUE(card->IsAvailable());
        EXPECT_TRUE(card->IsUnlocked());
        Run("Gate")->Set(1);
        EXPECT_EQ(card->IsAvailable(), !c.canUnmeet);
        Run("Gate")->Set(3);
        EXPECT_EQ(rec.events, c.events);
        EXPECT_EQ(card->IsAvailable(), c.availableAfterDrop);
    }

    // Without conditions a card is available and unlocked at its first Init; the next Init keeps
    // it unlocked but not available (the awards manager counts the unlocked flag).
    AwardUnlocker* free = Card("Free");
    free->Init(nullptr);
    EXPECT_TRUE(free->IsAvailable());
    EXPECT_TRUE(free->IsUnlocked());
    free->Init(nullptr);
    EXPECT_TRUE(free->IsUnlocked());
    EXPECT_FALSE(free->IsAvailable());
}

TEST_F(AwardsTest, ConditionsCompareExactlyAndUnknownRelationsFail) {
    using R = Award::Condition::NumberRelations;
    struct Case {
        R relation;
        float saved, value;
        bool holds;
    } cases[] = {
        {R::Equals, 2, 2, true},          {R::Equals, 1.9999f, 2, false},  {R::GreaterThan, 2, 2, false},
        {R::GreaterThan, 2.5f, 2, true},  {R::LessThan, 1, 2, true},       {R::LessThan, 2, 2, false},
        {R::GreaterThanOrEqual, 2, 2, true}, {R::LessThanOrEqual, 2, 2, true}, {R::LessThanOrEqual, 3, 2, false},
        {static_cast<R>(7), 2, 2, false},
    };
    for (const Case& c : cases) {
        Award::Condition condition{Run("Gate"), c.relation, c.value};
        Run("Gate")->Set(c.saved);
        EXPECT_EQ(condition.Check(), c.holds) << static_cast<int>(c.relation) << " " << c.saved;
    }
    EXPECT_FALSE((Award::Condition{{}, R::Equals, 0}.Check())) << "no saved number";
}

TEST_F(AwardsTest, AnUnlockerAddsMultipliesOrSetsItsTargetAndAlwaysAnnouncesIt) {
    using O = AwardUnlocker::Operation;
    struct Case {
        O op;
        float start, value, expected;
        bool target;
    } cases[] = {
        {O::Add, 5, 2, 7, true},  {O::Add, 5, -2, 3, true},     {O::Add, 5, 0, 5, true},  {O::Multiply, 0, 3, 0, true},
        {O::Multiply, 4, 1.5f, 6, true}, {O::Set, 9, 2, 2, true}, {O::Set, 9, 2, 9, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        AwardUnlocker* card = Card("Op" + std::to_string(++n), c.target ? "" : R"("targetAwardSF": null)");
        card->unlockOperation = c.op;
        card->unlockValue = c.value;
        card->Init(nullptr);
        Run("Target")->Set(c.start);
        int changes = 0, unlocked = 0;
        auto changeId = Run("Target")->OnChange.AddListener([&](bool hidden) {
            ++changes;
            EXPECT_FALSE(hidden);
        });
        card->OnUnlocked.AddListener([&] { ++unlocked; });
        card->Reward();
        Run("Target")->OnChange.RemoveListener(changeId);
        EXPECT_EQ(Run("Target")->GetValue(), c.expected);
        EXPECT_EQ(unlocked, 1);
        EXPECT_EQ(changes, c.target && !(c.op == O::Add && c.value == 0) ? 1 : 0);
    }

    // The rewarded events follow the effect, in order, naming the card.
    AwardUnlocker* card = Card("Named");
    Recorder rec(card);
    card->Init(nullptr);
    rec.events.clear();
    card->Reward();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"rewarded", "rewarded Named", "rewarded self Named"}));
}

TEST_F(AwardsTest, ADataResetRestoresChargesAndClearsUnlockingButKeepsTheEnabledKey) {
    AwardUnlocker* a = Card("A", R"("maxUsageCount": 2)");
    AwardUnlocker* b = Card("B", R"("maxUsageCount": -1, "enabledByDefault": false)");
    WriteCategory("Stats", {"A", "B"});
    a->Init(Category("Stats"));
    b->Init(Category("Stats"));
    b->SetEnabled(true);
    a->Reward();
    ASSERT_TRUE(a->IsUnlocked() && a->IsAvailable());
    int resets = 0;
    a->OnSavedDataReset.AddListener([&] { ++resets; });

    Category("Stats")->ResetData();
    EXPECT_EQ(resets, 1) << "the category resets each card through the asset's reset";
    EXPECT_EQ(a->GetUsageCounter(), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("A_COUNTER_AWARD", -9), 2);
    EXPECT_FALSE(a->IsUnlocked());
    EXPECT_EQ(PlayerPrefs::GetInt("A_UNLOCKED_AWARD", -9), 0);
    EXPECT_FALSE(a->IsAvailable());
    EXPECT_EQ(PlayerPrefs::GetInt("B_COUNTER_AWARD", -9), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("B_IS_ENABLED_AWARD", -9), 1) << "the enabled key stays";
    EXPECT_TRUE(b->IsEnabled());
}

TEST_F(AwardsTest, TheCapTestReadsTheSharedCounterAgainstItsCap) {
    AwardUnlocker* free = Card("NoCounter");
    AwardUnlocker* capped = Card("Capped", R"("capCounterSF": "Run/Cap")");
    AwardUnlocker* uncapped = Card("OnUncapped", R"("capCounterSF": "Run/Uncapped")");
    EXPECT_TRUE(free->IsCapConditionMet());
    EXPECT_FALSE(uncapped->IsCapConditionMet()) << "a counter without a cap reads a cap of 0";
    EXPECT_TRUE(capped->IsCapConditionMet());
    capped->Reward();
    EXPECT_EQ(Run("Cap")->GetValue(), 1) << "taking a card counts on its shared counter";
    EXPECT_TRUE(capped->IsCapConditionMet());
    capped->Reward();
    EXPECT_FALSE(capped->IsCapConditionMet());
}

TEST_F(AwardsTest, ACardKeepsOneSetOfConditionListenersHoweverOftenItIsInitialisedOrEnabled) {
    AwardUnlocker* card = Card("Watcher", R"("conditions": [
        {"Type": "Run/Gate", "Operation": "GreaterThan", "Value": 5},
        {"Type": "Run/Target", "Operation": "GreaterThanOrEqual", "Value": 0}])");
    for (int scene = 0; scene < 3; ++scene) card->Init(nullptr);
    card->SetEnabled(true);  // already enabled
    EXPECT_EQ(card->ConditionListenerCount(), 2u);
    EXPECT_EQ(Run("Gate")->OnChange.ListenerCount(), 1u);
    EXPECT_EQ(Run("Target")->OnChange.ListenerCount(), 1u);
    Recorder rec(card);
    Run("Gate")->Set(6);
    EXPECT_EQ(rec.events, std::vector<std::string>{"available"}) << "one re-check per change";

    card->SetEnabled(false);
    EXPECT_EQ(Run("Gate")->OnChange.ListenerCount(), 0u);
    card->SetEnabled(true);
    card->Init(nullptr);
    EXPECT_EQ(Run("Gate")->OnChange.ListenerCount(), 1u);
    card->OnDisable();  // the store releases the card
    EXPECT_EQ(Run("Gate")->OnChange.ListenerCount(), 0u);
}

TEST_F(AwardsTest, TheFirstBadgeMapOfASceneIsSharedUntilItIsGone) {
    rt.WriteResource("Badges.template.json", R"({"root": {"name": "Badges", "components": [{"type": "AwardBadges",
      "badgeValues": [{"Badge": "Damage", "Icon": "BadgeDamage", "SlotBg": "SlotDamage"}]}]}})");
    rt.WriteResource("Other.template.json", R"({"root": {"name": "Other", "components": [{"type": "AwardBadges",
      "badgeValues": [{"Badge": "Damage", "Icon": "OtherIcon", "SlotBg": "OtherBg"}]}]}})");
    engine::GameObject* first = engine::Instantiate(engine::Resources::LoadTemplate("Badges"));
    engine::Instantiate(engine::Resources::LoadTemplate("Other"));
    ASSERT_NE(AwardBadges::Instance.Get(), nullptr);
    EXPECT_EQ(AwardBadges::Instance->GetBadgeIcon(Badges::Damage), "BadgeDamage") << "the first one stays";
    EXPECT_EQ(AwardBadges::Instance->GetBadgeSlotBg(Badges::Damage), "SlotDamage");
    EXPECT_EQ(AwardBadges::Instance->GetBadgeIcon(Badges::Speed), "") << "a badge without a record has no image";
    engine::World::Current()->Destroy(first);
    rt.Frames(1);
    EXPECT_EQ(AwardBadges::Instance.Get(), nullptr) << "a handle: once its scene is gone the map reads as none";
    engine::Instantiate(engine::Resources::LoadTemplate("Other"));
    EXPECT_EQ(AwardBadges::Instance->GetBadgeIcon(Badges::Damage), "OtherIcon");
}
