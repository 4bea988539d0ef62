#pragma once
// TournamentHandler: runs the tournament. It builds the current tournament from the pool at the
// player's difficulty level, makes the player's record and the generated bots with their names,
// icons and scripted pace, keeps the ranking, counts the player's kills from the lifetime kills
// number while the tournament is on, steps the bots once a second of game time and across time
// away, ends the tournament when time runs out or as many players as there are prize placements
// have reached the kill target, raises the difficulty after a win and saves everything.
// It lives once per process among the global managers; the tournament screen sits on its object.
//
// States: Ready (built, not joined) -> StartTournament -> OnGoing (kills count, bots step, the
// clock runs) -> time out or enough finishers -> Complete (listeners dropped, difficulty raised
// on a win) -> ResetAndReInit -> Ready with a new tournament.
//
// Saved keys: "Tour_lvl" (int), "Tour_state" (int), and outside Ready "Tour_lastTime" (the save's
// moment as UtcTimeText, so a change of the device's language or zone never breaks it),
// "Tour_lastTimer" (float seconds left), "Tour_pls" (each player's JSON followed by "|", the
// player first) and "Tour_rnk" (ids followed by "|", first place first). A record that does not
// read starts a new tournament at the saved level, with a warning.
//
// Time away is applied at start-up and on focus gain (then saved, so it is never applied twice);
// a Complete tournament gets none and listens to nothing, so nobody overtakes after the end.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "kit/core/ScriptableFloat.h"
#include "live/tournaments/TournamentDataPool.h"
#include "live/tournaments/TournamentIdGenerator.h"
#include "live/tournaments/TournamentPlayer.h"

enum class TournamentStates : int { Ready = 0, OnGoing = 1, Complete = 2 };

class TournamentHandler : public engine::Component {
public:
    using PlayerPtr = std::shared_ptr<TournamentPlayer>;
    using StateEvent = engine::Event<TournamentStates>;

    static engine::Handle<TournamentHandler> Instance;
    static constexpr const char* kPlayerId = "PLAYER";

    engine::Handle<TournamentDataPool> tournamentDataPool;
    engine::Handle<TournamentIdGenerator> identityGenerator;
    engine::Handle<NorvoKit::ScriptableFloat> monstersKilled;
    TournamentData currTournament;
    TournamentStates currState = TournamentStates::Ready;
    int playerBots = 4;
    int difficultyLvl = 0;
    float timer = 0;
    float ticker = 0;
    int achievedRequirements = 0;
    std::vector<PlayerPtr> players;  // in insertion order: the player first, then the bots by number
    std::vector<PlayerPtr> activeBots;
    std::vector<PlayerPtr> ranks;
    std::string prefs_level = "Tour_lvl";
    std::string prefs_state = "Tour_state";
    std::string prefs_players = "Tour_pls";
    std::string prefs_ranks = "Tour_rnk";
    std::string prefs_lastTime = "Tour_lastTime";
    std::string prefs_lastTimer = "Tour_lastTimer";

    engine::Event<> TournamentCreated;
    engine::Event<> TournamentStarted;
    engine::Event<> TournamentCompleted;
    StateEvent StateChanged;

    // The device clock (UTC); tests replace it (null: the system clock).
    static std::function<std::chrono::system_clock::time_point()> clock;

    // Publishes the instance and reads the difficulty level.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Builds the tournament.
    void Start() override;
    // The clock and the bots, while OnGoing.
    void Update() override;

    void InitTournament();
    // Re-reads the difficulty level.
    void Load();
    // The player joins.
    void StartTournament();
    // Ends an OnGoing tournament (nothing in any other state).
    void EndTournament();
    // The player's ranking position (1-based, 0 when absent) in `rank`; true when the player has
    // at least one kill and a placement with prizes.
    bool MainPlayerWon(int& rank) const;
    bool MainPlayerWon() const {
        int rank = 0;
        return MainPlayerWon(rank);
    }
    // Deletes the saved record and writes state Ready; the level stays.
    void ResetData();
    // The next tournament.
    void ResetAndReInit();
    void SetState(TournamentStates state);
    void Save();
    // Applies the time away since the last save (nothing in Complete or without a save time).
    void LoadTime();
    void BuildPlayers();
    void BuildRankings();
    void OnPlayerProgressUpdate(std::string id, int progress);
    void OnMainPlayerProgress(int addedProgress);

    const TournamentData& GetTournamentData() const { return currTournament; }
    const std::vector<PlayerPtr>& GetPlayers() const { return players; }
    const std::vector<PlayerPtr>& GetRankedPlayers() const { return ranks; }
    TournamentStates GetState() const { return currState; }
    float GetTimer() const { return timer; }
    PlayerPtr FindPlayer(const std::string& id) const;

private:
    static std::chrono::system_clock::time_point Now();
    void Listen(const PlayerPtr& p);
    void StopListening(const std::string& id);
    void ListenToKills();
    void StopListeningToKills();
    void DropAllListeners();
    // Reads the saved players; false (with `why`) when the record does not read.
    bool ReadSavedPlayers(const std::string& text, std::string& why);
    void BuildNewPlayers();
    // Reads the saved ranking; false (with `why`) when it does not name every player once.
    bool ReadSavedRanking(const std::string& text, std::string& why);
    void OnFocusChanged(bool hasFocus);
    void OnPauseChanged(bool paused);
    void OnQuitting();
    void OnGameReset();

    std::map<std::string, engine::ListenerId> progressListeners_;
    engine::ListenerId killsListener_ = 0;
    engine::ListenerId focusListener_ = 0, pauseListener_ = 0, quitListener_ = 0, resetListener_ = 0;
    bool initialized_ = false;
    std::string recordFault_;  // why the saved record did not read, while a tournament is built
};
