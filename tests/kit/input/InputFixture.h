#pragma once
// The UI fixture (screen, scripted input, inline JSON trees) with the kit's process-wide state
// put back to a fresh launch, for the kit's touch controls.
#include <string>
#include <vector>

#include "engine/ui/Screen.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/kit/core/KitFixture.h"

class KitInputTest : public UiFixture {
protected:
    KitInputTest() { kittest::ResetKitState(); }
    ~KitInputTest() override { kittest::ResetKitState(); }
    // Frame numbers relative to now: Frame(1) is the next frame.
    int64_t Frame(int64_t n) { return rt.Rt().FramesRun() + n - 1; }
    // The message of every line logged so far.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (auto& e : log.Entries()) out.push_back(e.message);
        return out;
    }
};
