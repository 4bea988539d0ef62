/*
 * Exercises the kit's helper functions one group at a time: number and list texts, random order,
 * geometry, the stored device id, folder listing, clipboard, tablet detection and pointer hits.
 * The cases on the Toolbox fixture share its log, which they clear or inspect to prove that bad
 * input is reported and good input stays quiet. The device culture, the random seed and the screen
 * size are process-wide, so a case that depends on one sets it first. The last three cases use no
 * fixture and set up what they need themselves.
 */
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/text/Format.h"
#include "kit/core/FileManagement.h"
#include "kit/core/QHelper.h"
#include "engine/data/Resources.h"
#include "engine/input/ScriptedInput.h"
#include "engine/present/Clipboard.h"
#include "engine/ui/Screen.h"
#include "tests/kit/core/KitFixture.h"

using namespace NorvoKit;

namespace {

class Toolbox : public kittest::KitTest {
protected:
    // The culture outlives a test, and CompactNumberTexts ends with a decimal comma in force.
    // Restoring it in the destructor also covers a failed ASSERT, which leaves the test body
    // early.
    ~Toolbox() override { engine::ResetDeviceCultureFromLocale(); }
};

class Marker : public engine::Component {};

}  // namespace

ENGINE_REGISTER(Marker) { type.Name("KitTests.Marker").Base<engine::Component>(); }

// Labels are cut to two decimals, not rounded: 1239 gives 1.239 and so "1.23K", and 999999 stays
// "999.99K" instead of turning into "1000K". Negative numbers are not shortened at all.
TEST_F(Toolbox, CompactNumberTexts) {
    engine::SetDeviceCulture({".", ","});
    const std::pair<float, const char*> cases[] = {
        {999, "999"},        {12.5f, "12.5"},      {1000, "1K"},         {1234, "1.23K"},      {1239, "1.23K"},
        {1999, "1.99K"},     {1500, "1.5K"},       {1000000, "1M"},      {1500000, "1.5M"},    {2500000000.0f, "2.5B"},
        {-5000, "-5000"},    {999999, "999.99K"},
        // Round numbers whose binary quotient lies just below the hundredth.
        {1050, "1.05K"},     {1150, "1.15K"},      {1010, "1.01K"},      {4350, "4.35K"},      {8190, "8.19K"},
        {1050000, "1.05M"},  {1150000, "1.15M"},   {1150000000.0f, "1.15B"},
    };
    for (auto& [n, text] : cases) EXPECT_EQ(QHelper::CompactNumberString(n), text) << n;
    // Every whole number of hundreds and tens below a million keeps its exact label.
    for (int n = 1000; n < 1000000; n += 10) {
        // The integer division is exact because n is a multiple of ten, so 4350 becomes 435
        // hundredths and then 4.35. The "0.##" pattern drops trailing zeros, which makes 1500 read
        // "1.5K".
        const std::string expected = engine::Format("{0:0.##}K", (n / 10) / 100.0);
        // An ASSERT stops at the first wrong label; the loop covers 99,900 numbers and could
        // otherwise flood the output.
        ASSERT_EQ(QHelper::CompactNumberString(static_cast<float>(n)), expected) << n;
    }
    engine::SetDeviceCulture({",", "."});
    EXPECT_EQ(QHelper::CompactNumberString(12.5f), "12,5") << "below 1000 in the device's culture";
    EXPECT_EQ(QHelper::CompactNumberString(1500), "1.5K") << "a point on every device";
}

TEST_F(Toolbox, OrdinalSuffixes) {
    // Zero takes "th", while a negative number comes back as bare digits without a suffix.
    const std::pair<int, const char*> cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},     {4, "4th"},  {11, "11th"},
                                                 {12, "12th"}, {13, "13th"}, {21, "21st"},   {0, "0th"},  {111, "111st"},
                                                 {112, "112nd"}, {23, "23rd"}, {-3, "-3"}};
    for (auto& [n, text] : cases) EXPECT_EQ(QHelper::NumberToPosition(n), text) << n;
}

TEST_F(Toolbox, IntListTextsSkipMalformedPieces) {
    EXPECT_EQ(QHelper::ConverStringToIntList("1,2,3", ","), (std::vector<int>{1, 2, 3}));
    // A trailing separator leaves an empty last piece, which is dropped without a log line; the
    // empty log checked below depends on that.
    EXPECT_EQ(QHelper::ConverStringToIntList("1,2,", ","), (std::vector<int>{1, 2}));
    // The separator is matched as a whole string, and spaces around a number are accepted.
    EXPECT_EQ(QHelper::ConverStringToIntList(" 4 ;; -5", ";;"), (std::vector<int>{4, -5}));
    EXPECT_TRUE(log.Entries().empty());
    // Only the unreadable piece is lost: its neighbours keep their order, and the log line quotes
    // both the piece and the full text.
    EXPECT_EQ(QHelper::ConverStringToIntList("1,x,3,", ","), (std::vector<int>{1, 3}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "<color=yellow>Skipped \"x\" in \"1,x,3,\": it is not a whole number."));
    EXPECT_EQ(QHelper::ConvertIntListToString({1, 2, 3}, ", "), "1, 2, 3");
    EXPECT_EQ(QHelper::ConvertIntListToString({}, ","), "");
}

TEST_F(Toolbox, ShuffleAndDrawsWithoutRepeat) {
    // A fixed seed makes the 400 shuffles below repeat exactly, so the check on first items cannot
    // fail by chance on some runs.
    engine::Random::InitState(3);
    std::vector<int> empty, one{7}, many{1, 2, 3, 4, 5, 6, 7, 8};
    // Lists with nothing to swap must pass through unharmed.
    QHelper::ShuffleList(empty);
    QHelper::ShuffleList(one);
    EXPECT_EQ(one, std::vector<int>{7});
    std::map<int, int> firstSeen;
    for (int i = 0; i < 400; ++i) {
        auto v = many;
        QHelper::ShuffleList(v);
        std::vector<int> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        // The source list is already ascending, so a sorted shuffle equal to it proves that no
        // item was lost or duplicated.
        ASSERT_EQ(sorted, many);
        ++firstSeen[v[0]];
    }
    EXPECT_EQ(firstSeen.size(), 8u) << "every item reaches the front";

    // The lower bound can be drawn and the upper one cannot: five values, 5 to 9, are available
    // for three draws.
    auto draw = QHelper::RandomizeWithoutRepeat(5, 10, 3);
    ASSERT_EQ(draw.size(), 3u);
    std::sort(draw.begin(), draw.end());
    // Works only on the sorted draw, where equal values would sit side by side.
    EXPECT_EQ(std::adjacent_find(draw.begin(), draw.end()), draw.end());
    for (int v : draw) EXPECT_TRUE(v >= 5 && v < 10);
    // A count of zero asks for the whole range in random order, not for an empty list.
    auto all = QHelper::RandomizeWithoutRepeat(0, 4, 0);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(Toolbox, GeometryHelpers) {
    engine::Vector2 a, b;
    // Starts as true so that the false expected below must have been written by the call.
    bool found = true;
    // The point lies 0.5 from the centre of a circle of radius 2, so it is inside and has no
    // tangents.
    QHelper::TangentPointsToCircle({0, 0}, 2, {0.5f, 0}, a, b, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(a.x, 0);
    // For radius r and distance d the tangent points lie at x = r * r / d, here 1 / 2, and y =
    // plus or minus sqrt(1 - 0.25). Which of the two comes first is left open, hence the absolute
    // value and the mirrored comparison.
    QHelper::TangentPointsToCircle({0, 0}, 1, {2, 0}, a, b, found);
    EXPECT_TRUE(found);
    EXPECT_NEAR(a.x, 0.5f, 1e-5);
    EXPECT_NEAR(std::fabs(a.y), std::sqrt(0.75f), 1e-5);
    EXPECT_NEAR(b.x, 0.5f, 1e-5);
    EXPECT_NEAR(a.y, -b.y, 1e-5);
    QHelper::TangentPointsToCircle({0, 0}, 1, {1, 0}, a, b, found);
    EXPECT_TRUE(found) << "a point on the circle is its own tangent point";
    EXPECT_NEAR(a.x, 1, 1e-5);
    EXPECT_NEAR(b.x, 1, 1e-5);
    EXPECT_NEAR(a.y, 0, 1e-5);
    EXPECT_FLOAT_EQ(QHelper::Remap(5, 0, 10, 100, 200), 150);
    EXPECT_FLOAT_EQ(QHelper::Remap(20, 0, 10, 0, 1), 2) << "not clamped";

    std::vector<Marker*> none;
    auto* origin = engine::GameObject::Create("Origin");
    EXPECT_EQ(QHelper::GetClosesetObject(none, origin->GetTransform(), 0), nullptr);
    std::vector<Marker*> markers;
    // The distances from the origin are 5, 2, 2 and 1, so the list holds one clear nearest marker
    // and one tie.
    for (float x : {5.0f, -2.0f, 2.0f, 1.0f}) {
        auto* o = engine::GameObject::Create("M");
        o->GetTransform()->SetPosition({x, 0, 0});
        markers.push_back(o->AddComponent<Marker>());
    }
    EXPECT_EQ(QHelper::GetClosesetObject(markers, origin->GetTransform(), 0), markers[3]);
    // With 3 as the last argument the marker at distance 1 is passed over, leaving the two at
    // distance 2 to compete.
    EXPECT_EQ(QHelper::GetClosesetObject(markers, origin->GetTransform(), 3), markers[1]) << "a tie keeps the earlier";
}

TEST_F(Toolbox, DeviceIdIsMadeOnceAndKept) {
    EXPECT_FALSE(QHelper::IsPointerOverSceneObject());
    // The id returned here is also written to the player preferences, which is how later calls
    // find it again.
    const std::string id = QHelper::GetDeviceId(false);
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(engine::PlayerPrefs::GetString(QHelper::kDeviceIdKey), id);
    EXPECT_EQ(QHelper::GetDeviceId(false), id);
    // Passing true replaces the stored id as well, so the next plain call returns the new one.
    const std::string fresh = QHelper::GetDeviceId(true);
    EXPECT_NE(fresh, id);
    EXPECT_EQ(QHelper::GetDeviceId(false), fresh);
}

TEST_F(Toolbox, FolderListingStaysInsideTheSaveFolder) {
    namespace fs = std::filesystem;
    const fs::path save = engine::Application::PersistentDataPath();
    fs::create_directories(save / "shots" / "a");
    fs::create_directories(save / "shots" / "b");
    // Each temporary stream closes at the end of its statement, so the files are on disk before
    // they are counted. The .meta file is what separates the counts of 2 and 3 below.
    for (const char* f : {"one.png", "one.png.meta", "two.png"}) std::ofstream(save / "shots" / f) << "x";

    using FileManagement::FileManagement;
    EXPECT_EQ(FileManagement::GetFoldersCountInDirectory("shots", true), 2);
    EXPECT_EQ(FileManagement::GetFilesCountInDirectory("shots", true, false), 2);
    EXPECT_EQ(FileManagement::GetFilesCountInDirectory("shots", true, true), 3);
    // Here the path is absolute and the flag is false; the calls above pass a path relative to the
    // save folder with true.
    auto names = FileManagement::GetFileNamesInDirectory((save / "shots").string(), false, false);
    // Directory iteration has no guaranteed order, so names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one.png", "two.png"}));
    auto folders = FileManagement::GetFolderNamesInDirectory("shots", true);
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(log.Entries().empty());

    // Three ways out of the save folder: straight up, up again after first stepping into a
    // subfolder, and an absolute path. The last is passed with the relative flag off.
    for (const std::string& outside : {std::string("../"), std::string("shots/../../x"), std::string("/etc")}) {
        log.Clear();
        EXPECT_EQ(FileManagement::GetFoldersCountInDirectory(outside, outside[0] != '/'), 0) << outside;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "is refused: only folders inside the save folder can be listed.")) << outside;
    }
    // A missing folder inside the save folder throws, unlike a refused path, which logs and counts
    // as zero.
    EXPECT_THROW(FileManagement::GetFilesCountInDirectory("missing", true, false), fs::filesystem_error);
}

TEST(QHelperClipboard, CopiedTextReadsBack) {
    NorvoKit::QHelper::CopyToClipboard("ARENA-42");
    EXPECT_EQ(engine::Clipboard::GetText(), "ARENA-42");
}

TEST(QHelperScreen, TabletMeansADiagonalOverSixAndAHalfInches) {
    struct Case {
        int w, h;
        float dpi;
        bool tablet;
    };
    // The diagonal in pixels is divided by the dpi. 1170 x 2532 gives about 2789 px, and at 460
    // dpi that is 6.06 inches, just short of a tablet; 1536 x 2048 gives 2560 px and 9.7 inches at
    // 264 dpi.
    const Case cases[] = {{1080, 1920, 420, false}, {1536, 2048, 264, true}, {1170, 2532, 460, false}, {2048, 2732, 264, true}};
    for (const auto& c : cases) {
        engine::Screen::SetSize(c.w, c.h);
        engine::Screen::SetDpi(c.dpi);
        EXPECT_EQ(NorvoKit::QHelper::IsTablet(), c.tablet) << c.w << "x" << c.h << " at " << c.dpi;
    }
    engine::Screen::Reset();
}

TEST(QHelperPointer, OverSceneObjectNeedsAnEventSystemAndAnElementUnderThePointer) {
    test::TestRuntime rt;
    engine::Screen::Reset();
    EXPECT_FALSE(NorvoKit::QHelper::IsPointerOverSceneObject());
    rt.WriteResource("Hud.template.json", R"({"root": {"name": "Hud", "components": [{"type": "UI.EventSystem"}],
        "children": [{"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}],
            "children": [{"name": "Pause", "components": [{"type": "UI.RectTransform", "sizeDelta": [100, 100]}, {"type": "UI.Image"}]}]}]}})");
    ASSERT_NE(engine::Instantiate(engine::Resources::LoadTemplate("Hud")), nullptr);
    engine::ScriptedInput script;
    // The hook keeps references to the script and the runtime, so both must stay alive while
    // frames run.
    rt.Rt().AddFrameHook(engine::FramePhase::Input, [&] { script.ApplyFrame(rt.Rt().FramesRun(), rt.Rt().GetInput()); });
    // Moves the pointer beside the button: an event system alone is not enough for a hit. The
    // event is due in the next frame, so the answer can change only after that frame has run.
    script.Schedule(rt.Rt().FramesRun(), engine::InputEvent::PointerMove({10, 10}));
    rt.Frames(1);
    EXPECT_FALSE(NorvoKit::QHelper::IsPointerOverSceneObject());
    script.Schedule(rt.Rt().FramesRun(), engine::InputEvent::PointerMove({270, 480}));
    rt.Frames(1);
    EXPECT_TRUE(NorvoKit::QHelper::IsPointerOverSceneObject());
}
