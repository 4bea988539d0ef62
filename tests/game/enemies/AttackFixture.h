#pragma once
// One enemy with an AI graph, an attack listener and an animator with the redirected clip events,
// against the fixture's hero on a flat navigation floor. The hero is scripted by moving it; the
// animation events are raised by the test (Event1: the hit, Event2: the strike is over).

#include <gtest/gtest.h>

#include <string>

#include "combat/ai/AIController.h"
#include "engine/anim/Animator.h"
#include "engine/time/Time.h"
#include "kit/core/SmallBehaviours.h"
#include "level/enemies/AttackBehaviour.h"
#include "level/enemies/telegraphs/AttackIndicatorsHandler.h"
#include "level/run/CameraShaker.h"
#include "tests/game/enemies/EnemiesFixture.h"

namespace enemytest {

// A controller whose "Attack" trigger starts a 0.3 s blend into a one-second strike clip.
constexpr const char* kAttackController = R"({"type": "Engine.AnimatorController",
  "parameters": [{"name": "Attack", "type": "trigger"}, {"name": "AOEStart", "type": "trigger"},
                 {"name": "AOEEnd", "type": "trigger"}, {"name": "JumpAttack", "type": "trigger"},
                 {"name": "Charge", "type": "trigger"}, {"name": "Scream", "type": "trigger"},
                 {"name": "IsDashing", "type": "bool"}, {"name": "MovementBlendSpeed", "type": "float"}],
  "clips": [{"name": "idle", "length": 1, "loop": true}, {"name": "strike", "length": 1, "loop": false}],
  "layers": [{"name": "Base Layer", "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "idle"}, {"name": "Strike", "clip": "strike"}],
    "transitions": [{"any": true, "to": "Strike", "duration": 0.3, "conditions": [{"parameter": "Attack", "mode": "if"}]},
                    {"from": "Strike", "to": "Idle", "exitTime": 1, "duration": 0.1}]}]})";

class AttackTest : public EnemiesTest {
protected:
    void SetUp() override {
        EnemiesTest::SetUp();
        rt.WriteResource("Enemies/TestAttackController.asset.json", kAttackController);
    }

    // An enemy at `at` whose AI layer has these states (JSON array items); `extra` adds
    // components after the controller (",{...}").
    SmartEnemy* SpawnGraph(engine::Vector3 at, const std::string& states, const std::string& extra = "",
                           const std::string& enemyFields = "") {
        const std::string ai = R"(, {"type": "NorvoKit.AI.AIController", "myAnimator": "Model", "layers": [{"states": [)" +
                               states + "]}]}" + extra;
        const std::string model = R"([{"name": "Model", "components": [
            {"type": "Engine.Animator", "controller": "Enemies/TestAttackController"},
            {"type": "NorvoKit.AnimationClipEventRedirector"}]}])";
        SmartEnemy* e = Spawn<SmartEnemy>(R"({"type": "SmartEnemy", "myAnimator": "Model")" + enemyFields + "}", at, ai, model);
        if (e) {
            enemy = e;
            ai_ = e->GetAIController();
        }
        return e;
    }
    // An enemy whose AI has one state "Attack" holding `behaviour` (an inline slot's JSON) and a
    // completion transition to an idle "Rest"; `listener` is the attack listener component's JSON.
    SmartEnemy* SpawnAttacker(engine::Vector3 at, const std::string& behaviour, const std::string& listener,
                              const std::string& enemyFields = "") {
        return SpawnGraph(at, R"({"Name": "Attack", "behavioursContainer": [)" + behaviour + R"(],
             "stateTransitions": [{"executeOnStateCompletion": true, "targetStateIndex": 1}]},
            {"Name": "Rest", "behavioursContainer": [{"behaviourType": "Idle"}]})",
                          ", " + listener, enemyFields);
    }
    // The common case: an inline attack behaviour with these fields, striking through `listener`.
    SmartEnemy* SpawnAttack(engine::Vector3 at, const std::string& attackFields, const std::string& listener,
                            const std::string& enemyFields = "") {
        return SpawnAttacker(at,
                             R"({"behaviourType": "Attack", "attackBehaviour": {"attackBehaviourListener": "")" +
                                 (attackFields.empty() ? "" : ", " + attackFields) + "}}",
                             listener, enemyFields);
    }

    NorvoKit::AI::AIController* AI() const { return ai_; }
    AttackBehaviour& Attack() const { return ai_->layers[0].states[0].behavioursContainer[0].attackBehaviour; }
    int ActiveState() const { return ai_->layers[0].GetActiveStateIndex(); }
    NorvoKit::AnimationClipEventRedirector* Redirector() const { return ai_->AnimEventRedirector(); }
    engine::Animator* Anim() const { return ai_->MyAnimator(); }
    void MoveHero(engine::Vector3 to) { heroMotor->GetTransform()->SetPosition(to); }
    static float Now() { return engine::Time::TimeSinceStart(); }
    // Runs frames for `seconds` of game time.
    void RunFor(float seconds) { rt.Frames(static_cast<int>(seconds * 60 + 0.5f)); }
    // A camera shaker published as the level hub would.
    CameraShaker* AddShaker() {
        engine::GameObject* o = engine::GameObject::Create("Shaker");
        auto* s = o->AddComponent<CameraShaker>();
        LevelManager::cameraShaker = engine::Handle<CameraShaker>(s);
        return s;
    }

    // The level's telegraph pools (one circle and one line, growing as needed).
    AttackIndicatorsHandler* AddTelegraphs() {
        rt.WriteResource("Test/Telegraphs.template.json", R"({"root": {"name": "Telegraphs", "components": [
            {"type": "AttackIndicatorsHandler", "circularAttackIndicatorPool": {"pool": ["Circle"], "poolHolder": ""},
             "linearAttackIndicatorPool": {"pool": ["Line"], "poolHolder": ""}}],
          "children": [
            {"name": "Circle", "components": [{"type": "CircularAttackIndicator", "circleGraphicTransform": "Circle/Graphic"}],
             "children": [{"name": "Graphic"}]},
            {"name": "Line", "components": [{"type": "Engine.LineRenderer"}, {"type": "LinearAttackIndicator", "lineRenderer": "Line"}]}]}})");
        engine::Instantiate(engine::Resources::LoadTemplate("Test/Telegraphs"), {}, engine::Quaternion::Identity());
        return AttackIndicatorsHandler::Instance.Get();
    }
    // The circles and lines now out of their pools (growing, shown or shrinking).
    static int CirclesOut() { return OutOf(AttackIndicatorsHandler::Instance.Get()->circularAttackIndicatorPool); }
    static int LinesOut() { return OutOf(AttackIndicatorsHandler::Instance.Get()->linearAttackIndicatorPool); }
    template <class Pool>
    static int OutOf(Pool& pool) {
        return static_cast<int>(pool.takenUnits.size());
    }

    SmartEnemy* enemy = nullptr;
    NorvoKit::AI::AIController* ai_ = nullptr;
};

}  // namespace enemytest
