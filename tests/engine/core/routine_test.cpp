/*
 * Runs coroutines on a host component inside a test runtime and checks when each kind of wait
 * resumes and what ends a routine early. Starting a routine runs its body up to the first wait,
 * and the rest runs from the runtime's frames, so the tests start routines, advance frames and
 * then look at what the bodies wrote. The bodies write through references to the tests' locals,
 * which must therefore outlive the last resumption.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "support/TestRuntime.h"

using namespace engine;

namespace {

class Host : public Component {
public:
    int ticks = 0;
    void Tick() { ++ticks; }
};

// The log's size tells how often the body has run. After the last entry there is one more wait, so
// the routine ends a frame after it: with n = 2, entries come at the start and in the next frame,
// and the end in the one after.
Routine Count(std::vector<int>& log, int n) {
    for (int i = 0; i < n; ++i) {
        log.push_back(static_cast<int>(Time::FrameCount()));
        co_await NextFrame{};
    }
}

Routine WaitScaled(bool& done, float seconds) {
    co_await WaitForSeconds(seconds);
    done = true;
}

Routine WaitReal(bool& done, float seconds) {
    co_await WaitForSecondsRealtime(seconds);
    done = true;
}

Routine Child(std::vector<std::string>& log) {
    log.push_back("child start");
    co_await NextFrame{};
    log.push_back("child end");
}

Routine Parent(std::vector<std::string>& log) {
    log.push_back("parent start");
    co_await Child(log);
    log.push_back("parent after child");
}

Routine Phases(std::vector<std::string>& log) {
    co_await EndOfFrame{};
    log.push_back("end of frame");
    co_await NextPhysicsStep{};
    log.push_back("physics step");
}

Routine UntilFlag(bool& flag, bool& done) {
    // The lambda holds just a reference, so it can be made inside the co_await expression, unlike
    // the owning one in UntilShared.
    co_await WaitUntil([&] { return flag; });
    done = true;
}

Routine DisablesOwnHost(Host* host, bool& after) {
    co_await NextFrame{};
    // This is called from inside the running body. A coroutine can be destroyed only while it is
    // suspended, so the stop must not free it before the next wait.
    host->SetEnabled(false);
    co_await NextFrame{};
    after = true;
}

}  // namespace

// Invoke finds Tick through this registration, and the type name given here appears in its error
// message.
ENGINE_REGISTER(Host) { type.Name("Tests.RoutineHost").Base<Component>().Method("Tick", &Host::Tick); }

class Routines : public ::testing::Test {
protected:
    // Must stay above host: members are initialised in the order they are declared, and the
    // runtime has to be up before host's object is created.
    test::TestRuntime rt;
    Host* host = GameObject::Create("H")->AddComponent<Host>();
};

TEST_F(Routines, StartRunsToTheFirstWaitThenResumesOncePerFrame) {
    std::vector<int> frames;
    rt.Frames(1);
    host->StartRoutine(Count(frames, 3));
    EXPECT_EQ(frames, (std::vector<int>{1}));
    // Frames 2 and 3 add entries and frame 4 ends the loop. After two frames the routine would
    // still count as running.
    rt.Frames(3);
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rt.Rt().Routines().RunningCount(), 0u);
}

TEST_F(Routines, ScaledWaitsFreezeAtTimeScaleZeroWhileRealTimeWaitsGoOn) {
    bool scaled = false, real = false;
    host->StartRoutine(WaitScaled(scaled, 0.5f));
    host->StartRoutine(WaitReal(real, 0.5f));
    Time::SetTimeScale(0);
    rt.Frames(60);
    EXPECT_FALSE(scaled);
    EXPECT_TRUE(real);
    Time::SetTimeScale(1);
    // The scaled half second only starts to run down now. At about a sixtieth of a second per
    // frame, 29 frames make 0.483 s and 31 make 0.517 s; the 30th isn't checked, as rounding could
    // put it on either side.
    rt.Frames(29);
    EXPECT_FALSE(scaled);
    rt.Frames(2);
    EXPECT_TRUE(scaled);
}

TEST_F(Routines, AwaitingARoutineWaitsForItsEnd) {
    std::vector<std::string> log;
    host->StartRoutine(Parent(log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    // One frame is enough for both, because the child's end resumes the parent within the same
    // frame.
    rt.Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "parent after child"}));
}

TEST_F(Routines, EndOfFrameAndPhysicsStepWaits) {
    std::vector<std::string> log;
    host->StartRoutine(Phases(log));
    EXPECT_TRUE(log.empty());
    rt.Rt().Frame(0.0);  // no physics step in a zero-length frame
    EXPECT_EQ(log, (std::vector<std::string>{"end of frame"}));
    // A second empty frame shows that the routine waits for a physics step and not merely for
    // another frame.
    rt.Rt().Frame(0.0);
    EXPECT_EQ(log.size(), 1u);
    rt.Rt().Frame(0.02);
    EXPECT_EQ(log.back(), "physics step");
}

TEST_F(Routines, PredicateWaitAndStopByHandle) {
    bool flag = false, done = false;
    RoutineHandle h = host->StartRoutine(UntilFlag(flag, done));
    rt.Frames(3);
    EXPECT_FALSE(done);
    flag = true;
    rt.Frames(1);
    EXPECT_TRUE(done);
    EXPECT_FALSE(rt.Rt().Routines().IsRunning(h));

    bool done2 = false;
    flag = false;
    RoutineHandle h2 = host->StartRoutine(UntilFlag(flag, done2));
    // Stopped before the flag is set, so the predicate would hold in the next frame if the routine
    // were still there.
    host->StopRoutine(h2);
    flag = true;
    rt.Frames(2);
    EXPECT_FALSE(done2);
}

TEST_F(Routines, EndSilentlyWhenTheHostIsDisabledDeactivatedOrDestroyed) {
    struct Case {
        const char* name;
        std::function<void(Host*)> act;
    };
    const Case cases[] = {
        {"disabled", [](Host* h) { h->SetEnabled(false); }},
        {"deactivated", [](Host* h) { h->GetGameObject()->SetActive(false); }},
        {"destroyed", [](Host* h) { World::Current()->Destroy(h->GetGameObject()); }},
    };
    for (const auto& c : cases) {
        Host* h = GameObject::Create(c.name)->AddComponent<Host>();
        bool done = false;
        h->StartRoutine(WaitScaled(done, 0.1f));
        c.act(h);
        // About a third of a second, well past the 0.1 s wait, so a surviving routine would have
        // set done.
        rt.Frames(20);
        EXPECT_FALSE(done) << c.name;
    }
    EXPECT_EQ(rt.Rt().Routines().RunningCount(), 0u);
}

TEST_F(Routines, StopsFindTheirRoutinesAmongManyHostsAsOthersFinish) {
    // Twenty hosts with a short routine, a long one and a parent waiting on a child each: the
    // short ones and the parents end and are swept out while the long ones are stopped by
    // handle, by their host's disable and by its destruction.
    constexpr int kHosts = 20;
    std::vector<Host*> hosts;
    // Sized in full before any routine starts: the routines keep references to the elements, which
    // growing the vectors would invalidate.
    std::vector<std::vector<int>> shortTicks(kHosts), longTicks(kHosts);
    std::vector<std::vector<std::string>> parents(kHosts);
    std::vector<RoutineHandle> longOnes;
    for (int i = 0; i < kHosts; ++i) {
        hosts.push_back(GameObject::Create("Host " + std::to_string(i))->AddComponent<Host>());
        hosts[i]->StartRoutine(Count(shortTicks[i], 2));
        longOnes.push_back(hosts[i]->StartRoutine(Count(longTicks[i], 100)));
        hosts[i]->StartRoutine(Parent(parents[i]));
    }
    rt.Frames(3);
    for (int i = 0; i < kHosts; ++i) {
        EXPECT_EQ(shortTicks[i].size(), 2u);
        EXPECT_EQ(parents[i].back(), "parent after child");
        // One entry from the start and one for each of the three frames.
        EXPECT_EQ(longTicks[i].size(), 4u);
    }
    EXPECT_EQ(rt.Rt().Routines().RunningCount(), static_cast<size_t>(kHosts));

    // Stops the ten even hosts' routines. Hosts 1 and 7 go next, which leaves eight of the twenty
    // running.
    for (int i = 0; i < kHosts; i += 2) hosts[i]->StopRoutine(longOnes[i]);
    hosts[1]->SetEnabled(false);
    World::Current()->Destroy(hosts[7]->GetGameObject());
    rt.Frames(1);
    // The new host may take the destroyed one's table slots.
    Host* late = GameObject::Create("Late")->AddComponent<Host>();
    std::vector<int> lateTicks;
    late->StartRoutine(Count(lateTicks, 100));
    rt.Frames(2);
    for (int i = 0; i < kHosts; ++i) {
        const bool runs = i % 2 == 1 && i != 1 && i != 7;
        EXPECT_EQ(rt.Rt().Routines().IsRunning(longOnes[i]), runs) << i;
        // The destroyed host's object goes at the end of its frame: its routine runs that frame.
        EXPECT_EQ(longTicks[i].size(), runs ? 7u : (i == 7 ? 5u : 4u)) << i;
    }
    EXPECT_EQ(lateTicks.size(), 3u);
    // Eight survivors and the late host's routine make nine.
    EXPECT_EQ(rt.Rt().Routines().RunningCount(), static_cast<size_t>(kHosts / 2 - 2 + 1));
    late->SetEnabled(false);
    EXPECT_EQ(rt.Rt().Routines().RunningCount(), static_cast<size_t>(kHosts / 2 - 2));
}

TEST_F(Routines, ARoutineMayDisableItsOwnHost) {
    bool after = false;
    host->StartRoutine(DisablesOwnHost(host, after));
    rt.Frames(3);
    EXPECT_FALSE(after);
    EXPECT_EQ(rt.Rt().Routines().RunningCount(), 0u);
}

TEST_F(Routines, DelayedCallsByNameRunOnGameTime) {
    LogCapture log;
    host->Invoke("Tick", 0.5f);
    EXPECT_TRUE(host->IsInvoking("Tick"));
    rt.Frames(29);
    EXPECT_EQ(host->ticks, 0);
    rt.Frames(2);
    EXPECT_EQ(host->ticks, 1);
    EXPECT_FALSE(host->IsInvoking());

    host->InvokeRepeating("Tick", 0.0f, 0.25f);
    rt.Frames(61);  // about one second: calls at 0, 0.25, 0.5, 0.75, 1.0
    // One call is left over from the single Invoke above, and the repeat adds five.
    EXPECT_EQ(host->ticks, 6);
    host->CancelInvoke("Tick");
    rt.Frames(60);
    EXPECT_EQ(host->ticks, 6);

    host->Invoke("NoSuchMethod", 1);
    // The error is logged by the Invoke call itself, before the delay or any frame has passed.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Trying to Invoke method: Tests.RoutineHost.NoSuchMethod couldn't be called."));

    host->Invoke("Tick", 0.1f);
    World::Current()->Destroy(host->GetGameObject());
    rt.Frames(30);
    // Still just the error from NoSuchMethod: the pending Tick goes with its object without a
    // report. The host pointer must not be used from here on.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

namespace {
// g++ 12 destroys a temporary made inside a co_await expression twice, so a predicate that owns
// what it captures is kept in a named wait (see WaitUntil).
Routine UntilShared(std::shared_ptr<int> counter, bool& done) {
    // The predicate counts its own calls and holds from the third on. Asked once a frame, it is
    // satisfied within the four frames the test runs.
    WaitUntil wait([counter] { return ++*counter >= 3; });
    co_await wait;
    done = true;
}
}  // namespace

TEST_F(Routines, APredicateMayOwnWhatItCaptures) {
    bool done = false;
    auto counter = std::make_shared<int>(0);
    host->StartRoutine(UntilShared(counter, done));
    rt.Frames(4);
    EXPECT_TRUE(done);
    EXPECT_EQ(counter.use_count(), 1) << "the routine's copies are gone once it ends";
}

TEST_F(Routines, RoomMadeAheadOnAHostChangesNothingItsRoutinesDo) {
    rt.Rt().Routines().Reserve(nullptr, 8);  // no host: nothing to make room on
    // Room made on a host whose object is newer than any host seen so far, then more routines
    // than that on it: each runs, and the host's disable stops them all.
    Host* busy = GameObject::Create("Busy")->AddComponent<Host>();
    rt.Rt().Routines().Reserve(busy, 4);
    // Has its final size before the routines take references to its elements.
    std::vector<std::vector<int>> ticks(6);
    for (auto& t : ticks) busy->StartRoutine(Count(t, 100));
    rt.Frames(2);
    // Two more routines than the room reserved, yet each has its entry from the start and two from
    // the frames.
    for (const auto& t : ticks) EXPECT_EQ(t.size(), 3u);
    busy->SetEnabled(false);
    EXPECT_EQ(rt.Rt().Routines().RunningCount(), 0u);
}
