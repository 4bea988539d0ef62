#pragma once
// Bot: plays the game as a player does, through the player's own input. Each frame it looks at
// what is on screen (the scene, the home's choices, the hero and the enemies around it, the loot
// lying about, the card menu, the end screen) and answers with pointer events: presses on the
// buttons a player would press, and a held finger that steers the hero's floating joystick. It
// never calls game code to win, collect or skip; it only reads the game's state to decide.
//
// A session: from the home it chooses the arena and mode and presses Play (a fresh install opens
// the first arena straight from the splash, as it does for a player), keeps the hero away from
// enemies while walking over loot, takes the first card of every card offer, watches the revive
// offer's ad when one is offered, goes through the end screen and, back at the home, writes the
// run's record. It plays the number of runs asked of the arena and mode asked, then reports itself
// finished.
//
// An arena the save has not opened yet is reached the way a player reaches it: the bot plays the
// latest arena it may play until it wins it (a win opens the next one), or pays the arena keys it
// has gathered for the next arena when they suffice, and so on up to the arena asked. Those runs
// on the way are recorded too; a way that makes no progress in a few runs stops the session.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/bot/RunRecord.h"
#include "app/bot/SceneList.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/input/ScriptedInput.h"
#include "engine/math/Vector.h"
#include "engine/nav/NavPath.h"

namespace engine {
class GameObject;
class Runtime;
class Selectable;
class TestAdPanel;
}  // namespace engine
namespace NorvoKit {
class ScriptableFloat;
}
class Award;
class AwardsManager;
class AwardsSelector;
class DroneSpawner;
class HomeScreen;
class Loot;
class SecondaryWeapon;

namespace bot {

enum class Mode { Waves, Endless, Timed };
const char* ModeName(Mode mode);
// "waves", "endless" or "timed"; false for anything else.
bool ParseMode(const std::string& text, Mode& out);

struct BotOptions {
    int runs = 1;
    int arena = 0;  // numbered from 1; 0 plays the arena the home has selected
    Mode mode = Mode::Waves;
    // A run that has not ended after this many frames is recorded "unfinished" and the session
    // stops: the bot is stuck somewhere a player would not be.
    int64_t maxFramesPerRun = 60LL * 60 * 30;
    // Runs in a row on the way to the arena asked that open nothing before the session stops.
    int wayTries = 5;
};

class Bot {
public:
    Bot(engine::Runtime& runtime, BotOptions options);
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // True once every run asked for was recorded, or the bot stopped on a problem.
    bool Finished() const { return finished_; }
    // Empty unless the bot stopped on a problem (an arena that is locked, a run stuck).
    const std::string& Problem() const { return problem_; }
    const std::vector<RunRecord>& Records() const { return records_; }
    // Called with each run's record as the bot arrives back at the home.
    std::function<void(const RunRecord&)> onRunRecorded;

private:
    enum class Phase { Launching, Home, Level, Leaving };

    void Think();
    void ThinkHome();
    void ThinkLevel();
    void ThinkLeaving();
    void FindLoot();
    void EnterLevel();
    void FinishRun(const std::string& outcome);
    // The arena asked (numbered from 1), fixed at the session's first look at a level or the home.
    int AskedArena() const { return askedArena_; }
    // True when the run in progress is one of the runs asked (the arena and mode asked), not one on
    // the way there.
    bool RunIsAsked() const;
    // Notes which secondary weapons have taken part in the run so far, from the weapons' own
    // state in the level.
    void NoteSecondaryWeapons();
    void Stop(const std::string& problem);
    // Listens to every card of the level's card service, so the record lists each card the run
    // takes, whatever gave it (a level-up offer, a chest, the extra card of an ad); and stops.
    void WatchCards(AwardsManager* manager);
    void UnwatchCards();

    // Presses a control through the event system (pointer down and up on its centre), letting go
    // of the joystick first; nothing more is pressed for a few frames after.
    void Press(engine::Selectable* control);
    // The first active, interactable control whose object has one of `names`, in that order,
    // leaving out the controls the bot gave up on in this run.
    engine::Selectable* FindControl(std::initializer_list<const char*> names) const;
    // The same, among the controls below `root` only (null: anywhere).
    engine::Selectable* FindControlUnder(const engine::Transform* root, std::initializer_list<const char*> names) const;
    // Presses a control that answers an offer or leads out of the end screen; one pressed again
    // and again to no effect (an ad that never comes) is given up for the rest of the run, so the
    // next answer (a Close, a No thanks) is tried.
    void Answer(engine::Selectable* control);
    void Steer();
    void ReleaseStick();
    engine::Vector3 ChooseDirection();
    // The way a player keeps to when the stick's direction runs into a wall of the walkable
    // ground (an obstacle, the arena's edge): along it instead of into it.
    engine::Vector3 AlongWalls(engine::Vector3 hero, engine::Vector3 want);
    // A hero that has not moved for a while although the stick is pushed is pinned (against an
    // obstacle the ground does not show, or by enemies): it steps aside for a moment, to one side
    // and then the other, before going its way again. Returns the direction to push now.
    engine::Vector3 Unstick(engine::Vector3 hero, engine::Vector3 want);
    // What the hero heads for; each keeps its own route over the navigation mesh.
    enum class Goal { Enemy, Loot, Centre, Count };
    // The way to `target`: towards the next corner of a route over the level's navigation mesh
    // (around obstacles), or straight at it on a level without a mesh or a route. Unit length,
    // or zero at the target.
    engine::Vector3 WayTo(Goal goal, engine::Vector3 hero, engine::Vector3 target);
    std::map<std::string, int> Currencies() const;
    float SavedNumber(const char* path) const;
    // A saved number read every frame, kept once found (data assets live as long as the process).
    float SavedNumber(engine::Handle<NorvoKit::ScriptableFloat>& kept, const char* path) const;

    engine::Runtime& runtime_;
    BotOptions options_;
    // What the bot looks at on the screen, kept between looks (see SceneList).
    mutable SceneList<engine::TestAdPanel> adPanels_;
    mutable SceneList<HomeScreen> homes_;
    mutable SceneList<AwardsSelector> cardMenus_;
    mutable SceneList<engine::Selectable> controls_;
    mutable SceneList<Loot> loot_;
    mutable SceneList<SecondaryWeapon> secondaryWeapons_;
    mutable SceneList<DroneSpawner> droneSpawners_;
    mutable engine::Handle<NorvoKit::ScriptableFloat> killsNumber_;
    mutable engine::Handle<NorvoKit::ScriptableFloat> heroLevelNumber_;
    engine::ScriptedInput script_;
    Phase phase_ = Phase::Launching;
    bool finished_ = false;
    std::string problem_;
    std::vector<RunRecord> records_;
    int askedArena_ = 0;
    int askedRuns_ = 0;      // runs of the arena and mode asked recorded so far
    int wayRuns_ = 0;        // runs in a row on the way that opened no arena
    int wayLatest_ = 0;      // the latest open arena when those runs began

    int64_t frame_ = 0;
    int64_t waitUntil_ = 0;  // no press before this frame
    int64_t pressingUntil_ = 0;  // a press's pointer is down until this frame
    bool fingerDown_ = false;
    engine::Vector2 anchor_;

    // The run in progress.
    RunRecord run_;
    int64_t runStartFrame_ = 0;
    double runStartWall_ = 0;
    float killsAtStart_ = 0;
    std::map<std::string, int> currenciesAtStart_;
    std::string levelScene_;
    engine::Vector3 arenaCentre_;
    bool heroPlaced_ = false;
    bool fromHome_ = false;     // started by the bot's press on the home (not a fresh install's first level)
    bool modeChecked_ = false;
    int playPresses_ = 0;
    int homeWaits_ = 0;
    int otherScreenFrames_ = 0;
    int64_t lastProgressFrame_ = 0;
    float lastKills_ = -1;
    int lastWave_ = 0;
    bool hunting_ = false;
    int64_t fingerDownFrame_ = 0;
    engine::Handle<Loot> lootTarget_;
    struct Route {
        engine::NavPath path;
        engine::Vector3 target;
        int64_t madeAt = -1;
    };
    Route routes_[static_cast<int>(Goal::Count)];
    // Whether the hero moves while the stick is pushed, looked at every so much game time.
    engine::Vector3 lastHero_;     // where the hero stood the frame before
    float walked_ = 0;             // how far it walked since the last look (back and forth alike)
    double stillClock_ = 0;        // game seconds since the last look
    int pinnedLooks_ = 0;          // looks in a row that found the hero pinned
    double escapeLeft_ = 0;        // game seconds left of a step aside
    engine::Vector3 escapeWay_;
    // The last slide along a wall, and the frame it was made in.
    engine::Vector3 slideWay_;
    int64_t slideFrame_ = -1000000;
    int lastRunState_ = 0;
    int64_t endedAtFrame_ = 0;
    // Answers pressed in a row on one control, and the controls given up in this run.
    engine::Handle<engine::Selectable> lastAnswer_;
    int answerRepeats_ = 0;
    std::vector<engine::Handle<engine::Selectable>> givenUp_;
    // Secondary weapons seen taking part in the run, by their place in the roster.
    std::map<int, std::string> secondaryUsed_;
    // The cards listened to for the record: cards are process-lived, so each listener is taken
    // off when the run ends.
    std::vector<std::pair<engine::Handle<Award>, engine::ListenerId>> cardListeners_;
};

}  // namespace bot
