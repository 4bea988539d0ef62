/*
 * Drives the info popup and the info bubble from the game's own templates, copied into a temporary
 * data folder and run frame by frame. A popup test calls Display, presses a button and lets frames
 * pass, then checks labels, the pause and which actions ran. A bubble test requests a unit from
 * the global pools, shows it beside a slot and checks its rectangle, its arrow and its return to
 * the pool. Both fixtures must write their data before they instantiate a template. The pause is
 * read from TimeMachine's shared list of influences, not from the popup's own flag.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/ScriptedInput.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "kit/pools/GlobalPools.h"
#include "kit/progression/ProgressManager.h"
#include "kit/scenes/NorvoSceneManager.h"
#include "kit/ui/widgets/InfoBubble.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "tests/kit/widgets/WidgetFixture.h"

using NorvoKit::TimeMachine;
using NorvoKit::UI::QButton;

namespace {

// Copies a file of the game's data folder into the test's data folder.
void CopyGameData(test::TestRuntime& rt, const std::string& relative) {
    // A file that cannot be opened gives empty text, so the one emptiness check below catches both
    // a missing and an empty file. The assertion returns from this helper alone; the fixture
    // constructor that called it carries on.
    std::ifstream in(std::string(ARENA_SOURCE_DATA_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty()) << relative;
    rt.WriteData(relative, text.str());
}

// Instantiates the popup from its template for each test. If loading fails, root and popup stay
// null, which the first test asserts before it uses them.
class Popup : public WidgetFixture {
protected:
    Popup() {
        CopyGameData(rt, "resources/Widgets/InfoPopup.template.json");
        CopyGameData(rt, "resources/Audio/Click.asset.json");
        root = engine::Instantiate(engine::Resources::LoadTemplate("Widgets/InfoPopup"));
        popup = root ? root->GetComponent<InfoPopup>() : nullptr;
    }
    QButton* Confirm() { return At<QButton>(root, "Window/Confirm"); }
    QButton* Cancel() { return At<QButton>(root, "Window/Cancel"); }
    std::string Label(const char* path) { return At<engine::Text>(root, path)->text; }
    // Looks for the popup's own controller id, so an influence held by another controller does not
    // count. An entry with a scale other than 0 is not a pause, and neither is a missing entry.
    bool Paused() const {
        for (auto& [id, scale] : TimeMachine::influenceReceiver().controllerInfluences)
            if (id == InfoPopup::kPauseControllerId) return scale == 0;
        return false;
    }
    // Lets the hide animation (real time) finish.
    void Settle() { rt.Frames(30); }
    engine::GameObject* root = nullptr;
    InfoPopup* popup = nullptr;
};

TEST_F(Popup, AnAnswerLiftsThePauseThenRunsItsAction) {
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(InfoPopup::Instance(), popup);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    int confirmed = 0, cancelled = 0;
    popup->Display("Quit?", "Progress of this run is lost.", "Ok", [&] { ++confirmed; }, "Cancel", [&] { ++cancelled; });
    EXPECT_EQ(Label("Window/Title"), "Quit?");
    EXPECT_EQ(Label("Window/Description"), "Progress of this run is lost.");
    EXPECT_EQ(Label("Window/Confirm/Label"), "Okay!") << "\"Ok\" shows the localized default";
    EXPECT_EQ(Label("Window/Cancel/Label"), "Never mind");
    EXPECT_TRUE(Cancel()->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(popup->isPaused);
    // The influence is registered as soon as Display returns, but the engine's time scale is read
    // only after frames have run.
    rt.Frames(2);
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);

    Settle();  // shown on real time although the game is frozen
    // Starts as true so that the check below fails both when the action never runs and when it
    // runs while the pause is still held.
    bool pausedDuringAction = true;
    // Displaying again while the popup is open replaces the earlier actions, so the single press
    // below must bring the count from 0 to 1, not to 2.
    popup->Display("Quit?", "Progress of this run is lost.", "Ok", [&] {
        ++confirmed;
        pausedDuringAction = Paused();
    }, "Cancel", [&] { ++cancelled; });
    // Press runs the action before it returns: the counts are checked with no frame in between.
    Confirm()->Press();
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(pausedDuringAction) << "the action (a scene change, say) runs with the game going again";
    Settle();
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(popup->isPaused);
    EXPECT_FALSE(popup->confirmAction);
    rt.Frames(1);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    Confirm()->Press();
    EXPECT_EQ(confirmed, 1) << "the action left with the display";
}

TEST_F(Popup, CancelAndCustomLabelsAndNoCancelAction) {
    int cancelled = 0;
    // Labels other than "Ok" and "Cancel" are shown as given, while those two were replaced by
    // localized text in the test above.
    popup->Display("Not enough gems", "You need 20 more.", "Shop", [] {}, "Later", [&] { ++cancelled; });
    EXPECT_EQ(Label("Window/Confirm/Label"), "Shop");
    EXPECT_EQ(Label("Window/Cancel/Label"), "Later");
    Settle();
    Cancel()->Press();
    EXPECT_EQ(cancelled, 1);
    Settle();
    EXPECT_FALSE(Paused());

    // Leaves out the cancel label and action, which is what hides the cancel button. The popup
    // object is reused, so the later display has to switch the button on again.
    popup->Display("Saved", "Your hero is ready.", "Ok", [] {});
    EXPECT_FALSE(Cancel()->GetGameObject()->ActiveSelf()) << "no cancel action: no cancel button";
    Settle();
    Confirm()->Press();
    Settle();
    popup->Display("Quit?", "", "Ok", [] {}, "Cancel", [&] { ++cancelled; });
    EXPECT_TRUE(Cancel()->GetGameObject()->ActiveSelf()) << "shown again with a cancel action";
}

TEST_F(Popup, PausesOnlyWhenAskedOnceTheSceneTurnsPausingOff) {
    // With pauseGame off, a display that does not ask for a pause leaves the time alone.
    popup->pauseGame = false;
    popup->Display("Tip", "Drag to move.", "Ok", [] {});
    EXPECT_FALSE(Paused());
    Settle();
    Confirm()->Press();
    Settle();

    // The last argument asks for a pause in this call alone, and pauseGame is still false. The
    // cancel action is passed empty, so the popup can only be answered usefully through Confirm
    // here.
    popup->Display("Pause", "The game waits.", "Ok", [] {}, "Cancel", {}, true);
    EXPECT_TRUE(Paused());
    Settle();
    Confirm()->Press();
    Settle();
    EXPECT_FALSE(Paused());
}

// A second display before the first hides: only the second display's actions answer, so a
// purchase confirmed after two prompts is applied once.
TEST_F(Popup, ASecondDisplayDropsTheFirstDisplaysActions) {
    // Records names rather than a count, so a leftover action shows up by name, for example as
    // {"sword", "shield"} instead of {"shield"}.
    std::vector<std::string> applied;
    popup->Display("Buy sword?", "", "Ok", [&] { applied.push_back("sword"); }, "Cancel", [&] { applied.push_back("no sword"); });
    // No frame runs between the two displays, so the first is still open when the second replaces
    // it.
    popup->Display("Buy shield?", "", "Ok", [&] { applied.push_back("shield"); }, "Cancel", [&] { applied.push_back("no shield"); });
    Settle();
    Confirm()->Press();
    EXPECT_EQ(applied, (std::vector<std::string>{"shield"}));
    Settle();
    // Two displays were made but one answer lifts the pause, so pauses must not pile up per
    // display.
    EXPECT_FALSE(Paused());
    // Once the popup has hidden, the other button must do nothing either; a kept cancel action
    // would append "no shield".
    Cancel()->Press();
    EXPECT_EQ(applied, (std::vector<std::string>{"shield"}));
}

// Brings up the global managers, whose pools hand out the bubbles, and a canvas with one slot to
// point at. The managers' template refers to many assets, so these are copied first.
class Bubble : public WidgetFixture {
protected:
    Bubble() {
        // The pixel positions expected in the tests are worked out for this 540 x 960 screen.
        engine::Screen::SetSize(540, 960);
        CopyGameData(rt, "resources/Widgets/ItemInfoBubble.template.json");
        CopyGameData(rt, "resources/GlobalManagers.template.json");
        // The templates the global managers' other pools hold.
        for (const auto& unit : std::filesystem::directory_iterator(std::string(ARENA_SOURCE_DATA_DIR) + "/resources/Loot/Units"))
            CopyGameData(rt, "resources/Loot/Units/" + unit.path().filename().string());
        // The shared projectiles, the per-run data the global data resetter resets and the
        // player's level numbers the managers keep loaded.
        for (const char* folder : {"Weapons/Projectiles", "Run", "Weapons/Shared", "Player"})
            for (const auto& asset :
                 std::filesystem::directory_iterator(std::string(ARENA_SOURCE_DATA_DIR) + "/resources/" + folder))
                CopyGameData(rt, std::string("resources/") + folder + "/" + asset.path().filename().string());
        // The upgrade cards, their categories and counters, and the hero number the cards change.
        // The secondary-weapon roster the global managers initialise, with the quest triggers it
        // raises and the player's level it reads; the tournament and the daily reward with their
        // prize currencies.
        for (const char* folder : {"Awards", "Secondary", "Quests", "Live", "Currencies", "Items"})
            for (const auto& asset : std::filesystem::recursive_directory_iterator(std::string(ARENA_SOURCE_DATA_DIR) +
                                                                                     "/resources/" + folder))
                if (asset.is_regular_file())
                    CopyGameData(rt, "resources/" + std::filesystem::relative(asset.path(), std::string(ARENA_SOURCE_DATA_DIR) +
                                                                                               "/resources").string());
        for (const char* number : {"MovementSpeedMultiplier", "MaxHealthFactor", "MagnetRangeMultiplier"})
            CopyGameData(rt, std::string("resources/Hero/") + number + ".asset.json");
        // The migration step that owns the first hero.
        CopyGameData(rt, "resources/Hero/RangerMigrator.asset.json");
        CopyGameData(rt, "resources/Hero/Heroes/Ranger/Unlocked.asset.json");
        // The migration step that moves level progress into the arena counters.
        CopyGameData(rt, "resources/Level/ArenaMigrator.asset.json");
        for (const char* stat : {"UnlockedArenas", "CurrentArenaIndex", "TotalMonstersKilled"})
            CopyGameData(rt, std::string("resources/Stats/") + stat + ".asset.json");
        managers = engine::Instantiate(engine::Resources::LoadTemplate("GlobalManagers"));
        // A slot, 100 x 100, placed by the test.
        slots = Build(Canvas(R"([{"name": "Slot", "components": [{"type": "UI.RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                                   "sizeDelta": [100, 100]}, {"type": "UI.Image"}]}])"));
        rt.Frames(1);
    }
    // Uses EXPECT and an early return because ASSERT cannot be used in a function that returns a
    // value. Callers therefore assert that the result is not null.
    InfoBubble* Request() {
        GlobalPools* pools = GlobalPools::Instance.Get();
        EXPECT_NE(pools, nullptr);
        if (!pools) return nullptr;
        return pools->RequestInfoBubbleUnit(InfoBubble::kPoolId).Get();
    }
    // The slot is anchored to the canvas's lower left corner, so the position given is its centre
    // measured from there. A centre of {40, 300} covers x from -10 to 90 and y from 250 to 350.
    engine::RectTransform* Slot(engine::Vector2 centre) {
        auto* slot = At<engine::RectTransform>(slots, "Slot");
        slot->anchoredPosition = centre;
        return slot;
    }
    engine::GameObject* managers = nullptr;
    engine::GameObject* slots = nullptr;
};

TEST_F(Bubble, NearTheLeftEdgeItStaysOnScreenWithItsArrowOverTheSlot) {
    InfoBubble* bubble = Request();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    // Centred on x = 40, a bubble 300 wide would span -110 to 190, so it has to shift right until
    // its left edge is at 0. The slot's top edge is 300 + 50 = 350.
    bubble->ShowInfo(Slot({40, 300}), "Crossbow", "Shoots bolts that pierce.");
    rt.Frames(20);  // past the show animation's growth
    EXPECT_FLOAT_EQ(bubble->pixelWidth, 300);
    EXPECT_EQ(At<engine::Text>(bubble->GetGameObject(), "Panel/Name")->text, "Crossbow");
    engine::Rect r = bubble->infoRt->ScreenRect();
    EXPECT_NEAR(r.x, 0, 0.01f) << "held fully on screen";
    EXPECT_NEAR(r.y, 350, 0.01f) << "standing on the slot's top edge";
    // The arrow does not follow the shift: it stays at x = 40 although the bubble's middle is now
    // at 150.
    engine::Vector2 arrow = bubble->arrowRT->ScreenCenter();
    EXPECT_NEAR(arrow.x, 40, 0.01f) << "the arrow points at the slot";
    EXPECT_LT(arrow.y, 350);
    EXPECT_NEAR(bubble->arrowRT->LocalRotation().z, 0, 1e-4f);
    EXPECT_TRUE(bubble->infoBubbleUIE->IsVisible());
}

TEST_F(Bubble, NearTheTopItOpensBelowWithTheArrowTurned) {
    InfoBubble* bubble = Request();
    ASSERT_NE(bubble, nullptr);
    // The slot spans y from 850 to 950, which leaves 10 pixels above it on a 960 high screen, so
    // the bubble has to open downwards.
    bubble->ShowInfo(Slot({270, 900}), "Magnet", "Pulls loot from afar.");
    rt.Frames(20);
    engine::Rect r = bubble->infoRt->ScreenRect();
    EXPECT_NEAR(r.y + r.height, 850, 0.01f) << "hanging from the slot's bottom edge";
    // No shift is needed here: 270 - 300 / 2 = 120, and the right edge at 420 is still on screen.
    EXPECT_NEAR(r.x, 120, 0.01f);
    EXPECT_GT(bubble->arrowRT->ScreenCenter().y, 850);
    engine::Quaternion turned = engine::Quaternion::Euler(0, 0, 180);
    // Compares absolute values because a quaternion and its negative describe the same rotation,
    // so z may come out as 1 or -1.
    EXPECT_NEAR(std::abs(bubble->arrowRT->LocalRotation().z), std::abs(turned.z), 1e-4f);
}

TEST_F(Bubble, TheNextTouchClosesItAndItGoesBackToThePool) {
    InfoBubble* bubble = Request();
    ASSERT_NE(bubble, nullptr);
    // Kept across the release, so the test can look at the object once it is inactive and compare
    // it with the next one handed out.
    engine::Handle<engine::GameObject> unit(bubble->GetGameObject());
    int closed = 0;
    bubble->ShowInfo(Slot({270, 300}), "Shield", "Blocks one hit.", [&] { ++closed; });
    rt.Frames(20);
    EXPECT_TRUE(bubble->infoBubbleUIE->IsVisible());
    // The point lies outside both the bubble, which spans x from 120 to 420, and the slot, so the
    // bubble closes on a touch elsewhere.
    script.Tap(rt.Rt().FramesRun(), {500, 100});
    // One frame is enough to start the hiding; the close callback and the release are checked
    // after the animation has had its 30 frames.
    rt.Frames(1);
    EXPECT_EQ(bubble->infoBubbleUIE->GetState(), engine::UIElement::State::Hiding);
    rt.Frames(30);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(unit->ActiveSelf()) << "released to the pool";
    auto* pool = GlobalPools::Instance->GetInfoBubblePool(InfoBubble::kPoolId);
    ASSERT_NE(pool, nullptr);
    // The released bubble sits at the back of the pool's list, and the next request is expected to
    // return that same one.
    EXPECT_EQ(pool->pool.back().Get(), bubble);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

    InfoBubble* again = Request();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetGameObject(), unit.Get()) << "the same bubble is handed out again";
    // Showing it again checks that the earlier hide and release left nothing behind that keeps a
    // reused bubble hidden.
    again->ShowInfo(Slot({270, 300}), "Boots", "Run faster.");
    EXPECT_TRUE(again->infoBubbleUIE->IsVisible());
}

}  // namespace
