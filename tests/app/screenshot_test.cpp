#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "support/PngDecode.h"
#include "support/TestRuntime.h"

// The game in a real window under a virtual X server: the screenshot of the demo scene exists,
// has the window's size and shows more than a blank screen.
TEST(Screenshot, TheDemoSceneInAWindowUnderAVirtualDisplay) {
    ASSERT_EQ(std::system("command -v xvfb-run > /dev/null"), 0) << "xvfb-run is installed by scripts/install-deps.sh";
    test::TempDir dir;
    auto shot = dir.Path() / "demo.png";
    // System libraries behind the window (X, D-Bus) keep allocations the leak checker would report.
    std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1024x1024x24' '") + ARENA_APP_PATH +
                      "' --scene Demo --frames 5 --seed 1 --screenshot '" + shot.string() + "' --save-dir '" +
                      (dir.Path() / "save").string() + "' --data-dir '" + ARENA_SOURCE_DATA_DIR + "' > '" +
                      (dir.Path() / "out.txt").string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream outText(dir.Path() / "out.txt");
    std::string output((std::istreambuf_iterator<char>(outText)), std::istreambuf_iterator<char>());
    ASSERT_EQ(rc, 0) << output;
    EXPECT_EQ(output.find("running headless"), std::string::npos) << "the window must open: " << output;
    ASSERT_TRUE(std::filesystem::exists(shot)) << output;

    std::ifstream in(shot, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Image image = engine::testpng::DecodePng(bytes);
    EXPECT_EQ(image.Width(), 540);
    EXPECT_EQ(image.Height(), 960);
    std::set<uint32_t> colours;
    for (int y = 0; y < image.Height(); y += 4)
        for (int x = 0; x < image.Width(); x += 4) {
            engine::Rgba8 p = image.At(x, y);
            colours.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
        }
    EXPECT_GT(colours.size(), 8u) << "the frame is blank";
}
