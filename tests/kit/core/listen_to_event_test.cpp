/*
 * Checks a listener that finds an event by object, component name and event name, filters what is
 * raised by a condition and calls back when it holds. The fixture provides a component with one
 * event of each supported kind, and registration makes those events reachable by name. Initialize
 * resolves the names and stores the callback, StartListening begins delivery and StopListening
 * ends it. The tests raise events directly on the component and count the callbacks.
 */
#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "kit/core/KitEvents.h"
#include "kit/core/ListenToEvent.h"
#include "tests/kit/core/KitFixture.h"

using namespace NorvoKit;
using L = ListenToEvent;

namespace {

// A component with one event of each kind a listener can bind.
class Quest : public engine::Component {
public:
    engine::Event<> Done;
    IntEvent Kills;
    FloatEvent Progress;
    StringEvent Stage;
    BoolEvent Toggled;
};

class Listening : public kittest::KitTest {
protected:
    Listening() {
        object = engine::GameObject::Create("QuestHolder");
        quest = object->AddComponent<Quest>();
    }
    // A listener on the quest's component by name, counting fulfilments.
    bool Bind(L& l, const char* eventName, L::AcceptedTypes type) {
        // StartListening is called even when Initialize has failed, so the failure tests take that
        // path too. The counter belongs to the fixture, and tests that bind several listeners
        // reset it or count on from the previous total.
        l.Target = object;
        l.ComponentName = "KitTests.Quest";
        l.EventName = eventName;
        l.selectedType = type;
        bool ok = l.Initialize([this] { ++fulfilled; });
        l.StartListening();
        return ok;
    }
    engine::GameObject* object = nullptr;
    Quest* quest = nullptr;
    int fulfilled = 0;
};

}  // namespace

// The listener looks up these strings, so the names given in Bind and in the tests have to match
// them.
ENGINE_REGISTER(Quest) {
    type.Name("KitTests.Quest")
        .Base<engine::Component>()
        .Event("Done", &Quest::Done)
        .Event("Kills", &Quest::Kills)
        .Event("Progress", &Quest::Progress)
        .Event("Stage", &Quest::Stage)
        .Event("Toggled", &Quest::Toggled);
}

TEST_F(Listening, NumberConditions) {
    struct Case {
        L::NumberRelations relation;
        float against;
        std::vector<int> raised;
        int expected;
    } cases[] = {
        {L::NumberRelations::GreaterThanOrEqual, 3, {2, 3, 4}, 2}, {L::NumberRelations::Any, 0, {-1, 5}, 2},
        {L::NumberRelations::Equals, 2, {2, 3}, 1},                {L::NumberRelations::GreaterThan, 2, {2, 3}, 1},
        {L::NumberRelations::LessThan, 2, {1, 2}, 1},              {L::NumberRelations::LessThanOrEqual, 2, {1, 2, 3}, 2},
    };
    for (const Case& c : cases) {
        fulfilled = 0;
        // The listener is destroyed at the end of each round, and the counts rely on it no longer
        // hearing the event. If the first one, at least 3, were still bound, the 5 raised in the
        // Any round would make three hits instead of two.
        L l;
        l.numberRelation = c.relation;
        l.numberToCompareAgainst = c.against;
        ASSERT_TRUE(Bind(l, "Kills", L::AcceptedTypes::Int));
        // The raised value stands on the left of the relation: at least 3 accepts 3 and 4 out of
        // 2, 3, 4.
        for (int v : c.raised) quest->Kills.Invoke(v);
        EXPECT_EQ(fulfilled, c.expected) << static_cast<int>(c.relation);
    }
    L f;
    f.numberRelation = L::NumberRelations::LessThan;
    f.numberToCompareAgainst = 0.5f;
    fulfilled = 0;
    ASSERT_TRUE(Bind(f, "Progress", L::AcceptedTypes::Float));
    quest->Progress.Invoke(0.25f);
    quest->Progress.Invoke(0.75f);
    EXPECT_EQ(fulfilled, 1);
}

TEST_F(Listening, StringBoolAndVoidConditions) {
    struct Case {
        L::StringRelations relation;
        const char* against;
        int expected;  // of "level_done"
    } cases[] = {{L::StringRelations::EndsWith, "_done", 1},  {L::StringRelations::StartsWith, "_done", 0},
                 {L::StringRelations::Contiains, "el_d", 1},  {L::StringRelations::Equals, "level", 0},
                 {L::StringRelations::Any, "x", 1}};
    for (const Case& c : cases) {
        fulfilled = 0;
        L l;
        l.stringRelation = c.relation;
        l.stringToCompareAgainst = c.against;
        ASSERT_TRUE(Bind(l, "Stage", L::AcceptedTypes::String));
        // The raised text is searched for the configured one, not the other way round:
        // "level_done" ends with "_done" but does not start with it. Equals needs the whole text,
        // so "level" fails, and Any ignores the "x".
        quest->Stage.Invoke("level_done");
        EXPECT_EQ(fulfilled, c.expected) << c.against;
    }
    fulfilled = 0;
    L b;
    b.boolRelation = L::BoolRelations::False;
    ASSERT_TRUE(Bind(b, "Toggled", L::AcceptedTypes::Bool));
    quest->Toggled.Invoke(true);
    quest->Toggled.Invoke(false);
    EXPECT_EQ(fulfilled, 1);
    L v;
    ASSERT_TRUE(Bind(v, "Done", L::AcceptedTypes::Void));
    quest->Done.Invoke();
    // The count goes on from the 1 left by the bool listener.
    EXPECT_EQ(fulfilled, 2);
    v.StopListening();
    quest->Done.Invoke();
    EXPECT_EQ(fulfilled, 2) << "stopped listening";
}

TEST_F(Listening, LookupFailuresAndRebinding) {
    L l;
    EXPECT_FALSE(l.Initialize({})) << "no target";
    EXPECT_FALSE(Bind(l, "Kills", L::AcceptedTypes::None));
    EXPECT_FALSE(Bind(l, "Nope", L::AcceptedTypes::Int));
    EXPECT_FALSE(Bind(l, "Kills", L::AcceptedTypes::String)) << "the event does not carry text";
    l.ComponentName = "KitTests.Missing";
    EXPECT_FALSE(l.Initialize({}));
    engine::EventBase* found = nullptr;
    l.ComponentName = "Quest";  // the short name is accepted too
    // The selected type is still String from the last Bind, which Initialize refused for this
    // event. PreInitialization succeeds all the same: it resolves the component and the event, and
    // the check of the value type lies outside it.
    EXPECT_TRUE(l.PreInitialization(found));
    EXPECT_EQ(found, &quest->Kills);

    // A component as the target is replaced by its object.
    L c;
    c.Target = quest;
    c.ComponentName = "KitTests.Quest";
    c.EventName = "Done";
    c.selectedType = L::AcceptedTypes::Void;
    int first = 0, second = 0;
    ASSERT_TRUE(c.Initialize([&] { ++first; }));
    EXPECT_EQ(c.Target.Get(), object);
    // A second Initialize replaces the callback instead of adding one, so a single raise calls
    // only the second.
    ASSERT_TRUE(c.Initialize([&] { ++second; }));
    c.StartListening();
    quest->Done.Invoke();
    EXPECT_EQ(first, 0) << "only the latest callback stays";
    EXPECT_EQ(second, 1);

    // Destroying the target's object cuts the binding safely.
    engine::World::Current()->Destroy(object);
    // Gives the destruction a frame to go through, so StopListening runs when the object and its
    // event are gone.
    rt.Frames(1);
    c.StopListening();
}
