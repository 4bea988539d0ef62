/*
 * Writes small JSON files through the test runtime, loads them with Resources and Instantiate, and
 * compares the resulting objects and the log with what the text said. The registrations tie JSON
 * keys to the members of Range, Stats and Mover, and loading and listener wiring go by those
 * names. The Loader tests cover assets, templates, references and refused input. The Events tests
 * need no files: they call Event directly to fix the order of listeners, what happens when the
 * list changes during an Invoke, and how a listener ends with its target. The last test looks up
 * the registered types themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "support/TestRuntime.h"

using namespace engine;

namespace {

// Angry is 5 and not 1, so its number differs from its place in the list. The files below write it
// both ways, as "Angry" and as 5.
enum class Mode { Calm = 0, Angry = 5 };

// A plain struct with no engine base. Being registered lets it be read as a nested object inside
// another type's field.
struct Range {
    float Min = 0;
    float Max = 1;
};

class Stats : public Asset {
public:
    // The malformed asset below must come back with this 10, so the default and that check belong
    // together.
    int health = 10;
    float speed = 1.5f;
    std::string title = "none";
    Mode mode = Mode::Calm;
    Range range;
    std::vector<int> levels;
    // A handle to its own type lets two assets refer to each other in a circle.
    Handle<Stats> next;
    // Not registered, so no file can set it. It counts OnEnable calls, which shows whether loading
    // an asset twice enables it twice.
    int enabledCalls = 0;
    void OnEnable() override { ++enabledCalls; }
};

class Mover : public Component {
public:
    float speed = 0;
    Color tint = Color::White();
    Vector3 offset;
    Handle<Stats> stats;
    Handle<GameObject> target;
    Handle<Mover> partner;
    // The field's type doesn't say what to look for, so the data must: plain text is an asset
    // path, and an object with "object" names something in the template.
    Handle<Object> anything;
    Event<int> OnHit;
    Event<> OnDone;
    // Receive adds to this instead of storing, so a listener called twice is noticed: two calls
    // with 3 would give 6. Ping adds 1 to the same counter, so later totals build on earlier ones.
    int received = 0;
    std::string lastText;
    void Receive(int v) { received += v; }
    void SetText(std::string s) { lastText = std::move(s); }
    void Ping() { ++received; }
};

}  // namespace

ENGINE_REGISTER(Range) { type.Name("Tests.Range").Field("Min", &Range::Min).Field("Max", &Range::Max); }
ENGINE_REGISTER(Stats) {
    Registry::DefineEnum<Mode>("Tests.Mode", {{"Calm", 0}, {"Angry", 5}});
    type.Name("Tests.Stats")
        .Base<Asset>()
        .Field("health", &Stats::health)
        .Field("speed", &Stats::speed)
        .Field("title", &Stats::title)
        .Field("mode", &Stats::mode)
        .Field("range", &Stats::range)
        .Field("levels", &Stats::levels)
        .Field("next", &Stats::next);
}
// Leaves out received and lastText, so they change only when a listener runs and not through
// loaded data.
ENGINE_REGISTER(Mover) {
    type.Name("Tests.Mover")
        .Base<Component>()
        .Field("speed", &Mover::speed)
        .Field("tint", &Mover::tint)
        .Field("offset", &Mover::offset)
        .Field("stats", &Mover::stats)
        .Field("target", &Mover::target)
        .Field("partner", &Mover::partner)
        .Field("anything", &Mover::anything)
        .Event("OnHit", &Mover::OnHit)
        .Event("OnDone", &Mover::OnDone)
        .Method("Receive", &Mover::Receive)
        .Method("SetText", &Mover::SetText)
        .Method("Ping", &Mover::Ping);
}

class Loader : public ::testing::Test {
protected:
    test::TestRuntime rt;
    LogCapture log;
};

TEST_F(Loader, AssetsLoadOnceWithEveryFieldKind) {
    // Orc names Troll and Troll names Orc. The loader must already know Orc while its fields are
    // still being read, or following "next" would go round without end. The speed is written as a
    // whole number for a float field, which is allowed.
    rt.WriteResource("Stats/Orc.asset.json", R"({"type": "Tests.Stats", "health": 42, "speed": 3, "title": "Orc",
        "mode": "Angry", "range": {"Min": 2, "Max": 4}, "levels": [1, 2, 3], "next": "Stats/Troll"})");
    rt.WriteResource("Stats/Troll.asset.json", R"({"type": "Tests.Stats", "health": 7, "mode": 5, "next": "Stats/Orc"})");
    auto* orc = Resources::Load<Stats>("Stats/Orc");
    ASSERT_NE(orc, nullptr);
    EXPECT_EQ(orc->Name(), "Orc");
    EXPECT_EQ(orc->health, 42);
    EXPECT_FLOAT_EQ(orc->speed, 3);
    EXPECT_EQ(orc->title, "Orc");
    EXPECT_EQ(orc->mode, Mode::Angry);
    EXPECT_FLOAT_EQ(orc->range.Max, 4);
    EXPECT_EQ(orc->levels, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(orc->next);
    EXPECT_EQ(orc->next->health, 7);
    EXPECT_EQ(orc->next->next.Get(), orc) << "a reference back to an asset being loaded finds it";
    // The second Load gives the same object back, and the count below stays at 1 because the asset
    // isn't enabled again.
    EXPECT_EQ(Resources::Load<Stats>("Stats/Orc"), orc);
    EXPECT_EQ(orc->enabledCalls, 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    auto all = Resources::LoadAll<Stats>("Stats");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], orc);  // sorted by path

    // Changing the clone's health must not reach the original. The handle is copied as a
    // reference, so both point at the same Troll and the circle isn't followed.
    auto copy = orc->CloneAs<Stats>();
    ASSERT_NE(copy, nullptr);
    copy->health = 1;
    EXPECT_EQ(orc->health, 42);
    EXPECT_EQ(copy->levels, orc->levels);
    EXPECT_EQ(copy->next.Get(), orc->next.Get()) << "references to other assets stay shared";
}

TEST_F(Loader, BadFilesAreReportedWithFileObjectAndFieldAndLoadingGoesOn) {
    // Puts a wrong type, a good value and an unknown key side by side. The wrong type is an error
    // and the unknown key only a warning, and neither stops "speed" from being read.
    rt.WriteResource("Stats/Bad.asset.json", R"({"type": "Tests.Stats", "health": "lots", "speed": 2, "colour": 1})");
    auto* bad = Resources::Load<Stats>("Stats/Bad");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->health, 10) << "a wrong field type keeps the default";
    EXPECT_FLOAT_EQ(bad->speed, 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Stats/Bad.asset.json: health: expected a whole number, found text \"lots\""));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Stats/Bad.asset.json: colour: unknown field of Tests.Stats"));

    // Text that can't be parsed, or a type nobody registered, leaves nothing to fill in, so Load
    // returns null. The template further down loses only its unknown component and its missing
    // target.
    rt.WriteResource("Broken.asset.json", "{ not json");
    EXPECT_EQ(Resources::Load("Broken"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Broken.asset.json is not valid JSON"));

    rt.WriteResource("Unknown.asset.json", R"({"type": "Tests.Nope"})");
    EXPECT_EQ(Resources::Load("Unknown"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Tests.Nope\" is not a known asset type"));

    rt.WriteResource("T.template.json", R"({"root": {"name": "Root", "components": [
        {"type": "Tests.Mover", "speed": 2, "target": "Missing/Child"},
        {"type": "Tests.Ghost"}]}})");
    GameObject* o = Instantiate(Resources::LoadTemplate("T"));
    ASSERT_NE(o, nullptr);
    EXPECT_FLOAT_EQ(o->GetComponent<Mover>()->speed, 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "T.template.json: Root/components[Tests.Mover]/target: no object at \"Missing/Child\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Tests.Ghost\" is not a known component type"));
}

TEST_F(Loader, PathsThatLeaveTheResourceFolderAreRefused) {
    // Each path is refused for its form: climbing out, an absolute path, climbing after going down
    // ("a/../../b" ends one level above the start), a backslash, and no text at all.
    for (const char* path : {"../secret", "/etc/passwd", "a/../../b", "a\\b", ""}) {
        // Keeps the count below to this path alone, so exactly one report is required for each.
        log.Clear();
        EXPECT_EQ(Resources::Load(path), nullptr) << path;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << path;
    }
    EXPECT_TRUE(Resources::LoadAll("..").empty());
}

TEST_F(Loader, TemplatesRoundTripThroughTheRegistry) {
    rt.WriteResource("Stats/Orc.asset.json", R"({"type": "Tests.Stats"})");
    // Object paths start at the template's root, so "Body/Head" is a grandchild of Enemy and "" is
    // Enemy itself. "partner" names an object although the field holds a Mover; the loader takes
    // the Mover on that object. Body and Head come later in the text than the component that names
    // them, so the references can be joined only once the tree exists.
    rt.WriteResource("Enemy.template.json", R"({"root": {
        "name": "Enemy", "tag": "Enemy", "layer": 9, "position": [1, 2, 3], "rotation": [0, 90, 0],
        "components": [{"type": "Tests.Mover", "speed": 4.5, "tint": "#FF000080", "offset": [0, 1, 0],
                        "stats": "Stats/Orc", "target": "Body/Head", "partner": "Body",
                        "OnHit": [{"target": "Body", "method": "Receive", "useEventArgument": true},
                                  {"target": "", "method": "SetText", "argument": "hit"}]}],
        "children": [{"name": "Body", "active": false, "components": [{"type": "Tests.Mover", "speed": 1}],
                      "children": [{"name": "Head"}]}]}})");
    GameObject* a = Instantiate(Resources::LoadTemplate("Enemy"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    GameObject* b = Instantiate(a);  // a live copy goes through the same fields
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    for (GameObject* o : {a, b}) {
        EXPECT_EQ(o->Tag(), "Enemy");
        EXPECT_EQ(o->Layer(), 9);
        EXPECT_NEAR(o->GetTransform()->Position().y, 2, 1e-5);
        auto* m = o->GetComponent<Mover>();
        EXPECT_FLOAT_EQ(m->speed, 4.5f);
        // The last two digits of #FF000080 are the alpha: 0x80 is 128, and 128 / 255 is about
        // 0.502.
        EXPECT_NEAR(m->tint.a, 128 / 255.0f, 1e-5);
        EXPECT_EQ(m->stats.Get(), Resources::Load<Stats>("Stats/Orc"));
        GameObject* body = o->GetTransform()->Find("Body")->GetGameObject();
        EXPECT_FALSE(body->ActiveSelf());
        EXPECT_EQ(m->target.Get(), body->GetTransform()->Find("Head")->GetGameObject()) << "references point into the copy";
        auto* bodyMover = body->GetComponent<Mover>();
        EXPECT_EQ(m->partner.Get(), bodyMover);
        // One call runs both wired listeners. Receive takes the event's 3, while SetText gets its
        // stored "hit" and the 3 is ignored. Body is inactive and is still called. If the second
        // copy were wired to the first one's Body, its own counter would stay at 0 here.
        m->OnHit.Invoke(3);
        EXPECT_EQ(bodyMover->received, 3);
        EXPECT_EQ(m->lastText, "hit");
    }
    EXPECT_NE(a->GetComponent<Mover>()->target.Get(), b->GetComponent<Mover>()->target.Get());
}

TEST_F(Loader, AnyObjectFieldTakesAnAssetPathOrASceneObjectAndItsComponent) {
    rt.WriteResource("Stats/Orc.asset.json", R"({"type": "Tests.Stats"})");
    // Shows the three forms for one field: an asset path, an object, and a component on an object.
    // The empty path written on A gives Root and not A, because paths are read from the template's
    // root.
    rt.WriteResource("Any.template.json", R"({"root": {"name": "Root", "components": [
        {"type": "Tests.Mover", "anything": "Stats/Orc"}],
        "children": [{"name": "A", "components": [{"type": "Tests.Mover", "anything": {"object": ""}}]},
                     {"name": "B", "components": [{"type": "Tests.Mover", "anything": {"object": "A", "component": "Tests.Mover"}}]}]}})");
    GameObject* root = Instantiate(Resources::LoadTemplate("Any"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(root->GetComponent<Mover>()->anything.Get(), Resources::Load("Stats/Orc"));
    GameObject* a = root->GetTransform()->Find("A")->GetGameObject();
    GameObject* b = root->GetTransform()->Find("B")->GetGameObject();
    EXPECT_EQ(a->GetComponent<Mover>()->anything.Get(), root);
    EXPECT_EQ(b->GetComponent<Mover>()->anything.Get(), a->GetComponent<Mover>());
}

TEST_F(Loader, WiredListenersAreCheckedWhenTheDataLoads) {
    // Three entries fail for different reasons: the method doesn't exist, a number is given where
    // text is needed, and the event's argument is asked for by a method that takes none.
    rt.WriteResource("W.template.json", R"({"root": {"name": "W", "components": [{"type": "Tests.Mover",
        "OnHit": [{"target": "", "method": "Fly"}, {"target": "", "method": "SetText", "argument": 5},
                  {"target": "", "method": "Ping", "useEventArgument": true}]}]}})");
    GameObject* o = Instantiate(Resources::LoadTemplate("W"));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no method \"Fly\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Tests.Mover.SetText takes string, found the number 5"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Tests.Mover.Ping takes none, which the event does not pass"));
    // Refused entries are not kept, so a later Invoke has nothing broken to call.
    EXPECT_TRUE(o->GetComponent<Mover>()->OnHit.PersistentListeners().empty());
}

TEST(Events, ListenersMayRemoveThemselvesAndDestroyedTargetsAreCut) {
    test::TestRuntime rt;
    Event<int> e;
    int calls = 0;
    // Declared before the listener is added, because the lambda refers to its own id, which is
    // known only once AddListener returns.
    ListenerId self = 0;
    self = e.AddListener([&](int) {
        ++calls;
        e.RemoveListener(self);
    });
    ListenerId second = e.AddListener([&](int v) { calls += v; });
    e.AddListener([&](int) { e.RemoveListener(second); });  // runs after `second` this time
    // The first listener adds 1 and removes itself, the second adds 10, and the third then removes
    // the second, which makes 11. On the next call only the third is left and the total stays the
    // same.
    e.Invoke(10);
    EXPECT_EQ(calls, 11);
    e.Invoke(10);
    EXPECT_EQ(calls, 11) << "both removed listeners are gone";

    // A listener added during an invoke waits for the next one; a nested invoke runs everyone.
    Event<int> grow;
    std::vector<int> heard;
    bool added = false;
    grow.AddListener([&](int v) {
        heard.push_back(v);
        // Adds the second listener and starts the nested call once; otherwise each call would
        // start another without end.
        if (!added) {
            added = true;
            grow.AddListener([&](int w) { heard.push_back(100 + w); });
            grow.Invoke(v + 1);
        }
    });
    // The outer call records 1. The nested call with 2 reaches both listeners and records 2 and
    // 102. Back in the outer call the new listener is passed over, or 101 would follow.
    grow.Invoke(1);
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 102}));
    grow.Invoke(5);
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 102, 5, 105}));

    GameObject* o = GameObject::Create("T");
    auto* m = o->AddComponent<Mover>();
    Event<int> hit;
    hit.AddListener(m, &Mover::Receive);
    hit.Invoke(2);
    EXPECT_EQ(m->received, 2);
    // The listener is left in place on purpose: after the frame its target is gone, and the next
    // Invoke has to notice that by itself.
    World::Current()->Destroy(o);
    rt.Frames(1);
    hit.Invoke(2);  // must not touch the destroyed component
    hit.RemoveAllListeners();
    EXPECT_EQ(hit.ListenerCount(), 0u);
}

// Method listeners live in the listener records beside function listeners: they keep their place
// in the order, are removed by target and method, and are called on the right object even when a
// listener before them makes the list move.
TEST(Events, MethodListenersKeepTheirPlaceAndSurviveTheListMoving) {
    test::TestRuntime rt;
    auto* a = GameObject::Create("A")->AddComponent<Mover>();
    auto* b = GameObject::Create("B")->AddComponent<Mover>();
    Event<int> hit;
    std::vector<std::string> order;
    // Lets the list grow on the first call only. Without it the second Invoke would add 64 more
    // and the final count would be wrong.
    bool grown = false;
    hit.AddListener([&](int) {
        order.push_back("first");
        if (grown) return;
        grown = true;
        for (int i = 0; i < 64; ++i) hit.AddListener([](int) {});  // the list reallocates
    });
    // Comes right after the listener that makes the list grow, so it is the first to be looked up
    // in the moved list.
    hit.AddListener(a, &Mover::Receive);
    hit.AddListener([&](int) { order.push_back("third"); });
    hit.AddListener(b, &Mover::Receive);
    hit.Invoke(3);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(a->received, 3);
    EXPECT_EQ(b->received, 3);
    hit.RemoveListener(a, &Mover::Receive);
    hit.Invoke(1);
    EXPECT_EQ(a->received, 3) << "removed by target and method";
    EXPECT_EQ(b->received, 4);
    // Left are the two lambdas that record their order, b's Receive and the 64 empty listeners, 67
    // in all.
    EXPECT_EQ(hit.ListenerCount(), 3u + 64u);

    Event<> done;
    done.AddListener(b, &Mover::Ping);
    done.AddListener(a, &Mover::Ping);
    // Both targets listen with the same method, so the removal must compare the target too. Only a
    // is called: it goes from 3 to 4, and b stays at 4.
    done.RemoveListener(b, &Mover::Ping);
    done.Invoke();
    EXPECT_EQ(a->received, 4);
    EXPECT_EQ(b->received, 4);
}

// Room made ahead keeps every listener where it would be without it: joining and leaving within
// the room never moves the list, and making room from inside an invoke (the list moving under the
// walk) still calls each listener present at the start once, in order.
TEST(Events, RoomMadeAheadKeepsTheOrderAndIsKeptThroughComings) {
    test::TestRuntime rt;
    auto* a = GameObject::Create("A")->AddComponent<Mover>();
    Event<int> death;
    death.Reserve(4);
    // Kept for comparison because Reserve may give more than the 4 asked for. The four listeners
    // added below fit within it.
    const size_t room = death.ListenerCapacity();
    EXPECT_GE(room, 4u);
    std::vector<std::string> order;
    death.AddListener([&](int) {
        order.push_back("first");
        death.Reserve(256);  // the list moves while it is walked
    });
    const ListenerId second = death.AddListener([&](int) { order.push_back("second"); });
    death.AddListener(a, &Mover::Receive);
    death.AddListener([&](int) { order.push_back("fourth"); });
    EXPECT_EQ(death.ListenerCapacity(), room) << "listeners within the room never move the list";
    death.Invoke(2);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "fourth"}));
    EXPECT_EQ(a->received, 2);

    // Listeners come and go (a weapon following one target after another): the room stays.
    const size_t grown = death.ListenerCapacity();
    // The id in second is valid in the first turn only; removing it again does nothing. The method
    // listener leaves and joins again each turn. If the removals failed, copies would pile up and
    // the next Invoke would add more than 1 to received.
    for (int i = 0; i < 10; ++i) {
        death.RemoveListener(second);
        death.RemoveListener(a, &Mover::Receive);
        death.AddListener(a, &Mover::Receive);
    }
    EXPECT_EQ(death.ListenerCapacity(), grown);
    order.clear();
    death.Invoke(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "fourth"})) << "the one removed for good stays gone";
    EXPECT_EQ(a->received, 3) << "the method listener joined once, at the end";
    death.Reserve(1);  // never shrinks
    EXPECT_EQ(death.ListenerCapacity(), grown);
}

// A record inside an object (an AI behaviour inside its controller) listens through its owner:
// called with the event's arguments while the owner lives, removed by id, cut once the owner is
// destroyed, and never taken for a method of the owner by the removal by target and method.
TEST(Events, RecordListenersLastAsLongAsTheirOwner) {
    test::TestRuntime rt;
    // Not a component, so it has no life the event could follow. That is why an owner is passed
    // along with it.
    struct Record {
        int heard = 0;
        void Hear(int v) { heard += v; }
    };
    GameObject* o = GameObject::Create("Owner");
    auto* owner = o->AddComponent<Mover>();
    // These are locals and outlive the owner, so their counters can still be read after it is
    // destroyed.
    Record first, second;
    Event<int> hit;
    // The method is fixed as a template argument, the owner decides how long the listener lasts,
    // and the record is the object that is called.
    const ListenerId firstId = hit.AddListener<&Record::Hear>(owner, &first);
    hit.AddListener<&Record::Hear>(owner, &second);
    hit.AddListener(owner, &Mover::Receive);
    hit.Invoke(2);
    EXPECT_EQ(first.heard, 2);
    EXPECT_EQ(second.heard, 2);
    // All three listeners share this owner, so matching by owner alone would remove the records as
    // well.
    hit.RemoveListener(owner, &Mover::Receive);
    EXPECT_EQ(hit.ListenerCount(), 2u) << "only the owner's own method went";
    hit.RemoveListener(firstId);
    hit.Invoke(3);
    EXPECT_EQ(first.heard, 2);
    EXPECT_EQ(second.heard, 5);
    World::Current()->Destroy(o);
    rt.Frames(1);
    // The record still exists, but its owner does not. Had the call gone through, second.heard
    // would be 9.
    hit.Invoke(4);
    EXPECT_EQ(second.heard, 5) << "cut with its owner";
}

TEST(RegistryCheck, TypesAreFoundByFullNameAndIsAWalksTheChain) {
    EXPECT_TRUE(Registry::Validate());
    const TypeInfo* mover = Registry::Find("Tests.Mover");
    ASSERT_NE(mover, nullptr);
    // Mover was registered with Component as its base, so IsA accepts that type and refuses Asset,
    // which is not in its chain.
    EXPECT_TRUE(mover->IsA(Registry::Of<Component>()));
    EXPECT_FALSE(mover->IsA(Registry::Of<Asset>()));
    EXPECT_NE(mover->FindEvent("OnHit"), nullptr);
    // The argument types come from the member itself: Event<int> gives one Int, and SetText's
    // std::string parameter gives String.
    EXPECT_EQ(mover->FindEvent("OnHit")->argumentTypes, (std::vector<ValueType>{ValueType::Int}));
    EXPECT_EQ(mover->FindMethod("SetText")->argumentType, ValueType::String);
    EXPECT_EQ(Registry::Of<Stats>()->Kind(), TypeKind::Asset);
}
