// The quest base: saved defaults and the exactly-1 flags, the usage limit and the order of a
// completion's events, the lock check with and without unmeetable conditions, claims and frozen
// award equations, the reset's limits, and log lines only behind the manager's flag.

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "live/quests/QuestsManager.h"
#include "tests/game/live/QuestsFixture.h"

using namespace NorvoKit::Quests;
using engine::PlayerPrefs;

namespace {

// Level starts at 1, which keeps a condition of "at least 3" unmet at first and makes the award
// equation give 15. Change quests watch Kills, and awards are paid into Gems.
class QuestModel : public QuestsTest {
protected:
    QuestModel() {
        kills = Number("Kills");
        gems = Number("Gems");
        level = Number("Level", 1);
    }
    // Records the events of a quest as letters: U unlocked, L locked, A activated, D deactivated,
    // C completed, R awards claimed.
    void Record(Quest& q) {
        q.OnUnlocked.AddListener([this](Quest*) { events += 'U'; });
        q.OnLocked.AddListener([this](Quest*) { events += 'L'; });
        q.OnActivated.AddListener([this](Quest*) { events += 'A'; });
        q.OnDeactivated.AddListener([this](Quest*) { events += 'D'; });
        q.OnCompleted.AddListener([this](Quest*) { events += 'C'; });
        q.OnAwardsClaimed.AddListener([this](Quest*) { events += 'R'; });
    }
    NorvoKit::ScriptableFloat *kills, *gems, *level;
    std::string events;
};

TEST_F(QuestModel, SavedDefaultsAndFlagsThatReadTrueOnlyAtOne) {
    ChangeQuest("once", "Kills", 3, "Increase", R"("maxUsageCount": 1)");
    ChangeQuest("always", "Kills", 3);
    auto once = QuestCopy<QuestSFChange>("once");
    auto always = QuestCopy<QuestSFChange>("always");
    // Nothing is saved for these ids yet, so Load falls back to the defaults: the usage comes from
    // maxUsageCount, with 0 turned into -1.
    once->Load();
    always->Load();
    EXPECT_EQ(once->RemainingUsageCount(), 1);
    EXPECT_EQ(always->RemainingUsageCount(), -1) << "0 means without limit";
    EXPECT_TRUE(once->IsEnabled());
    EXPECT_TRUE(always->IsEnabled());
    EXPECT_FALSE(once->IsActivated() || once->IsCompleted() || once->IsRewarded() || once->IsUnlocked());

    // The values go straight into the store, behind the quest's back, and take effect only with
    // the next Load.
    PlayerPrefs::SetInt("cat_once_IsCompleted", 2);
    PlayerPrefs::SetInt("cat_once_IsRewarded", 1);
    PlayerPrefs::SetInt("cat_once_RemainingUsageCount", 0);
    once->Load();
    EXPECT_FALSE(once->IsCompleted()) << "2 is not true";
    EXPECT_TRUE(once->IsRewarded());
    // With 0 usages left the quest loads as disabled, while -1 above counts as enabled.
    EXPECT_FALSE(once->IsEnabled()) << "no usage left";

    once->Save();
    // Save writes the flag as the quest understood it, so the stored 2 becomes 0. The default of
    // -1 proves that the zeros below were really written.
    EXPECT_EQ(PlayerPrefs::GetInt("cat_once_IsCompleted", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("cat_once_IsActivated", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("cat_once_IsUnlocked", -1), 0);
}

// One Add of 2 completes both quests, so the only difference between them is whether a usage is
// left afterwards: 1 - 1 = 0 disables and locks the first, 2 - 1 = 1 keeps the second enabled.
TEST_F(QuestModel, ACompletionUsesOneUsageAndRaisesItsEventsInOrder) {
    ChangeQuest("once", "Kills", 2, "Increase", R"("maxUsageCount": 1)");
    ChangeQuest("twice", "Kills", 2, "Increase", R"("maxUsageCount": 2)");
    auto once = QuestCopy<QuestSFChange>("once");
    auto twice = QuestCopy<QuestSFChange>("twice");
    once->Enable();
    twice->Enable();
    EXPECT_TRUE(once->IsUnlocked()) << "no conditions pass";
    // Recording starts after Enable, which has already unlocked the quest, so the expected string
    // has no U.
    Record(*once);
    once->Activate();
    twice->Activate();
    kills->Add(2);
    // A listener of OnCompleted therefore finds the quest already inactive and, on its last usage,
    // locked.
    EXPECT_EQ(events, "ADLC") << "deactivated, then locked (usage ran out), then completed";
    EXPECT_EQ(once->RemainingUsageCount(), 0);
    EXPECT_FALSE(once->IsEnabled());
    EXPECT_FALSE(once->IsActivated());
    EXPECT_TRUE(once->IsCompleted());
    EXPECT_EQ(twice->RemainingUsageCount(), 1);
    EXPECT_TRUE(twice->IsEnabled());
    events.clear();
    // The quest is locked already, yet OnLocked is raised again, so its listeners must bear
    // repeated calls.
    once->CheckLock(false);
    EXPECT_EQ(events, "L") << "a used-up quest reports itself locked on every check";
    EXPECT_EQ(PlayerPrefs::GetInt("cat_once_RemainingUsageCount"), 0);
}

TEST_F(QuestModel, TheLockFollowsItsConditionsOnlyWhileTheyMayBeUnmet) {
    // The %s is not for a format call; withFlag below puts the word true or false in its place, on
    // a copy, so the text can be used twice.
    const std::string conditions = R"("conditionHandler": {"canUnmeetConditions": %s, "containers": [{"conditions": [
        {"floatChange": {"type": "Test/Level", "amount": 3}, "operation": "GreaterThanOrEqual"}]}]})";
    auto withFlag = [&](const char* flag) {
        std::string c = conditions;
        c.replace(c.find("%s"), 2, flag);
        return c;
    };
    ChangeQuest("sticky", "Kills", 2, "Increase", withFlag("false"));
    ChangeQuest("loose", "Kills", 2, "Increase", withFlag("true"));
    auto sticky = QuestCopy<QuestSFChange>("sticky");
    auto loose = QuestCopy<QuestSFChange>("loose");
    sticky->Enable();
    loose->Enable();
    // Only the quest that may lock again is recorded, and after Enable, so the string holds just
    // the two changes of Level.
    Record(*loose);
    EXPECT_FALSE(sticky->IsUnlocked());
    EXPECT_FALSE(loose->IsUnlocked());
    // Level goes from 1 to 3, which just meets "greater than or equal to 3"; the quests react to
    // the number itself, with no CheckLock call from the test.
    level->Set(3);
    EXPECT_TRUE(sticky->IsUnlocked());
    EXPECT_TRUE(loose->IsUnlocked());
    EXPECT_EQ(PlayerPrefs::GetInt("cat_sticky_IsUnlocked"), 1) << "a change of the lock is saved";
    level->Set(2);
    EXPECT_TRUE(sticky->IsUnlocked()) << "met once, met for good";
    EXPECT_FALSE(loose->IsUnlocked());
    EXPECT_EQ(events, "UL");
    loose->Disable();
    // A level of 5 would meet the condition, so the quest staying locked shows that Disable
    // stopped it from listening.
    level->Set(5);
    EXPECT_FALSE(loose->IsUnlocked()) << "a disabled quest no longer follows its numbers";
}

// The first award is worth 10 + 5 x Level and the second a fixed 2. Activation saves the first at
// Level 1, so it is offered as 15 whatever the level does later.
TEST_F(QuestModel, ClaimsAddEachTimeWithTheAwardFrozenAtActivation) {
    WriteQuest("eq", "QuestSFChange", R"("floatChange": {"type": "Test/Kills", "amount": 1},
        "awards": [{"type": "Test/Gems", "linkToEquationSF": true, "equationSF": {"type": "Test/Level",
                    "equation": {"startValue": 10, "direction": "Increasing", "coefficient": 5, "power": 1}}},
                   {"type": "Test/Gems", "amount": 2}])");
    auto q = QuestCopy<QuestSFChange>("eq");
    q->Enable();
    q->Activate();
    EXPECT_TRUE(PlayerPrefs::HasKey("cat_eq_Award_0_Level")) << "the award's amount is frozen for its controller";
    // At level 4 the live amount is 30, so the first claim can tell the frozen 15 from it.
    level->Set(4);  // the player grows while the quest runs
    kills->Add(1);
    ASSERT_TRUE(q->IsCompleted());
    Record(*q);
    q->ClaimAwards(true);
    EXPECT_FLOAT_EQ(gems->GetValue(), 15 + 2) << "the amount when offered: 10 + 5 x 1";
    EXPECT_TRUE(q->IsRewarded());
    EXPECT_FALSE(PlayerPrefs::HasKey("cat_eq_Award_0_Level")) << "forgotten after the claim";
    // The claim does not refuse a quest that is already rewarded, so a caller that wants a single
    // payment has to check IsRewarded first. The frozen amount is gone by now, which is why 30 + 2
    // is added to the 17.
    q->ClaimAwards(true);
    EXPECT_FLOAT_EQ(gems->GetValue(), 17 + 30 + 2) << "each call pays, now at the live value (10 + 5 x 4)";
    EXPECT_EQ(events, "RR");
}

// The completion takes the usage from 3 to 2 and the reset does not give it back, so resetting
// cannot get around the usage limit.
TEST_F(QuestModel, AResetOffersTheQuestAgainButKeepsTheLockAndTheUsageLeft) {
    ChangeQuest("q", "Kills", 2, "Increase", R"("maxUsageCount": 3)");
    auto q = QuestCopy<QuestSFChange>("q");
    q->Enable();
    q->Activate();
    kills->Add(2);
    q->ClaimAwards(false);
    q->ResetSavedData();
    EXPECT_FALSE(q->IsActivated() || q->IsCompleted() || q->IsRewarded());
    EXPECT_EQ(q->CurrentChange(), 0);
    EXPECT_TRUE(q->IsUnlocked());
    EXPECT_EQ(q->RemainingUsageCount(), 2);
    // The reset reaches the store as well: the default of -1 would show if the keys had merely
    // been deleted.
    EXPECT_EQ(PlayerPrefs::GetInt("cat_q_IsRewarded", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("cat_q_MadeChange", -1), 0);
}

TEST_F(QuestModel, LogLinesOnlyWithTheManagersQuestFlag) {
    ChangeQuest("q", "Kills", 2);
    engine::GameObject* host = rt.World().CreateObject("Quests", nullptr, false);
    auto* manager = host->AddComponent<QuestsManager>();
    // The field is set before the object becomes active, so activation already finds it false.
    manager->keepThroughSceneLoads = false;
    host->SetActive(true);
    // The clone is set up by hand because Initialize has to receive this manager, whose flag
    // decides about the log lines, and "daily", which appears in them.
    auto q = engine::Resources::Load<Quest>("Quests/Test/q")->CloneAs<QuestSFChange>();
    // Lines logged during the setup are dropped, so the empty check covers only Initialize and
    // Activate.
    log.Clear();
    q->Initialize("daily", manager);
    q->Activate();
    EXPECT_TRUE(Messages().empty());
    // Turning the flag on after Initialize is enough, so the quest asks the manager when it logs
    // and keeps no copy of the flag.
    manager->showQuestLogs = true;
    q->Deactivate();
    // Deactivate also saves the quest, so one call gives both lines; Contains leaves their order
    // and other lines open.
    EXPECT_THAT(Messages(), ::testing::Contains("<Color=cyan>Quests System : </color>Quest : \"daily\"-\"q\" is Saved."));
    EXPECT_THAT(Messages(), ::testing::Contains("<Color=cyan>Quests System : </color>Quest : \"daily\"-\"q\" is Deactivated."));
}

}  // namespace
