/*
 * Exercises pooled game objects through real component trees: inline JSON templates are written as
 * resources, instantiated, and then asked for units by id. A request takes a unit out of its pool
 * and activates it; a release deactivates it and puts it at the back of the same pool. Pools
 * marked with storeSpawnedInDictionary also keep records of what is out, and those records are
 * what object lookup and bulk return on a scene load rest on. The global and local pool instances
 * are static state shared between tests, so the fixture resets both around each one. Log entries
 * are checked along with results, because refused calls differ in whether they report an error, an
 * info line or nothing.
 */
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/scene/SceneManager.h"
#include "kit/pools/DynamicPoolDemo.h"
#include "kit/pools/PoolUnit.h"
#include "tests/kit/core/KitFixture.h"

using engine::GameObject;
using engine::Handle;
using engine::LogLevel;
using ::testing::ElementsAre;

namespace {

// A pools object with two spark units (recorded for bulk return) and two damage texts (not
// recorded), each under its own holder, as a designer would author it.
constexpr const char* kPoolsTemplate = R"({"root": {"name": "Pools",
  "components": [{"type": "GlobalPools",
    "sceneObjectPool": {"storeSpawnedInDictionary": true, "poolHolders": [
      {"id": "sparks", "pool": {"pool": ["Sparks/Spark A", "Sparks/Spark B"], "poolHolder": "Sparks", "flexibleSize": false}}]},
    "DamageTxtPool": {"poolHolders": [
      {"id": "damage", "pool": {"pool": ["Texts/Text A", "Texts/Text B"], "poolHolder": "Texts", "flexibleSize": false}}]}}],
  "children": [
    {"name": "Sparks", "children": [{"name": "Spark A", "components": [{"type": "PoolUnit"}]}, {"name": "Spark B"}]},
    {"name": "Texts", "children": [{"name": "Text A", "components": [{"type": "Engine.WorldText"}]},
                                   {"name": "Text B", "components": [{"type": "Engine.WorldText"}]}]}]}})";

// Each test gets a fresh fixture with the standard template already written, but no pools exist
// until Spawn is called. Tests that need another layout write their own template and instantiate
// it directly.
class SharedPools : public kittest::KitTest {
protected:
    SharedPools() {
        // The instances are static and would otherwise carry over from an earlier test. The first
        // pools to appear keep the instance, so a leftover one would stop this test's pools from
        // claiming it.
        GlobalPools::Instance.Reset();
        LocalPools::Instance.Reset();
        rt.WriteResource("Pools.template.json", kPoolsTemplate);
    }
    ~SharedPools() override {
        // A derived destructor body runs before the base class is torn down, so both handles are
        // cleared while the fixture's runtime still exists.
        GlobalPools::Instance.Reset();
        LocalPools::Instance.Reset();
    }
    // Gives null both when the template can't be instantiated and when its root has no
    // GlobalPools, so callers assert on the result before using it. Calling it twice makes two
    // separate sets of pools.
    GlobalPools* Spawn() {
        GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate("Pools"));
        return o ? o->GetComponent<GlobalPools>() : nullptr;
    }
    // A build of two empty scenes to switch between.
    void Build() {
        rt.WriteData("scenes/A.scene.json", R"({"objects": [{"name": "A"}]})");
        rt.WriteData("scenes/B.scene.json", R"({"objects": [{"name": "B"}]})");
        // Position in this list is the build index: A is 0 and B is 1.
        engine::SceneManager::SetBuildList(rt.DataDir().string(), {"scenes/A.scene.json", "scenes/B.scene.json"});
    }
};

}  // namespace

TEST_F(SharedPools, RequestsByIdAndReleasesToThePoolTheUnitCameFrom) {
    GlobalPools* pools = Spawn();
    ASSERT_NE(pools, nullptr);
    EXPECT_EQ(GlobalPools::Instance.Get(), pools);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    Handle<GameObject> spark = pools->RequestSceneObjectUnit("sparks");
    ASSERT_TRUE(spark);
    // Units are handed out from the front of the authored list. This matters below, since Spark A
    // carries a PoolUnit component and Spark B does not.
    EXPECT_EQ(spark->Name(), "Spark A");
    EXPECT_TRUE(spark->ActiveSelf());
    EXPECT_EQ(spark->GetTransform()->Parent()->GetGameObject()->Name(), "Sparks") << "left under its holder";

    Handle<engine::WorldText> text = pools->RequestDamageTxtUnit("damage");
    ASSERT_TRUE(text);
    EXPECT_EQ(pools->GetDamageTxtPool("damage")->GetAllTakenUnits().size(), 1u);
    EXPECT_TRUE(pools->ReleaseDamageTxtUnit(text));
    EXPECT_FALSE(text->GetGameObject()->ActiveSelf());
    // The text had left the pool with the request; finding it last shows that a release appends
    // it, so the other text is next in line.
    EXPECT_EQ(pools->GetDamageTxtPool("damage")->pool.back(), text);

    // The unit gives itself back without being told an id. Spark A began at the front of its pool,
    // so its place at the back afterwards proves it really went out and returned.
    spark->GetComponent<PoolUnit>()->Release();
    EXPECT_FALSE(spark->ActiveSelf());
    EXPECT_EQ(pools->sceneObjectPool.poolsDic["sparks"]->pool.back(), spark);
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(SharedPools, EveryUnitOutAtOnceTakesARecordMadeWhenThePoolsWereCreated) {
    GlobalPools* pools = Spawn();
    ASSERT_NE(pools, nullptr);
    auto& sparks = pools->sceneObjectPool;
    // Two sparks are authored, so two spare records of each kind are ready before the first
    // request.
    ASSERT_EQ(sparks.spareRecords.size(), 2u);
    ASSERT_EQ(sparks.spareUnitRecords.size(), 2u);
    EXPECT_TRUE(sparks.requestedUnitPoolId.empty());
    EXPECT_TRUE(sparks.requestedUnits.empty());
    EXPECT_TRUE(pools->DamageTxtPool.spareUnitRecords.empty()) << "texts are not recorded by object";
    // Read before any request, so that the equal count after both sparks are out shows the map did
    // not rehash while records were added.
    const size_t buckets = sparks.requestedUnitPoolId.bucket_count();
    Handle<GameObject> a = pools->RequestSceneObjectUnit("sparks");
    Handle<GameObject> b = pools->RequestSceneObjectUnit("sparks");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(sparks.spareRecords.empty());
    EXPECT_TRUE(sparks.spareUnitRecords.empty());
    EXPECT_EQ(sparks.requestedUnitPoolId.bucket_count(), buckets);
    EXPECT_EQ(pools->GetSpawnedUnit(sparks, a.Get()), a);
    pools->ReleaseSceneObjectUnit(a);
    pools->ReleaseSceneObjectUnit(b);
    // Releasing returns the records to the spare list, ready for later requests: 2 spare, 0 with
    // both units out, then 2 again.
    EXPECT_EQ(sparks.spareRecords.size(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SharedPools, UnknownIdsAndUnitsNeverHandedOutAreErrors) {
    GlobalPools* pools = Spawn();
    ASSERT_NE(pools, nullptr);
    EXPECT_FALSE(pools->RequestSceneObjectUnit("nope"));
    // The template authors no loot pools at all, and the outcome is the same as for an unknown id
    // in a filled set: an empty handle and one error.
    EXPECT_FALSE(pools->RequestLootUnit("coins"));
    // The getters answer null silently. The exact message list below has no entries for these two
    // lookups, unlike the requests above.
    EXPECT_EQ(pools->GetLootPool("coins"), nullptr);
    EXPECT_EQ(pools->GetDamageTxtPool("nope"), nullptr);

    GameObject* stranger = rt.World().CreateObject("Stranger");
    auto* strangerText = stranger->AddComponent<engine::WorldText>();
    pools->ReleaseSceneObjectUnit(stranger);
    EXPECT_FALSE(pools->ReleaseDamageTxtUnit(strangerText));
    // The order follows the calls: two failed requests, then two failed releases. A release names
    // the type of the unit it was given, hence GameObject for one and Engine.WorldText for the
    // other.
    EXPECT_THAT(Messages(), ElementsAre("ID : nope can't be found!", "ID : coins can't be found!",
                                        "Unit Stranger (GameObject) wasn't spawned before!",
                                        "Unit Stranger (Engine.WorldText) wasn't spawned before!"));
    EXPECT_EQ(log.Count(LogLevel::Error), 4);

    // Two releases of one unit: the second finds no record.
    log.Clear();
    // The earlier failed release left the damage pool untouched, so both of its texts are still
    // free here.
    auto text = pools->RequestDamageTxtUnit("damage");
    EXPECT_TRUE(pools->ReleaseDamageTxtUnit(text));
    EXPECT_FALSE(pools->ReleaseDamageTxtUnit(text));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);

    // A pool that runs dry gives nothing and records nothing.
    pools->RequestSceneObjectUnit("sparks");
    pools->RequestSceneObjectUnit("sparks");
    // Drops whatever the two successful requests logged, so the counts below belong to the third
    // request alone.
    log.Clear();
    EXPECT_FALSE(pools->RequestSceneObjectUnit("sparks"));
    // Still the two sparks that are out; the refused third request must not leave a record behind.
    EXPECT_EQ(pools->sceneObjectPool.requestedUnitPoolId.size(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(log.Count(LogLevel::Info), 1) << "the dry pool says so once per request";

    // The quiet requests give the same units, and ask a dry pool nothing (no line per hit); an
    // unknown id is still an error.
    log.Clear();
    EXPECT_FALSE(pools->RequestSceneObjectUnitIfFree("sparks"));
    EXPECT_EQ(log.Entries().size(), 0u);
    EXPECT_FALSE(pools->RequestSceneObjectUnitIfFree("nope"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // Both texts are free again after the release above, so these two requests empty the pool and
    // the next one meets it dry.
    Handle<engine::WorldText> first = pools->RequestDamageTxtUnitIfFree("damage");
    Handle<engine::WorldText> second = pools->RequestDamageTxtUnitIfFree("damage");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(second->GetGameObject()->ActiveSelf());
    log.Clear();
    EXPECT_FALSE(pools->RequestDamageTxtUnitIfFree("damage"));
    EXPECT_EQ(log.Entries().size(), 0u);
    // With both texts out, the one given back is the only free unit, so the following request can
    // return nothing else.
    EXPECT_TRUE(pools->ReleaseDamageTxtUnit(second));
    EXPECT_EQ(pools->RequestDamageTxtUnitIfFree("damage"), second) << "a unit given back is handed out again";
}

// Lookup by object needs a pool set that keeps records, and it fails in two distinct ways: the
// object has no record, or the set stores none.
TEST_F(SharedPools, RecordedUnitsAreLookedUpByTheirObject) {
    GlobalPools* pools = Spawn();
    ASSERT_NE(pools, nullptr);
    auto spark = pools->RequestSceneObjectUnit("sparks");
    EXPECT_EQ(GlobalPools::GetSpawnedUnit(pools->sceneObjectPool, spark.Get()), spark);
    GameObject* stranger = rt.World().CreateObject("Stranger");
    EXPECT_FALSE(GlobalPools::GetSpawnedUnit(pools->sceneObjectPool, stranger));
    auto text = pools->RequestDamageTxtUnit("damage");
    // This text is out, yet it can't be found, because DamageTxtPool in the template does not set
    // storeSpawnedInDictionary.
    EXPECT_FALSE(GlobalPools::GetSpawnedUnit(pools->DamageTxtPool, text->GetGameObject()));
    // Just two messages for three lookups, so the successful one logs nothing.
    EXPECT_THAT(Messages(), ElementsAre("The unit you're looking for wasn't requested before.",
                                        "The pool data doesn't allow storing requested units."));
}

TEST_F(SharedPools, RecordsFollowEachUnitThroughReuseAndDestruction) {
    // Two recorded pools of one kind: records given back by releases are reused by later
    // requests, and must carry the id of the pool the new unit came from.
    rt.WriteResource("TwoPools.template.json", R"({"root": {"name": "Pools",
      "components": [{"type": "GlobalPools", "sceneObjectPool": {"storeSpawnedInDictionary": true, "poolHolders": [
        {"id": "sparks", "pool": {"pool": ["Sparks/Spark"], "poolHolder": "Sparks", "flexibleSize": true}},
        {"id": "smokeWithALongName", "pool": {"pool": ["Smoke/Puff"], "poolHolder": "Smoke", "flexibleSize": true}}]}}],
      "children": [{"name": "Sparks", "children": [{"name": "Spark"}]}, {"name": "Smoke", "children": [{"name": "Puff"}]}]}})");
    GameObject* root = engine::Instantiate(engine::Resources::LoadTemplate("TwoPools"));
    ASSERT_NE(root, nullptr);
    GlobalPools* pools = root->GetComponent<GlobalPools>();
    auto& data = pools->sceneObjectPool;
    auto* sparks = data.poolsDic["sparks"];
    auto* smoke = data.poolsDic["smokeWithALongName"];

    std::vector<Handle<GameObject>> taken;
    for (int round = 0; round < 3; ++round) {
        // Even turns take sparks and odd turns smoke, two of each per round. Each pool starts with
        // one unit, so the second request of a kind in the first round has to grow its pool.
        for (int i = 0; i < 4; ++i) taken.push_back(pools->RequestSceneObjectUnit(i % 2 ? "smokeWithALongName" : "sparks"));
        // Given back newest first, then requested again under the other id.
        while (!taken.empty()) {
            pools->ReleaseSceneObjectUnit(taken.back());
            taken.pop_back();
        }
        EXPECT_TRUE(data.requestedUnitPoolId.empty());
        EXPECT_TRUE(data.requestedUnits.empty());
    }
    // A record carrying the wrong id would send a unit back to the other pool, where its parent's
    // name would not match.
    for (const auto& unit : sparks->pool) EXPECT_EQ(unit->GetTransform()->Parent()->GetGameObject()->Name(), "Sparks");
    for (const auto& unit : smoke->pool) EXPECT_EQ(unit->GetTransform()->Parent()->GetGameObject()->Name(), "Smoke");
    // Grown from 1 to 2 in the first round and no further: later rounds reuse the returned units,
    // as no more than two of a kind are out at once.
    EXPECT_EQ(sparks->curPoolMaxSize, 2);
    EXPECT_EQ(smoke->curPoolMaxSize, 2);

    // Releasing one unit removes its record alone; a unit destroyed while out still has its
    // record removed when it is given back.
    auto a = pools->RequestSceneObjectUnit("sparks");
    auto b = pools->RequestSceneObjectUnit("smokeWithALongName");
    auto c = pools->RequestSceneObjectUnit("sparks");
    pools->ReleaseSceneObjectUnit(b);
    EXPECT_EQ(data.requestedUnits.size(), 2u);
    EXPECT_EQ(GlobalPools::GetSpawnedUnit(data, a.Get()), a);
    EXPECT_EQ(GlobalPools::GetSpawnedUnit(data, c.Get()), c);
    rt.World().Destroy(c.Get());
    // Destruction shows in the handle only after a frame has run; the assertion below makes sure
    // the release really gets a dead handle.
    rt.Frames(1);
    ASSERT_FALSE(c);
    // The object is gone, so its record has to be found from the handle alone. The count then
    // drops from 2 to 1, leaving the record of a, and no error is logged.
    pools->ReleaseSceneObjectUnit(c);
    EXPECT_EQ(data.requestedUnits.size(), 1u);
    EXPECT_EQ(data.requestedUnits.begin()->second, a);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SharedPools, ASceneLoadGivesBackEveryRecordedUnitOfPersistentPools) {
    Build();
    engine::SceneManager::LoadSceneNow(0);
    GlobalPools* pools = Spawn();
    ASSERT_NE(pools, nullptr);
    // Must come before the load: the checks afterwards go through this same pointer, so the pools
    // have to outlive scene A.
    rt.World().SurviveLoads(pools->GetGameObject());

    auto a = pools->RequestSceneObjectUnit("sparks");
    auto b = pools->RequestSceneObjectUnit("sparks");
    auto text = pools->RequestDamageTxtUnit("damage");
    engine::SceneManager::LoadScene(1);
    // LoadScene is followed by a frame before its effects are checked, unlike the immediate
    // LoadSceneNow above.
    rt.Frames(1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 1);

    auto* sparks = pools->sceneObjectPool.poolsDic["sparks"];
    EXPECT_TRUE(sparks->GetAllTakenUnits().empty());
    EXPECT_EQ(sparks->pool.size(), 2u);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_FALSE(b->ActiveSelf());
    EXPECT_TRUE(pools->sceneObjectPool.requestedUnits.empty());
    EXPECT_TRUE(pools->sceneObjectPool.requestedUnitPoolId.empty());
    // The bulk return works from records, so the unrecorded text stays out and active across the
    // load while both sparks come back.
    EXPECT_EQ(pools->GetDamageTxtPool("damage")->GetAllTakenUnits().size(), 1u) << "texts are not recorded";
    EXPECT_TRUE(text->GetGameObject()->ActiveSelf());

    // The level's start and quit, wired in the scene, do the same.
    a = pools->RequestSceneObjectUnit("sparks");
    // Looked up by name and invoked through the type's method table, the way a call wired in scene
    // data reaches it, so the test also fails if the method is not registered under this name.
    const engine::MethodInfo* started = pools->Type()->FindMethod("OnLevelStarted");
    ASSERT_NE(started, nullptr);
    started->Invoke(pools, {});
    EXPECT_TRUE(sparks->GetAllTakenUnits().empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SharedPools, TheFirstPoolsStayTheInstanceAndLocalPoolsServeTheirScene) {
    GlobalPools* first = Spawn();
    GlobalPools* second = Spawn();
    ASSERT_TRUE(first && second);
    // A later set of pools does not replace the instance, and it does not take over either: once
    // the first is destroyed the handle is empty although the second still exists.
    EXPECT_EQ(GlobalPools::Instance.Get(), first);
    rt.World().Destroy(first->GetGameObject());
    rt.Frames(1);
    EXPECT_FALSE(GlobalPools::Instance) << "the handle reads null once the first is gone";

    rt.WriteResource("Local.template.json", R"({"root": {"name": "Local",
      "components": [{"type": "LocalPools", "sceneObjectPool": {"storeSpawnedInDictionary": true, "poolHolders": [
        {"id": "rocks", "pool": {"pool": ["Rock"], "poolHolder": "", "sizeLimit": 2}}]}}],
      "children": [{"name": "Rock", "components": [{"type": "LocalPoolUnit"}]}]}})");
    GameObject* local = engine::Instantiate(engine::Resources::LoadTemplate("Local"));
    ASSERT_NE(local, nullptr);
    LocalPools* pools = local->GetComponent<LocalPools>();
    EXPECT_EQ(LocalPools::Instance.Get(), pools);
    auto rock = pools->RequestSceneObjectUnit("rocks");
    // The pool holds one authored Rock and may reach two units, so this request adds a copy. The
    // copy has its own LocalPoolUnit, which is how it is released below.
    auto grown = pools->RequestSceneObjectUnit("rocks");
    ASSERT_TRUE(rock && grown);
    EXPECT_FALSE(pools->RequestSceneObjectUnit("rocks")) << "size limit 2";
    grown->GetComponent<LocalPoolUnit>()->Release();
    EXPECT_EQ(pools->sceneObjectPool.poolsDic["rocks"]->pool.back(), grown);
    // The first rock is still out at this point; the reset brings it back, making 2 in the pool
    // with the one already released.
    pools->ResetAllPools();
    EXPECT_EQ(pools->sceneObjectPool.poolsDic["rocks"]->pool.size(), 2u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SharedPools, ThePoolDemoCyclesBodiesThroughItsSpawnPoint) {
    rt.WriteResource("Demo.template.json", R"({"root": {"name": "Demo",
      "components": [{"type": "NorvoKit.Demos.DynamicPoolDemo", "spawnPoint": "Spawn",
                      "pool": {"pool": ["Bodies/Ball"], "poolHolder": "Bodies", "sizeLimit": 2}}],
      "children": [{"name": "Spawn", "position": [0, 5, 0]},
                   {"name": "Bodies", "children": [{"name": "Ball", "components": [
                      {"type": "Engine.SphereCollider"}, {"type": "Engine.Rigidbody", "useGravity": false}]}]}]}})");
    GameObject* demo = engine::Instantiate(engine::Resources::LoadTemplate("Demo"));
    ASSERT_NE(demo, nullptr);
    auto* d = demo->GetComponent<NorvoKit::Demos::DynamicPoolDemo>();
    // One authored ball and a limit of 2: the first take uses the ball, the second grows the pool,
    // and the third gets nothing and must not add an empty entry to takenUnits.
    for (int i = 0; i < 3; ++i) d->TakeUnit();
    ASSERT_EQ(d->takenUnits.size(), 2u) << "size limit 2";
    // Index 1 is the unit added by growth, so this shows that new units are also moved to the
    // spawn point, whose authored height is 5.
    EXPECT_FLOAT_EQ(d->takenUnits[1]->GetTransform()->Position().y, 5);
    EXPECT_TRUE(d->takenUnits[1]->GetGameObject()->ActiveSelf());
    // Kept before the release, which takes from the front of takenUnits, so the returned unit can
    // be compared afterwards.
    auto oldest = d->takenUnits[0];
    d->ReleaseUnit();
    EXPECT_EQ(d->pool.pool.back(), oldest);
    EXPECT_FALSE(oldest->GetGameObject()->ActiveSelf());
    rt.Frames(2);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SharedPools, AnEffectGivenBackAndHandedOutAgainAtOncePlaysAfreshAtItsNewPlace) {
    // One burn, given back by its own stop notification (as the shipped effects are wired) and
    // asked for again within that notification, somewhere else: the new life starts from its
    // first burst there, with nothing of the old one, and is stepped once a frame.
    rt.WriteResource("Burns.template.json", R"({"root": {"name": "Pools",
      "components": [{"type": "GlobalPools", "sceneObjectPool": {"poolHolders": [
        {"id": "burn", "pool": {"pool": ["Effects/Burn"], "poolHolder": "Effects", "flexibleSize": false}}]}}],
      "children": [{"name": "Effects", "children": [{"name": "Burn", "active": false, "components": [
        {"type": "Engine.ParticleSystem", "main": {"duration": 0.2, "looping": false, "rateOverTime": 0, "startSpeed": 0,
         "startLifetime": 0.1, "shape": "sphere", "radius": 0, "simulationSpace": "world", "bursts": [{"time": 0, "count": 5}]},
         "stopped": [{"target": "Effects/Burn", "component": "PoolUnit", "method": "Release"}]},
        {"type": "PoolUnit"}]}]}]}})");
    GameObject* root = engine::Instantiate(engine::Resources::LoadTemplate("Burns"));
    ASSERT_NE(root, nullptr);
    GlobalPools* pools = root->GetComponent<GlobalPools>();
    Handle<GameObject> burn = pools->RequestSceneObjectUnit("burn");
    ASSERT_TRUE(burn);
    // Set before the first frame, so the burst at time 0 is emitted at x = 5 and not at the
    // authored place.
    burn->GetTransform()->SetPosition({5, 0, 0});
    auto* ps = burn->GetComponent<engine::ParticleSystem>();
    Handle<GameObject> again;
    // Added after the Release call wired in the template. The pool has a single unit and can't
    // grow, so the request in here succeeds only if that release has already happened.
    ps->stopped.AddListener([&] {
        // The second life will also end with a stop notification; without this guard it would
        // start a third.
        if (again) return;
        again = pools->RequestSceneObjectUnit("burn");
        if (again) again->GetTransform()->SetPosition({-3, 0, 2});
    });
    rt.Frames(1);
    ASSERT_EQ(ps->ParticleCount(), 5);
    EXPECT_NEAR(ps->Emitter()->WorldPosition(ps->Emitter()->Particles()[0]).x, 5, 1e-4f);
    // The burn lasts 0.2 s and its particles live 0.1 s, so at 1/60 s a step it stops after
    // roughly 12 to 18 steps.
    ASSERT_TRUE(rt.RunUntil([&] { return static_cast<bool>(again); }, 60));
    ASSERT_EQ(again, burn) << "the pool's one burn";
    EXPECT_TRUE(burn->ActiveSelf());
    // The new life has begun but has not been stepped yet, so no particle of either life may be
    // present.
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_EQ(pools->GetSceneObjectPool("burn")->GetAllTakenUnits().size(), 1u);
    rt.Frames(1);
    ASSERT_EQ(ps->ParticleCount(), 5) << "its first burst again";
    for (const auto& p : ps->Emitter()->Particles()) {
        // Particles are simulated in world space, so one left from the first life would still be
        // near x = 5 and fail these checks.
        const engine::Vector3 at = ps->Emitter()->WorldPosition(p);
        EXPECT_NEAR(at.x, -3, 1e-4f);
        EXPECT_NEAR(at.z, 2, 1e-4f);
    }
    // A second step in the same frame would read about 0.033 instead of 0.0167, and time carried
    // over from the first life would read 0.2 or more.
    EXPECT_NEAR(ps->Emitter()->Time(), 1.0f / 60.0f, 1e-4f) << "one step in its first frame";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}
