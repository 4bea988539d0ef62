// Benchmark of the enemies' thinking in a fight: 300 shipped enemies of the AI kinds (grunt,
// runner, brute, dasher, leaper and both exploders) on their AI graphs against a scripted hero
// that circles the arena's middle, with the level's telegraph pools. Timed: the AI controllers'
// ticks (states, behaviours, conditions, the attack framework and its listeners' ticks); the rest
// of the frame (navigation, physics, the listeners' routines, animation) runs untimed. Target:
// under 0.4 ms a frame on average (enemy projectiles and telegraph drawing join it with the enemy
// projectiles), and no allocation in a frame where no enemy changed state, behaviour, attack
// state or condition (counted by a replaced operator new).
//
// The second benchmark is the enemies' projectiles and ground telegraphs of such a fight: 100
// shipped enemy projectiles in flight (40 arrows, 20 tracing orbs, 20 lobs under their circles,
// 20 rising spikes) around the hero and 40 more telegraphs growing in and shrinking out, kept
// topped up from the level's pools every frame; the whole frame is timed (there are no enemies
// in it). Its time adds to the AI's for the 0.4 ms budget.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string_view>
#include <vector>

#include "combat/ai/AIController.h"
#include "combat/health/HealthyTarget.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/nav/NavSurface.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Runtime.h"
#include "kit/pools/game/LocalBulletPools.h"
#include "level/enemies/AttackBehaviour.h"
#include "level/enemies/Enemy.h"
#include "level/enemies/projectiles/EnemyBullet.h"
#include "level/enemies/telegraphs/AttackIndicatorsHandler.h"
#include "level/run/LevelManager.h"
#include "bench/support/Allocations.h"

using namespace engine;

namespace {

constexpr float kDt = 1 / 60.0f;
constexpr const char* kKinds[] = {"Grunt", "Runner", "Brute", "Dasher", "Leaper", "Exploder", "LeapingExploder"};

// The shipped data: ARENA_DATA_DIR, else the source tree's data beside the build folder.
std::string ShippedData() {
    if (const char* dir = std::getenv("ARENA_DATA_DIR")) return dir;
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    for (auto p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (std::filesystem::exists(p / "data" / "build.json")) return (p / "data").string();
    return "data";
}

// Behaviours executed, completed or terminated and strikes started, over the whole fight.
long g_events = 0;

// What the graphs' state is: each layer's state and behaviour, the attack flags, every armed
// link's flag and the count of behaviour and strike events, folded into one number.
uint64_t Signature(const std::vector<NorvoKit::AI::AIController*>& ais) {
    uint64_t h = 1469598103934665603ull ^ static_cast<uint64_t>(g_events);
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (auto* ai : ais) {
        for (auto& layer : ai->layers) {
            mix(static_cast<uint64_t>(layer.activeStateIndex + 1));
            if (auto* s = layer.GetActiveState()) {
                mix(static_cast<uint64_t>(s->currentBehaviourIndex + 2));
                for (auto& t : s->stateTransitions)
                    for (auto& link : t.conditionsContainer)
                        if (auto* c = link.GetCondition()) mix(c->IsFulfilled() ? 3 : 5);
            }
        }
        if (auto* e = ai->SmartEnemy()) mix(e->GetAttackState() ? 7 : 11);
    }
    return h;
}

struct Fight {
    Runtime rt;
    GameObject* hero = nullptr;
    std::vector<NorvoKit::AI::AIController*> ais;
    int frame = 0;

    static RuntimeOptions Options() {
        RuntimeOptions o;
        o.dataDir = ShippedData();
        return o;
    }

    explicit Fight(int count) : rt(Options()) {
        GameObject::Create("Floor")->AddComponent<NavSurface>()->size = {100, 0, 100};
        auto* inner = GameObject::Create("Inner")->AddComponent<NavSurface>();
        inner->area = 3;
        inner->size = {60, 0, 60};
        GameObject* ground = GameObject::Create("Ground");
        ground->GetTransform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
        rt.RunFrames(1);
        Navigation::BuildLevel();

        // The telegraph pools, as the level rig places them (they grow as the fight needs).
        GameObject* indicators = GameObject::Create("AttackIndicators");
        std::deque<Handle<CircularAttackIndicator>> circles;
        std::deque<Handle<LinearAttackIndicator>> lines;
        for (int i = 0; i < 4; ++i)
            circles.emplace_back(Instantiate(Resources::LoadTemplate("Level/Telegraphs/CircleTelegraph"), indicators->GetTransform())
                                     ->GetComponent<CircularAttackIndicator>());
        for (int i = 0; i < 2; ++i)
            lines.emplace_back(Instantiate(Resources::LoadTemplate("Level/Telegraphs/LineTelegraph"), indicators->GetTransform())
                                   ->GetComponent<LinearAttackIndicator>());
        auto* handler = indicators->AddComponent<AttackIndicatorsHandler>();
        handler->circularAttackIndicatorPool.Construct(circles, indicators->GetTransform(), true, 0, true);
        handler->linearAttackIndicatorPool.Construct(lines, indicators->GetTransform(), true, 0, true);
        handler->circularAttackIndicatorPool.Initialize();
        handler->linearAttackIndicatorPool.Initialize();

        // The hero: a body on the hero's layer whose health outlasts the whole run.
        hero = GameObject::Create("Hero");
        hero->SetLayer(8);
        hero->AddComponent<CapsuleCollider>();
        auto* heroHealth = hero->AddComponent<HealthyTarget>();
        heroHealth->SetMaxHealth(1 << 30);
        heroHealth->Heal(1 << 30, false);
        LevelManager::playerHealthy = Handle<NorvoKit::Healthy>(heroHealth);
        LevelManager::playerMotor = Handle<NorvoKit::PlayerMotor>(hero->AddComponent<NorvoKit::PlayerMotor>());

        for (int i = 0; i < count; ++i) {
            const float a = static_cast<float>(i) * 2.399963f;  // spread on a golden-angle spiral
            const float r = 6.0f + 16.0f * std::sqrt(static_cast<float>(i) / static_cast<float>(count));
            GameObject* o = Instantiate(Resources::LoadTemplate(std::string("Enemies/") + kKinds[i % std::size(kKinds)]),
                                        {r * std::cos(a), 0, r * std::sin(a)}, Quaternion::Identity());
            auto* enemy = o->GetComponent<SmartEnemy>();
            // Exploders survive their own blasts (their defense takes it), so the count holds.
            enemy->GetHealthyTarget()->defense = 1 << 20;
            NorvoKit::AI::AIController* ai = enemy->GetAIController();
            for (auto& layer : ai->layers)
                for (auto& st : layer.states)
                    for (auto& slot : st.behavioursContainer) {
                        NorvoKit::AI::ICharacterBehaviour* b = slot.GetBehaviour();
                        b->OnExecutedEvent().AddListener([] { ++g_events; });
                        b->OnCompletedEvent().AddListener([] { ++g_events; });
                        b->OnTerminatedEvent().AddListener([] { ++g_events; });
                    }
            if (auto* listener = o->GetComponent<AttackBehaviourListener>()) listener->OnAttackStart.AddListener([] { ++g_events; });
            ais.push_back(ai);
        }
    }
    ~Fight() {
        LevelManager::playerHealthy.Reset();
        LevelManager::playerMotor.Reset();
    }
    // The AI's ticks of one frame (timed by the caller). Between Think calls the controllers'
    // ticks are held by their switch alone (their states keep playing and the routines they host
    // keep running), so the frame does not tick them again.
    void Hold(bool held) {
        for (auto* ai : ais) ai->isActivated = !held;
    }
    void Think() {
        for (auto* ai : ais) {
            ai->FixedUpdate();
            ai->Update();
        }
    }
    // Everything else of the frame, the hero walking its circle.
    void RestOfFrame() {
        const float t = static_cast<float>(frame++) * kDt;
        hero->GetTransform()->SetPosition({6.0f * std::cos(t * 0.3f), 0, 6.0f * std::sin(t * 0.3f)});
        Hold(true);
        rt.Frame(kDt);
        Hold(false);
    }
};

double Milliseconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_EnemyAIFight(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Fight fight(count);
    for (int i = 0; i < 300; ++i) {  // the first strikes, telegraphs and dashes are under way
        fight.Think();
        fight.RestOfFrame();
    }
    double thinkMs = 0;
    long frames = 0, steadyFrames = 0, steadyAllocations = 0, steadyAllocatingFrames = 0, changes = 0;
    for (auto _ : state) {
        const uint64_t before = Signature(fight.ais);
        const long allocationsBefore = bench::Allocations();
        const auto t0 = std::chrono::steady_clock::now();
        fight.Think();
        const auto t1 = std::chrono::steady_clock::now();
        const long allocated = bench::Allocations() - allocationsBefore;
        if (Signature(fight.ais) == before) {
            ++steadyFrames;
            steadyAllocations += allocated;
            steadyAllocatingFrames += allocated > 0 ? 1 : 0;
        } else {
            ++changes;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        thinkMs += Milliseconds(t1 - t0);
        ++frames;
        fight.RestOfFrame();
    }
    state.counters["enemies"] = count;
    state.counters["ai_ms_per_frame"] = thinkMs / double(frames);
    state.counters["frames_with_changes"] = double(changes);
    state.counters["steady_frames"] = double(steadyFrames);
    state.counters["steady_frames_allocating"] = double(steadyAllocatingFrames);
    state.counters["allocs_per_steady_frame"] = steadyFrames ? double(steadyAllocations) / double(steadyFrames) : 0;
}

// ---- enemy projectiles and telegraphs -------------------------------------------------------------

struct Volley {
    const char* id;
    const char* templatePath;
    int inFlight;
};
constexpr Volley kVolleys[] = {{"arrow", "Enemies/Projectiles/Arrow", 40},
                               {"orb", "Enemies/Projectiles/Orb", 20},
                               {"lob", "Enemies/Projectiles/Lob", 20},
                               {"spike", "Enemies/Projectiles/Spike", 20}};
constexpr int kTelegraphs = 40;       // besides the lobs' own circles
constexpr int kTelegraphFrames = 30;  // each is held this long, then released

struct Barrage {
    Runtime rt;
    HealthyTarget* hero = nullptr;
    LocalBulletPools* pools = nullptr;
    AttackIndicatorsHandler* telegraphs = nullptr;
    struct Held {
        Handle<AttackIndicator> indicator;
        int frames;
        bool line;
    };
    std::vector<Held> held;
    int launched = 0, nextTelegraph = 0;

    Barrage() : rt(Fight::Options()) {
        LocalBulletPools::Instance.Reset();
        AttackIndicatorsHandler::Instance.Reset();
        GameObject* h = GameObject::Create("Hero");
        h->SetLayer(8);
        h->AddComponent<CapsuleCollider>();
        hero = h->AddComponent<HealthyTarget>();
        hero->SetMaxHealth(1 << 30);
        hero->Heal(1 << 30, false);
        LevelManager::playerHealthy = Handle<NorvoKit::Healthy>(hero);

        // The level rig's pools, built here from the shipped templates (they grow as needed).
        GameObject* indicators = GameObject::Create("AttackIndicators");
        std::deque<Handle<CircularAttackIndicator>> circles;
        std::deque<Handle<LinearAttackIndicator>> lines;
        circles.emplace_back(Instantiate(Resources::LoadTemplate("Level/Telegraphs/CircleTelegraph"), indicators->GetTransform())
                                 ->GetComponent<CircularAttackIndicator>());
        lines.emplace_back(Instantiate(Resources::LoadTemplate("Level/Telegraphs/LineTelegraph"), indicators->GetTransform())
                               ->GetComponent<LinearAttackIndicator>());
        telegraphs = indicators->AddComponent<AttackIndicatorsHandler>();
        telegraphs->circularAttackIndicatorPool.Construct(circles, indicators->GetTransform(), true, 0, true);
        telegraphs->linearAttackIndicatorPool.Construct(lines, indicators->GetTransform(), true, 0, true);
        telegraphs->circularAttackIndicatorPool.Initialize();
        telegraphs->linearAttackIndicatorPool.Initialize();

        GameObject* holder = GameObject::Create("EnemyProjectiles");
        holder->SetActive(false);  // the pools are filled before the component wakes
        pools = holder->AddComponent<LocalBulletPools>();
        for (const Volley& v : kVolleys) {
            auto& record = pools->bulletsPool.poolHolders.emplace_back();
            record.id = v.id;
            GameObject* unit = Instantiate(Resources::LoadTemplate(v.templatePath), holder->GetTransform());
            record.pool.Construct({Handle<Bullet>(unit->GetComponent<Bullet>())}, holder->GetTransform(), true, 0, true);
        }
        holder->SetActive(true);
        held.reserve(kTelegraphs);
    }
    ~Barrage() {
        LevelManager::playerHealthy.Reset();
        LocalBulletPools::Instance.Reset();
        AttackIndicatorsHandler::Instance.Reset();
    }
    void Launch(const Volley& v) {
        auto* shot = dynamic_cast<EnemyBullet*>(pools->RequestBulletUnit(v.id).Get());
        if (!shot) return;
        const float a = static_cast<float>(launched++) * 0.37f;
        const Vector3 ring{12 * std::cos(a), 1, 12 * std::sin(a)};
        if (std::string_view(v.id) == "spike") {
            shot->Initialize(1, Vector3{ring.x * 0.5f, 0, ring.z * 0.5f}, nullptr, true, 1.2f, {});
            return;
        }
        // Arrows fly across the arena past the hero; orbs and lobs come for it.
        shot->GetTransform()->SetPositionAndRotation(ring, Quaternion::LookRotation(Vector3{-ring.z, 0, ring.x}));
        shot->Initialize(1, hero, nullptr, false, false, false);
        shot->SetAlive(true);
    }
    void Frame() {
        for (const Volley& v : kVolleys)
            for (int n = static_cast<int>(pools->GetBulletPool(v.id)->takenUnits.size()); n < v.inFlight; ++n) Launch(v);
        for (size_t i = 0; i < held.size();) {
            if (--held[i].frames > 0) {
                ++i;
                continue;
            }
            if (held[i].line) telegraphs->ReleaseLinearIndicator(static_cast<LinearAttackIndicator*>(held[i].indicator.Get()));
            else telegraphs->ReleaseCircularIndicator(static_cast<CircularAttackIndicator*>(held[i].indicator.Get()));
            held[i] = held.back();
            held.pop_back();
        }
        while (static_cast<int>(held.size()) < kTelegraphs) {
            const bool line = (nextTelegraph++ % 4) == 0;
            const Vector3 at{float(nextTelegraph % 9) - 4, 0, float(nextTelegraph % 7) - 3};
            AttackIndicator* t = line ? static_cast<AttackIndicator*>(telegraphs->RequestLinearIndicator(at, at + Vector3{0, 0, 6}, 1.5f))
                                      : telegraphs->RequestCircularIndicator(at, 1.5f);
            held.push_back({Handle<AttackIndicator>(t), kTelegraphFrames, line});
        }
        rt.Frame(kDt);
    }
};

void BM_EnemyProjectilesAndTelegraphs(benchmark::State& state) {
    Barrage barrage;
    for (int i = 0; i < 300; ++i) barrage.Frame();  // every pool has grown to what the barrage needs
    const size_t objectsBefore = Object::LiveCount();
    double ms = 0;
    long frames = 0, allocations = 0;
    double inFlight = 0;  // after each frame's step, averaged
    for (auto _ : state) {
        const long allocationsBefore = bench::Allocations();
        const auto t0 = std::chrono::steady_clock::now();
        barrage.Frame();
        const auto t1 = std::chrono::steady_clock::now();
        allocations += bench::Allocations() - allocationsBefore;
        for (const Volley& v : kVolleys) inFlight += double(barrage.pools->GetBulletPool(v.id)->takenUnits.size());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        ms += Milliseconds(t1 - t0);
        ++frames;
    }
    state.counters["projectiles_in_flight"] = inFlight / double(frames);
    // Frames with nothing requested or released by the caller: flights, contact tests, lobs, rises
    // and telegraph motions only (some projectiles still land or expire in them).
    const long quietBefore = bench::Allocations();
    for (int i = 0; i < 10; ++i) barrage.rt.Frame(kDt);
    state.counters["allocs_per_frame_without_requests"] = double(bench::Allocations() - quietBefore) / 10.0;
    state.counters["ms_per_frame"] = ms / double(frames);
    state.counters["objects_created"] =
        static_cast<double>(Object::LiveCount() > objectsBefore ? Object::LiveCount() - objectsBefore : 0);
    state.counters["allocs_per_frame"] = double(allocations) / double(frames);
}

}  // namespace

BENCHMARK(BM_EnemyAIFight)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1200);
BENCHMARK(BM_EnemyProjectilesAndTelegraphs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1200);

BENCHMARK_MAIN();
