// The designers' reference printed from the registry: one type's kind, base, fields with their
// types, defaults and help, events with their argument types, methods, and its ancestors' members.

#include <gtest/gtest.h>

#include "engine/data/Registry.h"

using namespace engine;

namespace {

// The values leave a gap, so a printer that took the value as an index into the names would go
// wrong: Wobbly is the second name but has the value 3.
enum class SpinMode { Steady = 0, Wobbly = 3 };

// Low is declared and registered first, yet the schema prints {"high":2,"low":0.25}: the keys of a
// nested value come in alphabetical order. Both numbers are exact in binary, so they print without
// rounding digits.
struct SpinLimits {
    float low = 0.25f;
    float high = 2;
};

class SchemaWheel : public Component {
public:
    int spokes = 12;
    void Brake() {}
};

// Holds one field for each form the schema prints: number, enum, nested type, list, object
// reference and event. The registration below passes no defaults; the expected ones match these
// member initialisers.
class SchemaSpinner : public SchemaWheel {
public:
    float speed = 90;
    SpinMode mode = SpinMode::Wobbly;
    SpinLimits limits;
    std::vector<Vector3> stops{{1, 0, 0}};
    Handle<GameObject> axle;
    Event<int> OnTurn;
    void Reverse() {}
    void SetSpeed(float) {}
};

}  // namespace

ENGINE_REGISTER(SpinLimits) {
    type.Name("Tests.SpinLimits").Field("low", &SpinLimits::low).Field("high", &SpinLimits::high);
}
ENGINE_REGISTER(SchemaWheel) {
    type.Name("Tests.SchemaWheel").Base<Component>().Field("spokes", &SchemaWheel::spokes).Method("Brake", &SchemaWheel::Brake);
}
ENGINE_REGISTER(SchemaSpinner) {
    // Gives the enum its registered name and value names, which the schema uses for the line of
    // the mode field and for the enum's own entry.
    Registry::DefineEnum<SpinMode>("Tests.SpinMode", {{"Steady", 0}, {"Wobbly", 3}});
    type.Name("Tests.SchemaSpinner").Base<SchemaWheel>()
        .Field("speed", &SchemaSpinner::speed, "degrees per second")
        .Field("mode", &SchemaSpinner::mode)
        .Field("limits", &SchemaSpinner::limits)
        .Field("stops", &SchemaSpinner::stops)
        .Field("axle", &SchemaSpinner::axle)
        .Event("OnTurn", &SchemaSpinner::OnTurn, "after each full turn")
        .Method("Reverse", &SchemaSpinner::Reverse)
        .Method("SetSpeed", &SchemaSpinner::SetSpeed);
}

namespace {

TEST(Schema, OneTypeListsItsMembersWithTypesDefaultsAndHelpThenItsAncestors) {
    std::string text;
    ASSERT_TRUE(Registry::Schema("Tests.SchemaSpinner", text));
    // Members keep their order of registration within each group. OnTurn shows up twice, as a
    // listener field that carries the help text and as an event with its argument type.
    EXPECT_EQ(text,
              "Tests.SchemaSpinner (component) : Tests.SchemaWheel\n"
              "  field speed: float = 90  -- degrees per second\n"
              "  field mode: one of Steady|Wobbly = \"Wobbly\"\n"
              "  field limits: Tests.SpinLimits = {\"high\":2,\"low\":0.25}\n"
              "  field stops: list of Vector3 = [[1,0,0]]\n"
              "  field axle: object path = null\n"
              "  field OnTurn: listeners = []  -- after each full turn\n"
              "  event OnTurn(int)\n"
              "  method Reverse()\n"
              "  method SetSpeed(float)\n"
              " inherited from Tests.SchemaWheel:\n"
              "  field spokes: int = 12\n"
              "  method Brake()\n");
}

TEST(Schema, EveryTypeAndEnumIsListedAndAnUnknownNameIsRefused) {
    std::string all;
    ASSERT_TRUE(Registry::Schema("", all));
    // The " (" after the name marks where it ends, so a type whose name merely begins another's is
    // not taken as listed.
    for (const TypeInfo* t : Registry::All()) EXPECT_NE(all.find(t->Name() + " ("), std::string::npos) << t->Name();
    EXPECT_NE(all.find("Tests.SpinMode (enum): Steady = 0, Wobbly = 3\n"), std::string::npos);

    std::string error;
    // The same output string that receives the schema receives the reason when the call returns
    // false.
    EXPECT_FALSE(Registry::Schema("Tests.NoSuchType", error));
    EXPECT_EQ(error, "no registered type is named \"Tests.NoSuchType\"");
}

}  // namespace
