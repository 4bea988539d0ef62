// Awards by experience: at the hero's death or the level's completion the cards whose thresholds
// the experience reaches are enabled and shown one by one over a stopped game; the level's fail or
// win display follows the last confirm, once.

#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "kit/progression/GameManager.h"
#include "kit/progression/ProgressManager.h"
#include "rewards/awards/AwardsExpUnlocker.h"
#include "tests/game/rewards/awards/AwardsFixture.h"

namespace {

// The panel reports nothing back to its caller, so the fixture listens to both displays and writes
// their names into one list. Comparing the whole list checks which display came, how many times
// and in what order.
class ExpUnlockerTest : public awardstest::AwardsTest {
protected:
    ExpUnlockerTest() {
        // These events are static and outlive the fixture, while the lambdas capture this. The ids
        // are kept so that the destructor can remove them before the next test raises the same
        // events.
        failId_ = GameManager::OnLevelFailDisplay.AddListener([this] { displays.push_back("fail"); });
        winId_ = GameManager::OnLevelWinDisplay.AddListener([this] { displays.push_back("win"); });
    }
    ~ExpUnlockerTest() override {
        GameManager::OnLevelFailDisplay.RemoveListener(failId_);
        GameManager::OnLevelWinDisplay.RemoveListener(winId_);
    }
    // The hero, and the panel with thresholds on Run/Exp: `entries` as JSON records. The cards
    // are initialised first, as the level's awards manager does at its first frame.
    AwardsExpUnlocker* Place(const std::string& entries, const std::vector<std::string>& cards) {
        for (const std::string& card : cards) Loaded(card)->Init(nullptr);
        hero = PlaceHero();
        Number("Exp");
        rt.WriteResource("ExpPanel.template.json", R"({"root": {"name": "ExpPanel", "components": [
          {"type": "UI.RectTransform"}, {"type": "UI.Canvas", "raycasterEnabled": false}, {"type": "UI.CanvasGroup"},
          {"type": "UI.UIElement", "startVisible": false, "useUnscaledTime": true, "hideAnimation": {"duration": 0.25}},
          {"type": "UI.UIElementGroup", "startVisible": false},
          {"type": "AwardsExpUnlocker", "expSF": "Run/Exp", "canvasRaycaster": "", "menuUIEG": "", "confirmBtn": "Confirm",
           "awardDisplayImage": "Image", "awardDisplaySlot": "Slot", "awardExps": [)" + entries + R"(]}],
          "children": [
           {"name": "Image", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}]},
           {"name": "Slot", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}, {"type": "NorvoKit.UI.QButton"},
              {"type": "AwardSlot", "iconImg": "Slot/Icon", "selectionBtn": "Slot"}],
            "children": [{"name": "Icon", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}]}]},
           {"name": "Confirm", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}, {"type": "NorvoKit.UI.QButton"}]}]}})");
        panel_ = engine::Instantiate(engine::Resources::LoadTemplate("ExpPanel"));
        rt.Frames(1);
        return Unlocker();
    }
    // The panel is held by handle, so this gives null once the object has been destroyed. A test
    // that removes the panel must fetch what it needs from it beforehand.
    AwardsExpUnlocker* Unlocker() const { return panel_.Get() ? panel_->GetComponent<AwardsExpUnlocker>() : nullptr; }
    // The card the panel shows, once it has shown.
    std::string Shown() {
        // A confirm button that takes clicks is the sign that the card is fully shown. Waiting for
        // it first keeps the sprite read below from returning the previous card.
        EXPECT_TRUE(rt.RunUntil([&] { return Unlocker()->confirmBtn->IsInteractable(); }, 120));
        return Unlocker()->awardDisplayImage->sprite;
    }
    // Presses confirm and runs until the panel has hidden.
    void Confirm() {
        Unlocker()->confirmBtn->Press();
        EXPECT_TRUE(rt.RunUntil([&] { return !Unlocker()->confirmBtn->IsInteractable(); }, 120));
    }

    NorvoKit::Healthy* hero = nullptr;
    std::vector<std::string> displays;

private:
    engine::ListenerId failId_ = 0, winId_ = 0;
    engine::Handle<engine::GameObject> panel_;
};

}  // namespace

TEST_F(ExpUnlockerTest, TheReachedCardsAreShownInThresholdOrderAndTheDisplayFollowsTheLastConfirm) {
    for (const char* name : {"A", "B", "C"}) WriteCard(name, R"("enabledByDefault": false)");
    WriteCard("Old");
    // The thresholds are listed out of order on purpose. With 300 experience Old (50), A (100) and
    // B (250) are reached and C (400) is not. Old is enabled already, so the panel has A and then
    // B left to show.
    Place(R"({"Award": "Cards/C", "EXP": 400}, {"Award": "Cards/B", "EXP": 250}, {"Award": "Cards/Old", "EXP": 50},
             {"Award": "Cards/A", "EXP": 100})",
          {"A", "B", "C", "Old"});
    Run("Exp")->Set(300);
    // The blow kills the hero, which takes the fail path. The cards are enabled within this call,
    // so they are checked before any frame runs, while showing them takes frames.
    hero->TakeDamage(1000, false, false);
    EXPECT_TRUE(Loaded("A")->IsEnabled());
    EXPECT_TRUE(Loaded("B")->IsEnabled());
    EXPECT_FALSE(Loaded("C")->IsEnabled()) << "above the experience";
    EXPECT_EQ(Shown(), "A");
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_TRUE(Unlocker()->canvasRaycaster->raycasterEnabled);
    // Pressed directly and not through Confirm(), because the time scale has to be read before a
    // frame passes. After the wait the second card would have stopped the game again.
    Unlocker()->confirmBtn->Press();
    EXPECT_EQ(engine::Time::TimeScale(), 1) << "the pause is lifted for the wait between cards";
    EXPECT_TRUE(rt.RunUntil([&] { return !Unlocker()->confirmBtn->IsInteractable(); }, 120));
    EXPECT_EQ(Shown(), "B") << "the card enabled in an earlier run is skipped";
    EXPECT_TRUE(displays.empty());
    Confirm();
    ASSERT_TRUE(rt.RunUntil([&] { return !displays.empty(); }, 120));
    // The extra frames give a repeated display time to arrive, so the comparison below proves that
    // it came once and not just that it came.
    rt.Frames(60);
    EXPECT_EQ(displays, std::vector<std::string>{"fail"});
    EXPECT_TRUE(Unlocker()->unlockedAwards.empty());
}

TEST_F(ExpUnlockerTest, WithNothingNewToEnableTheDisplayComesAtOnce) {
    WriteCard("A", R"("enabledByDefault": false)");
    WriteCard("Old");
    // At 150 experience only Old (10) is reached, and it is enabled from the start. A (200) stays
    // out of reach, so there is no card to show.
    Place(R"({"Award": "Cards/Old", "EXP": 10}, {"Award": "Cards/A", "EXP": 200})", {"A", "Old"});
    Run("Exp")->Set(150);
    NorvoKit::ProgressManager::OnLevelCompleted.Invoke();
    // No frame has run since the event, so the display is raised inside the call itself when there
    // is nothing to wait for.
    EXPECT_EQ(displays, std::vector<std::string>{"win"});
    EXPECT_FALSE(Loaded("A")->IsEnabled());
    EXPECT_EQ(engine::Time::TimeScale(), 1);

    // A list whose first threshold lies above the experience enables nothing beyond it.
    Run("Exp")->Set(5);
    // With 5 experience even the first threshold of 10 is out of reach. The same panel answers a
    // second end of level, this time by the fail path.
    hero->TakeDamage(1000, false, false);
    EXPECT_EQ(displays, (std::vector<std::string>{"win", "fail"}));
}

TEST_F(ExpUnlockerTest, APanelGoneWithItsSceneHearsNoLaterEndOfLevel) {
    WriteCard("A", R"("enabledByDefault": false)");
    // The event is shared by the whole program and may have other listeners, so the test compares
    // with this count instead of expecting zero.
    const size_t before = NorvoKit::ProgressManager::OnLevelCompleted.ListenerCount();
    // A threshold of 0 is reached without any experience. Were the panel still listening after its
    // removal, A would be enabled, which gives the last check its force.
    Place(R"({"Award": "Cards/A", "EXP": 0})", {"A"});
    EXPECT_EQ(NorvoKit::ProgressManager::OnLevelCompleted.ListenerCount(), before + 1);
    engine::World::Current()->Destroy(Unlocker()->GetGameObject());
    rt.Frames(1);
    EXPECT_EQ(NorvoKit::ProgressManager::OnLevelCompleted.ListenerCount(), before);
    NorvoKit::ProgressManager::OnLevelCompleted.Invoke();
    EXPECT_TRUE(displays.empty());
    EXPECT_FALSE(Loaded("A")->IsEnabled());
}
