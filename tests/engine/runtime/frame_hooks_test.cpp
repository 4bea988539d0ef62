#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "support/TestRuntime.h"

using namespace engine;

// A hook may add hooks (a service made on first use) while its phase runs: the running hook is
// not moved, and the new one runs from the next frame.
TEST(FrameHooks, AHookAddedWhileItsPhaseRunsStartsAtTheNextFrame) {
    test::TestRuntime rt;
    std::vector<std::string> ran;
    const std::string name(64, 'a');  // a capture too big to sit inside the function object
    bool added = false;
    rt.Rt().AddFrameHook(FramePhase::AfterUpdate, [&, name] {
        ran.push_back("first");
        if (!added) {
            added = true;
            for (int i = 0; i < 32; ++i)
                rt.Rt().AddFrameHook(FramePhase::AfterUpdate, [&ran, i] { if (i == 0) ran.push_back("added"); });
        }
        ran.back() += name.substr(0, 0);  // reads its own capture after the list grew
    });
    rt.Frames(1);
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    rt.Frames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "first", "added"}));
}
