// Pets in a level: every owned pet joins, follows at the hero's speed less its ratio, fetches
// lying loot of its kinds in pool order and comes back, never credits a unit twice, stops while
// the level is held, and reports a pool it cannot find.

#include <algorithm>

#include "engine/core/GameObject.h"
#include "kit/pools/GlobalPools.h"
#include "meta/pets/Pet.h"
#include "rewards/loot/DroppedLootHandler.h"
#include "tests/game/pets/PetsFixture.h"
#include "tests/game/run/LevelFixture.h"

namespace {

using engine::Vector3;

// Builds small levels from JSON text and steps them frame by frame to watch pets follow, fetch and
// stop. A test writes its pet templates and data, marks the pets it owns, and only then calls
// Open, because the pets spawn as the level opens. Open joins this floor, the hub and usually a
// hero, then zeroes the two balances that prove a pickup. Lying puts loot units on the floor
// through the same pools the pets search, so a unit's pool, place and order of request decide what
// a fetcher does next.
constexpr const char* kFloor = R"(
  {"name": "Floor", "components": [{"type": "Engine.NavSurface", "area": 0, "size": [40, 0, 40]}]},
  {"name": "Inner", "components": [{"type": "Engine.NavSurface", "area": 3, "size": [30, 0, 30]}]},
  {"name": "Pools", "components": [{"type": "GlobalPools", "lootsPool": {"storeSpawnedInDictionary": true, "poolHolders": [
    {"id": "coin", "pool": {"pool": ["Pools/Loot/Coin"], "poolHolder": "Pools/Loot", "flexibleSize": true}},
    {"id": "gem", "pool": {"pool": ["Pools/Loot/Gem"], "poolHolder": "Pools/Loot", "flexibleSize": true}}]}}],
   "children": [{"name": "Loot", "children": [
      {"name": "Coin", "components": [{"type": "Engine.SphereCollider", "radius": 0.3, "isTrigger": true}]},
      {"name": "Gem", "components": [{"type": "Engine.SphereCollider", "radius": 0.3, "isTrigger": true}]}]}]},
  {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Engine.Camera"}, {"type": "Engine.VirtualCamera"}, {"type": "CameraShaker"}]},
  {"name": "Gamplay_Canvas", "tag": "MainCanvas", "children": [{"name": "Joystick", "components": [{"type": "NorvoKit.Joystick"}]}]},
  {"name": "Pets", "components": [{"type": "PetsSpawner", "petsContainer": "Pets/Roster"}]})";

// A fetcher of `pools` (a JSON list) whose magnet takes `kinds` (a JSON list of loot kinds).
std::string Fetcher(const std::string& name, Vector3 at, const std::string& pools, const std::string& kinds) {
    // Both lists are pasted in unquoted, so they must already be valid JSON arrays. Only x and z
    // of the position are used and y is written as 0: {5, 0, 0} becomes [5.000000, 0, 0.000000].
    return R"({"root": {"name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ", 0, " + std::to_string(at.z) +
           R"(], "components": [
      {"type": "Engine.NavMeshAgent", "radius": 0.3, "acceleration": 60},
      {"type": "NorvoKit.NavCharacterMotor", "movementSpeed": 3},
      {"type": "LootCollector", "limitLoot": true, "includedLoot": )" + kinds + R"(, "detectionRadius": 0.8,
       "normalCollectionEasing": {"Easing": "Linear"}, "bulkCollectionEasing": {"Easing": "Linear"}},
      {"type": "PetLootCollector", "collectableIds": )" + pools + R"(, "followPlayerSpeed": 5, "petActionMovementSpeed": 5,
       "playerFollowDistance": 1.2}]}})";
}

// Holds the resources and balances the tests share. The pool registry is a static that outlives a
// test, so it is reset on both sides of each one.
class PetsInLevelTest : public gametest::LevelTest {
protected:
    PetsInLevelTest() {
        // Pools and saved values go first, so that nothing left by an earlier test can be found by
        // the resources written below.
        GlobalPools::Instance.Reset();
        engine::PlayerPrefs::DeleteAll();
        petstest::WriteRoster(rt);
        // The poolID must match a pool id in kFloor, since Lying asks for units by it. Each coin
        // pays 1 to its balance, so the balance counts the coins collected.
        rt.WriteResource("Loot Data/Coin.asset.json", R"({"type": "LootData", "poolID": "coin",
            "floatChange": {"type": "Test/Coins", "amount": 1}})");
        rt.WriteResource("Loot Data/Gem.asset.json", R"({"type": "LootData", "poolID": "gem",
            "floatChange": {"type": "Test/Gems", "amount": 1}})");
        rt.WriteResource("Test/Coins.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "TestCoins"})");
        // Starts at 1, so a later reading of 1.2 can only come from a booster.
        rt.WriteResource("Hero/Multiplier.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "HeroMul", "defaultValue": 1})");
    }
    // Clears the registry again so that it keeps no pools from this test's level.
    ~PetsInLevelTest() override { GlobalPools::Instance.Reset(); }

    // The extra text lands inside the hero's LootCollector object, right after its last property,
    // so it must begin with a comma, as in , "limitLoot": true. Without a hero the extra text is
    // ignored.
    void Open(const std::string& heroExtra = "", bool withHero = true) {
        std::string objects = std::string(kFloor) + "," + HubObject();
        if (withHero)
            objects += R"(,{"name": "Hero", "layer": 8, "components": [
              {"type": "Engine.Rigidbody", "useGravity": false},
              {"type": "Engine.SphereCollider", "radius": 0.4},
              {"type": "NorvoKit.PlayerMotor", "movementSpeed": 5, "movementSpeedMultiplierSF": "Hero/Multiplier"},
              {"type": "Player"}, {"type": "CharacterAttacker"},
              {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false}, {"type": "LootCollector",
               "detectionRadius": 0.8, "normalCollectionEasing": {"Easing": "Linear"}, "bulkCollectionEasing": {"Easing": "Linear"})" +
                       heroExtra + "}]}";
        OpenLevel(objects);
        // Comes after the level is open and before any call to Lying, which relies on the handler.
        DroppedLootHandler::Initialize();
        // The balances are set to 0 once the level is up, so the tests can compare them with plain
        // counts.
        coins = engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/Coins");
        coins->Set(0);
        gemsSF = engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/Gems");
        gemsSF->Set(0);
    }
    // Takes a unit from its pool and lays it down as dropped loot. The kind is the asset's file
    // name, such as "Coin", while the pool is found through that asset's own poolID, "coin".
    // Position and scale are set before activation, so the unit is already in place when it can
    // first be collected.
    engine::Collider* Lying(const std::string& kind, Vector3 at) {
        LootData* data = engine::Resources::Load<LootData>("Loot Data/" + kind);
        engine::Collider* c = GlobalPools::Instance->RequestLootUnit(data->PoolID()).Get();
        c->GetTransform()->SetPosition(at);
        c->GetTransform()->SetLocalScale(Vector3::One());
        DroppedLootHandler::InitializeLoot(c, data);
        DroppedLootHandler::ActivateLoot(c);
        return c;
    }
    template <class T>
    std::vector<T*> Spawned() {
        // Raw pointers for use within the test; they are good only while the objects stay in this
        // world.
        std::vector<T*> out;
        for (auto& h : engine::World::Current()->FindObjectsOfType<T>()) out.push_back(h);
        return out;
    }
    // Distance on the floor alone, so a difference in height between pet and hero does not count:
    // (3, 2, 4) is 5 from the origin.
    static float Flat(Vector3 a, Vector3 b) {
        Vector3 d = a - b;
        d.y = 0;
        return d.Magnitude();
    }
    // How many log entries hold that text.
    int Lines(std::string_view text) const {
        // Adds 1 for an entry that contains the text, however often it repeats inside that entry.
        int n = 0;
        for (const auto& e : log.Entries()) n += e.message.find(text) != std::string::npos;
        return n;
    }
    // Needs a level opened with a hero, as the motor is dereferenced unchecked.
    engine::Transform* HeroT() { return LevelManager::PlayerMotor()->GetTransform(); }

    // Null until Open has loaded them.
    NorvoKit::ScriptableFloat* coins = nullptr;
    NorvoKit::ScriptableFloat* gemsSF = nullptr;
};

TEST_F(PetsInLevelTest, EveryOwnedPetJoinsAndFollowsAtTheHerosSpeedLessItsRatio) {
    rt.WriteResource("Pets/CatLevel.template.json", Fetcher("CatPet", {6, 0, 0}, R"(["coin"])", R"(["Loot Data/Coin"])"));
    rt.WriteResource("Pets/OwlLevel.template.json", R"({"root": {"name": "OwlPet", "position": [-6, 0, 0], "components": [
      {"type": "Engine.NavMeshAgent", "radius": 0.3, "acceleration": 60}, {"type": "NorvoKit.NavCharacterMotor"},
      {"type": "PetMovementBooster", "playerFollowDistance": 1.2, "playerMovementMultiplierSF": "Hero/Multiplier", "movementMultiplierFactor": 1.2,
       "electricVFX": ["Spark", "Aura"]}],
      "children": [{"name": "Spark"}, {"name": "Aura"}]}})");
    petstest::WritePet(rt, "Cat", 100, "Pets/CatLevel");
    // The dog has complete data and a working template but is never owned, so ownership alone
    // keeps it out of the level.
    petstest::WritePet(rt, "Dog", 100, "Pets/CatLevel");
    petstest::WritePet(rt, "Owl", 100, "Pets/OwlLevel");
    // Owning comes before Open; the checks right after it expect the pets to be there without
    // stepping a frame.
    petstest::Own(petstest::PetNamed("Cat"));
    petstest::Own(petstest::PetNamed("Owl"));
    Open();

    auto fetchers = Spawned<PetLootCollector>();
    auto boosters = Spawned<PetMovementBooster>();
    ASSERT_EQ(fetchers.size(), 1u) << "the locked dog stays home";
    ASSERT_EQ(boosters.size(), 1u);
    NavPet* cat = fetchers[0];
    NavPet* owl = boosters[0];
    EXPECT_EQ(cat->GetState(), PetState::FollowPlayer);
    // The tolerance tells a subtraction from a product: 5 - 0.25 is 4.75, while 5 * 0.25 would be
    // 1.25.
    EXPECT_NEAR(cat->motor->Agent()->speed, 4.75f, 1e-4f) << "5 less 0.25, not times";

    // The booster set the hero's multiplier once at its follow start and took the boosted speed.
    EXPECT_FLOAT_EQ(engine::Resources::Load<NorvoKit::ScriptableFloat>("Hero/Multiplier")->GetValue(), 1.2f);
    // The hero's 5 times 1.2 is 6, less 0.25 is 5.75. Applying the multiplier twice would give 5 *
    // 1.44 - 0.25 = 6.95 and fail.
    EXPECT_NEAR(owl->motor->Agent()->speed, 5 * 1.2f - 0.25f, 1e-4f);
    // Child 0 is the Spark, which the template gives no position, so the height of 0.4 is set at
    // run time.
    EXPECT_EQ(owl->GetGameObject()->GetTransform()->GetChild(0)->LocalPosition().y, 0.4f);
    // The path lookup succeeds only if the Aura has moved from the owl to be a child of the hero.
    engine::GameObject* aura = engine::World::Current()->Find("Hero/Aura");
    ASSERT_NE(aura, nullptr) << "the aura rides on the hero";

    // Time enough to walk in from 6 units away on either side and come to rest. The limit of 1.3
    // leaves 0.1 of slack over the follow distance of 1.2.
    rt.Frames(180);
    for (NavPet* p : {cat, owl}) {
        const float d = Flat(p->GetTransform()->Position(), HeroT()->Position());
        EXPECT_LT(d, 1.3f) << p->GetGameObject()->Name();
        EXPECT_GT(d, 0.2f) << p->GetGameObject()->Name() << " stops short of the hero";
        EXPECT_FALSE(p->motor->IsMoving()) << p->motor->Agent()->RemainingDistance() << " " << p->motor->Agent()->Velocity().Magnitude();
    }
    // The hero walks off: the pets walk after it again.
    HeroT()->SetPosition({0, 0, 6});
    // The pets were within 1.3 of the old spot, so the hero's jump leaves at least 4.7 to cover;
    // ending under 1.2 proves they walked.
    rt.Frames(150);
    for (NavPet* p : {cat, owl}) EXPECT_LT(Flat(p->GetTransform()->Position(), HeroT()->Position()), 1.2f);
}

TEST_F(PetsInLevelTest, AFetcherTakesCandidatesInPoolOrderCollectsThemAndComesBack) {
    rt.WriteResource("Pets/CatLevel.template.json",
                     Fetcher("CatPet", {1, 0, 0}, R"(["gem", "coin", "gem"])", R"(["Loot Data/Coin", "Loot Data/Gem"])"));
    petstest::WritePet(rt, "Cat", 100, "Pets/CatLevel");
    petstest::Own(petstest::PetNamed("Cat"));
    Open(R"(, "limitLoot": true)");  // the hero's magnet takes nothing here
    PetLootCollector* cat = Spawned<PetLootCollector>().at(0);
    rt.Frames(30);

    // The coin is both requested first and nearer, so neither age nor distance could explain the
    // gem being chosen.
    engine::Collider* coin = Lying("Coin", {4, 0, 0});
    engine::Collider* gem = Lying("Gem", {-7, 0, 0});
    rt.Frames(20);  // the search runs 0.2 s after a follow frame
    EXPECT_EQ(cat->GetState(), PetState::DoPetAction);
    EXPECT_EQ(cat->targetLoot.Get(), gem) << "the gem pool is listed first, though the coin lies nearer";
    // The action speed is used whole, without the 0.25 taken off while following.
    EXPECT_EQ(cat->motor->Agent()->speed, 5.0f) << "the action's own speed";
    // A pool named twice is searched once: each lying unit is one candidate.
    cat->skulls.clear();
    // Run by hand on an emptied list so that its result can be counted. The ids gem, coin, gem
    // with one unit lying in each pool give two candidates; searching gem again would give three.
    cat->FindNewTarget();
    ASSERT_EQ(cat->skulls.size(), 2u);
    EXPECT_EQ(cat->skulls[0].Get(), gem);
    EXPECT_EQ(cat->skulls[1].Get(), coin);

    rt.Frames(240);
    EXPECT_EQ(gemsSF->GetValue(), 1);
    EXPECT_EQ(coins->GetValue(), 1);
    // The collected unit can still be read here because it went back to its pool instead of being
    // destroyed; the pool's empty taken list below confirms that.
    EXPECT_NE(coin->GetGameObject()->Layer(), PetLootCollector::kLootLayer);
    // Nothing left: the pet returns to the hero a second after its last pickup.
    rt.Frames(120);
    EXPECT_EQ(cat->GetState(), PetState::FollowPlayer);
    EXPECT_LT(Flat(cat->GetTransform()->Position(), HeroT()->Position()), 1.5f);
    EXPECT_EQ(GlobalPools::Instance->GetLootPool("coin")->GetAllTakenUnits().size(), 0u);
}

TEST_F(PetsInLevelTest, AUnitTheHeroTakesFirstIsPaidOnceAndThePetMovesOn) {
    rt.WriteResource("Pets/CatLevel.template.json", Fetcher("CatPet", {-8, 0, 0}, R"(["coin"])", R"(["Loot Data/Coin"])"));
    petstest::WritePet(rt, "Cat", 100, "Pets/CatLevel");
    petstest::Own(petstest::PetNamed("Cat"));
    Open();
    PetLootCollector* cat = Spawned<PetLootCollector>().at(0);
    rt.Frames(2);
    // Requested first, so it heads the pool's list although the pet at x = -8 is nearer to the
    // other coin: about 12 units against 5.7. The hero at the origin is 4 away, outside its own
    // radius of 0.8.
    engine::Collider* raced = Lying("Coin", {4, 0, 0});
    engine::Collider* other = Lying("Coin", {-4, 0, 4});
    rt.Frames(14);
    EXPECT_EQ(cat->targetLoot.Get(), raced) << "first in its pool";
    // Puts the hero 0.3 from the coin, well inside its 0.8 radius, while the pet is still on its
    // way.
    HeroT()->SetPosition({4, 0, 0.3f});  // the hero's magnet reaches it first
    rt.Frames(30);
    EXPECT_NE(cat->targetLoot.Get(), raced) << "the hero's pickup sends the pet on";
    rt.Frames(300);
    // Two coins at 1 each make 2; paying the raced coin to both hero and pet would make 3.
    EXPECT_EQ(coins->GetValue(), 2) << "each unit paid once";
    EXPECT_NE(other->GetGameObject()->Layer(), PetLootCollector::kLootLayer);

    // A candidate destroyed under the pet counts as picked up.
    engine::Collider* doomed = Lying("Coin", {6, 0, 6});
    rt.Frames(20);
    // Stops the test unless the pet is really after this coin, as destroying any other would prove
    // nothing.
    ASSERT_EQ(cat->targetLoot.Get(), doomed);
    // Destroys the unit directly, so no pickup pays for it and the balance must stay at 2.
    engine::World::Current()->Destroy(doomed->GetGameObject());
    rt.Frames(5);
    EXPECT_FALSE(cat->targetLoot);
    EXPECT_EQ(coins->GetValue(), 2);
}

// The hero's magnet is limited here, so a coin paid can only be the pet's.
TEST_F(PetsInLevelTest, AHoldStopsEveryPetAndItsMagnetAndTheUnholdStartsItsStateAgain) {
    rt.WriteResource("Pets/CatLevel.template.json", Fetcher("CatPet", {5, 0, 0}, R"(["coin"])", R"(["Loot Data/Coin"])"));
    petstest::WritePet(rt, "Cat", 100, "Pets/CatLevel");
    petstest::Own(petstest::PetNamed("Cat"));
    Open(R"(, "limitLoot": true)");
    PetLootCollector* cat = Spawned<PetLootCollector>().at(0);
    rt.Frames(2);
    Hub()->HoldLevel();
    // Read without stepping a frame: the hold takes effect within the call.
    EXPECT_FALSE(cat->isEnabled);
    EXPECT_FALSE(cat->lootCollector->canDetect);
    const Vector3 at = cat->GetTransform()->Position();
    // About half a unit from the pet, inside its 0.8 radius, so it would be collected even by a
    // standing pet if only the walking had stopped.
    Lying("Coin", {5.5f, 0, 0});
    rt.Frames(60);
    EXPECT_LT(Flat(cat->GetTransform()->Position(), at), 0.3f) << "held pets stand still";
    EXPECT_EQ(coins->GetValue(), 0);

    Hub()->UnholdLevel();
    EXPECT_TRUE(cat->isEnabled);
    EXPECT_TRUE(cat->lootCollector->canDetect);
    EXPECT_TRUE(cat->motor->IsChasing()) << "following again";
    rt.Frames(120);
    // The coin laid during the hold was not lost and is paid once the pet is free again.
    EXPECT_EQ(coins->GetValue(), 1);
}

TEST_F(PetsInLevelTest, AnUnknownPoolIsReportedOnceAndAPetWithoutAHeroStaysStill) {
    // The unknown pool comes first in the list, so the search has to get past it to reach the
    // coins.
    rt.WriteResource("Pets/CatLevel.template.json", Fetcher("CatPet", {5, 0, 0}, R"(["bones", "coin"])", R"(["Loot Data/Coin"])"));
    petstest::WritePet(rt, "Cat", 100, "Pets/CatLevel");
    petstest::Own(petstest::PetNamed("Cat"));
    Open();
    // Leaves room for repeated searches, so a message logged on every search would count above 1.
    rt.Frames(60);
    EXPECT_EQ(Lines("Pet CatPet: no loot pool \"bones\"; the pet fetches nothing from it"), 1);
    // Three units from the hero, beyond its magnet, so the pet has to fetch it.
    Lying("Coin", {-3, 0, 0});
    rt.Frames(200);
    EXPECT_EQ(coins->GetValue(), 1) << "the known pool still serves";
    log.Clear();
}

TEST_F(PetsInLevelTest, WithoutAHeroAPetLogsOnceAndStaysStill) {
    rt.WriteResource("Pets/CatLevel.template.json", Fetcher("CatPet", {5, 0, 0}, R"(["coin"])", R"(["Loot Data/Coin"])"));
    petstest::WritePet(rt, "Cat", 100, "Pets/CatLevel");
    petstest::Own(petstest::PetNamed("Cat"));
    Open("", false);
    rt.Frames(30);
    PetLootCollector* cat = Spawned<PetLootCollector>().at(0);
    // Measured from the template's own position, as there is no hero to measure from.
    EXPECT_LT(Flat(cat->GetTransform()->Position(), {5, 0, 0}), 0.01f);
    EXPECT_EQ(Lines("Pet CatPet: the level has no hero to follow; the pet stays still"), 1);
    log.Clear();
}

}  // namespace
