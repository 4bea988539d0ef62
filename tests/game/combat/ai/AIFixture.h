#pragma once
// Enemies with an AI graph built from small inline JSON. Test behaviours and conditions are data
// assets (so each enemy runs copies of them) that write what happens to them into a journal:
// "A+" behaviour A executed, "A-" terminated, "A=" completed; "X?" condition X armed, "X!" disarmed.
// Conditions read their state from the fixture's flags.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "combat/ai/AIController.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "support/TestRuntime.h"

namespace aitest {

using Json = nlohmann::json;
using NorvoKit::AI::AIController;

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}
inline std::map<std::string, bool>& Flags() {
    static std::map<std::string, bool> f;
    return f;
}

// A behaviour that runs until the test completes or terminates it (or at once, when told to).
class StepBehaviour : public NorvoKit::AI::CharacterCustomBehaviour {
public:
    std::string label;
    bool completeOnExecute = false;
    int executions = 0;
    int ticks = 0;
    int fixedTicks = 0;

protected:
    void OnExecute() override {
        ++executions;
        Journal().push_back(label + "+");
        if (completeOnExecute) Complete();
    }
    void OnTick() override { ++ticks; }
    void OnFixedTick() override { ++fixedTicks; }
    void OnTerminate() override { Journal().push_back(label + "-"); }
    void OnComplete() override { Journal().push_back(label + "="); }
};

// A condition that holds while its flag is set; polled, and measured once when armed.
class FlagCondition : public NorvoKit::AI::CustomStateCondition {
public:
    std::string flag;
    int ticks = 0;

protected:
    void OnActivate() override {
        Journal().push_back(flag + "?");
        if (Flags()[flag]) Fulfill();
    }
    void OnDeactivate() override { Journal().push_back(flag + "!"); }
    void OnTick() override {
        ++ticks;
        if (Flags()[flag]) Fulfill();
        else UnFulfill();
    }
};

class AITest : public ::testing::Test {
protected:
    AITest() {
        Journal().clear();
        Flags().clear();
    }

    // The path of a step behaviour asset with that label (written on first use).
    std::string Step(const std::string& label, bool instant = false, const std::string& updateMethod = "PerFrame") {
        std::string path = "AI/Step" + label + (instant ? "_instant" : "") + updateMethod;
        Json j = {{"type", "Tests.AI.Step"}, {"label", label}, {"completeOnExecute", instant}, {"updateMethod", updateMethod}};
        Write(path, j);
        return path;
    }
    std::string Flag(const std::string& name, const std::string& updateMethod = "PerFrame") {
        std::string path = "AI/Flag" + name + updateMethod;
        Write(path, {{"type", "Tests.AI.Flag"}, {"flag", name}, {"updateMethod", updateMethod}});
        return path;
    }
    // A state running the given behaviour asset paths.
    static Json State(const std::string& name, std::vector<std::string> behaviours, Json transitions = Json::array()) {
        Json slots = Json::array();
        for (auto& b : behaviours) slots.push_back({{"customBehaviour", b}});
        return {{"Name", name}, {"behavioursContainer", slots}, {"stateTransitions", transitions}};
    }
    static Json OnConditions(int target, std::vector<std::string> conditions, bool mute = false) {
        Json links = Json::array();
        for (auto& c : conditions) links.push_back({{"customCondition", c}});
        return {{"targetStateIndex", target}, {"conditionsContainer", links}, {"mute", mute}};
    }
    static Json OnCompletion(int target, bool mute = false) {
        return {{"targetStateIndex", target}, {"executeOnStateCompletion", true}, {"mute", mute}};
    }
    // An enemy whose controller has one layer of these states (and any-state transitions).
    AIController* Enemy(Json states, Json anyState = Json::array(), Json controllerFields = Json::object()) {
        Json layer = {{"layerName", "Base"}, {"states", states}, {"anyStateTransitions", anyState}};
        Json controller = controllerFields;
        controller["type"] = "NorvoKit.AI.AIController";
        controller["layers"] = Json::array({layer});
        Json components = extraComponents;
        components.push_back(controller);
        Json tree = {{"root", {{"name", "Enemy"}, {"components", components}}}};
        std::string path = "AI/Enemy" + std::to_string(++enemies_);
        rt.WriteResource(path + ".template.json", tree.dump());
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate(path));
        return o ? o->GetComponent<AIController>() : nullptr;
    }

    static NorvoKit::AI::StatesLayer& Layer(AIController* c) { return c->layers[0]; }
    static StepBehaviour* StepAt(AIController* c, int state, int slot = 0) {
        return dynamic_cast<StepBehaviour*>(Layer(c).states[static_cast<size_t>(state)].behavioursContainer[static_cast<size_t>(slot)].GetBehaviour());
    }
    static NorvoKit::AI::StateTransition& TransitionOf(AIController* c, int state, int index = 0) {
        return Layer(c).states[static_cast<size_t>(state)].stateTransitions[static_cast<size_t>(index)];
    }
    static int Active(AIController* c) { return Layer(c).GetActiveStateIndex(); }
    std::vector<std::string> TakeJournal() {
        auto j = Journal();
        Journal().clear();
        return j;
    }

    test::TestRuntime rt;
    engine::LogCapture log;
    // Components placed before the controller on every enemy made afterwards.
    Json extraComponents = Json::array();

private:
    void Write(const std::string& path, const Json& j) {
        if (written_.insert(path).second) rt.WriteResource(path + ".asset.json", j.dump());
    }
    std::set<std::string> written_;
    int enemies_ = 0;
};

}  // namespace aitest
