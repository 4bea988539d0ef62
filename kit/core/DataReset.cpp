/*
 * Carries resets from data assets to scene components and runs migration steps over saved numbers.
 * A reset marks the bridge as pending, in memory and in the preferences, then raises an event; an
 * enabled resetter answers at once, while one created later finds the mark in Awake. Both paths
 * end in the same ResetData, which clears the mark. Migration is separate: the manager compares
 * the stored version with each module's list, runs the modules that qualify, and stores the
 * running version last.
 */
#include "kit/core/DataReset.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/progression/ProgressManager.h"

// Restores a pending reset left by an earlier session; a key that was never written reads as 0,
// meaning nothing is pending.
void ResettableBridge::OnEnable() { isResettable = engine::PlayerPrefs::GetInt(SaveKey(), 0) == 1; }

void ResettableBridge::OnDataReset() {
    // The flag must be set before the event. A listening resetter clears it during Invoke, so
    // setting it afterwards would leave a finished reset pending and repeat it at the next Awake.
    SetResetFlag();
    OnDataResetEvent.Invoke();
}

void ResettableBridge::SetResetFlag() {
    isResettable = true;
    engine::PlayerPrefs::SetInt(SaveKey(), 1);
}

void ResettableBridge::ClearResetFlag() {
    isResettable = false;
    engine::PlayerPrefs::SetInt(SaveKey(), 0);
}

// Catches up on a reset that was raised while this component did not exist.
void LocalDataResetter::Awake() {
    if (ResettableBridge* b = bridge.Get(); b && b->IsResettable()) ResetData();
}

void LocalDataResetter::OnEnable() {
    // The id is kept because OnDisable needs it to remove this listener; while disabled, the
    // component misses the event and the bridge's flag stays set.
    if (ResettableBridge* b = bridge.Get()) bridgeListener_ = b->OnDataResetEvent.AddListener(this, &LocalDataResetter::ResetData);
}

void LocalDataResetter::OnDisable() {
    if (ResettableBridge* b = bridge.Get()) b->OnDataResetEvent.RemoveListener(bridgeListener_);
    bridgeListener_ = 0;
}

void LocalDataResetter::ResetData() {
    // Handles that resolve to null are skipped, so a destroyed component does not stop the rest of
    // the list.
    for (const auto& c : resettableScripts)
        if (ResettableComponent* r = c.Get()) r->ResetData();
    // Cleared last, so the reset still counts as pending until the whole list has been handled.
    if (ResettableBridge* b = bridge.Get()) b->ClearResetFlag();
}

// The list names versions to leave alone, not versions to migrate. With "2.0" listed, data from
// "1.9" is not found and the step runs, while data from "2.0" is skipped. An empty list matches
// nothing, so the step runs for any version. activated is tested first and overrides
// alwaysMigrate.
bool DataMigratorModule::CheckRequirements(const std::string& prev) const {
    if (!activated) return false;
    if (alwaysMigrate) return true;
    return std::find(targetVerNumbers.begin(), targetVerNumbers.end(), prev) == targetVerNumbers.end();
}

// Each number is written independently: an unset handle skips only its own value.
void ArenaDataMigrator::Migrate() {
    if (NorvoKit::ScriptableFloat* unlocked = unlockedArenasSF.Get())
        unlocked->Set(static_cast<float>(NorvoKit::ProgressManager::LatestLevelNumber()), false);
    if (NorvoKit::ScriptableFloat* selected = selectedArenasSF.Get())
        selected->Set(static_cast<float>(NorvoKit::ProgressManager::OpenedLevelNumber()), false);
}

void HeroDataMigrator::Migrate() {
    for (const auto& sf : unlockedSFs)
        if (NorvoKit::ScriptableFloat* s = sf.Get()) s->Set(1, false);
}

// A replaceable function pointer; a substitute has to be assigned before Awake, which calls it
// once and uses that result throughout.
std::string (*DataMigratorManager::CurrentVersion)() = [] { return engine::Application::Version(); };

void DataMigratorManager::Awake() {
    const std::string current = CurrentVersion();
    // With no stored version the current one is used, so a first launch is judged as if its data
    // were already written by this version.
    prevVerNumber = engine::PlayerPrefs::HasKey(PrevVerNumberKeyPref)
                        ? engine::PlayerPrefs::GetString(PrevVerNumberKeyPref, current)
                        : current;
    for (const auto& m : modules)
        if (DataMigratorModule* module = m.Get(); module && module->CheckRequirements(prevVerNumber)) module->Migrate();
    // The version now running: the next launch of this version migrates nothing again.
    engine::PlayerPrefs::SetString(PrevVerNumberKeyPref, current);
}

ENGINE_REGISTER(ResettableBridge) {
    using T = ResettableBridge;
    type.Name("ResettableBridge")
        .Base<NorvoKit::ResettableAsset>()
        .Field("id", &T::id, "the bridge's save id")
        .Event("OnDataResetEvent", &T::OnDataResetEvent)
        .Method("SetResetFlag", &T::SetResetFlag)
        .Method("ClearResetFlag", &T::ClearResetFlag);
}

ENGINE_REGISTER(LocalDataResetter) {
    using T = LocalDataResetter;
    type.Name("LocalDataResetter")
        .Base<engine::Component>()
        .Field("bridge", &T::bridge, "the bridge whose resets reach this scene")
        .Field("resettableScripts", &T::resettableScripts, "the components reset, in order")
        .Method("ResetData", &T::ResetData);
}

ENGINE_REGISTER(DataMigratorModule) {
    using T = DataMigratorModule;
    type.Name("DataMigratorModule")
        .Base<engine::Asset>()
        .Field("activated", &T::activated, "the step may run")
        .Field("alwaysMigrate", &T::alwaysMigrate, "run whatever the stored version")
        .Field("targetVerNumbers", &T::targetVerNumbers, "versions whose data needs no migration");
}

ENGINE_REGISTER(ArenaDataMigrator) {
    using T = ArenaDataMigrator;
    type.Name("ArenaDataMigrator")
        .Base<DataMigratorModule>()
        .Field("unlockedArenasSF", &T::unlockedArenasSF)
        .Field("selectedArenasSF", &T::selectedArenasSF);
}

ENGINE_REGISTER(HeroDataMigrator) {
    type.Name("HeroDataMigrator").Base<DataMigratorModule>().Field("unlockedSFs", &HeroDataMigrator::unlockedSFs);
}

ENGINE_REGISTER(DataMigratorManager) {
    type.Name("DataMigratorManager")
        .Base<engine::Component>()
        .Field("modules", &DataMigratorManager::modules, "the migration steps, run in order");
}

ENGINE_REGISTER(AssetReferencer) {
    type.Name("AssetReferencer").Base<engine::Component>().Field("references", &AssetReferencer::references);
}
