// Broken content never takes the loader down: each class of bad value is reported with the file,
// the object path and the field, keeps the field's default, and the load goes on; templates that
// include themselves and files nested without end are stopped with a report.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "engine/scene/SceneManager.h"
#include "support/TestRuntime.h"

using namespace engine;

namespace {

// The value 1 is left free between A and B, so a number can lie inside the range and still name
// nothing. The case with "kind": 1 below rests on this gap.
enum class Kind { A = 0, B = 2 };

// Has a field for each kind of reader under test: signed, unsigned, float, enum, text, event and
// template. The starting values are also the expected results, since a rejected value must leave
// its field alone. Change a default here and the comparison in the first test has to change with
// it.
class Probe : public Component {
public:
    int count = 5;
    unsigned small = 1;
    float speed = 1;
    Kind kind = Kind::B;
    std::string title = "t";
    Event<int> OnHit;
    Handle<Template> spawn;
    // Gives the OnHit entries a real method with an int parameter, so an argument such as 1e300 is
    // judged against a known signature.
    void Take(int) {}
};

}  // namespace

// The names given here are the keys the JSON below uses, and they come back in the reports:
// "Hostile.Probe" appears in the object path, and the enum's names are listed as "(known: A, B)".
ENGINE_REGISTER(Probe) {
    Registry::DefineEnum<Kind>("Hostile.Kind", {{"A", 0}, {"B", 2}});
    type.Name("Hostile.Probe")
        .Base<Component>()
        .Field("count", &Probe::count)
        .Field("small", &Probe::small)
        .Field("speed", &Probe::speed)
        .Field("kind", &Probe::kind)
        .Field("title", &Probe::title)
        .Field("spawn", &Probe::spawn)
        .Event("OnHit", &Probe::OnHit)
        .Method("Take", &Probe::Take);
}

class HostileData : public ::testing::Test {
protected:
    // Declared before the log, so the runtime is built first and is still alive when the log
    // capture is destroyed.
    test::TestRuntime rt;
    LogCapture log;
};

TEST_F(HostileData, EachBadValueIsReportedWithItsPlaceAndKeepsItsDefault) {
    struct Case {
        const char* root;     // the template's root object
        const char* message;  // after "Case.template.json: "
    };
    // Several numbers sit just past a limit. 4294967296 is one more than the largest 32-bit
    // unsigned value, so a plain cast would turn it into 0. -1e39 fits a double but not a float,
    // whose limit is about 3.4e38, so it has to be caught when the value is narrowed. 1e300 is
    // also a valid double: the JSON parses, and the refusal comes from the field that reads it.
    const Case cases[] = {
        {R"({"name": ["x"]})", "name: expected text, found an array"},
        {R"({"name": "R", "components": [{"type": 5}]})", "R/components[0]/type: expected a component type name, found the number 5"},
        {R"({"name": "R", "components": [7]})", "R/components[0]: expected a component object, found the number 7"},
        {R"({"name": "R", "components": [{"type": "Engine.Component"}]})",
         "R/components[Engine.Component]: \"Engine.Component\" is not a known component type; the component is left out"},
        {R"({"name": "R", "layer": 4294967296})",
         "R/layer: expected a whole number from -2147483648 to 2147483647, found the number 4294967296"},
        {R"({"name": "R", "position": [0, 1e300, 0]})", "R/position: the number 1e+300 in the array is too large"},
        {R"({"name": "R", "template": 5})", "template: expected text, found the number 5"},
        {R"({"name": "R", "components": [{"type": "Hostile.Probe", "count": 1e300}]})",
         "R/components[Hostile.Probe]/count: expected a whole number from -2147483648 to 2147483647, found the number 1e+300"},
        {R"({"name": "R", "components": [{"type": "Hostile.Probe", "count": 2.5}]})",
         "R/components[Hostile.Probe]/count: expected a whole number from -2147483648 to 2147483647, found the number 2.5"},
        {R"({"name": "R", "components": [{"type": "Hostile.Probe", "small": 4294967296}]})",
         "R/components[Hostile.Probe]/small: expected a whole number from 0 to 4294967295, found the number 4294967296"},
        {R"({"name": "R", "components": [{"type": "Hostile.Probe", "small": -1}]})",
         "R/components[Hostile.Probe]/small: expected a whole number from 0 to 4294967295, found the number -1"},
        {R"({"name": "R", "components": [{"type": "Hostile.Probe", "speed": -1e39}]})",
         "R/components[Hostile.Probe]/speed: the number -1e+39 is too large"},
        {R"({"name": "R", "components": [{"type": "Hostile.Probe", "kind": 1}]})",
         "R/components[Hostile.Probe]/kind: unknown value 1 (known: A, B)"},
        {R"({"name": "R", "components": [{"type": "Hostile.Probe", "kind": "C"}]})",
         "R/components[Hostile.Probe]/kind: unknown value \"C\""},
        {R"({"name": "R", "components": [{"type": "Hostile.Probe", "title": {"en": "x"}}]})",
         "R/components[Hostile.Probe]/title: expected text, found an object"},
        {R"({"name": "R", "components": [{"type": "Hostile.Probe", "OnHit": [{"target": "", "method": ["Take"]}]}]})",
         "R/components[Hostile.Probe]/OnHit[0]/method: expected a method name, found an array"},
        {R"({"name": "R", "components": [{"type": "Hostile.Probe", "OnHit": [{"target": "", "method": "Take", "component": 3}]}]})",
         "R/components[Hostile.Probe]/OnHit[0]/component: expected a component type name, found the number 3"},
        {R"({"name": "R", "components": [{"type": "Hostile.Probe", "OnHit": [{"target": {"asset": [1]}, "method": "Take"}]}]})",
         "R/components[Hostile.Probe]/OnHit[0]/target: expected an asset path, found an array"},
        {R"({"name": "R", "components": [{"type": "Hostile.Probe", "OnHit": [{"target": {"id": ["a", 1]}, "method": "Take"}]}]})",
         "R/components[Hostile.Probe]/OnHit[0]: the listener's target id names no live object"},
        {R"({"name": "R", "components": [{"type": "Hostile.Probe", "OnHit": [{"target": "", "method": "Take", "argument": 1e300}]}]})",
         "R/components[Hostile.Probe]/OnHit[0]: Hostile.Probe.Take takes int, found the number 1e+300"},
    };
    for (const Case& c : cases) {
        // Without this, a message left by an earlier case could satisfy the check for this one.
        log.Clear();
        // Each case rewrites the same file, and loaded resources are kept by path. Unloading makes
        // the next LoadTemplate read the new text instead of handing back the previous template.
        Resources::UnloadAll();
        rt.WriteResource("Case.template.json", std::string(R"({"root": )") + c.root + "}");
        GameObject* o = Instantiate(Resources::LoadTemplate("Case"));
        // Looks for a part of the message, so a case may give only its beginning, as the one for
        // "kind": "C" does. On failure the first log entry is printed, or "nothing" if the log is
        // empty.
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("Case.template.json: ") + c.message))
            << c.root << "\n  got: " << (log.Entries().empty() ? "nothing" : log.Entries()[0].message);
        // A case may leave no object at all; the report is then the only thing to check.
        if (!o) continue;
        // Cases whose components were refused, or that list none, have no Probe and skip the
        // comparison.
        if (Probe* p = o->GetComponent<Probe>()) {
            // The bad field kept its default; the good ones were read.
            EXPECT_TRUE(p->count == 5 && p->small == 1 && p->speed == 1 && p->kind == Kind::B && p->title == "t") << c.root;
        }
        // Holds for the whole table: the one bad layer keeps the default, and the other cases set
        // no layer.
        EXPECT_EQ(o->Layer(), 0);
        // The object is destroyed and a frame is run before the next case, so the cases don't pile
        // up in the world.
        rt.World().Destroy(o);
        rt.Frames(1);
    }
}

// Covers a template that includes itself directly and a pair that include each other. In the pair,
// A asks for B and B asks for A while A is still being built; that second A is refused, and the
// message gives the whole chain, A -> B -> A.
TEST_F(HostileData, TemplatesThatIncludeThemselvesAreStoppedAndNamed) {
    rt.WriteResource("Loop.template.json", R"({"root": {"name": "Loop", "children": [{"template": "Loop"}]}})");
    rt.WriteResource("A.template.json", R"({"root": {"name": "A", "children": [{"template": "B"}]}})");
    rt.WriteResource("B.template.json", R"({"root": {"name": "B", "children": [{"template": "A"}]}})");
    // The child entry has no name of its own, so the path in the report shows the template's name
    // in brackets: Loop/children/(Loop).
    GameObject* loop = Instantiate(Resources::LoadTemplate("Loop"));
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Loop.template.json: Loop/children/(Loop): the template \"Loop\" includes itself (Loop -> Loop); "
                             "it is left out"));
    GameObject* a = Instantiate(Resources::LoadTemplate("A"));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the template \"A\" includes itself (A -> B -> A); it is left out"));
    // Only the inner A is cut. The outer A keeps its child B, so a loop costs the repeated part
    // and not the whole template.
    ASSERT_EQ(a->GetTransform()->Children().size(), 1u);
    EXPECT_EQ(a->GetTransform()->Children()[0]->GetGameObject()->Name(), "B");
}

TEST_F(HostileData, DeepFilesLoadWithAReportAndNoCrash) {
    // Objects nested past the object limit (the JSON itself within its limit): the deep ones go.
    std::string nested = R"({"name": "L0"})";
    // Builds the text from the inside out: each turn wraps what is there in a new parent, so L0
    // ends up deepest and the highest number is the root. With the limit at 128 this makes 149
    // objects. Each wrap adds two JSON levels, an object and its array, which gives 298 with the
    // outer object, still under the parser's 512.
    for (int i = 1; i <= kMaxObjectDepth + 20; ++i)
        nested = R"({"name": "L)" + std::to_string(i) + R"(", "children": [)" + nested + "]}";
    rt.WriteResource("Deep.template.json", R"({"root": )" + nested + "}");
    GameObject* deep = Instantiate(Resources::LoadTemplate("Deep"));
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "objects are nested deeper than 128 levels; the deeper ones are left out"));

    // Tens of thousands of levels: refused when the file is read.
    const std::string tooDeep = std::string(50000, '[') + std::string(50000, ']');
    // The brackets stand where a title's text belongs, but the depth is reported before any field
    // is looked at.
    rt.WriteResource("Deeper.template.json", R"({"root": {"name": "R", "components": [{"type": "Hostile.Probe", "title": )" +
                                                 tooDeep + "}]}}");
    // Nesting in the text beyond the limit refuses the whole file, unlike objects nested too deep,
    // which are cut while the rest loads.
    EXPECT_EQ(Resources::LoadTemplate("Deeper"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Deeper.template.json nests arrays and objects deeper than 512 levels"));
}

TEST_F(HostileData, ScenesAndTheBuildListSayWhatIsWrongWithTheFile) {
    // 1e999 is beyond a double, so the file fails at parsing, where 1e300 would reach the field.
    // Column 37 is the first character of the number, counted from 1.
    rt.WriteData("scenes/Huge.scene.json", R"({"objects": [{"name": "A", "layer": 1e999}]})");
    // Makes a directory whose name looks like a scene file, so the path exists but cannot be read
    // as one.
    std::filesystem::create_directories(rt.DataDir() / "scenes/Folder.scene.json");
    SceneManager::SetBuildList(rt.DataDir().string(), {"scenes/Huge.scene.json"});
    EXPECT_FALSE(SceneManager::LoadSceneFileNow("scenes/Huge.scene.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Huge.scene.json holds a number too large to be read ('1e999') at line 1, column 37."));
    EXPECT_FALSE(SceneManager::LoadSceneFileNow("scenes/Folder.scene.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Folder.scene.json is a folder, not a file."));

    const std::pair<const char*, const char*> lists[] = {
        {R"({"scenes": []})", "build.json: the build list names no scene; the game has nothing to start."},
        {R"({"scenes": ["A.scene.json", 1e999]})", "build.json holds a number too large to be read ('1e999')"},
        {R"(["A.scene.json"])", "build.json: the build list needs a \"scenes\" array."},
    };
    // Each turn overwrites build.json, and LoadBuildList has to read it afresh. The log is not
    // cleared in between, which works because the three messages differ.
    for (auto [text, message] : lists) {
        rt.WriteData("build.json", text);
        EXPECT_FALSE(SceneManager::LoadBuildList(rt.DataDir().string())) << text;
        EXPECT_TRUE(log.Contains(LogLevel::Error, message)) << text;
    }
}

TEST_F(HostileData, TemplatesAreCheckedWhenTheSceneThatRefersToThemLoads) {
    // Only referred to by a field, never placed: its problems still show as the scene loads, once.
    rt.WriteResource("Spawned.template.json", R"({"root": {"name": "Imp", "components": [{"type": "Hostile.Ghost"}]}})");
    rt.WriteData("scenes/Arena.scene.json",
                 R"({"objects": [{"name": "Spawner", "components": [{"type": "Hostile.Probe", "spawn": "Spawned"}]}]})");
    SceneManager::SetBuildList(rt.DataDir().string(), {"scenes/Arena.scene.json"});
    // The load succeeds although an error is logged: an unknown component in a referred template
    // doesn't stop the scene.
    ASSERT_TRUE(SceneManager::LoadSceneFileNow("scenes/Arena.scene.json"));
    const std::string message = "Spawned.template.json: Imp/components[Hostile.Ghost]: \"Hostile.Ghost\" is not a known "
                                "component type; the component is left out";
    EXPECT_TRUE(log.Contains(LogLevel::Error, message));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_EQ(rt.World().Roots().size(), 1u) << "the check leaves nothing in the world";

    Probe* spawner = rt.World().FindObjectOfType<Probe>();
    ASSERT_NE(spawner, nullptr);
    // Uses the template through the field's handle. The Imp is still made, only without its
    // unknown component.
    GameObject* imp = Instantiate(spawner->spawn.Get());
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "its first use repeats nothing";
}
