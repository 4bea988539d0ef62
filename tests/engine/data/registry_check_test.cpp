// The registry's start-up check: clashes anywhere along a chain, events against fields, a failed
// check that stays failed, and a runtime that refuses to start on a faulty registry.

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

// The chain has three levels so that a clash between Child and Grandparent is found only by
// looking past the direct base. Parent adds no members of its own, so a check that compared a type
// with its immediate base alone would see nothing wrong.
class Grandparent : public Component {
public:
    float speed = 1;
    Event<int> OnHit;
    void Stop() {}
};
class Parent : public Grandparent {};
class Child : public Parent {
public:
    // The C++ names differ from the inherited ones on purpose: the clashes lie in the strings
    // passed to the builder, not in the members. &Child::speed2 registered as "speed" collides
    // with Grandparent's "speed" although no C++ member is hidden.
    float speed2 = 2;
    float hitCount = 0;
    Event<int> OnHit2;
    void Stop2() {}
};

void DefineGrandparent(ClassBuilder<Grandparent>& type) {
    type.Name("Check.Grandparent").Base<Component>()
        .Field("speed", &Grandparent::speed)
        .Event("OnHit", &Grandparent::OnHit)
        .Method("Stop", &Grandparent::Stop);
}
void DefineParent(ClassBuilder<Parent>& type) { type.Name("Check.Parent").Base<Grandparent>(); }

// Hands back the set it was given, so a caller can go on with .Add<Child>. The set must outlive
// that expression, as nothing here owns it.
TypeSet& WithChain(TypeSet& set) { return set.Add<Grandparent>(&DefineGrandparent).Add<Parent>(&DefineParent); }

// One faulty definition of Child and the exact fault text expected for it. The definition is a
// plain function pointer, so the lambdas in the table capture nothing, and the unary plus turns
// each into such a pointer.
struct ClashCase {
    const char* what;
    void (*define)(ClassBuilder<Child>&);
    const char* fault;
};

const ClashCase kClashes[] = {
    {"a field two levels up",
     +[](ClassBuilder<Child>& type) { type.Name("Check.Child").Base<Parent>().Field("speed", &Child::speed2); },
     "Check.Child.speed: the field is also declared by Check.Grandparent."},
    {"an event two levels up",
     +[](ClassBuilder<Child>& type) { type.Name("Check.Child").Base<Parent>().Event("OnHit", &Child::OnHit2); },
     "Check.Child.OnHit: the event is also declared by Check.Grandparent."},
    {"a method two levels up",
     +[](ClassBuilder<Child>& type) { type.Name("Check.Child").Base<Parent>().Method("Stop", &Child::Stop2); },
     "Check.Child.Stop: the method is also declared by Check.Grandparent."},
    {"a field named like an ancestor's event",
     +[](ClassBuilder<Child>& type) { type.Name("Check.Child").Base<Parent>().Field("OnHit", &Child::hitCount); },
     "Check.Child.OnHit: the field clashes with the event Check.Grandparent.OnHit."},
    {"an event named like an ancestor's field",
     +[](ClassBuilder<Child>& type) { type.Name("Check.Child").Base<Parent>().Event("speed", &Child::OnHit2); },
     "Check.Child.speed: the event clashes with the field Check.Grandparent.speed."},
    {"an event declared as a field and an event",
     +[](ClassBuilder<Child>& type) {
         // .Event also registers a listener field under the event's name, so the explicit .Field
         // makes "OnHit2" a field twice. The message therefore speaks of a field declared twice
         // within one class, not of a clash with an ancestor.
         type.Name("Check.Child").Base<Parent>().Field("OnHit2", &Child::OnHit2).Event("OnHit2", &Child::OnHit2);
     },
     "Check.Child.OnHit2: the field is declared twice in Check.Child; .Event(\"OnHit2\", ...) registers the "
     "event's designer-wired listeners itself, so drop its .Field."},
    {"an event of a component declared as a field only",
     +[](ClassBuilder<Child>& type) { type.Name("Check.Child").Base<Parent>().Field("OnHit2", &Child::OnHit2); },
     "Check.Child.OnHit2: an event is declared with .Event(\"OnHit2\", ...), which also registers its "
     "designer-wired listeners; not with .Field."},
};

TEST(RegistryCheck, ReportsEachClashOnTheLowerTypeNamingBothClasses) {
    for (const ClashCase& c : kClashes) {
        SCOPED_TRACE(c.what);
        // A fresh set for each case keeps the faults apart; with a shared one, Child would be
        // added repeatedly and the count of one fault below would mean nothing.
        TypeSet set;
        WithChain(set).Add<Child>(c.define);
        LogCapture log;
        EXPECT_FALSE(set.Validate());
        // An ASSERT rather than an EXPECT, because the next line reads element 0. A failure here
        // leaves the whole test, so the later cases are not run.
        ASSERT_EQ(set.Faults().size(), 1u);
        EXPECT_EQ(set.Faults()[0], c.fault);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.fault));
    }
}

TEST(RegistryCheck, DistinctNamesAlongTheChainPass) {
    TypeSet set;
    WithChain(set).Add<Child>(+[](ClassBuilder<Child>& type) {
        type.Name("Check.Child").Base<Parent>()
            .Field("speed2", &Child::speed2)
            .Event("OnHit2", &Child::OnHit2)
            .Method("Stop2", &Child::Stop2);
    });
    EXPECT_TRUE(set.Validate());
    const TypeInfo* child = set.Find("Check.Child");
    ASSERT_NE(child, nullptr);
    // The event's one declaration gives both the event by name and its listener field.
    EXPECT_NE(child->FindEvent("OnHit"), nullptr);
    // The definition has no .Field("OnHit2"), so this field can come only from .Event. It is
    // marked ofEvent, which tells it apart from a field declared by hand.
    ASSERT_NE(child->FindField("OnHit2"), nullptr);
    EXPECT_TRUE(child->FindField("OnHit2")->ofEvent);
    // Component was not added to this local set, yet the chain must still end at the type that the
    // global registry holds for it.
    EXPECT_TRUE(child->IsA(Registry::Of<Component>()));
}

TEST(RegistryCheck, AFailedCheckStaysFailedUntilMoreTypesRegister) {
    TypeSet set;
    WithChain(set).Add<Child>(kClashes[0].define);
    LogCapture log;
    EXPECT_FALSE(set.Validate());
    // The count is taken after the first call and compared with itself later, so the test does not
    // depend on how many error lines one fault writes.
    const int errors = log.Count(LogLevel::Error);
    EXPECT_FALSE(set.Validate());
    EXPECT_EQ(log.Count(LogLevel::Error), errors) << "the second call answers from the first";
    EXPECT_EQ(set.Faults().size(), 1u);
}

TEST(RegistryCheck, TheGameRegistryPasses) {
    // This looks at the registry shared by the whole process, so a test that added a faulty type
    // to it directly would break this one. The death test below does its registering in a child
    // process for that reason.
    EXPECT_TRUE(Registry::Validate());
    EXPECT_TRUE(Registry::Faults().empty());
}

// A runtime never starts over a faulty registry (so every test that starts the engine fails):
// a child process registers a clash in the game's registry and reports what the runtime threw.
TEST(RegistryCheckDeathTest, TheRuntimeRefusesToStartOverAFaultyRegistry) {
    // In this style the child runs the test binary afresh up to the death test, instead of
    // carrying on from a bare fork of a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Registry::Add<Grandparent>(&DefineGrandparent);
            Registry::Add<Parent>(&DefineParent);
            Registry::Add<Child>(kClashes[0].define);
            try {
                // Construction alone must throw. If it succeeds, the block goes on to exit code 0,
                // which fails the expectation just as a crash would; only the caught exception
                // leads to code 3.
                Runtime runtime;
            } catch (const std::exception& e) {
                // EXPECT_EXIT matches its pattern against what the child writes to stderr, so the
                // exception's text has to be printed there before exiting.
                std::fprintf(stderr, "%s\n", e.what());
                std::exit(3);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(3),
        "The type registry failed its start-up check:.*Check\\.Child\\.speed: the field is also declared by "
        "Check\\.Grandparent");
}

}  // namespace
