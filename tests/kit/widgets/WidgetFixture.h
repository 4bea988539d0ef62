#pragma once
// The UI fixture with the kit's process-wide state reset (no time-scale requests, no pools
// instance, the sound-effect player off) and English strings for the widgets.

#include "kit/audio/SFXPlayer.h"
#include "kit/core/TimeMachine.h"
#include "kit/pools/GlobalPools.h"
#include "kit/ui/widgets/QButton.h"
#include "tests/engine/ui/UiFixture.h"

class WidgetFixture : public UiFixture {
protected:
    WidgetFixture() {
        Reset();
        rt.WriteData("loc/en.json", R"({"KitWidgets": {"Ok": "Okay!", "Cancel": "Never mind", "LevelTitle": "Level {0}"}})");
    }
    ~WidgetFixture() override { Reset(); }
    static void Reset() {
        NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
        GlobalPools::Instance.Reset();
        NorvoKit::SFXPlayer::initialized = false;
    }
    // A screen canvas around `children` (a JSON array of objects).
    static std::string Canvas(const std::string& children) {
        return R"({"name": "Canvas", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Canvas"}], "children": )" +
               children + "}";
    }
};
