// The pets' home models: which spot each model takes (owned at its roster index, a preview at the
// owned count, displacing what stands there), models made once, closing the shop, and the models'
// flourishes and spawn animation.

#include <set>

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/time/Time.h"
#include "meta/home/HomeScreenPet.h"
#include "meta/pets/PetMenuSpawner.h"
#include "tests/game/pets/PetsFixture.h"

namespace {

using petstest::PetsTest;

// Runs a PetMenuSpawner over a home with three spots and checks where the three pets' models stand
// after a run of shows and resets. The constructor writes the animator controller and the model
// template as resources, Spawner() builds the home, and Where() reduces the spawner's state to one
// int per pet, so a whole layout is compared as a short vector. Ownership is set before a preview,
// because the owned count decides its spot. The last test runs frames to follow a model's
// animator.
class HomePetModelsTest : public PetsTest {
protected:
    // The spawn and move clips last 0.2 seconds and go back to Idle at exit time 1, after one full
    // play, so a check for either state has to fall within that time.
    HomePetModelsTest() {
        rt.WriteResource("Pets/HomeController.asset.json", R"({"type": "Engine.AnimatorController",
            "parameters": [{"name": "Spawn", "type": "trigger"}, {"name": "SpecialMove", "type": "trigger"},
                           {"name": "SpecialMoveIndex", "type": "int"}],
            "clips": [{"name": "idle", "length": 1, "loop": true}, {"name": "spawn", "length": 0.2}, {"name": "move", "length": 0.2}],
            "layers": [{"name": "Base Layer", "defaultState": "Idle",
              "states": [{"name": "Idle", "clip": "idle"}, {"name": "Spawn", "clip": "spawn"}, {"name": "Move", "clip": "move"}],
              "transitions": [{"any": true, "to": "Spawn", "conditions": [{"parameter": "Spawn", "mode": "if"}]},
                              {"any": true, "to": "Move", "conditions": [{"parameter": "SpecialMove", "mode": "if"}]},
                              {"from": "Spawn", "to": "Idle", "exitTime": 1}, {"from": "Move", "to": "Idle", "exitTime": 1}]}]})");
        rt.WriteResource("Pets/Model.template.json", R"({"root": {"name": "PetModel", "components": [
            {"type": "Engine.Animator", "controller": "Pets/HomeController"},
            {"type": "HomeScreenPet", "specialMovesCount": 3, "durationBetweenSpecialMoves": {"Min": 1, "Max": 2}}]}})");
    }
    // The spots need a Mount as their first child, because Where() looks for models under
    // GetChild(0) of a spawn point. A new call replaces root but doesn't remove the home built
    // before it.
    PetMenuSpawner* Spawner() {
        root = Build(R"({"name": "Home", "components": [{"type": "PetMenuSpawner", "petsContainer": "Pets/Roster",
            "spawnPoints": ["Spot0", "Spot1", "Spot2"]}], "children": [
            {"name": "Spot0", "position": [-2, 0, 0], "children": [{"name": "Mount"}]},
            {"name": "Spot1", "position": [0, 0, 0], "children": [{"name": "Mount"}]},
            {"name": "Spot2", "position": [2, 0, 0], "children": [{"name": "Mount"}]}]})");
        return root->GetComponent<PetMenuSpawner>();
    }
    // Where each pet's model stands: the spot's index, -1 hidden, -2 never made.
    std::vector<int> Where(PetMenuSpawner* s) {
        std::vector<int> out;
        for (int p = 0; p < 3; ++p) {
            engine::GameObject* m = s->Model(p);
            if (!m) {
                out.push_back(-2);
                continue;
            }
            if (!m->ActiveSelf()) {
                out.push_back(-1);
                continue;
            }
            // Stays -3 when an active model hangs under none of the three mounts, so a misplaced
            // model fails the comparison instead of passing for a spot, hidden or not made.
            int spot = -3;
            for (int i = 0; i < 3; ++i)
                if (m->GetTransform()->Parent() == s->spawnPoints[static_cast<size_t>(i)]->GetChild(0)) spot = i;
            out.push_back(spot);
        }
        return out;
    }
    engine::GameObject* root = nullptr;
};

using W = std::vector<int>;

// With one pet owned, previews go to spot 1, so the owl's preview hides the dog's: {0, 1, -2}
// becomes {0, -1, 1}. With the cat and the owl owned the count is 2, which is the owl's own spot,
// so previewing the dog hides the owl until it is shown again or the shop closes.
TEST_F(HomePetModelsTest, APreviewTakesTheOwnedCountsSpotAndClosingPutsEveryOwnedModelBack) {
    struct Step {
        const char* what;
        int pet;  // -1: Reset
        W where;  // Cat, Dog, Owl
    };
    struct Case {
        const char* name;
        std::vector<const char*> owned;
        std::vector<Step> steps;
    } cases[] = {
        {"cat owned",
         {"Cat"},
         {{"start", 0, {0, -2, -2}}, {"preview dog", 1, {0, 1, -2}}, {"preview owl", 2, {0, -1, 1}}, {"close", -1, {0, -1, -1}}}},
        {"cat and owl owned",
         {"Cat", "Owl"},
         {{"start cat", 0, {0, -2, -2}},
          {"start owl", 2, {0, -2, 2}},
          {"owned shown again", 0, {0, -2, 2}},
          {"preview dog displaces the owl", 1, {0, 2, -1}},
          {"the owl comes back", 2, {0, -1, 2}},
          {"preview dog again", 1, {0, 2, -1}},
          {"closing brings the owl back", -1, {0, -1, 2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run in one test and share the saved unlocks, so these are cleared before the
        // case's own pets are given.
        for (const char* n : {"Cat", "Dog", "Owl"}) Pet(n)->GetUnlockedSF()->Set(0);
        for (const char* n : c.owned) Own(Pet(n));
        PetMenuSpawner* s = Spawner();
        for (const Step& step : c.steps) {
            if (step.pet < 0) s->Reset();
            else s->ReplaceSpawnedPet(step.pet, false);
            EXPECT_EQ(Where(s), step.where) << step.what;
        }
        // A set, because repeats must not add models: the second case shows pets 0, 2, 0, 1, 2, 1
        // and still expects three loaded models.
        std::set<int> shown;
        for (const Step& step : c.steps)
            if (step.pet >= 0) shown.insert(step.pet);
        EXPECT_EQ(s->loadedPets.size(), shown.size()) << "each model made once";
        root->SetActive(false);
    }
}

TEST_F(HomePetModelsTest, APetBoughtWhilePreviewedGoesToItsOwnSpotWhenTheShopCloses) {
    Own(Pet("Cat"));
    PetMenuSpawner* s = Spawner();
    s->ReplaceSpawnedPet(0, false);
    s->ReplaceSpawnedPet(2, false);
    EXPECT_EQ(Where(s), (W{0, -2, 1}));
    EXPECT_EQ(s->GetSpawnPoint(2), s->spawnPoints[1].Get()) << "the camera looks where the model stands";
    Pet("Owl")->Purchase();
    // The preview stood at spot 1, the owned count at that time. Now that the owl is owned,
    // Reset() moves it to its roster index, 2.
    s->Reset();
    EXPECT_EQ(Where(s), (W{0, -2, 2}));
    EXPECT_EQ(s->GetSpawnPoint(2), s->spawnPoints[2].Get());
    EXPECT_EQ(s->GetSpawnPoint(1), nullptr) << "no model, no spot";
}

TEST_F(HomePetModelsTest, AModelFlourishesNowAndThenAndPlaysItsSpawnWhenShown) {
    Own(Pet("Cat"));
    engine::Random::InitState(5);
    PetMenuSpawner* s = Spawner();
    s->ReplaceSpawnedPet(0, true);
    engine::GameObject* model = s->Model(0);
    ASSERT_NE(model, nullptr);
    auto* home = model->GetComponent<HomeScreenPet>();
    auto* animator = model->GetComponent<engine::Animator>();
    const auto state = [&] { return std::string(animator->GetCurrentAnimatorStateInfo(0).name); };
    rt.Frames(2);
    EXPECT_EQ(state(), "Spawn") << "shown with its spawn animation";
    // Flourishes come 1 to 2 seconds of game time apart, with an index below the variant count.
    int moves = 0;
    // A move spans several frames, so a flourish is counted on the frame where the state turns to
    // Move and not again while it lasts.
    bool inMove = false;
    for (int i = 0; i < 60 * 7; ++i) {
        rt.Frames(1);
        const bool now = state() == "Move";
        if (now && !inMove) {
            ++moves;
            EXPECT_GE(animator->GetInteger("SpecialMoveIndex"), 0);
            EXPECT_LT(animator->GetInteger("SpecialMoveIndex"), 3);
        }
        inMove = now;
    }
    // The bounds come from gaps of 1 to 2 seconds over about seven seconds: 7 / 2 leaves 3 whole
    // gaps, and 7 / 1 gives 7.
    EXPECT_GE(moves, 3);
    EXPECT_LE(moves, 7);
    const float ahead = home->nextSpecialMoveTime - engine::Time::TimeSinceStart();
    EXPECT_GE(ahead, 0.0f);
    EXPECT_LE(ahead, 2.0f);
    // Shown again while up: no spawn, no second model.
    s->ReplaceSpawnedPet(0, true);
    rt.Frames(2);
    EXPECT_NE(state(), "Spawn");
    EXPECT_EQ(s->loadedPets.size(), 1u);
}

}  // namespace
