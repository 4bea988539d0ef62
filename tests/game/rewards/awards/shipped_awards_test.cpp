// The shipped cards in the shipped levels, played headless: a level-up opens the card menu and a
// pick takes effect as the game resumes; the third card taken brings the extra-upgrade offer; the
// hero's death with enough lifetime kills shows the unlocked card; and a second level scene hears
// nothing meant for the first. Set ARENA_SCREENSHOT_DIR to keep the pictures of the three screens.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "combat/health/Healthy.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/UiResources.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/ScriptableFloatsEquationLink.h"
#include "kit/progression/GameManager.h"
#include "level/run/LevelManager.h"
#include "rewards/awards/AwardsExpUnlocker.h"
#include "rewards/awards/AwardsManager.h"
#include "rewards/awards/AwardsSelector.h"
#include "rewards/awards/RVExtraUpgrade.h"
#include "rewards/loot/LootCollector.h"
#include "support/ShippedGame.h"

namespace {

// Gives the same number that the game itself uses, so a Set or Add here is heard by the running
// level and a read shows what the game has done.
NorvoKit::ScriptableFloat* Number(const std::string& path) { return engine::Resources::Load<NorvoKit::ScriptableFloat>(path); }

// The checks go through the real data, so they avoid fixed card names and amounts where they can.
// They compare with values read just before, and count logged errors at the end to catch broken
// references in the content.
class ShippedAwards : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Rt().Launch("scenes/Level1.scene.json"));
        // The level needs some frames to start up. The check below then stops the test early if
        // the scene has no card menu.
        game.Frames(30);
        ASSERT_NE(Selector(), nullptr);
    }
    // Looked up anew on each call, because loading another scene replaces these objects and a kept
    // pointer would belong to the old one.
    static AwardsSelector* Selector() { return engine::World::Current()->FindObjectOfType<AwardsSelector>(); }
    static RVExtraUpgrade* Offer() { return engine::World::Current()->FindObjectOfType<RVExtraUpgrade>(); }
    static AwardsExpUnlocker* ExpPanel() { return engine::World::Current()->FindObjectOfType<AwardsExpUnlocker>(); }
    // Adds the in-level experience the next level asks for, as collected skulls would.
    void LevelUp() {
        auto* link = engine::Resources::Load<ScriptableFloatsEquationLink>("Run/InLevelLink");
        ASSERT_NE(link, nullptr);
        NorvoKit::ScriptableFloat* exp = Number("Run/InLevelExp");
        // Adds just the missing part. If 10 were asked for and 4 already collected, it would add
        // 6, which gives one level-up and not more.
        exp->Add(static_cast<float>(link->GetRequiredExp()) - exp->GetValue());
        game.Frames(1);
    }
    // Presses the first slot once the slots have shown; runs until the menu has reported closing.
    void PickFirst() {
        AwardsSelector* menu = Selector();
        ASSERT_TRUE(menu->IsVisible());
        // The slots appear one after another, so the last one is watched and the first one
        // pressed. An empty list counts as not ready yet.
        ASSERT_TRUE(Until([&] {
            AwardSlot* slot = menu->awardSlots.empty() ? nullptr : menu->awardSlots.back().Get();
            return slot && slot->GetUIElement()->GetState() == engine::UIElement::State::Shown;
        }));
        int closed = 0;
        // The event is used because a further offer may open right after the close. The listener
        // refers to a local variable and is removed below.
        const auto id = menu->OnHide.AddListener([&] { ++closed; });
        menu->awardSlots.front()->GetButton()->Press();
        EXPECT_TRUE(Until([&] { return closed > 0; }));
        menu->OnHide.RemoveListener(id);
    }
    bool Until(const std::function<bool()>& done, int frames = 300) {
        // The condition is tested before each frame and once more after the last, so it costs no
        // frame when it already holds and still counts when the final frame brings it about.
        for (int i = 0; i < frames && !done(); ++i) game.Frames(1);
        return done();
    }
    void Shot(const std::string& name) {
        // Without the variable the picture goes to a temporary folder, so the drawing and saving
        // are tested on every run and only the keeping is optional.
        const char* dir = std::getenv("ARENA_SCREENSHOT_DIR");
        std::string reason, error;
        auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
        ASSERT_NE(presenter, nullptr) << reason;
        // The sprites must be loaded before Draw, or the picture would lack them.
        engine::UiResources::Sprites().LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/sprites");
        presenter->Draw(game.Rt().GetWorld());
        EXPECT_TRUE(presenter->SaveScreenshot((dir ? std::string(dir) : shots.Path().string()) + "/" + name, error)) << error;
    }
    test::ShippedGame game;
    test::TempDir shots;
    engine::LogCapture log;
};

}  // namespace

TEST_F(ShippedAwards, ALevelUpOpensTheCardMenuAndAPickTakesEffectAsTheGameResumes) {
    LevelUp();
    AwardsSelector* menu = Selector();
    ASSERT_TRUE(menu->IsVisible());
    EXPECT_GE(menu->awardSlots.size(), 1u);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    game.Frames(60);
    Shot("card_menu.png");

    Award* picked = nullptr;
    std::vector<engine::ListenerId> ids;
    std::vector<Award*> all = engine::World::Current()->FindObjectOfType<AwardsManager>()->GetAllAwards();
    // Which cards are offered is not known beforehand, so every card gets a listener and the one
    // taken reports itself. The ids are stored in the order of the cards, which the removal below
    // relies on.
    for (Award* card : all) ids.push_back(card->OnRewardedSelf.AddListener([&](Award* a) { picked = a; }));
    const float upgrades = Number("Awards/UpgradesCount")->GetValue();
    PickFirst();
    ASSERT_NE(picked, nullptr);
    // An unlimited card stays at -1. Any other starts with all its charges and loses one, so a
    // maximum of 3 would leave 2.
    EXPECT_EQ(picked->GetUsageCounter(), picked->GetMaxUsages() == -1 ? -1 : picked->GetMaxUsages() - 1);
    for (size_t i = 0; i < all.size(); ++i) all[i]->OnRewardedSelf.RemoveListener(ids[i]);
    EXPECT_EQ(Number("Awards/UpgradesCount")->GetValue(), upgrades + 1);
    game.Frames(2);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(engine::Time::TimeScale(), 1);

    // The run's end gives every card its charges back and puts the run's numbers back.
    Award* taken = nullptr;
    // Searches for a card with a limit and at least one charge spent. Unlimited cards are passed
    // over, as they could not show that charges come back.
    for (Award* card : engine::World::Current()->FindObjectOfType<AwardsManager>()->GetAllAwards())
        if (card->GetMaxUsages() > 0 && card->GetUsageCounter() < card->GetMaxUsages()) taken = card;
    ASSERT_NE(taken, nullptr);
    // The event is raised by hand, so the reset can be checked at once without playing the level
    // to its end.
    LevelManager::OnLevelConcluded.Invoke();
    EXPECT_EQ(taken->GetUsageCounter(), taken->GetMaxUsages());
    EXPECT_EQ(Number("Awards/UpgradesCount")->GetValue(), 0);
    EXPECT_EQ(Number("Hero/MovementSpeedMultiplier")->GetValue(), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ShippedAwards, TheThirdCardTakenBringsTheExtraUpgradeOffer) {
    // Badly hurt, the hero is offered the healing card first; taking it heals and takes it out.
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
    // An immune hero would ignore the blow, and the health condition of the healing card would not
    // be met.
    ASSERT_TRUE(Until([&] { return !hero->IsImmune(); }));
    // Takes 70 percent of the current health, so a hero at 100 of 100 drops to about 30. That
    // leaves 0.3, under the 0.35 checked below.
    hero->TakeDamage(static_cast<int>(hero->GetCurHealth() * 0.7f), false, false);
    ASSERT_LE(Number("Run/HeroHealth")->GetValue(), 0.35f);
    LevelUp();
    ASSERT_TRUE(Selector()->IsVisible());
    EXPECT_EQ(Selector()->awardSlots.front()->iconImg->sprite, "CardHeal");
    const float hurt = hero->GetCurHealthNormalized();
    PickFirst();
    // The card gives back 0.4 of the full health, from about 0.3 to 0.7. The tolerance allows for
    // health being counted in whole points.
    EXPECT_NEAR(hero->GetCurHealthNormalized(), hurt + 0.4f, 0.02f);
    // The healing card was the first, so two more make the third card, which brings the offer.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        LevelUp();
        PickFirst();
    }
    RVExtraUpgrade* offer = Offer();
    ASSERT_TRUE(offer->IsOffering());
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    game.Frames(60);
    EXPECT_TRUE(offer->uieg->IsVisible());
    Shot("extra_upgrade_offer.png");
    offer->cancelBtn->Press();
    EXPECT_FALSE(offer->IsOffering());
    game.Frames(2);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ShippedAwards, TheHerosDeathWithEnoughKillsShowsTheUnlockedCardBeforeTheLoseDisplay) {
    int failDisplays = 0;
    const auto id = GameManager::OnLevelFailDisplay.AddListener([&] { ++failDisplays; });
    // Set before the blow, because the thresholds are compared at the moment of death.
    Number("Stats/TotalMonstersKilled")->Set(1000);
    LevelManager::PlayerHealthy()->TakeDamage(100000, false, false);
    AwardsExpUnlocker* panel = ExpPanel();
    // The list is filled within the call that kills the hero, while the display is held back until
    // the cards have been confirmed.
    ASSERT_FALSE(panel->unlockedAwards.empty());
    EXPECT_EQ(failDisplays, 0);
    ASSERT_TRUE(Until([&] { return panel->confirmBtn->IsInteractable(); }));
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    Shot("awards_by_experience.png");
    // The number is kept beforehand because the list empties as the cards are confirmed; a loop
    // over its current size would stop too early.
    const size_t cards = panel->unlockedAwards.size();
    for (size_t i = 0; i < cards; ++i) {
        // Each card has its own showing and hiding, and a press between them would be lost. So the
        // button is waited for before every press.
        ASSERT_TRUE(Until([&] { return panel->confirmBtn->IsInteractable(); }));
        panel->confirmBtn->Press();
        game.Frames(1);
    }
    EXPECT_TRUE(Until([&] { return failDisplays > 0; }));
    EXPECT_EQ(failDisplays, 1);
    GameManager::OnLevelFailDisplay.RemoveListener(id);
}

TEST_F(ShippedAwards, ASecondLevelSceneCallsNoListenerOfTheFirst) {
    Award* speed = engine::Resources::Load<Award>("Awards/Cards/Speed");
    ASSERT_NE(speed, nullptr);
    const size_t enabled = speed->OnEnabled.ListenerCount();
    const size_t available = speed->OnBecameAvailable.ListenerCount();
    const size_t levelUps = Number("Run/InLevelLevel")->OnAdd.ListenerCount();
    // Exactly one listener is expected, from the one manager in the scene. A manager of the first
    // scene that failed to unsubscribe would make it 2 after the change.
    ASSERT_EQ(enabled, 1u);
    // The card and the level number are resources that stay loaded across scenes, so listeners
    // left by the first scene would still be called in the second.
    engine::SceneManager::LoadSceneNow(engine::SceneManager::GetActiveScene().buildIndex + 1);
    game.Frames(30);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Level2");
    EXPECT_EQ(speed->OnEnabled.ListenerCount(), enabled);
    EXPECT_EQ(speed->OnBecameAvailable.ListenerCount(), available);
    EXPECT_EQ(Number("Run/InLevelLevel")->OnAdd.ListenerCount(), levelUps);
    // Equal counts alone could mean that the old listeners stayed and the new ones never came. The
    // menu opening shows that the new scene is the one listening.
    LevelUp();
    EXPECT_TRUE(Selector()->IsVisible()) << "the new scene's menu answers";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(ShippedAwards, EveryShippedCardMovesItsNumberAndTheHeroFollowsIt) {
    AwardsManager* manager = engine::World::Current()->FindObjectOfType<AwardsManager>();
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
    LootCollector* magnet = LevelManager::PlayerMotor()->GetComponent<LootCollector>();
    ASSERT_NE(magnet, nullptr);
    // Read before any card is given, since the comparison at the end covers the effect of all of
    // them together.
    const int maxHealth = hero->GetMaxHealth();
    const float radius = magnet->currentDetectionRadius;
    std::set<std::string> targets;
    int cards = 0;
    for (Award* card : manager->GetAllAwards()) {
        auto* unlocker = dynamic_cast<AwardUnlocker*>(card);
        ASSERT_NE(unlocker, nullptr) << card->Name();
        ASSERT_NE(unlocker->targetAwardSF.Get(), nullptr) << card->Name();
        // A text without a translation comes back as its own key or empty, so both are refused.
        // The same holds for the description.
        EXPECT_FALSE(card->GetTitle().empty() || card->GetTitle() == card->titleId.key) << card->Name();
        EXPECT_FALSE(card->GetDescription().empty() || card->GetDescription() == card->descriptionId.key) << card->Name();
        EXPECT_TRUE(engine::UiResources::Sprites().Find(card->GetIcon()).IsValid()) << card->Name();
        NorvoKit::ScriptableFloat* number = unlocker->targetAwardSF.Get();
        // A number at 0 would not move under a multiplying operation and would look like a card
        // without effect. It is raised to at least 0.5, except for cards that set a value
        // outright.
        if (unlocker->unlockOperation != AwardUnlocker::Operation::Set) number->Set(std::max(number->GetValue(), 0.5f));
        const float before = number->GetValue();
        // Given without notify, so no extra-upgrade offer opens and the loop runs through all
        // cards with the game going on.
        manager->Reward(card, false);
        EXPECT_NE(number->GetValue(), before) << card->Name();
        targets.insert(number->Name());
        ++cards;
    }
    EXPECT_GE(cards, 5);
    // The cards only change numbers. Higher maximum health and a wider pickup radius show that the
    // hero's own components follow those numbers.
    EXPECT_GT(hero->GetMaxHealth(), maxHealth);
    EXPECT_GT(magnet->currentDetectionRadius, radius);
    EXPECT_GT(LevelManager::PlayerMotor()->GetCurrentMovementSpeed(), 0);
    EXPECT_TRUE(targets.contains("MovementSpeedMultiplier"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// Reads the scene files as text without starting the game, so a level that the other tests never
// load is covered too.
TEST(ShippedAwardsContent, EveryLevelSceneOfTheBuildPlacesTheAwardsTemplate) {
    // A file that cannot be opened gives an empty text. The test then still fails, either in the
    // parser or because the template's name is not found.
    auto read = [](const std::string& relative) {
        std::ifstream in(std::string(ARENA_SOURCE_DATA_DIR) + "/" + relative);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const auto scenes = nlohmann::json::parse(read("build.json"))["scenes"];
    // Guards the loop below, which would otherwise pass without checking anything if the build
    // listed no level.
    ASSERT_GT(scenes.size(), 2u);
    for (size_t i = 2; i < scenes.size(); ++i)  // 0 splash, 1 home, then the levels
        EXPECT_NE(read(scenes[i].get<std::string>()).find("\"Level/Awards\""), std::string::npos) << scenes[i];
}
