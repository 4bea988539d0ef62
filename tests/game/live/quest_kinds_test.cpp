// The quest kinds: which changes a change quest counts, its cap and truncation; the watched
// number's reset; target values that land or jump over, and one already reached at activation;
// the description placeholders; event quests bound to a trigger, while inactive, and unbound.

#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "live/quests/EventTrigger.h"
#include "tests/game/live/QuestsFixture.h"

using namespace NorvoKit::Quests;
using engine::PlayerPrefs;

namespace {

// The balance starts at 100, which the tests rely on: it covers each deduction, and it is the
// value that meets a target of 100 straight away.
class QuestKinds : public QuestsTest {
protected:
    QuestKinds() {
        coins = Number("Coins", 100);
        Number("Gems");
    }
    NorvoKit::ScriptableFloat* coins;
};

// The cases share one coin balance that carries over from row to row, which does no harm because a
// change quest counts movements and not the balance. Each row gets its own quest id, so its saved
// count cannot leak into the next.
TEST_F(QuestKinds, AChangeQuestCountsItsDirectionUpToTheRequirement) {
    struct Case {
        const char* track;
        float required;
        std::vector<float> changes;  // positive adds, negative deducts
        int counted;
        bool completed;
    };
    // In the "Decrease" row the 20 is ignored and 30 + 5 gives 35, short of 50. In the first 12.7
    // row, 5 + 9 makes 14, which is capped at 12 and completes.
    const Case cases[] = {
        {"Increase", 50, {20, -30, 10}, 30, false},   // deducts ignored
        {"Decrease", 50, {20, -30, -5}, 35, false},   // spending counts up
        {"Both", 50, {-30, 20}, 50, true},            // 30 spent and 20 earned
        {"Increase", 10, {25}, 10, true},             // capped at the requirement
        {"Increase", 12.7f, {5, 9}, 12, true},        // the requirement is cut to 12
        {"Increase", 12.7f, {5, 6.9f}, 11, false},    // each change counts cut to a whole number
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string id = "q" + std::to_string(i++);
        ChangeQuest(id, "Coins", c.required, c.track);
        auto q = QuestCopy<QuestSFChange>(id);
        q->Enable();
        q->Activate();
        // Deduct takes a positive amount, so a negative entry is negated before the call.
        for (float v : c.changes)
            if (v > 0) coins->Add(v);
            else coins->Deduct(-v);
        EXPECT_EQ(q->CurrentChange(), c.counted) << id << " " << c.track;
        EXPECT_EQ(q->IsCompleted(), c.completed) << id;
        // The count is read from the store although the test never calls Save, so the quest must
        // write it as the changes arrive.
        EXPECT_EQ(PlayerPrefs::GetInt("cat_" + id + "_MadeChange"), c.counted) << "saved with every change";
        const int before = q->CurrentChange();
        coins->Add(100);
        // Only completed rows are checked after the extra 100 coins; an unfinished "Increase"
        // quest would rightly go on counting.
        if (c.completed) {
            EXPECT_EQ(q->CurrentChange(), before) << id << ": a completed quest stops counting";
        }
    }
}

TEST_F(QuestKinds, ResettingTheWatchedNumbersDataStartsTheCountOverAndAnInactiveQuestHearsNothing) {
    ChangeQuest("q", "Coins", 50);
    auto q = QuestCopy<QuestSFChange>("q");
    q->Enable();
    // Enabling alone does not start the count; these 10 coins come before Activate and are never
    // made up for.
    coins->Add(10);
    EXPECT_EQ(q->CurrentChange(), 0) << "not active yet";
    q->Activate();
    coins->Add(10);
    // The count stood at 10 here. Resetting the number puts it back to 0 without deactivating the
    // quest, so the next 10 coins count again.
    coins->ResetData();
    EXPECT_EQ(q->CurrentChange(), 0);
    // The default of -1 tells a saved 0 from a key that was never written.
    EXPECT_EQ(PlayerPrefs::GetInt("cat_q_MadeChange", -1), 0);
    coins->Add(10);
    q->Deactivate();
    coins->Add(10);
    // Only the 10 added between the reset and Deactivate count; hearing the last Add too would
    // give 20.
    EXPECT_EQ(q->CurrentChange(), 10);

    // A second copy with the same id shares the saved keys, so the count of 10 is back after
    // Enable, without an Activate.
    auto again = QuestCopy<QuestSFChange>("q");  // the next launch
    again->Enable();
    EXPECT_EQ(again->CurrentChange(), 10);
}

// Both sides are compared as whole numbers, so a target of 1000.5 is met by values from 1000 up to
// just under 1001. The [TARGET_VALUE] placeholder still shows the uncut 1000.5.
TEST_F(QuestKinds, ATargetValueCompletesOnlyWhenTheWholeValueLandsOnIt) {
    WriteQuest("t", "QuestSFTargetValue", R"("floatChange": {"type": "Test/Coins", "amount": 1000.5},
        "description": "Hold [TARGET_VALUE] coins", "descriptionLoc": {}, "progressType": "XOutOfY")");
    coins->Set(990);
    auto q = QuestCopy<QuestSFTargetValue>("t");
    q->Enable();
    q->Activate();
    EXPECT_EQ(q->GetDescription(), "Hold 1000.5 coins");
    EXPECT_EQ(q->CurrentValue(), 990);
    EXPECT_EQ(q->RequiredValue(), 1000);
    // Going from 990 to 1010 passes the target, but only the value after each change is compared,
    // so nothing completes.
    coins->Set(1010);
    EXPECT_FALSE(q->IsCompleted()) << "jumped over";
    coins->Set(1000.9f);
    EXPECT_TRUE(q->IsCompleted()) << "1000.9 is 1000 as a whole number";
    coins->Set(1000);
    EXPECT_TRUE(q->IsCompleted());
    // No maxUsageCount is given, so the usage is unlimited and the completion leaves the -1 as it
    // is.
    EXPECT_EQ(q->RemainingUsageCount(), -1);
}

// Coins already stand at the target of 100, so no change is needed to complete the quest.
TEST_F(QuestKinds, ATargetAlreadyReachedCompletesInsideTheActivationAndStopsListening) {
    WriteQuest("t", "QuestSFTargetValue", R"("floatChange": {"type": "Test/Coins", "amount": 100}, "maxUsageCount": 2)");
    auto q = QuestCopy<QuestSFTargetValue>("t");
    q->Enable();
    std::string events;
    q->OnCompleted.AddListener([&](Quest*) { events += 'C'; });
    // Listeners of OnActivated run after those of OnCompleted here, so they can meet a quest that
    // is already finished and inactive again.
    q->OnActivated.AddListener([&](Quest*) { events += 'A'; });
    q->Activate();
    EXPECT_EQ(events, "CA") << "completed while activating";
    EXPECT_FALSE(q->IsActivated());
    const size_t listeners = coins->OnChange.ListenerCount();
    // Leaving the target and landing on it again would complete a listening quest a second time,
    // adding a 'C' and taking the remaining usage from 1 to 0.
    coins->Set(50);
    coins->Set(100);
    EXPECT_EQ(events, "CA");
    EXPECT_EQ(q->RemainingUsageCount(), 1);
    EXPECT_EQ(coins->OnChange.ListenerCount(), listeners);
}

TEST_F(QuestKinds, ValuePlaceholdersShowTheWholeRequirement) {
    // The x delimiter is needed because the text holds a parenthesis followed by a quote, which
    // would end a plain raw string early. Both placeholders in the text are replaced, not just the
    // first.
    ChangeQuest("c", "Coins", 12.7f, "Increase", R"x("description": "Collect {VALUE} coins ({VALUE})")x");
    WriteQuest("t", "QuestSFTargetValue", R"("floatChange": {"type": "Test/Coins", "amount": 250.9}, "description": "Reach {VALUE}")");
    WriteQuest("e", "QuestListenToEvent", R"("description": "Unlock {VALUE}")");
    EXPECT_EQ(QuestCopy<QuestSFChange>("c")->GetDisplayedDescription(), "Collect 12 coins (12)");
    EXPECT_EQ(QuestCopy<QuestSFTargetValue>("t")->GetDisplayedDescription(), "Reach 250");
    // An event quest has no required number, so its placeholder stays in the text untouched.
    EXPECT_EQ(QuestCopy<QuestListenToEvent>("e")->GetDisplayedDescription(), "Unlock {VALUE}");
}

TEST_F(QuestKinds, AnEventQuestCompletesOnTheFirstTriggerWhileActive) {
    rt.WriteResource("Test/Trigger.asset.json", R"({"type": "NorvoKit.Quests.EventTrigger"})");
    // The test fires the same loaded asset that the quest names as its Target; a private copy of
    // the trigger would never reach the quest.
    auto* trigger = engine::Resources::Load<EventTrigger>("Test/Trigger");
    WriteQuest("e", "QuestListenToEvent",
               R"("listenToEvent": {"Target": "Test/Trigger", "EventName": "OnTriggered", "selectedType": "Void"}, "maxUsageCount": 5)");
    // The target exists but has no event called OnMissing, so the quest stays unbound, yet it can
    // still be enabled and activated.
    WriteQuest("unbound", "QuestListenToEvent",
               R"("listenToEvent": {"Target": "Test/Trigger", "EventName": "OnMissing", "selectedType": "Void"})");
    auto q = QuestCopy<QuestListenToEvent>("e");
    auto unbound = QuestCopy<QuestListenToEvent>("unbound");
    EXPECT_TRUE(q->IsBound()) << "the copy binds to the shared trigger asset";
    EXPECT_FALSE(unbound->IsBound());
    q->Enable();
    unbound->Enable();
    trigger->TriggerEvent();
    EXPECT_FALSE(q->IsCompleted()) << "a trigger while inactive is lost";
    q->Activate();
    // The unbound quest is activated as well, so its failure to complete comes from the missing
    // binding and not from being inactive.
    unbound->Activate();
    trigger->TriggerEvent();
    EXPECT_TRUE(q->IsCompleted());
    EXPECT_FALSE(unbound->IsCompleted());
    trigger->TriggerEvent();
    // One completion takes the usage from 5 to 4; had the last trigger counted too, it would be 3.
    EXPECT_EQ(q->RemainingUsageCount(), 4) << "completed once; it stopped listening";
}

}  // namespace
