#pragma once
// A headless runtime with a screen, an input fed by a script at the start of every frame, and
// a way to build UI trees from inline JSON templates.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "support/TestRuntime.h"

class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        engine::Screen::Reset();
        engine::EventSystem::SetInput(&input);
        rt.Rt().AddFrameHook(engine::FramePhase::Input, [this] {
            input.BeginFrame();
            script.ApplyFrame(rt.Rt().FramesRun(), input);
        });
    }
    ~UiFixture() override {
        engine::EventSystem::SetInput(nullptr);
        engine::Screen::Reset();
    }

    // Instantiates `{"root": rootJson}` as a template; fails the test on any loader error.
    engine::GameObject* Build(const std::string& rootJson) {
        static int counter = 0;
        std::string name = "UiTree" + std::to_string(counter++);
        rt.WriteResource(name + ".template.json", "{\"root\": " + rootJson + "}");
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate(name));
        EXPECT_NE(o, nullptr);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
        return o;
    }
    // A component on the object at a path below `root` ("" is the root).
    template <class T>
    T* At(engine::GameObject* root, std::string_view path) {
        engine::Transform* t = path.empty() ? root->GetTransform() : root->GetTransform()->Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t ? t->GetGameObject()->GetComponent<T>() : nullptr;
    }

    test::TestRuntime rt;
    engine::LogCapture log;
    engine::Input input;
    engine::ScriptedInput script;
};

// Rect comparison with a small tolerance, printing both rects.
inline ::testing::AssertionResult RectNear(const engine::Rect& a, const engine::Rect& b, float eps = 1e-3f) {
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.width - b.width) <= eps &&
        std::abs(a.height - b.height) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect (" << a.x << ", " << a.y << ", " << a.width << " x " << a.height
                                         << ") expected (" << b.x << ", " << b.y << ", " << b.width << " x "
                                         << b.height << ")";
}
