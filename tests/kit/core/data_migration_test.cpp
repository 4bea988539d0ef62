/*
 * Covers data resets that survive a restart and migrations that depend on the stored version, both
 * of which keep their state in the preferences. The tests write assets and scene templates as
 * JSON, and instantiating a template stands for loading a scene at launch, so the component under
 * test does its work while the object is created. A launch is imitated by unloading the resources
 * or by spawning another manager, with the preferences left in place between the steps. The
 * running version is fixed at 1.4 throughout.
 */
#include <gmock/gmock.h>

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "kit/core/DataReset.h"
#include "tests/kit/core/KitFixture.h"

using ::testing::ElementsAre;

namespace {

// A resettable scene component that counts its resets.
class CountingResettable : public ResettableComponent {
public:
    int resets = 0;
    void OnDataReset() override { ++resets; }
};

// CurrentVersion is static and shared by the whole process, so the destructor puts the
// application's own version back; otherwise later tests would run as 1.4.
class DataMigration : public kittest::KitTest {
protected:
    DataMigration() { DataMigratorManager::CurrentVersion = [] { return std::string("1.4"); }; }
    ~DataMigration() override {
        DataMigratorManager::CurrentVersion = [] { return engine::Application::Version(); };
    }
    // The root argument is pasted in unquoted, so it must be a complete JSON object.
    engine::GameObject* Spawn(const std::string& name, const std::string& root) {
        rt.WriteResource(name + ".template.json", R"({"root": )" + root + "}");
        return engine::Instantiate(engine::Resources::LoadTemplate(name));
    }
    // Looks the asset up on every call instead of keeping a pointer, so a test can unload all
    // resources and carry on with a newly loaded bridge.
    ResettableBridge* Bridge() {
        return engine::Resources::Load<ResettableBridge>("Bridge");
    }
    void WriteBridge() { rt.WriteResource("Bridge.asset.json", R"({"type": "ResettableBridge", "id": "Arena"})"); }
};

ENGINE_REGISTER(CountingResettable) { type.Name("Tests.CountingResettable").Base<ResettableComponent>(); }

}  // namespace

TEST_F(DataMigration, ABridgeResetWaitsInItsFlagUntilASceneWithItsResetterLoads) {
    WriteBridge();
    Bridge()->ResetData();
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("ArenaRESETTABLE_BRIDGE", -1), 1);

    // The process ends; the next launch reads the flag and the scene resets at its creation.
    engine::Resources::UnloadAll();
    // This bridge was loaded after the unload, so its answer comes from the stored flag.
    EXPECT_TRUE(Bridge()->IsResettable());
    engine::GameObject* scene = Spawn("Level", R"({"name": "Level", "components": [
      {"type": "Tests.CountingResettable"},
      {"type": "LocalDataResetter", "bridge": "Bridge", "resettableScripts": [""]}]})");
    auto* counted = scene->GetComponent<CountingResettable>();
    EXPECT_EQ(counted->resets, 1);
    // The flag is written back as 0 rather than deleted, or the default -1 would show here.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("ArenaRESETTABLE_BRIDGE", -1), 0);
    EXPECT_FALSE(Bridge()->IsResettable());

    // With the scene loaded, a reset reaches it at once and leaves no flag behind.
    Bridge()->ResetData();
    EXPECT_EQ(counted->resets, 2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("ArenaRESETTABLE_BRIDGE", -1), 0);
}

TEST_F(DataMigration, ModulesRunByTheStoredVersionAndTheRunningVersionIsStoredAfterThem) {
    rt.WriteResource("Hero2.asset.json", R"({"type": "NorvoKit.ScriptableFloat"})");
    rt.WriteResource("Migrate/Fresh.asset.json",
                     R"({"type": "HeroDataMigrator", "targetVerNumbers": ["1.4"], "unlockedSFs": ["Hero2"]})");
    rt.WriteResource("Migrate/Always.asset.json", R"({"type": "HeroDataMigrator", "alwaysMigrate": true})");
    rt.WriteResource("Migrate/Off.asset.json", R"({"type": "HeroDataMigrator", "activated": false, "alwaysMigrate": true})");
    auto* fresh = engine::Resources::Load<DataMigratorModule>("Migrate/Fresh");
    auto* always = engine::Resources::Load<DataMigratorModule>("Migrate/Always");
    auto* off = engine::Resources::Load<DataMigratorModule>("Migrate/Off");
    // The argument is the stored version: data already at the target 1.4 is refused, data from 1.3
    // accepted. An inactive module refuses even with alwaysMigrate set.
    EXPECT_FALSE(fresh->CheckRequirements("1.4"));
    EXPECT_TRUE(fresh->CheckRequirements("1.3"));
    EXPECT_TRUE(always->CheckRequirements("1.4"));
    EXPECT_FALSE(off->CheckRequirements("1.3"));

    const std::string manager = R"({"name": "Migrator", "components": [{"type": "DataMigratorManager",
      "modules": ["Migrate/Fresh", "Migrate/Always", "Migrate/Off"]}]})";
    auto* hero2 = engine::Resources::Load<NorvoKit::ScriptableFloat>("Hero2");

    // A fresh install of 1.4: no stored version reads as 1.4, which needs no migration.
    Spawn("M1", manager);
    EXPECT_EQ(hero2->GetValue(), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetString("PREV_VER_NUMBER"), "1.4");

    // Data from 1.3 migrates once; the version stored afterwards is the running one.
    engine::PlayerPrefs::SetString("PREV_VER_NUMBER", "1.3");
    Spawn("M2", manager);
    EXPECT_EQ(hero2->GetValue(), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetString("PREV_VER_NUMBER"), "1.4");
    // Back to 0, because a second migration would otherwise leave the same 1 and go unnoticed.
    hero2->Set(0);
    Spawn("M3", manager);
    EXPECT_EQ(hero2->GetValue(), 0) << "the next launch of 1.4 does not migrate again";
}
