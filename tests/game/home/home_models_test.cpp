// The home's living background: the podium models' idle flourishes and spawn, and the meteor
// loop with its impact, burst and camera shake.

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "level/run/CameraShaker.h"
#include "meta/home/HomeScreenCharacter.h"
#include "meta/home/MeteorHomeScreenAnimation.h"
#include "tests/game/meta/MetaFixture.h"

namespace {

// Supplies an animator controller and a model builder for the flourish tests; the meteor test
// builds its own sky and uses neither.
class HomeModelsTest : public MetaFixture {
protected:
    HomeModelsTest() {
        // The controller has a single Idle state and no transitions, so a trigger changes nothing
        // that can be seen. The tests therefore read the animator's parameters rather than its
        // state.
        rt.WriteResource("Test/ModelController.asset.json", R"({"type": "Engine.AnimatorController",
          "parameters": [{"name": "SpecialMove", "type": "trigger"}, {"name": "SpecialMoveIndex", "type": "int"},
                         {"name": "Spawn", "type": "trigger"}],
          "clips": [{"name": "idle", "length": 1, "loop": true}],
          "layers": [{"name": "Base", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "idle"}]}]})");
    }
    // A model with the flourish component of `type`, flourishes every 1 to 2 s.
    engine::GameObject* Model(const std::string& type, int moves) {
        // The component is named by a string, so both model kinds are built from the same JSON and
        // differ in nothing but their class.
        return Build(R"({"name": "Model", "components": [{"type": "Engine.Animator", "controller": "Test/ModelController"},
          {"type": ")" + type + R"(", "specialMovesCount": )" + std::to_string(moves) +
                     R"(, "durationBetweenSpecialMoves": {"Min": 1, "Max": 2}}]})");
    }
};

// The trigger is consumed when the animator steps, so the flourishes are counted on the index
// written with each one: each differs from a sentinel left after the previous count.
TEST_F(HomeModelsTest, FlourishesComeWithinTheirIntervalWithASeededIndexAndBothModelKindsBehaveAlike) {
    for (const char* type : {"HomeScreenCharacter", "HomeScreenPet"}) {
        SCOPED_TRACE(type);
        // Seeding inside the loop gives both kinds the same starting point and makes the drawn
        // times and indices repeat from run to run.
        engine::Random::InitState(7);
        const float builtAt = engine::Time::TimeSinceStart();
        engine::GameObject* model = Model(type, 3);
        // The loop knows the kind only by name, so the component is fetched by that name and
        // handled through the base class both kinds share.
        auto* flourish = static_cast<HomeScreenModel*>(model->GetComponent(type));
        auto* animator = model->GetComponent<engine::Animator>();
        ASSERT_NE(flourish, nullptr);
        rt.Frames(1);
        const float firstDue = flourish->nextSpecialMoveTime - builtAt;
        EXPECT_GE(firstDue, 1.0f);
        // The extra 1/60 allows for the first due time being set in the frame after builtAt was
        // read.
        EXPECT_LE(firstDue, 2.0f + 1.0f / 60);
        int flourishes = 0;
        std::vector<int> indices;
        // -1 lies outside the drawn range of 0 to 2, so a changed value always means a new
        // flourish, even when the same index is drawn twice in a row.
        animator->SetInteger("SpecialMoveIndex", -1);
        for (int f = 0; f < 60 * 12; ++f) {
            rt.Frames(1);
            const int index = animator->GetInteger("SpecialMoveIndex");
            if (index != -1) {
                ++flourishes;
                indices.push_back(index);
                EXPECT_GE(index, 0);
                EXPECT_LT(index, 3);
                animator->SetInteger("SpecialMoveIndex", -1);
            }
        }
        // 12 s at intervals of 1 to 2 s gives between 6 and 12 flourishes; the lower bound of 5
        // leaves one for rounding to frames.
        EXPECT_GE(flourishes, 5) << "one every 1-2 s over 12 s";
        EXPECT_LE(flourishes, 12);
        // Fails when all the drawn indices equal the first one.
        EXPECT_NE(std::count(indices.begin(), indices.end(), indices.front()), static_cast<long>(indices.size()))
            << "the index is drawn for each flourish";
        engine::World::Current()->Destroy(model);
        rt.Frames(1);
    }
}

TEST_F(HomeModelsTest, NoFlourishWithoutMovesAndSpawnFiresItsTrigger) {
    engine::GameObject* model = Model("HomeScreenCharacter", 0);
    auto* animator = model->GetComponent<engine::Animator>();
    animator->SetInteger("SpecialMoveIndex", -1);
    // 5 s is well past the longest interval of 2 s, so a flourish would have overwritten the -1.
    rt.Frames(60 * 5);
    EXPECT_EQ(animator->GetInteger("SpecialMoveIndex"), -1);
    // No frame may run between this call and the check, as the animator's step would consume the
    // trigger.
    model->GetComponent<HomeScreenCharacter>()->PlaySpawnAnimation();
    EXPECT_TRUE(animator->GetBool("Spawn")) << "the trigger waits for the animator's step";
}

TEST_F(HomeModelsTest, MeteorsFallOnImpactPointsBurstThereAndLoop) {
    engine::GameObject* root = Build(R"({"name": "Sky", "children": [
      {"name": "Meteor", "position": [0, 10, 0], "components": [{"type": "Engine.ShapeRenderer"}]},
      {"name": "Trail", "position": [0, 10, 0], "components": [{"type": "Engine.ParticleSystem", "main": {"playOnAwake": false}}]},
      {"name": "Hit", "components": [{"type": "Engine.ParticleSystem", "main": {"playOnAwake": false, "looping": false}}]},
      {"name": "Cam", "components": [{"type": "Engine.VirtualCamera"}, {"type": "CameraShaker"}]},
      {"name": "A", "position": [4, 0, 0]}, {"name": "B", "position": [-4, 0, 0]},
      {"name": "Loop", "components": [{"type": "MeteorHomeScreenAnimation", "hitTransforms": ["A", "B"],
        "meteor": "Meteor", "hitVFX": "Hit", "trailVFX": "Trail", "meteorDuration": 1, "shakeCam": true,
        "shakeStrength": {"Min": 0.1, "Max": 0.2}}]}]})");
    auto* loop = At<MeteorHomeScreenAnimation>(root, "Loop");
    engine::Transform* meteor = At<engine::Transform>(root, "Meteor");
    auto* trail = At<engine::ParticleSystem>(root, "Trail");
    auto* hit = At<engine::ParticleSystem>(root, "Hit");
    // The trail has playOnAwake off, so it is the loop that started it, before a single frame has
    // run.
    EXPECT_TRUE(trail->IsPlaying());
    // Half of the 1 s fall from (0, 10, 0) to (4, 0, 0) or (-4, 0, 0) gives a height of 5 and an x
    // of 2 or -2. The impact point varies, hence the absolute value.
    rt.Frames(30);  // half way
    EXPECT_NEAR(meteor->Position().y, 5, 0.3f);
    EXPECT_NEAR(std::abs(meteor->Position().x), 2, 0.2f) << "towards one of the impact points";
    EXPECT_NEAR(trail->GetTransform()->Position().y, meteor->Position().y, 1e-4f) << "the trail follows";
    // 61 frames in all, just past the 1 s fall, so exactly one impact has happened.
    rt.Frames(31);
    EXPECT_EQ(loop->fallsCount, 1);
    EXPECT_TRUE(At<CameraShaker>(root, "Cam")->IsShaking()) << "the impact shakes the camera";
    EXPECT_TRUE(hit->IsPlaying());
    EXPECT_NEAR(std::abs(hit->GetTransform()->Position().x), 4, 1e-4f) << "the burst at the impact";
    EXPECT_NEAR(hit->GetTransform()->Position().y, 0, 1e-4f);
    // Two frames are enough for the next fall to begin but not to get far: the meteor is back
    // above 9 of its 10 units.
    rt.Frames(2);
    EXPECT_TRUE(meteor->GetGameObject()->ActiveSelf()) << "the next meteor is on its way";
    EXPECT_GT(meteor->Position().y, 9);
    // 253 frames in all. A fall and its restart take about 61 frames, so the fourth impact comes
    // near frame 244 and the fifth would come near 305.
    rt.Frames(60 * 3 + 10);
    EXPECT_EQ(loop->fallsCount, 4) << "one a second, the next starting the frame after an impact";
    loop->GetGameObject()->SetActive(false);
    // 2 s would bring at least one more impact if the loop were still running.
    rt.Frames(120);
    EXPECT_EQ(loop->fallsCount, 4) << "stops while disabled";
}

}  // namespace
