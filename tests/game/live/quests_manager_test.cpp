// The quests manager: copies of its categories, a category activated while available and
// deactivated (keeping its unclaimed quests) when not, a completed category kept off, the tick
// on real time while the game is stopped, saving on pause and reloading on resume, and a later
// copy of the quest system retiring itself.

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/core/TimeMachine.h"
#include "live/quests/QuestsManager.h"
#include "tests/game/live/QuestsFixture.h"

using namespace NorvoKit::Quests;
using engine::PlayerPrefs;
using Ids = std::vector<std::string>;

namespace {

// Fixture around a real QuestsManager: the constructor writes the quests and three categories (a
// five-second timed one, one gated on Level, one that can be completed for good), and Make builds
// a manager that holds the ones a test names.
class Manager : public QuestsTest {
protected:
    Manager() {
        kills = Number("Kills");
        level = Number("Level", 1);
        Number("Gems");
        for (const char* id : {"a", "b", "c"}) ChangeQuest(id, "Kills", 2);
        ChangeQuest("once", "Kills", 1, "Increase", R"("maxUsageCount": 1)");
        WriteCategory("day", "TimingQuestsCategory", {"a", "b", "c"}, R"("categoryDuration": {"seconds": 5})");
        // Level starts at 1 and the gate asks for at least 2, so this category begins unavailable.
        // canUnmeetConditions lets it become unavailable again when Level falls back.
        WriteCategory("gated", "QuestsCategory", {"a", "b"}, R"("maxActiveQuestsCount": 2, "ConditionsHandler": {"canUnmeetConditions": true,
            "containers": [{"conditions": [{"floatChange": {"type": "Test/Level", "amount": 2}, "operation": "GreaterThanOrEqual"}]}]})");
        WriteCategory("one", "QuestsCategory", {"once"}, R"("maxActiveQuestsCount": 1)");
    }
    ~Manager() override {
        // The time scale controls and the manager's Instance are static and outlive the fixture: a
        // scale of 0 or a leftover manager would reach the next test.
        NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
        QuestsManager::Instance.Reset();
    }
    // Takes the categories as ready JSON text, quoted paths and all, and writes them into a
    // template before instantiating it. One frame is run by default so that the manager has
    // started; without it the caller sees the object as it stands before that frame.
    QuestsManager* Make(const std::string& categories, bool keep = false, bool runFrame = true) {
        rt.WriteResource("QuestSystem.template.json", R"({"root": {"name": "QuestSystem", "components": [
            {"type": "NorvoKit.Quests.QuestsManager", "keepThroughSceneLoads": )" + std::string(keep ? "true" : "false") +
                                                         R"(, "categories": [)" + categories + "]}]}}");
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate("QuestSystem"));
        if (runFrame) rt.Frames(1);
        return o ? o->GetComponent<QuestsManager>() : nullptr;
    }
    QuestsCategory* Category(QuestsManager* m, size_t i) { return m->GetCategories()[i].Get(); }
    NorvoKit::ScriptableFloat *kills, *level;
};

TEST_F(Manager, ACategoryIsActiveOnlyWhileAvailableAndKeepsItsUnclaimedQuests) {
    QuestsManager* m = Make(R"("Quests/Test/gated")");
    ASSERT_NE(m, nullptr);
    QuestsCategory* gated = Category(m, 0);
    EXPECT_NE(gated, engine::Resources::Load<QuestsCategory>("Quests/Test/gated")) << "a copy";
    EXPECT_FALSE(gated->IsActivated());
    EXPECT_TRUE(m->activeCategories.empty());
    level->Set(2);
    EXPECT_TRUE(gated->IsActivated());
    EXPECT_EQ(ActiveIds(*gated), (Ids{"a", "b"}));
    // a completes first and is already in front, then b moves before it, hence b, a below.
    kills->Add(2);  // both done, unclaimed
    level->Set(1);
    EXPECT_FALSE(gated->IsActivated());
    EXPECT_EQ(ActiveIds(*gated), (Ids{"b", "a"})) << "completed and unclaimed quests stay for the player";
    EXPECT_TRUE(m->HasUnclaimedRewards());
    EXPECT_EQ(m->unavailableCategories.size(), 1u);
}

TEST_F(Manager, ACompletedCategoryIsNotActivatedAgain) {
    QuestsManager* m = Make(R"("Quests/Test/one")");
    QuestsCategory* one = Category(m, 0);
    kills->Add(1);
    ASSERT_TRUE(one->IsCompleted());
    // Both calls are made by hand: the category has to be off first, or the last checks could not
    // tell a refused activation from one that had never ended.
    m->DeactivateCategory(one);
    m->OnCategoryBecameAvailable(one);
    EXPECT_FALSE(one->IsActivated());
    EXPECT_TRUE(m->activeCategories.empty());
}

TEST_F(Manager, TimedCategoriesTickOnRealTimeWhileTheGameIsStopped) {
    QuestsManager* m = Make(R"("Quests/Test/day")");
    auto* day = dynamic_cast<TimingQuestsCategory*>(Category(m, 0));
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->GetRemainingTime().count(), 4) << "the first tick runs at enabling";
    NorvoKit::TimeMachine::SetTimeScale("test", 0);
    rt.Frames(61);
    EXPECT_EQ(day->GetRemainingTime().count(), 3);
    // 188 frames are a little over 3 real seconds: 3, 2, 1, then the tick that ends the period and
    // puts it back to 5.
    rt.Frames(3 * 61 + 5);  // a real second is 60 or 61 frames of 1/60 s
    EXPECT_EQ(day->GetRemainingTime().count(), 5) << "the period ended and a new one began";
}

TEST_F(Manager, PauseSavesAndResumeReloads) {
    QuestsManager* m = Make(R"("Quests/Test/day")");
    auto* day = dynamic_cast<TimingQuestsCategory*>(Category(m, 0));
    Quest* a = Find(*day, "a");
    ASSERT_TRUE(a->IsActivated());
    kills->Add(1);
    engine::Application::NotifyPause(true);
    EXPECT_EQ(PlayerPrefs::GetInt("day_a_MadeChange"), 1);
    // The save is changed behind the running quest's back, so the final 0 can only come from a
    // reload, not from the 1 the quest had in memory.
    PlayerPrefs::SetInt("day_a_MadeChange", 0);  // what the store holds wins on resume
    engine::Application::NotifyPause(false);
    EXPECT_EQ(dynamic_cast<QuestSFChange*>(a)->CurrentChange(), 0);
}

TEST_F(Manager, ALaterCopyOfTheQuestSystemRetiresAndTheFirstGoesOn) {
    QuestsManager* first = Make(R"("Quests/Test/day")", true);
    ASSERT_EQ(QuestsManager::Instance.Get(), first);
    EXPECT_EQ(first->GetGameObject()->SceneId(), engine::GameObject::kSurvivesLoads);
    // No frame is run here, because the second copy is destroyed at the end of its first one. The
    // pointer may be used only until rt.Frames(1) below.
    QuestsManager* second = Make(R"("Quests/Test/day")", true, false);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsRetired());
    EXPECT_EQ(Category(second, 0), engine::Resources::Load<QuestsCategory>("Quests/Test/day")) << "it made no copies";
    EXPECT_FALSE(second->GetGameObject()->ActiveSelf());
    rt.Frames(1);  // removed at the end of the frame
    EXPECT_EQ(rt.World().FindObjectsOfType<QuestsManager>(true).size(), 1u);
    EXPECT_EQ(QuestsManager::Instance.Get(), first);
}

}  // namespace
