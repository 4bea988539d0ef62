/*
 * Pins down how a pool hands out, takes back and grows its units, for scene objects, components
 * and plain classes. Units wait in a queue: a request takes from the front, a release appends to
 * the back, and taken units are tracked separately until they return. A pool is constructed first
 * and then initialised, which switches its units off where asked and, if it is flexible, prepares
 * a sample and the means to grow. Failures are reported through the log instead of exceptions, so
 * many cases clear the log and compare its messages exactly.
 */
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/ShapeRenderer.h"
#include "kit/pools/DynamicPool.h"
#include "tests/kit/core/KitFixture.h"

using namespace NorvoKit;
using engine::GameObject;
using engine::Handle;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Compared with the whole logged text, so it has to match the pool's message letter for letter.
constexpr const char* kNoUnits = "Th pool doesn't contain any available units.";

// Adds the coloured prefix that the pool puts before its messages, so that the tests state only
// the part that differs.
std::string KitLine(const std::string& message) {
    return "<color=#ff313f><b>Norvo Kit</b></color> - <color=white><b>Dynamic Pool</b></color> - " + message;
}

// A pool holder with `count` pre-made units "U0".."Un" under it, in a pool of scene objects.
class Pools : public kittest::KitTest {
protected:
    // Returns a pool that is constructed but not initialised, so a test can still change it first.
    // Each call creates a new holder and overwrites the member; after a second call, holder
    // belongs to the newest pool only.
    DynamicPool<GameObject> MakePool(int count, bool flexible, int limit, bool deactivate = true) {
        holder = rt.World().CreateObject("Holder");
        std::deque<Handle<GameObject>> units;
        for (int i = 0; i < count; ++i) {
            GameObject* u = rt.World().CreateObject(std::string("U").append(std::to_string(i)), holder->GetTransform());
            // Every unit gets its own local x, equal to its index, so that a test can tell whether
            // re-parenting kept the placement.
            u->GetTransform()->SetLocalPosition({static_cast<float>(i), 0, 0});
            units.emplace_back(u);
        }
        DynamicPool<GameObject> p;
        p.Construct(std::move(units), holder->GetTransform(), flexible, limit, deactivate);
        return p;
    }
    static std::vector<std::string> Names(const std::vector<Handle<GameObject>>& units) {
        std::vector<std::string> out;
        // An empty handle is listed as "null" instead of being dereferenced, so a bad entry shows
        // up as a readable mismatch.
        for (auto& u : units) out.push_back(u ? u->Name() : "null");
        return out;
    }
    static std::vector<std::string> Names(const DynamicPool<GameObject>::Queue& units) {
        return Names(std::vector<Handle<GameObject>>(units.begin(), units.end()));
    }
    GameObject* holder = nullptr;
};

}  // namespace

TEST_F(Pools, InitialisingSwitchesUnitsOffAndClonesOneHiddenSample) {
    auto pool = MakePool(3, true, 0);
    pool.Initialize();
    EXPECT_TRUE(pool.initialized);
    EXPECT_TRUE(pool.isSceneObject);
    EXPECT_EQ(pool.curPoolMaxSize, 3);
    for (auto& u : pool.pool) EXPECT_FALSE(u->ActiveSelf());
    // The flexible pool keeps a hidden clone to grow from. It sits under the holder like the units
    // but is left out of the unit list and the size.
    ASSERT_NE(pool.GetSampleUnit(), nullptr);
    EXPECT_FALSE(pool.GetSampleUnit()->ActiveSelf()) << "the sample keeps the first unit's off state";
    EXPECT_EQ(pool.GetSampleUnit()->GetTransform()->Parent(), holder->GetTransform());
    EXPECT_EQ(pool.GetAllPoolUnits().size(), 3u) << "the sample is never a unit";

    log.Clear();
    // A repeated call must only log: the size stays 3.
    pool.Initialize();
    EXPECT_THAT(Messages(), ElementsAre(KitLine("The pool is alreayd initialized, no need to do it again.")));
    EXPECT_EQ(pool.curPoolMaxSize, 3);

    // A fixed pool needs no sample; a pool that keeps units on leaves them on.
    auto fixed = MakePool(2, false, 0, false);
    fixed.Initialize();
    EXPECT_EQ(fixed.GetSampleUnit(), nullptr);
    EXPECT_TRUE(fixed.pool.front()->ActiveSelf());
}

// U0 and U1 leave the front of five units. U0 returns behind U4, so the batch of four that follows
// ends with U0 and empties the queue, while U1 stays taken to the end.
TEST_F(Pools, RequestsTakeFromTheFrontAndReleasesGoToTheBack) {
    auto pool = MakePool(5, false, 0);
    pool.Initialize();
    auto a = pool.RequestUnit(nullptr, true, false);
    auto b = pool.RequestUnit(nullptr, true, false);
    EXPECT_THAT(Names(std::vector<Handle<GameObject>>{a, b}), ElementsAre("U0", "U1"));
    EXPECT_THAT(Names(pool.GetAllPoolUnits()), ElementsAre("U2", "U3", "U4", "U0", "U1"))
        << "the available units first, then the taken ones in the order taken";

    pool.ReleaseUnit(a, true);
    EXPECT_THAT(Names(pool.pool), ElementsAre("U2", "U3", "U4", "U0"));
    EXPECT_THAT(Names(pool.GetAllTakenUnits()), ElementsAre("U1"));
    EXPECT_FALSE(a->ActiveSelf());

    auto batch = pool.RequestUnits(4, nullptr, true);
    EXPECT_THAT(Names(batch), ElementsAre("U2", "U3", "U4", "U0"));
    EXPECT_THAT(Names(pool.pool), IsEmpty());
    pool.ReleaseUnits(batch, true);
    EXPECT_THAT(Names(pool.pool), ElementsAre("U2", "U3", "U4", "U0"));
    // No request exceeded what was available and no release named a unit that was not taken, so
    // nothing was logged.
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(Pools, RequestAndReleasePlaceUnitsAsAsked) {
    auto pool = MakePool(3, false, 0);
    pool.Initialize();
    GameObject* other = rt.World().CreateObject("Other");
    // The offset separates the two ways of re-parenting: U0 has local x 0, and keeping its world
    // position instead would turn that into -10.
    other->GetTransform()->SetLocalPosition({10, 0, 0});

    auto moved = pool.RequestUnit(other->GetTransform(), true, false);
    EXPECT_EQ(moved->GetTransform()->Parent(), other->GetTransform());
    EXPECT_FLOAT_EQ(moved->GetTransform()->LocalPosition().x, 0) << "the local placement is kept";
    EXPECT_TRUE(moved->ActiveSelf());

    // Compare this with the next request: a null parent takes the unit out from under the holder
    // here, while with both flags false the unit stays there, switched off.
    auto unparented = pool.RequestUnit(nullptr, true, true);
    EXPECT_EQ(unparented->GetTransform()->Parent(), nullptr);
    auto stayed = pool.RequestUnit(nullptr, false, false);
    EXPECT_EQ(stayed->GetTransform()->Parent(), holder->GetTransform());
    EXPECT_FALSE(stayed->ActiveSelf()) << "switching on is left to the caller";

    // Releasing switches the unit off even when it is left under its borrowed parent.
    pool.ReleaseUnit(moved, false);
    EXPECT_EQ(moved->GetTransform()->Parent(), other->GetTransform()) << "no re-parenting asked";
    EXPECT_FALSE(moved->ActiveSelf());
    pool.ReleaseUnit(unparented, true);
    EXPECT_EQ(unparented->GetTransform()->Parent(), holder->GetTransform());
    // This is U1, made at local x 1; the value has survived both leaving the holder and coming
    // back.
    EXPECT_FLOAT_EQ(unparented->GetTransform()->LocalPosition().x, 1);
}

TEST_F(Pools, GrowthUpToTheSizeLimit) {
    struct Case {
        const char* what;
        bool flexible;
        int limit;
        int taken;      // of 3 pre-made units, before the request
        int requested;  // RequestUnits
        // Available units are used first and clones fill the gap as far as the limit allows. With
        // limit 5 and all 3 units taken, a request for 4 has room for 2 clones and returns just
        // those. With no limit and 1 taken, the 2 units left are joined by 2 clones.
        int returned;
        int created;
        bool message;
    } cases[] = {
        {"fixed, short", false, 0, 3, 1, 0, 0, true},
        {"fixed, enough", false, 0, 1, 2, 2, 0, false},
        {"flexible below its limit", true, 5, 3, 4, 2, 2, false},
        {"flexible at its limit", true, 3, 3, 1, 0, 0, false},
        {"flexible without a limit", true, 0, 3, 4, 4, 4, false},
        {"flexible without a limit, partly available", true, 0, 1, 4, 4, 2, false},
    };
    for (const Case& c : cases) {
        auto pool = MakePool(3, c.flexible, c.limit);
        pool.Initialize();
        int created = 0;
        // Counts clones as they are announced and checks that each is already under the holder at
        // that moment.
        pool.OnNewUnitCreated.AddListener([&](GameObject* unit) {
            ++created;
            EXPECT_EQ(unit->GetTransform()->Parent(), holder->GetTransform());
        });
        for (int i = 0; i < c.taken; ++i) pool.RequestUnit(nullptr, true, false);
        // Clears what the preparing requests may have logged, so the messages below come from the
        // batch alone.
        log.Clear();
        auto got = pool.RequestUnits(c.requested, nullptr, true);
        EXPECT_EQ(static_cast<int>(got.size()), c.returned) << c.what;
        EXPECT_EQ(created, c.created) << c.what;
        // The size counts taken units as well as waiting ones, so only cloning raises it.
        EXPECT_EQ(pool.curPoolMaxSize, 3 + c.created) << c.what;
        for (auto& u : got) EXPECT_TRUE(u && u->ActiveSelf()) << c.what;
        // Among these batches only the fixed pool that runs short logs a line; a flexible pool
        // stopped by its limit just returns fewer units.
        EXPECT_THAT(Messages(), c.message ? ElementsAreArray({KitLine(kNoUnits)}) : ElementsAreArray<std::string>({})) << c.what;
    }

    // A single request at the limit says so.
    auto pool = MakePool(1, true, 2);
    pool.Initialize();
    EXPECT_TRUE(pool.RequestUnit(nullptr, true, false));
    EXPECT_TRUE(pool.RequestUnit(nullptr, true, false)) << "grown by one";
    log.Clear();
    EXPECT_FALSE(pool.RequestUnit(nullptr, true, false));
    EXPECT_THAT(Messages(), ElementsAre(KitLine(kNoUnits)));
}

TEST_F(Pools, AFlexiblePoolWhoseInitialisationFailedNeverGrows) {
    auto pool = MakePool(0, true, 0);
    pool.Initialize();
    EXPECT_THAT(Messages(), ElementsAre(KitLine(
                                "The pool is empty. Make sure there's at least one unit inside the pool before initializing it.")));
    EXPECT_FALSE(pool.initialized);
    // Taken after the failed initialisation, so that any object made by the requests below would
    // show.
    const size_t objects = rt.World().ObjectCount();

    log.Clear();
    EXPECT_FALSE(pool.RequestUnit(nullptr, true, false));
    EXPECT_THAT(pool.RequestUnits(2, nullptr, true), IsEmpty());
    // One line per call, not per unit: the batch of two is reported once.
    EXPECT_THAT(Messages(), ElementsAre(KitLine(kNoUnits), KitLine(kNoUnits)));
    EXPECT_EQ(pool.curPoolMaxSize, 0);
    EXPECT_EQ(rt.World().ObjectCount(), objects) << "nothing was made";

    // Units added later without initialising still do not make it grow.
    GameObject* late = rt.World().CreateObject("Late", holder->GetTransform());
    // Bypasses initialisation by putting a unit straight into the queue. It can be handed out, but
    // the next request finds the queue empty and still makes no clone.
    pool.pool.emplace_back(late);
    EXPECT_TRUE(pool.RequestUnit(nullptr, true, false));
    EXPECT_FALSE(pool.RequestUnit(nullptr, true, false));
}

TEST_F(Pools, ReleasingUnitsThatAreNotTakenIsReportedAndSkipped) {
    auto pool = MakePool(3, false, 0);
    pool.Initialize();
    GameObject* stranger = rt.World().CreateObject("Stranger");
    auto a = pool.RequestUnit(nullptr, true, false);
    auto b = pool.RequestUnit(nullptr, true, false);

    pool.ReleaseUnit(stranger, true);
    pool.ReleaseUnit(a, true);
    // The unit is already back in the queue. Appending it again would let two later requests
    // receive the same object.
    pool.ReleaseUnit(a, true);
    EXPECT_THAT(Messages(), ElementsAre(KitLine("The unit you're trying to release is not in the taken units list."),
                                        KitLine("The unit you're trying to release is not in the taken units list.")));
    EXPECT_THAT(Names(pool.pool), ElementsAre("U2", "U0")) << "the second release changed nothing";
    EXPECT_TRUE(stranger->ActiveSelf());
    EXPECT_EQ(stranger->GetTransform()->Parent(), nullptr);

    log.Clear();
    // One bad entry does not stop the batch: a is reported because it is already back, and b is
    // still released after it.
    pool.ReleaseUnits({a, b}, true);
    EXPECT_THAT(Messages(), ElementsAre(KitLine("On of the units you're trying to release is not in the taken units list.")));
    EXPECT_THAT(Names(pool.pool), ElementsAre("U2", "U0", "U1"));
}

TEST_F(Pools, PlayCreatesNoObjectsAfterWarmUp) {
    auto pool = MakePool(2, true, 0);
    pool.Initialize();
    // Adds 6 units to the 2 existing ones. That makes 8, exactly the largest burst requested
    // below.
    pool.ExpandPool(6);
    const size_t objects = rt.World().ObjectCount();
    const size_t live = engine::Object::LiveCount();
    // Burst sizes run from 1 to 8 and repeat 25 times, so the pool is emptied completely again and
    // again.
    for (int frame = 0; frame < 200; ++frame) {
        auto burst = pool.RequestUnits(1 + frame % 8, nullptr, true);
        ASSERT_EQ(static_cast<int>(burst.size()), 1 + frame % 8);
        pool.ReleaseUnits(burst, true);
        // Running a frame between bursts gives per-frame engine work a chance to create something
        // too.
        rt.Frames(1);
    }
    EXPECT_EQ(rt.World().ObjectCount(), objects);
    EXPECT_EQ(engine::Object::LiveCount(), live);
    EXPECT_EQ(pool.curPoolMaxSize, 8);
}

// A designer-set warm count makes the units ready when the pool is initialised: cloned up to the
// count (within the size limit) and woken down to the particles on a child, then switched off with
// nothing playing, so that a burst of requests in play clones and wakes nothing.
TEST_F(Pools, AWarmCountMakesUnitsReadyWhenThePoolIsInitialised) {
    // Warming stops at the size limit, so 9 with a limit of 4 gives 4 units. It never shrinks a
    // pool, so 1 leaves the 2 pre-made units, and a fixed pool ignores the count.
    struct Case {
        const char* what;
        bool flexible;
        int limit;
        int warm;
        int size;  // after initialising, of 2 pre-made units
    } cases[] = {
        {"below its limit", true, 8, 5, 5},
        {"past its limit", true, 4, 9, 4},
        {"without a limit", true, 0, 6, 6},
        {"fewer than the pre-made units", true, 0, 1, 2},
        {"none", true, 0, 0, 2},
        {"fixed", false, 0, 5, 2},
    };
    for (const Case& c : cases) {
        auto pool = MakePool(2, c.flexible, c.limit);
        for (auto& unit : pool.pool) {
            // The effect goes on a child and is added before initialising, so that clones carry it
            // and waking has to reach below the unit itself.
            GameObject* sparks = rt.World().CreateObject("Sparks", unit->GetTransform());
            sparks->AddComponent<engine::ParticleSystem>();
        }
        pool.warmCount = c.warm;
        pool.Initialize();
        ASSERT_EQ(pool.curPoolMaxSize, c.size) << c.what;
        // True also for the count of 1 against 2 pre-made units: nothing is cloned there, yet both
        // units are expected to be awake.
        const bool warmed = c.flexible && c.warm > 0;
        for (auto& unit : pool.pool) {
            EXPECT_FALSE(unit->ActiveSelf()) << c.what;
            // The argument includes inactive objects; without it the search would miss the effect,
            // because the units are switched off.
            auto* effect = unit->GetComponentInChildren<engine::ParticleSystem>(true);
            ASSERT_NE(effect, nullptr) << c.what;
            if (warmed) {
                EXPECT_TRUE(effect->IsAwake()) << c.what << ": woken ahead, not in the frame it is first handed out";
            }
            EXPECT_FALSE(effect->IsAlive()) << c.what << ": nothing plays";
        }

        // Play within the warm count makes nothing.
        const size_t objects = rt.World().ObjectCount();
        auto burst = pool.RequestUnits(c.size, nullptr, true);
        EXPECT_EQ(static_cast<int>(burst.size()), c.size) << c.what;
        pool.ReleaseUnits(burst, true);
        EXPECT_EQ(rt.World().ObjectCount(), objects) << c.what;
        // The released units are back under the holder, so they go with it. The frame lets the
        // destruction finish before the next case counts objects.
        rt.World().Destroy(holder);
        rt.Frames(1);
    }
}

TEST_F(Pools, UnitsDestroyedElsewhereAreDroppedInsteadOfHandedOut) {
    auto pool = MakePool(3, true, 3);
    pool.Initialize();
    // Destroys the front unit behind the pool's back; after the frame its handle in the queue no
    // longer leads to an object.
    rt.World().Destroy(pool.pool.front().Get());
    rt.Frames(1);
    auto unit = pool.RequestUnit(nullptr, true, false);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->Name(), "U1");
    // The size falls from 3 to 2 when the dead entry is dropped, so a pool limited to 3 may clone
    // once more.
    EXPECT_EQ(pool.curPoolMaxSize, 2) << "room to grow back to the limit";
}

TEST_F(Pools, ComponentAndPlainClassPools) {
    // Components: the unit is the component, clones give the clone's component.
    holder = rt.World().CreateObject("Texts");
    GameObject* first = rt.World().CreateObject("Text", holder->GetTransform());
    auto* text = first->AddComponent<engine::WorldText>();
    // Set before initialising, because the sample copies the unit as it is at that time.
    text->text = "12";
    DynamicPool<engine::WorldText> texts;
    texts.Construct({text}, holder->GetTransform(), true, 0, true);
    texts.Initialize();
    EXPECT_TRUE(texts.isComponent);
    EXPECT_EQ(DynamicPool<engine::WorldText>::GetUnitSceneObject(text), first);
    auto a = texts.RequestUnit(nullptr, true, false);
    // The only original is already taken, so this request has to clone the sample.
    auto b = texts.RequestUnit(nullptr, true, false);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a.Get(), text);
    EXPECT_NE(b->GetGameObject(), first);
    EXPECT_EQ(b->text, "12") << "a clone of the sample";
    EXPECT_TRUE(b->GetGameObject()->ActiveSelf());

    // Plain classes: made with their default constructor, never switched or re-parented.
    struct Note {
        int value = 7;
    };
    DynamicPool<Note> notes;
    // The pre-made note holds 1 and the default is 7, so the value of a grown unit shows that it
    // was constructed afresh and not copied from the first. No parent is passed, since a plain
    // object has no place in the scene.
    notes.Construct({std::make_shared<Note>(Note{1})}, nullptr, true, 2, true);
    notes.Initialize();
    EXPECT_TRUE(notes.isGeneralObject);
    EXPECT_EQ(notes.RequestUnit(nullptr, true, false)->value, 1);
    auto grown = notes.RequestUnit(nullptr, true, false);
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->value, 7);
    EXPECT_FALSE(notes.RequestUnit(nullptr, true, false)) << "size limit 2";
    notes.ReleaseUnit(grown, true);
    // The same object goes back into the queue, so it will be reused by a later request.
    EXPECT_EQ(notes.pool.back(), grown);
    EXPECT_EQ(DynamicPool<Note>::GetUnitSceneObject(grown), nullptr);
}
