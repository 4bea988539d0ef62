#include "kit/core/game/GlobalDataResetter.h"

#include <gmock/gmock.h>

#include "tests/game/run/LevelFixture.h"

using ::testing::ElementsAre;

namespace {

class DataResetter : public gametest::LevelTest {
protected:
    DataResetter() {
        for (const char* name : {"RunExp", "LaunchCounter"})
            rt.WriteResource(std::string("Reset/") + name + ".asset.json",
                             R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": 0})");
        rt.WriteResource("Resetter.template.json", R"({"root": {"name": "Resetter", "components": [
          {"type": "GlobalDataResetter", "resetOnGameLoadedData": ["Reset/LaunchCounter"],
           "resetOnLevelConcluded": ["Reset/RunExp"]}]}})");
    }
    // Progression's launch reloads the resource store, so the level is opened first; then the
    // resetter is created as at launch and the level is entered again with it listening.
    engine::GameObject* LaunchIntoLevel() {
        OpenStandardLevel();
        for (const char* name : {"RunExp", "LaunchCounter"})
            Number(name)->OnSavedDataReset.AddListener([this, n = std::string(name)] { resets.push_back(n); });
        engine::GameObject* resetter = Launch();
        engine::SceneManager::LoadSceneNow(2);
        rt.Frames(2);
        return resetter;
    }
    static NorvoKit::ScriptableFloat* Number(const std::string& name) {
        return engine::Resources::Load<NorvoKit::ScriptableFloat>("Reset/" + name);
    }
    // The resetter as the global managers hold it: created once per launch, kept across scenes.
    engine::GameObject* Launch() {
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate("Resetter"));
        engine::World::Current()->SurviveLoads(o);
        return o;
    }
    static int DeathFlag() { return engine::PlayerPrefs::GetInt("PLAYER_DEATH", -1); }
    std::vector<std::string> resets;
};

}  // namespace

TEST_F(DataResetter, ADeathLeftOnTheLoseScreenIsConcludedAtTheNextLaunchBeforeTheLaunchReset) {
    engine::GameObject* resetter = LaunchIntoLevel();
    EXPECT_THAT(resets, ElementsAre("LaunchCounter"));
    Number("RunExp")->Set(7);
    LevelManager::PlayerHealthy()->TakeDamage(1000, false, false);
    EXPECT_EQ(DeathFlag(), 1);

    // The player closes the game on the lose screen; the next launch creates the resetter again.
    engine::World::Current()->Destroy(resetter);
    rt.Frames(1);
    resets.clear();
    Launch();
    EXPECT_THAT(resets, ElementsAre("RunExp", "LaunchCounter"));
    EXPECT_EQ(Number("RunExp")->GetValue(), 0);
    EXPECT_EQ(DeathFlag(), 0);
}

TEST_F(DataResetter, ARevivedHeroClearsTheFlagAndTheRunIsResetOnlyWhenConcluded) {
    LaunchIntoLevel();
    resets.clear();
    Number("RunExp")->Set(3);
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
    hero->TakeDamage(1000, false, false);
    Hub()->FailLevel();
    EXPECT_EQ(DeathFlag(), 1);
    hero->Respawn();
    EXPECT_EQ(DeathFlag(), 0);
    EXPECT_TRUE(resets.empty()) << "nothing is reset while the run goes on";
    EXPECT_EQ(Number("RunExp")->GetValue(), 3);

    Hub()->CompleteLevel();
    EXPECT_THAT(resets, ElementsAre("RunExp"));
    EXPECT_EQ(Number("RunExp")->GetValue(), 0);
    hero->TakeDamage(1000, false, false);
    EXPECT_EQ(DeathFlag(), 0) << "a concluded run no longer follows the hero";
}
