#include "engine/time/Time.h"
#include "kit/core/TimeMachine.h"
#include "tests/kit/core/KitFixture.h"

using namespace NorvoKit;
using engine::Time;

namespace {

class TimeScale : public kittest::KitTest {};

}  // namespace

TEST_F(TimeScale, LowestRequestWinsAndRemovalReElects) {
    TimeMachine::SetTimeScale("enemiesHandlerSlowMo", 0.1f);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.1f);
    TimeMachine::SetTimeScale("pauseMenu", 0);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0);
    TimeMachine::RemoveTimeScaleControl("pauseMenu");
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.1f);
    TimeMachine::RemoveTimeScaleControl("enemiesHandlerSlowMo");
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    EXPECT_FALSE(TimeMachine::influenceReceiver().HasAnyInfluence());
}

TEST_F(TimeScale, ElectionRules) {
    auto& r = TimeMachine::influenceReceiver();
    // An equal request does not take over; it is elected once the active one leaves.
    TimeMachine::SetTimeScale("alpha1", 0.1f);
    TimeMachine::SetTimeScale("alpha2", 0.1f);
    EXPECT_TRUE(r.IsActiveInfluence("alpha1"));
    TimeMachine::RemoveTimeScaleControl("alpha2");  // not active: nothing announced
    EXPECT_TRUE(r.IsActiveInfluence("alpha1"));
    TimeMachine::SetTimeScale("alpha2", 0.1f);
    TimeMachine::RemoveTimeScaleControl("alpha1");
    EXPECT_TRUE(r.IsActiveInfluence("alpha2"));
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.1f);
    TimeMachine::RemoveAllTimeScaleControls();

    // 0.5, 0.3, 0.3: the first 0.3 wins when added, the second after it leaves (ties go later).
    TimeMachine::SetTimeScale("a", 0.5f);
    TimeMachine::SetTimeScale("b", 0.3f);
    TimeMachine::SetTimeScale("c", 0.3f);
    EXPECT_TRUE(r.IsActiveInfluence("b"));
    TimeMachine::RemoveTimeScaleControl("b");
    EXPECT_TRUE(r.IsActiveInfluence("c"));
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.3f);
    TimeMachine::RemoveAllTimeScaleControls();

    // The active controller asking for a higher scale for itself keeps the old one in force.
    TimeMachine::SetTimeScale("pauseMenu", 0);
    TimeMachine::SetTimeScale("pauseMenu", 0.5f);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0);
    TimeMachine::RemoveTimeScaleControl("pauseMenu");
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
}

TEST_F(TimeScale, ClearingAndEmptyIds) {
    Time::SetTimeScale(0.25f);
    TimeMachine::RemoveAllTimeScaleControls();
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1) << "clearing sets 1 even with no request";

    TimeMachine::SetTimeScale("", 0);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    EXPECT_FALSE(TimeMachine::influenceReceiver().HasAnyInfluence());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "<b>Influence Reciever</b></color> - <color=red>Controller ID can not be null or empty."));
}

TEST_F(TimeScale, ReceiverCallbacksReportControllerChanges) {
    std::vector<std::string> calls;
    InfluenceReceiver<int> overlay(
        [](const int& n, const int& o) { return n < o; },
        [&](const int& v) { calls.push_back(engine::Format("value {0}", v)); },
        [&](const std::string& id, const int& v) { calls.push_back(engine::Format("{0}={1}", id, v)); },
        [&] { calls.push_back("cleared"); });
    overlay.SetInfluence("scene", 5);
    overlay.SetInfluence("ad", 2);
    overlay.SetInfluence("menu", 9);
    overlay.RemoveInfluence("ad");
    overlay.RemoveInfluence("nobody");
    overlay.RemoveInfluence("scene");
    overlay.RemoveInfluence("menu");
    EXPECT_EQ(calls, (std::vector<std::string>{"scene=5", "value 5", "ad=2", "value 2", "scene=5", "value 5", "menu=9",
                                               "value 9", "cleared"}));
}

// Ids of controllers that left are reused for the next ones: the stored ids and the elections
// must be those of the controllers present, whatever string the slot held before, and removing a
// controller by the receiver's own copy of its id still re-elects.
TEST(InfluenceReceiverTest, ControllersComingAndGoingKeepTheirOwnIds) {
    std::vector<std::string> active;
    InfluenceReceiver<int> overlay([](const int& n, const int& o) { return n < o; }, [](const int&) {},
                                   [&](const std::string& id, const int&) { active.push_back(id); });
    overlay.SetInfluence("a long controller id that leaves", 4);
    overlay.SetInfluence("short", 6);
    overlay.RemoveInfluence("a long controller id that leaves");
    overlay.SetInfluence("x", 1);
    overlay.SetInfluence("another long controller id", 3);
    std::vector<std::string> ids;
    for (const auto& [id, value] : overlay.controllerInfluences) ids.push_back(id + "=" + std::to_string(value));
    EXPECT_EQ(ids, (std::vector<std::string>{"short=6", "x=1", "another long controller id=3"}));
    overlay.RemoveInfluence(overlay.controllerInfluences[1].first);  // "x", the active one
    EXPECT_EQ(active, (std::vector<std::string>{"a long controller id that leaves", "short", "x", "another long controller id"}));
    overlay.RemoveAllInfluences();
    overlay.SetInfluence("after all cleared", 2);
    ASSERT_EQ(overlay.controllerInfluences.size(), 1u);
    EXPECT_EQ(overlay.controllerInfluences[0].first, "after all cleared");
}
