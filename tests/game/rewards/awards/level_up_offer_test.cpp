// The card offer on level-up: level-ups become offers (queued while the menu is open or when
// several come at once), the menu stops game time and plays the pick on real time, a card of the
// tracked group flies into the tracker row, and each close makes the hero briefly immune while
// enemies are alive.

#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/enemies/Enemy.h"
#include "rewards/awards/AwardBadges.h"
#include "tests/game/rewards/awards/AwardsFixture.h"

namespace {

// Most tests raise Run/Level and then press slots as a player would. Frames stand for time here at
// 60 to the second, so the frame counts below are chosen to fall just before or just after a known
// delay.
class LevelUpOfferTest : public awardstest::AwardsTest {
protected:
    // The registry of live enemies is static. An enemy left over from another test would grant the
    // hero immunity on close, so it is emptied both before and after each test.
    LevelUpOfferTest() { EnemiesTracker::UnregisterAllLiveEnemy(); }
    ~LevelUpOfferTest() override { EnemiesTracker::UnregisterAllLiveEnemy(); }

    // Four unlimited stat cards and two weapon cards sharing the capped counter Run/Cap (cap 2).
    void StandardCards() {
        std::vector<std::string> stats;
        for (int i = 0; i < 4; ++i) {
            stats.push_back("S" + std::to_string(i));
            WriteCard(stats.back(), R"("maxUsageCount": -1)");
        }
        WriteCategory("Stats", stats);
        // The weapon cards carry icons of their own because a slot does not name its card; the
        // tests find W0 and W1 by the sprite shown.
        WriteCard("W0", R"("capCounterSF": "Run/Cap", "icon": "WeaponIcon0")");
        WriteCard("W1", R"("capCounterSF": "Run/Cap", "icon": "WeaponIcon1")");
        WriteCategory("Weapons", {"W0", "W1"});
    }
    std::vector<AwardSlot*> Slots() const {
        std::vector<AwardSlot*> out;
        for (auto& s : Selector()->awardSlots)
            if (s.Get()) out.push_back(s.Get());
        return out;
    }
    // Presses the slot showing `card`, or the first slot, once the slots have shown (a slot
    // still fading in takes no click).
    void Pick(const std::string& card = "") {
        // All slots are waited for and not just the wanted one, since they fade in one after
        // another. With no slots at all the condition holds at once and the failure below is
        // reported.
        EXPECT_TRUE(rt.RunUntil([&] {
            for (AwardSlot* slot : Slots())
                if (slot->GetUIElement()->GetState() != engine::UIElement::State::Shown) return false;
            return true;
        }, 120));
        for (AwardSlot* slot : Slots()) {
            if (!card.empty() && slot->iconImg->sprite != card) continue;
            // Returns after one press. Going on would press a second slot of the same offer.
            slot->GetButton()->Press();
            return;
        }
        ADD_FAILURE() << "no slot shows " << card;
    }
    engine::Canvas* MenuCanvas() const {
        return AwardsObject()->GetTransform()->Find("Menu")->GetGameObject()->GetComponent<engine::Canvas>();
    }
    // Frames until the menu has closed (real time runs on while game time stands).
    void UntilClosed() {
        // The closing is counted by its event and not read from IsVisible, because a queued
        // level-up opens the next offer right after and the menu could seem never to have closed.
        int closed = 0;
        const engine::ListenerId id = Selector()->OnHide.AddListener([&] { ++closed; });
        EXPECT_TRUE(rt.RunUntil([&] { return closed > 0; }, 240));
        // The listener refers to a local variable and must be gone before the function returns, as
        // the menu will hide again later.
        Selector()->OnHide.RemoveListener(id);
    }
};

}  // namespace

TEST_F(LevelUpOfferTest, LevelUpsGainedAtOnceOrWhileTheMenuIsOpenWaitForTheirOwnOffer) {
    StandardCards();
    PlaceAwards({"Stats", "Weapons"});
    int shown = 0;
    Selector()->OnShow.AddListener([&] { ++shown; });
    // Three levels at once open one offer and leave 3 - 1 = 2 in the queue. The level gained while
    // the menu is open is added to them, which makes 3.
    Run("Level")->Add(3);
    EXPECT_TRUE(Selector()->IsVisible());
    EXPECT_EQ(Giver()->GetLevelsQueue(), 2);
    EXPECT_EQ(Slots().size(), 4u);
    Run("Level")->Add(1);
    EXPECT_EQ(Giver()->GetLevelsQueue(), 3) << "queued without drawing";
    EXPECT_EQ(shown, 1);
    for (int expectedQueue : {2, 1, 0}) {
        Pick();
        UntilClosed();
        // The next offer is opened in the frame after the close, not within it.
        rt.Frames(1);
        EXPECT_TRUE(Selector()->IsVisible()) << "each close opens the next offer";
        EXPECT_EQ(Giver()->GetLevelsQueue(), expectedQueue);
    }
    // This is the fourth offer for the fourth level. The queue is empty now, so its close opens
    // nothing and game time runs again.
    Pick();
    UntilClosed();
    rt.Frames(2);
    EXPECT_FALSE(Selector()->IsVisible());
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(Run("Upgrades")->GetValue(), 4);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(LevelUpOfferTest, TheSlotsShowOneAfterAnotherAndThePickRunsOnRealTimeWhileGameTimeStands) {
    StandardCards();
    PlaceAwards({"Stats"});
    Run("Level")->Add(1);
    ASSERT_EQ(Slots().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        engine::UIElement* element = Slots()[i]->GetUIElement();
        // The delays grow with the slot's index: the four slots appear after 0.1, 0.2, 0.3 and 0.4
        // s, and hide after 0, 0.05, 0.1 and 0.15 s.
        EXPECT_FLOAT_EQ(element->showAnimation.delay, 0.1f * static_cast<float>(i) + 0.1f);
        EXPECT_FLOAT_EQ(element->hideAnimation.delay, 0.05f * static_cast<float>(i));
    }
    // One second is well past the last slot's delay of 0.4 s, so all four have finished showing
    // although game time stands still.
    rt.Frames(60);
    EXPECT_EQ(engine::Time::TimeScale(), 0) << "the menu holds the game under its request";
    EXPECT_TRUE(MenuCanvas()->raycasterEnabled);
    for (AwardSlot* slot : Slots()) EXPECT_EQ(slot->GetUIElement()->GetState(), engine::UIElement::State::Shown);

    const float before = Run("Target")->GetValue();
    Pick("S2");
    EXPECT_EQ(Run("Target")->GetValue(), before + 1) << "an ordinary card is applied at once";
    // Turning the raycaster off at the pick keeps the pointer from choosing a second card while
    // the menu waits to close.
    EXPECT_FALSE(MenuCanvas()->raycasterEnabled);
    rt.Frames(20);  // 0.33 s of real time
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_TRUE(Selector()->IsVisible());
    // 26 frames in all are 0.43 s, just past the 0.4 s wait. At 20 frames, 0.33 s, the menu had to
    // be open still.
    rt.Frames(6);
    EXPECT_EQ(engine::Time::TimeScale(), 1) << "0.4 s of real time after the pick";
    EXPECT_FALSE(Selector()->IsVisible());
    EXPECT_FALSE(Slots().front()->GetGameObject()->ActiveSelf()) << "the slots are back in their pool";
}

TEST_F(LevelUpOfferTest, ATrackedCardFliesIntoTheTrackerRowBeforeTheMenuHides) {
    StandardCards();
    PlaceAwards({"Weapons"}, "Weapons");
    CategoryAwardsTracker* tracker = Selector()->weaponUnlockersTracker.Get();
    ASSERT_EQ(tracker->slots.size(), 2u) << "one slot per whole step of the cap";
    Run("Level")->Add(1);
    // Two slots have delays of 0.1 and 0.2 s, so after 40 frames, 0.67 s, both take clicks. The
    // slot is then pressed directly, because its pointer is needed to follow the flight.
    rt.Frames(40);
    ASSERT_EQ(Slots().size(), 2u);
    AwardSlot* picked = nullptr;
    for (AwardSlot* s : Slots())
        if (s->iconImg->sprite == "WeaponIcon1") picked = s;
    ASSERT_NE(picked, nullptr);
    picked->GetButton()->Press();
    EXPECT_TRUE(picked->iconRectToRectImg->GetGameObject()->ActiveSelf()) << "the icon's copy flies";
    EXPECT_FALSE(picked->iconImg->GetGameObject()->ActiveSelf());
    for (AwardSlot* s : Slots()) {
        // During the flight the slots themselves refuse clicks, the picked one included. The
        // others are dimmed to 0.75 so that the chosen card stands out.
        EXPECT_FALSE(s->canvasGroup->interactable);
        EXPECT_FLOAT_EQ(s->canvasGroup->alpha, s == picked ? 1.0f : 0.75f);
    }
    EXPECT_EQ(Run("Cap")->GetValue(), 0) << "applied only after the flight";
    rt.Frames(55);  // 0.92 s
    // For a tracked card the raycaster stays on during the flight, unlike for an ordinary pick.
    // What blocks further clicks here is the interactable flag of each slot's canvas group.
    EXPECT_TRUE(MenuCanvas()->raycasterEnabled);
    // 62 frames are 1.03 s, so the flight of about one second ends between this check and the one
    // before. Only then is the card applied and the copy hidden.
    rt.Frames(7);
    EXPECT_EQ(Run("Cap")->GetValue(), 1);
    EXPECT_FALSE(picked->iconRectToRectImg->GetGameObject()->ActiveSelf());
    // The row fills in the order of taking, so W1 goes into slot 0. The index then points to slot
    // 1, the next free one.
    EXPECT_EQ(tracker->slots[0]->icon->sprite, "WeaponIcon1");
    EXPECT_TRUE(tracker->slots[0]->icon->GetGameObject()->ActiveSelf());
    EXPECT_EQ(tracker->populationIndex, 1);
    UntilClosed();
    EXPECT_EQ(Loaded("W1")->OnRewardedSelf.ListenerCount(), 0u) << "the tracker stops listening to a card it placed";
}

// A player tapping a weapon card again and again while it flies: the slots take no click until
// the menu hides, so the card is taken once, its slots go back to the pool once, and the
// extra-upgrade offer that the pick brings keeps the pointer (a second pick's hide turned the
// shared canvas's raycaster off under it, and the game stayed stopped for good).
TEST_F(LevelUpOfferTest, ATrackedCardTappedAgainDuringItsFlightIsTakenOnce) {
    StandardCards();
    WriteCard("Extra", R"("maxUsageCount": -1)");
    Run("Upgrades")->Set(2);  // this pick is the run's third card: the extra-upgrade offer follows
    PlaceAwards({"Weapons"}, "Weapons", {"Extra"});
    int taken = 0;
    // Counts how often the card is really applied. It refers to a local variable, so it is removed
    // at the end of the test.
    const engine::ListenerId listener = Loaded("W1")->OnRewardedSelf.AddListener([&](Award*) { ++taken; });
    int closed = 0;
    Selector()->OnHide.AddListener([&] { ++closed; });
    Run("Level")->Add(1);
    rt.Frames(40);
    AwardSlot* picked = nullptr;
    for (AwardSlot* s : Slots())
        if (s->iconImg->sprite == "WeaponIcon1") picked = s;
    ASSERT_NE(picked, nullptr);
    picked->GetButton()->Press();
    // Four taps 15 frames apart fall at about 0.25, 0.5, 0.75 and 1 s and so cover the whole
    // flight, up to the moment the card is applied.
    for (int tap = 0; tap < 4; ++tap) {
        rt.Frames(15);
        for (AwardSlot* s : Slots()) {
            EXPECT_FALSE(s->GetButton()->IsInteractable()) << "tap " << tap;
            EXPECT_FLOAT_EQ(s->canvasGroup->alpha, s == picked ? 1.0f : 0.75f) << "tap " << tap;
        }
        picked->GetButton()->Press();
    }
    rt.Frames(120);
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(Run("Cap")->GetValue(), 1);
    EXPECT_EQ(closed, 1);
    // No slot is still marked as taken, so each went back to the pool when the menu closed.
    EXPECT_EQ(Selector()->slotsPool.GetAllTakenUnits().size(), 0u);
    ASSERT_TRUE(Offer()->IsOffering());
    EXPECT_TRUE(MenuCanvas()->raycasterEnabled) << "the offer's buttons take the pointer";
    Offer()->cancelBtn->Press();
    // The menu and the offer both stop the game. Time runs again only if each has given up its own
    // hold.
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    Loaded("W1")->OnRewardedSelf.RemoveListener(listener);
}

TEST_F(LevelUpOfferTest, APriorityTrackedCardPickedWithTheTrackerFullIsTakenLikeAnyOther) {
    WriteCard("S0", R"("maxUsageCount": -1)");
    WriteCategory("Stats", {"S0"});
    WriteCard("W0", R"("capCounterSF": "Run/Cap")");
    WriteCard("W1", R"("capCounterSF": "Run/Cap")");
    WriteCard("W2", R"("capCounterSF": "Run/Cap", "highPriority": true, "icon": "Priority")");
    WriteCategory("Weapons", {"W0", "W1", "W2"});
    // A stored counter of 0 means that the card has no charges left, so W0 and W1 count as taken
    // earlier. With the cap counter at 2 this is set before PlaceAwards, because the tracker fills
    // its row as it starts.
    engine::PlayerPrefs::SetInt("W0_COUNTER_AWARD", 0);
    engine::PlayerPrefs::SetInt("W1_COUNTER_AWARD", 0);
    Run("Cap")->Set(2);
    PlaceAwards({"Stats", "Weapons"}, "Weapons");
    CategoryAwardsTracker* tracker = Selector()->weaponUnlockersTracker.Get();
    EXPECT_EQ(tracker->populationIndex, 2) << "the cards taken earlier in the run fill the row";
    EXPECT_FALSE(tracker->HasFreeSlot());
    Run("Level")->Add(1);
    // S0 is unlimited and could be offered too, yet the priority card stands alone: while one is
    // available, the ordinary cards are left out.
    ASSERT_EQ(Slots().size(), 1u) << "the capped ordinary cards are out; the priority one skips the cap";
    ASSERT_EQ(Slots()[0]->iconImg->sprite, "Priority");
    Pick("Priority");
    // The counter goes to 2 + 1 = 3, above the cap. With no free slot in the row there is nowhere
    // to fly to, so the card is applied within the press.
    EXPECT_EQ(Run("Cap")->GetValue(), 3) << "no flight: applied at once";
    EXPECT_FALSE(Slots()[0]->iconRectToRectImg->GetGameObject()->ActiveSelf());
    UntilClosed();
    // A tracker that counted this card would point to 3 in a row of two slots.
    EXPECT_EQ(tracker->populationIndex, 2);
}

TEST_F(LevelUpOfferTest, EachCloseMakesTheHeroImmuneOnlyWhileEnemiesAreAlive) {
    StandardCards();
    NorvoKit::Healthy* hero = PlaceHero();
    PlaceAwards({"Stats"});
    rt.WriteResource("Registry.template.json", R"({"root": {"name": "Registry", "components": [{"type": "EnemiesTracker"}]}})");
    engine::Instantiate(engine::Resources::LoadTemplate("Registry"));
    rt.Frames(1);

    Run("Level")->Add(1);
    Pick();
    UntilClosed();
    EXPECT_FALSE(hero->IsImmune()) << "an empty registry: no immunity";

    rt.WriteResource("Foe.template.json", R"({"root": {"name": "Foe", "components": [{"type": "HealthyTarget"}, {"type": "Enemy"}]}})");
    Enemy* foe = engine::Instantiate(engine::Resources::LoadTemplate("Foe"))->GetComponent<Enemy>();
    rt.Frames(1);
    EnemiesTracker::RegisterLiveEnemy(foe);
    // Makes sure the enemy is really registered; otherwise a missing immunity below could be
    // blamed on the wrong thing.
    ASSERT_FALSE(EnemiesTracker::SpawnedUnits().empty());
    Run("Level")->Add(1);
    Pick();
    UntilClosed();
    EXPECT_TRUE(hero->IsImmune());
    // Immunity runs on game time, which moves again after the close. It must hold after 1 s and be
    // over after 2 s, which brackets its 1.5 s.
    rt.Frames(60);  // 1 s of game time
    EXPECT_TRUE(hero->IsImmune());
    rt.Frames(60);
    EXPECT_FALSE(hero->IsImmune()) << "1.5 s";
}

TEST_F(LevelUpOfferTest, ASlotShowsTheCardsBadgeAndACardWithoutOneKeepsTheBackground) {
    rt.WriteResource("Badges.template.json", R"({"root": {"name": "Badges", "components": [{"type": "AwardBadges",
      "badgeValues": [{"Badge": "Damage", "Icon": "BadgeIcon", "SlotBg": "DamageBg"}]}]}})");
    engine::Instantiate(engine::Resources::LoadTemplate("Badges"));
    AwardUnlocker* damage = Card("Damage", R"("badge": "Damage", "newBadge": true)");
    AwardUnlocker* plain = Card("Plain");
    WriteCategory("Stats", {"Damage", "Plain"});
    PlaceAwards({"Stats"});
    // The slot is taken straight from the pool and filled by hand, so no offer has to be opened
    // and the same slot can be filled twice.
    AwardSlot* slot = Selector()->slotsPool.pool.front().Get();
    slot->Populate(damage);
    EXPECT_EQ(slot->slotImg->sprite, "DamageBg");
    EXPECT_EQ(slot->badge_s->sprite, "BadgeIcon");
    EXPECT_TRUE(slot->badge_s->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(slot->newBadge->ActiveSelf());
    // A reused slot still carries the last card's look. The badge and the new mark must be
    // switched off for a card without them, while the background has nothing to replace it.
    slot->Populate(plain);
    EXPECT_EQ(slot->slotImg->sprite, "DamageBg") << "the pooled slot keeps its background";
    EXPECT_FALSE(slot->badge_s->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(slot->newBadge->ActiveSelf());
    EXPECT_EQ(slot->iconImg->sprite, "Plain");
}

TEST_F(LevelUpOfferTest, AMenuSwitchedOffWhileOpenLiftsItsPauseAndDropsItsListeners) {
    StandardCards();
    PlaceAwards({"Stats"});
    Run("Level")->Add(1);
    ASSERT_EQ(engine::Time::TimeScale(), 0);
    // The menu is destroyed while it holds the game stopped. No button is left to close it, so the
    // pause has to be lifted by its removal.
    engine::World::Current()->Destroy(AwardsObject());
    rt.Frames(1);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    // The level number outlives the menu, so a listener left on it would be called for an object
    // that is gone.
    EXPECT_EQ(Run("Level")->OnAdd.ListenerCount(), 0u);
}
