#pragma once
// Resets that reach scene components and version migration of saved data.
//
// ResettableBridge carries a reset from the data-asset side to resettable scene components that
// may not exist at that moment: resetting the bridge saves a flag under "<id>RESETTABLE_BRIDGE"
// and raises its event; a LocalDataResetter on that bridge resets its components at once when
// its scene is loaded, or at its creation the next time its scene loads, and clears the flag.
//
// DataMigratorManager runs DataMigratorModule steps at creation, chosen by the app version that
// last ran on the device ("PREV_VER_NUMBER"), to bring saved data of an older layout into the
// current one. After the steps the current version is stored, so a step runs once per upgrade.
//
// AssetReferencer keeps a list of data assets referenced from a scene.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/Asset.h"
#include "kit/core/ResettableAsset.h"
#include "kit/core/ScriptableFloat.h"

class ResettableBridge : public NorvoKit::ResettableAsset {
public:
    static constexpr const char* SaveKeyPostfix = "RESETTABLE_BRIDGE";
    std::string id;
    engine::Event<> OnDataResetEvent;
    bool isResettable = false;

    void OnEnable() override;
    // Sets the pending flag, then raises OnDataResetEvent.
    void OnDataReset() override;
    void SetResetFlag();
    void ClearResetFlag();
    bool IsResettable() const { return isResettable; }
    std::string SaveKey() const { return id + SaveKeyPostfix; }
};

class LocalDataResetter : public engine::Component {
public:
    engine::Handle<ResettableBridge> bridge;
    std::vector<engine::Handle<ResettableComponent>> resettableScripts;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Resets every listed component in order, then clears the bridge's flag.
    void ResetData();

private:
    engine::ListenerId bridgeListener_ = 0;
};

class DataMigratorModule : public engine::Asset {
public:
    bool activated = true;
    bool alwaysMigrate = false;
    // Versions whose data needs no migration.
    std::vector<std::string> targetVerNumbers;

    // Whether the step runs for data last written by `prevVerNumber`.
    bool CheckRequirements(const std::string& prevVerNumber) const;
    void TryMigrate(const std::string& prevVerNumber) {
        if (CheckRequirements(prevVerNumber)) Migrate();
    }
    virtual void Migrate() {}
};

// Moves level progress into the saved numbers of the arena logic.
class ArenaDataMigrator : public DataMigratorModule {
public:
    engine::Handle<NorvoKit::ScriptableFloat> unlockedArenasSF;
    engine::Handle<NorvoKit::ScriptableFloat> selectedArenasSF;
    void Migrate() override;
};

// Marks the listed heroes unlocked.
class HeroDataMigrator : public DataMigratorModule {
public:
    std::vector<engine::Handle<NorvoKit::ScriptableFloat>> unlockedSFs;
    void Migrate() override;
};

class DataMigratorManager : public engine::Component {
public:
    static constexpr const char* PrevVerNumberKeyPref = "PREV_VER_NUMBER";
    // The running app's version text (the engine's by default; tests set their own).
    static std::string (*CurrentVersion)();

    std::vector<engine::Handle<DataMigratorModule>> modules;
    std::string prevVerNumber;

    void Awake() override;
};

class AssetReferencer : public engine::Component {
public:
    std::vector<engine::Handle<engine::Asset>> references;
};
