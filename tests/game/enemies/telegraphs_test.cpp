// Ground telegraphs: the circle and line pools, grow-in and shrink-out in game time, and the
// release paths a strike can take (early, twice).

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "kit/core/TimeMachine.h"
#include "level/enemies/telegraphs/AttackIndicatorsHandler.h"
#include "tests/kit/core/KitFixture.h"

namespace {

// Each pool starts with one unit, so a second request while the first is out has to make a clone.
// The circle is split in two: its root carries the grow scale and its Graphic child carries the
// radius, so neither overwrites the other.
constexpr const char* kScene = R"({"objects": [
  {"name": "Telegraphs", "components": [{"type": "AttackIndicatorsHandler",
    "circularAttackIndicatorPool": {"pool": ["Telegraphs/Circle"], "poolHolder": "Telegraphs"},
    "linearAttackIndicatorPool": {"pool": ["Telegraphs/Line"], "poolHolder": "Telegraphs"}}],
   "children": [
    {"name": "Circle", "components": [{"type": "CircularAttackIndicator", "circleGraphicTransform": "Telegraphs/Circle/Graphic"}],
     "children": [{"name": "Graphic"}]},
    {"name": "Line", "components": [{"type": "Engine.LineRenderer"},
      {"type": "LinearAttackIndicator", "lineRenderer": "Telegraphs/Line"}]}]}
]})";

// Each test asks the handler for a telegraph, steps frames, and reads the scale and the pool lists
// directly. A unit goes from taken and growing, to full size, to shrinking after its release, and
// is free only when the shrink ends. Twelve frames, 0.2 s at 60 a second, is the usual step
// because it outlasts the 0.15 s animation.
class TelegraphsTest : public kittest::KitTest {
protected:
    void SetUp() override {
        // The build list and the scene it names are both written before loading, since scene 0 is
        // looked up through that list.
        rt.WriteData("build.json", R"({"scenes": ["scenes/T.scene.json"]})");
        rt.WriteData("scenes/T.scene.json", kScene);
        ASSERT_TRUE(engine::SceneManager::LoadBuildList(rt.DataDir().string()));
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(0));
        handler = AttackIndicatorsHandler::Instance.Get();
        ASSERT_NE(handler, nullptr);
        rt.Frames(1);
    }
    // Reads the root's own scale, which is the grow factor from 0 to 1 and does not include the
    // radius.
    static float Scale(const engine::Component* c) { return c->GetTransform()->LocalScale().x; }
    AttackIndicatorsHandler* handler = nullptr;
};

TEST_F(TelegraphsTest, CircleGrowsInGameTimeAndShrinksBackIntoItsPool) {
    CircularAttackIndicator* circle = handler->RequestCircularIndicator({3, 0, 2}, 2.5f);
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->GetGameObject()->ActiveSelf());
    EXPECT_EQ(circle->GetTransform()->Position(), engine::Vector3(3, 0, 2));
    // No frame has run since the request, so the telegraph must start at zero by itself and not
    // flash at full size first. The radius is already set on the graphic.
    EXPECT_FLOAT_EQ(Scale(circle), 0);
    EXPECT_FLOAT_EQ(circle->circleGraphicTransform.Get()->LocalScale().z, 2.5f);

    rt.Frames(4);  // about half of the 0.15 s grow
    // Four frames are about 0.067 s of the 0.15 s, or 0.44 of the way at a steady rate. The wide
    // bounds below do not tie the test to one growth curve.
    const float half = Scale(circle);
    EXPECT_GT(half, 0.2f);
    EXPECT_LT(half, 0.8f);
    // The drawn radius is the radius times the grow scale.
    EXPECT_NEAR(circle->circleGraphicTransform.Get()->LossyScale().x, 2.5f * half, 1e-4f);

    NorvoKit::TimeMachine::SetTimeScale("test", 0);  // a paused game freezes the telegraph
    // Thirty frames would be 0.5 s of running time, more than three times the whole growth, so any
    // progress during the pause would show.
    rt.Frames(30);
    EXPECT_FLOAT_EQ(Scale(circle), half);
    NorvoKit::TimeMachine::RemoveTimeScaleControl("test");

    // With the four frames before the pause this makes twelve, enough to finish the growth. The
    // paused frames add nothing.
    rt.Frames(8);
    EXPECT_FLOAT_EQ(Scale(circle), 1);
    EXPECT_FALSE(circle->IsMoving());

    // A release only starts the shrink. The unit stays active and taken until the scale reaches
    // zero, so a strike can let go of it without making it vanish at once.
    handler->ReleaseCircularIndicator(circle);
    EXPECT_FLOAT_EQ(Scale(circle), 1);
    rt.Frames(4);
    EXPECT_LT(Scale(circle), 1);
    EXPECT_TRUE(circle->GetGameObject()->ActiveSelf());  // still shrinking, not yet free
    rt.Frames(8);
    EXPECT_FLOAT_EQ(Scale(circle), 0);
    EXPECT_FALSE(circle->GetGameObject()->ActiveSelf());
    // Both lists are checked, since a unit back in the free list but still in the taken one would
    // be counted twice.
    EXPECT_EQ(handler->circularAttackIndicatorPool.pool.size(), 1u);
    EXPECT_TRUE(handler->circularAttackIndicatorPool.takenUnits.empty());
}

TEST_F(TelegraphsTest, ReleasedWhileGrowingShrinksFromFullSize) {
    CircularAttackIndicator* circle = handler->RequestCircularIndicator({}, 1);
    rt.Frames(2);
    ASSERT_LT(Scale(circle), 0.5f);
    handler->ReleaseCircularIndicator(circle);
    // The scale jumps up from below 0.5 with no frame in between: the release drops the unfinished
    // growth instead of shrinking from where it stood.
    EXPECT_FLOAT_EQ(Scale(circle), 1);  // the shrink always starts at full size
    rt.Frames(12);
    EXPECT_FALSE(circle->GetGameObject()->ActiveSelf());
    EXPECT_EQ(handler->circularAttackIndicatorPool.pool.size(), 1u);
}

TEST_F(TelegraphsTest, SecondReleaseRestartsTheShrinkAndThePoolTakesItBackOnce) {
    CircularAttackIndicator* circle = handler->RequestCircularIndicator({}, 1);
    rt.Frames(12);
    handler->ReleaseCircularIndicator(circle);
    rt.Frames(5);
    ASSERT_LT(Scale(circle), 0.9f);
    handler->ReleaseCircularIndicator(circle);
    EXPECT_FLOAT_EQ(Scale(circle), 1);
    // A full twelve frames are needed again, because the second release put the scale back to 1
    // and the five frames already spent no longer count.
    rt.Frames(12);
    EXPECT_FALSE(circle->GetGameObject()->ActiveSelf());
    // Two releases must give one entry. A duplicate would let the pool hand the same circle to two
    // strikes.
    EXPECT_EQ(handler->circularAttackIndicatorPool.pool.size(), 1u);
    EXPECT_EQ(handler->circularAttackIndicatorPool.curPoolMaxSize, 1);

    // Released a third time while already free: the pool ignores it and hands it out once.
    handler->ReleaseCircularIndicator(circle);
    // Time for a whole shrink, so that a late second return to the pool would have happened before
    // the size is read.
    rt.Frames(12);
    EXPECT_EQ(handler->circularAttackIndicatorPool.pool.size(), 1u);
}

TEST_F(TelegraphsTest, PoolsGrowWhenEveryTelegraphIsOut) {
    CircularAttackIndicator* a = handler->RequestCircularIndicator({1, 0, 0}, 1);
    CircularAttackIndicator* b = handler->RequestCircularIndicator({2, 0, 0}, 3);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // The first request used the only circle and the second found none free, so the pool grew from
    // 1 to 2 instead of returning null or reusing the one in use.
    EXPECT_EQ(handler->circularAttackIndicatorPool.curPoolMaxSize, 2);
    EXPECT_FLOAT_EQ(b->circleGraphicTransform.Get()->LocalScale().x, 3);
    // The second circle's radius was set last, so if the clone still pointed at the original's
    // graphic this would read 3.
    EXPECT_FLOAT_EQ(a->circleGraphicTransform.Get()->LocalScale().x, 1);  // each clone has its own graphic

    LinearAttackIndicator* l1 = handler->RequestLinearIndicator({}, {0, 0, 5}, 1);
    LinearAttackIndicator* l2 = handler->RequestLinearIndicator({}, {0, 0, 5}, 1);
    EXPECT_NE(l1, l2);
    // The line pool has its own size and grows by itself, whatever the circles did.
    EXPECT_EQ(handler->linearAttackIndicatorPool.curPoolMaxSize, 2);
}

TEST_F(TelegraphsTest, LineTakesItsPointsAndWidthAndFollowsItsStart) {
    LinearAttackIndicator* line = handler->RequestLinearIndicator({1, 0.1f, 1}, {1, 0.1f, 7}, 1.6f);
    ASSERT_NE(line, nullptr);
    // Held by reference, so the reads after the start point moves see the live line and not an
    // earlier copy.
    const engine::LineRendererData& data = line->lineRenderer.Get()->line;
    ASSERT_EQ(data.PositionCount(), 2);
    EXPECT_EQ(data.GetPosition(0), engine::Vector3(1, 0.1f, 1));
    EXPECT_EQ(data.GetPosition(1), engine::Vector3(1, 0.1f, 7));
    EXPECT_FLOAT_EQ(data.startWidth, 1.6f);
    EXPECT_FLOAT_EQ(data.endWidth, 1.6f);
    // Only the first point moves, from z 1 to z 3. The end stays at z 7, so the line gets shorter
    // instead of sliding along.
    line->SetStartPosition({1, 0.1f, 3});
    EXPECT_EQ(data.GetPosition(0), engine::Vector3(1, 0.1f, 3));
    EXPECT_EQ(data.GetPosition(1), engine::Vector3(1, 0.1f, 7));

    rt.Frames(12);
    EXPECT_FLOAT_EQ(Scale(line), 1);
    handler->ReleaseLinearIndicator(line);
    rt.Frames(12);
    EXPECT_FALSE(line->GetGameObject()->ActiveSelf());
    EXPECT_EQ(handler->linearAttackIndicatorPool.pool.size(), 1u);
}

}  // namespace
