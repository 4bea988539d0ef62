// Off-screen position indicators under a camera looking down on the floor: a bubble hides while
// its target is on screen and sticks to the nearest edge, fully inside, once it is off; two looks
// per id; a removed bubble goes back to its pool only after its hide; completing the level removes
// them all.

#include <gtest/gtest.h>

#include "engine/ui/Screen.h"
#include "kit/progression/ProgressManager.h"
#include "level/hud/PositionIndicators.h"
#include "tests/kit/widgets/WidgetFixture.h"

namespace {

using Look = PositionIndicatiorManager::PositionIndicatorType;

// A pooled bubble under "Pools" (references are paths from the canvas).
std::string Bubble(const std::string& name) {
    // The prefix for the bubble's references: for "Square" the arrow is found at
    // "Pools/Square/Arrow", so the bubble must be a direct child of Pools.
    const std::string at = "Pools/" + name + "/";
    // The root keeps the 80 by 80 size used for placing, and Panel stretches over it. The element
    // that shows and hides sits on Panel, so the root can be placed while nothing is seen. The 0.2
    // second hide gives the release something to wait for.
    return R"({"name": ")" + name + R"(", "components": [{"type": "UI.RectTransform", "sizeDelta": [80, 80]},
      {"type": "PositionIndicatorBubble", "arrowRT": ")" + at + R"(Arrow", "iconImg": ")" + at + R"(Panel/Icon", "titleText": ")" + at +
           R"(Panel/Title", "uie": ")" + at + R"(Panel"}],
      "children": [
        {"name": "Panel", "components": [{"type": "UI.RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "UI.CanvasGroup"}, {"type": "UI.UIElement", "startVisible": false, "hideAnimation": {"duration": 0.2}}],
         "children": [{"name": "Icon", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Image"}]},
                      {"name": "Title", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]}]},
        {"name": "Arrow", "components": [{"type": "UI.RectTransform", "sizeDelta": [20, 20]}]}]})";
}

class IndicatorsTest : public WidgetFixture {
protected:
    IndicatorsTest() {
        // From 20 up and 10 back, a pitch of 63 degrees meets the floor close to the origin (20 /
        // tan 63 is about 10.2). A target at z 5 lies about 10 degrees above the centre of view,
        // well within half of the 50 degree field.
        Build(R"({"name": "Camera", "tag": "MainCamera", "position": [0, 20, -10], "rotation": [63, 0, 0],
                  "components": [{"type": "Engine.Camera", "fieldOfView": 50}]})");
        // Each pool lists a single bubble, so a test that holds several of one look at a time
        // makes the pool grow.
        hud = Build(Canvas(R"([
          {"name": "Indicators", "components": [{"type": "UI.RectTransform"}, {"type": "PositionIndicatiorManager",
            "indicatorSquarePool": {"pool": ["Pools/Square"], "poolHolder": "Pools"},
            "indicatorCirclePool": {"pool": ["Pools/Circle"], "poolHolder": "Pools"}}]},
          {"name": "Pools", "components": [{"type": "UI.RectTransform"}], "children": [)" + Bubble("Square") + "," + Bubble("Circle") + "]}]"));
        rt.Frames(1);
        manager = At<PositionIndicatiorManager>(hud, "Indicators");
    }
    // Each look has its own table, so one id can stand in both. The search uses find, since
    // indexing would insert an empty entry and spoil the checks that a table is empty.
    PositionIndicatorBubble* BubbleOf(int64_t id, Look look) {
        auto& table = look == Look::Circle ? manager->indicatorsCircleDic : manager->indicatorsSquareDic;
        auto it = table.find(id);
        return it == table.end() ? nullptr : it->second.Get();
    }
    // Asks the panel's element, not the root's active flag: a bubble whose target is on screen is
    // still taken and in its table, just not visible.
    static bool Visible(PositionIndicatorBubble* b) { return b->uie->IsVisible(); }
    engine::GameObject* hud = nullptr;
    PositionIndicatiorManager* manager = nullptr;
};

TEST_F(IndicatorsTest, ABubbleHidesOnScreenAndSticksFullyInsideAtTheNearestEdgeOffScreen) {
    const float W = static_cast<float>(engine::Screen::Width()), H = static_cast<float>(engine::Screen::Height());
    struct Case {
        const char* where;
        engine::Vector3 target;
        bool shown;
        int edgeX, edgeY;  // -1 low edge, 1 high edge, 0 inside
    } cases[] = {
        {"on screen", {0, 0, 5}, false, 0, 0},
        {"east", {80, 0, 5}, true, 1, 0},
        {"west", {-80, 0, 5}, true, -1, 0},
        {"north", {0, 0, 150}, true, 0, 1},
        {"behind the camera", {0, 0, -60}, true, 0, -1},
    };
    int64_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Every case uses a new id, and no frame runs after the release at the end of the loop. A
        // bubble shown in one case can therefore still be hiding when the next one is asked for.
        manager->ActivateIndicator(id, "Coin", "T", c.target, Look::RoundSquare);
        PositionIndicatorBubble* b = BubbleOf(id, Look::RoundSquare);
        ASSERT_NE(b, nullptr);
        rt.Frames(30);
        EXPECT_EQ(Visible(b), c.shown);
        if (c.shown) {
            const engine::Rect r = b->rectTransform->ScreenRect();
            // The four bounds check that the whole bubble is inside the screen, with half a pixel
            // for rounding; the edge checks below then require it to touch the expected side.
            EXPECT_GE(r.x, -0.5f);
            EXPECT_GE(r.y, -0.5f);
            EXPECT_LE(r.x + r.width, W + 0.5f);
            EXPECT_LE(r.y + r.height, H + 0.5f);
            // A zero edge asks for nothing more than being inside, so the east case checks x alone
            // and the north case y alone.
            if (c.edgeX < 0) { EXPECT_NEAR(r.x, 0, 1); }
            if (c.edgeX > 0) { EXPECT_NEAR(r.x + r.width, W, 1); }
            // Reached by the target behind the camera. Such a point projects mirrored, which would
            // put it at the top edge here, so its direction has to be turned round to bring the
            // bubble to the bottom.
            if (c.edgeY < 0) { EXPECT_NEAR(r.y, 0, 1); }
            if (c.edgeY > 0) { EXPECT_NEAR(r.y + r.height, H, 1); }
        }
        manager->DeactivateIndicator(id++);
    }
}

TEST_F(IndicatorsTest, AMovingTargetIsFollowedOffScreenAndBack) {
    engine::GameObject* target = Build(R"({"name": "Boss", "position": [0, 0, 5]})");
    // Passes the transform instead of a position, so the bubble must read the place anew as the
    // target moves; the id and the title stay as given.
    manager->ActivateIndicator(7, "Coin", "Boss", target->GetTransform(), Look::Circle);
    rt.Frames(30);
    PositionIndicatorBubble* b = BubbleOf(7, Look::Circle);
    EXPECT_FALSE(Visible(b));
    target->GetTransform()->SetPosition({80, 0, 5});
    rt.Frames(30);
    EXPECT_TRUE(Visible(b));
    target->GetTransform()->SetPosition({0, 0, 5});
    rt.Frames(30);
    EXPECT_FALSE(Visible(b));
}

TEST_F(IndicatorsTest, OneBubblePerLookAndIdAndTheReleaseWaitsForTheHide) {
    manager->ActivateIndicator(3, "Coin", "A", engine::Vector3{80, 0, 5}, Look::RoundSquare);
    // The same id and look again keeps the existing bubble and its first title, so "A" is expected
    // and not "B". The third call differs in look and gets a bubble of its own.
    manager->ActivateIndicator(3, "Coin", "B", engine::Vector3{80, 0, 5}, Look::RoundSquare);
    manager->ActivateIndicator(3, "Coin", "C", engine::Vector3{-80, 0, 5}, Look::Circle);
    EXPECT_EQ(manager->indicatorSquarePool.GetAllTakenUnits().size(), 1u);
    EXPECT_EQ(manager->indicatorCirclePool.GetAllTakenUnits().size(), 1u);
    EXPECT_EQ(BubbleOf(3, Look::RoundSquare)->titleText->text, "A");
    manager->RefreshIndicatorTitle(3, Look::Circle, "C2");
    manager->RefreshIndicatorTitle(9, Look::Circle, "none");  // no bubble: nothing
    EXPECT_EQ(BubbleOf(3, Look::Circle)->titleText->text, "C2");
    rt.Frames(30);

    manager->DeactivateIndicator(42);  // no bubble: nothing
    // One call removes one bubble: the id is in both tables, and the circle stays until a further
    // call.
    manager->DeactivateIndicator(3);   // the round square first
    // The table entry goes at once, while the unit stays taken until its hide is over, so the
    // table and the pool disagree for a short time.
    EXPECT_EQ(BubbleOf(3, Look::RoundSquare), nullptr);
    EXPECT_NE(BubbleOf(3, Look::Circle), nullptr);
    // Two frames fall within the 0.2 second hide; the twenty after them carry it past its end.
    rt.Frames(2);
    EXPECT_EQ(manager->indicatorSquarePool.GetAllTakenUnits().size(), 1u) << "still hiding";
    rt.Frames(20);
    EXPECT_EQ(manager->indicatorSquarePool.GetAllTakenUnits().size(), 0u);
}

TEST_F(IndicatorsTest, CompletingTheLevelRemovesEveryBubbleOfBothLooks) {
    // Three ids in two looks make six bubbles, so removal has to go through both tables
    // completely, not just take one bubble per id.
    for (int64_t id = 1; id <= 3; ++id) {
        manager->ActivateIndicator(id, "Coin", "", engine::Vector3{80, 0, 5}, Look::RoundSquare);
        manager->ActivateIndicator(id, "Coin", "", engine::Vector3{-80, 0, 5}, Look::Circle);
    }
    rt.Frames(30);
    // The event is static and is raised directly, so the manager's own listener does the removal
    // without a level being played.
    NorvoKit::ProgressManager::OnLevelCompleted.Invoke();
    EXPECT_TRUE(manager->indicatorsSquareDic.empty());
    EXPECT_TRUE(manager->indicatorsCircleDic.empty());
    rt.Frames(30);
    EXPECT_TRUE(manager->indicatorSquarePool.GetAllTakenUnits().empty());
    EXPECT_TRUE(manager->indicatorCirclePool.GetAllTakenUnits().empty());
}

TEST_F(IndicatorsTest, AnAssignerAsksOnEnableAndDropsOnDisableOnlyWhenAskedTo) {
    engine::GameObject* keeps = Build(R"({"name": "Chest", "position": [80, 0, 5], "components": [
      {"type": "PositionIndicatorAssigner", "targetGO": "", "targetIcon": "Coin", "targetTitleString": {"table": "T", "key": "Chest"}}]})");
    engine::GameObject* drops = Build(R"({"name": "Breeder", "position": [-80, 0, 5], "components": [
      {"type": "PositionIndicatorAssigner", "targetGO": "", "isStatic": false, "bubbleType": "Circle", "hideBubbleOnObjectDisable": true}]})");
    // An assigner uses its object's instance id as the key. Both bubbles are there right after the
    // build, with no frame run, so they were asked for as the objects became enabled.
    const int64_t keepId = keeps->InstanceId(), dropId = drops->InstanceId();
    ASSERT_NE(BubbleOf(keepId, Look::RoundSquare), nullptr);
    ASSERT_NE(BubbleOf(dropId, Look::Circle), nullptr);
    PositionIndicatorBubble* kept = BubbleOf(keepId, Look::RoundSquare);
    keeps->SetActive(false);
    drops->SetActive(false);
    EXPECT_EQ(BubbleOf(keepId, Look::RoundSquare), kept);
    EXPECT_EQ(BubbleOf(dropId, Look::Circle), nullptr);
    // Gives the dropped bubble time to finish hiding and go back to its pool before it is asked
    // for again.
    rt.Frames(30);
    keeps->SetActive(true);
    drops->SetActive(true);
    EXPECT_EQ(BubbleOf(keepId, Look::RoundSquare), kept) << "a kept bubble stays the same";
    EXPECT_NE(BubbleOf(dropId, Look::Circle), nullptr) << "a removed one is asked for again";
    // Enabling the kept object asks again under the same id, which finds the existing bubble, so
    // no second unit is taken.
    EXPECT_EQ(manager->indicatorSquarePool.GetAllTakenUnits().size(), 1u);
}

}  // namespace
