#pragma once
// A headless runtime with the kit's process-wide state put back to a fresh launch: no settings
// modules, no kit log settings, no time-scale requests, empty preferences.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"
#include "kit/core/NorvoDebugger.h"
#include "kit/core/NorvoSettings.h"
#include "kit/core/TimeMachine.h"
#include "support/TestRuntime.h"

namespace kittest {

inline void ResetKitState() {
    NorvoKit::NorvoSettings::settings.clear();
    NorvoKit::NorvoDebugger::settings.Reset();
    NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
    engine::PlayerPrefs::DeleteAll();
}

class KitTest : public ::testing::Test {
protected:
    KitTest() { ResetKitState(); }
    ~KitTest() override { ResetKitState(); }
    // The message of every kit or engine line written so far.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (auto& e : log.Entries()) out.push_back(e.message);
        return out;
    }
    test::TestRuntime rt;
    engine::LogCapture log;
};

}  // namespace kittest
