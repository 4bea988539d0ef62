/*
 * Runs one kill race at a time between the player and generated bots, and keeps it across
 * restarts. InitTournament fixes the target numbers, restores or creates players and ranking, and
 * applies the time away, in that order, since each step reads what the ones before it left. While
 * the race is on, Update runs the clock and steps the bots, kills feed the player's score, and
 * score changes come back through OnPlayerProgressUpdate, which reorders the ranking and counts
 * finishers. The race ends when time runs out or enough players reach the target.
 */
#include "live/tournaments/TournamentHandler.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "kit/core/GameReset.h"
#include "services/clock/UtcTimeText.h"

engine::Handle<TournamentHandler> TournamentHandler::Instance;
std::function<std::chrono::system_clock::time_point()> TournamentHandler::clock;

namespace {

using engine::PlayerPrefs;

// The non-empty parts of `text` between "|".
std::vector<std::string> SplitRecord(const std::string& text) {
    // Save ends each item with the separator, so "a|b|" gives a and b, and the empty piece after
    // the last bar is dropped. An item must therefore not contain the bar itself.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('|', start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) parts.push_back(std::move(part));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::chrono::system_clock::time_point TournamentHandler::Now() {
    return clock ? clock() : std::chrono::system_clock::now();
}

void TournamentHandler::Awake() {
    Instance = engine::Handle<TournamentHandler>(this);
    Load();
}

void TournamentHandler::OnEnable() {
    focusListener_ = engine::Application::focusChanged.AddListener(this, &TournamentHandler::OnFocusChanged);
    pauseListener_ = engine::Application::pauseChanged.AddListener(this, &TournamentHandler::OnPauseChanged);
    quitListener_ = engine::Application::quitting.AddListener(this, &TournamentHandler::OnQuitting);
    resetListener_ = NorvoKit::GameReset::OnGameReset.AddListener(this, &TournamentHandler::OnGameReset);
}

void TournamentHandler::OnDisable() {
    engine::Application::focusChanged.RemoveListener(focusListener_);
    engine::Application::pauseChanged.RemoveListener(pauseListener_);
    engine::Application::quitting.RemoveListener(quitListener_);
    NorvoKit::GameReset::OnGameReset.RemoveListener(resetListener_);
    focusListener_ = pauseListener_ = quitListener_ = resetListener_ = 0;
}

void TournamentHandler::Start() { InitTournament(); }

void TournamentHandler::Load() { difficultyLvl = PlayerPrefs::GetInt(prefs_level, 0); }

TournamentHandler::PlayerPtr TournamentHandler::FindPlayer(const std::string& id) const {
    for (const PlayerPtr& p : players)
        if (p->Id == id) return p;
    return nullptr;
}

void TournamentHandler::InitTournament() {
    const TournamentDataPool* pool = tournamentDataPool.Get();
    if (!pool) engine::Log::Error("TournamentHandler: no tournament pool; the tournament has no target or prizes.", GetGameObject());
    // Comes before the players are built: ReadSavedPlayers measures scores against this target,
    // and BuildNewPlayers scales the bots by target and duration.
    currTournament = pool ? TournamentData(*pool, difficultyLvl) : TournamentData();

    int saved = PlayerPrefs::GetInt(prefs_state, 0);
    if (saved < 0 || saved > 2) {
        engine::Log::Warning("TournamentHandler: the saved state " + std::to_string(saved) + " is unknown; Ready is used.",
                             GetGameObject());
        saved = 0;
    }
    // Must be set before BuildPlayers, since ReadSavedPlayers attaches no listeners to a Complete
    // tournament. StateChanged therefore fires while the players are still those of the previous
    // set-up, or none.
    SetState(static_cast<TournamentStates>(saved));

    recordFault_.clear();
    BuildPlayers();
    BuildRankings();
    if (!recordFault_.empty()) {
        // A record that does not read cannot be resumed: a new tournament at the saved level.
        engine::Log::Warning("TournamentHandler: " + recordFault_ + "; a new tournament starts at level " +
                                 std::to_string(difficultyLvl) + ".",
                             GetGameObject());
        recordFault_.clear();
        // Deleting the keys is what sends the second BuildPlayers and BuildRankings down the
        // new-tournament path; the level key survives, so the difficulty reached is kept.
        ResetData();
        SetState(TournamentStates::Ready);
        BuildPlayers();
        BuildRankings();
    }

    if (PlayerPrefs::HasKey(prefs_lastTime)) {
        timer = PlayerPrefs::GetFloat(prefs_lastTimer, currTournament.GetDuration());
        LoadTime();
    } else {
        timer = currTournament.GetDuration();
    }
    ticker = 0;
    initialized_ = true;
    Save();
    TournamentCreated.Invoke();
}

void TournamentHandler::Listen(const PlayerPtr& p) {
    StopListening(p->Id);
    progressListeners_[p->Id] = p->ProgressUpdated.AddListener(this, &TournamentHandler::OnPlayerProgressUpdate);
}

void TournamentHandler::StopListening(const std::string& id) {
    auto it = progressListeners_.find(id);
    if (it == progressListeners_.end()) return;
    // The event is reached through the players list, so listeners must be dropped while the player
    // is still in it; BuildPlayers clears the list only after DropAllListeners.
    if (PlayerPtr p = FindPlayer(id)) p->ProgressUpdated.RemoveListener(it->second);
    progressListeners_.erase(it);
}

void TournamentHandler::ListenToKills() {
    StopListeningToKills();
    if (NorvoKit::ScriptableFloat* kills = monstersKilled.Get())
        killsListener_ = kills->OnAdd.AddListener(this, &TournamentHandler::OnMainPlayerProgress);
}

void TournamentHandler::StopListeningToKills() {
    if (killsListener_ != 0)
        if (NorvoKit::ScriptableFloat* kills = monstersKilled.Get()) kills->OnAdd.RemoveListener(killsListener_);
    killsListener_ = 0;
}

void TournamentHandler::DropAllListeners() {
    for (const auto& [id, listener] : progressListeners_)
        if (PlayerPtr p = FindPlayer(id)) p->ProgressUpdated.RemoveListener(listener);
    progressListeners_.clear();
    StopListeningToKills();
}

void TournamentHandler::BuildPlayers() {
    DropAllListeners();
    players.clear();
    activeBots.clear();
    achievedRequirements = 0;
    if (PlayerPrefs::HasKey(prefs_players)) {
        std::string why;
        if (ReadSavedPlayers(PlayerPrefs::GetString(prefs_players, ""), why)) return;
        recordFault_ = "the saved players (\"" + prefs_players + "\") do not read: " + why;
        DropAllListeners();
        players.clear();
        activeBots.clear();
        achievedRequirements = 0;
        return;
    }
    BuildNewPlayers();
}

// Works in two passes: the first parses the records and stops at the first bad or repeated one,
// the second counts finishers and attaches listeners. A fault therefore leaves no listener behind,
// and finishers are counted afresh from the scores instead of being stored.
bool TournamentHandler::ReadSavedPlayers(const std::string& text, std::string& why) {
    const int target = currTournament.GetTargetKills();
    // A finished tournament listens to nothing: no kills, no progress, no bot steps.
    const bool listening = currState != TournamentStates::Complete;
    std::vector<std::string> parts = SplitRecord(text);
    std::set<std::string> ids;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string error;
        std::optional<TournamentPlayer> read = TournamentPlayer::FromJson(parts[i], error);
        if (!read) return why = "player " + std::to_string(i + 1) + " " + error, false;
        if (!ids.insert(read->Id).second) return why = "the id " + read->Id + " stands twice", false;
        players.push_back(std::make_shared<TournamentPlayer>(std::move(*read)));
    }
    if (!ids.count(kPlayerId)) return why = "the player's own record is missing", false;
    for (const PlayerPtr& p : players) {
        const bool reached = p->GetScore() >= target;
        if (reached) ++achievedRequirements;
        if (!listening) continue;
        Listen(p);
        if (p->Id == kPlayerId) {
            // A player already at the target gets no further input: no kills for the main player,
            // no place among the active bots for a bot.
            if (!reached) ListenToKills();
        } else if (!reached) {
            activeBots.push_back(p);
        }
    }
    return true;
}

void TournamentHandler::BuildNewPlayers() {
    TournamentIdGenerator* gen = identityGenerator.Get();
    if (!gen) engine::Log::Error("TournamentHandler: no identity generator; bots get no names or pace.", GetGameObject());
    auto you = std::make_shared<TournamentPlayer>(kPlayerId, "You", gen ? gen->GetRandomIconIndex() : 0);
    players.push_back(you);
    Listen(you);
    // Kills are listened to from Ready on, but OnMainPlayerProgress drops them until the
    // tournament is OnGoing.
    ListenToKills();

    const int rowCount = gen ? gen->GetBotPropertiesCount() : 0;
    std::vector<int> rows;
    // Deals one pace row per bot, repeating the last row when the rows run out: five bots and
    // three rows give 0, 1, 2, 2, 2.
    for (int i = 0; i < playerBots; ++i) rows.push_back(rowCount > 0 ? std::min(i, rowCount - 1) : 0);
    const int target = currTournament.GetTargetKills();
    const float duration = currTournament.GetDuration();
    for (int j = 1; j <= playerBots; ++j) {
        // Drawing a row and removing it spreads the rows over the bots in random order while using
        // each entry exactly once.
        const size_t at = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(rows.size())));
        const int row = rows[at];
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at));
        const float maxScore = gen ? gen->GetRandomBotProgress(row, target) : 0;
        const float botDuration = gen ? gen->GetRandomBotDuration(row, duration) : 0;
        // Progress per second: a final score of 120 over 2400 seconds gives 0.05. A zero duration
        // gives rate 0 instead of a division by zero.
        const float rate = botDuration > 0 ? maxScore / botDuration : 0;
        const std::string name = gen ? gen->Generate() : "Bot " + std::to_string(j);
        const int icon = gen ? gen->GetRandomIconIndex() : 0;
        auto bot = std::make_shared<TournamentPlayer>(engine::Format("BOT-{0}", j), name, icon, rate, maxScore);
        players.push_back(bot);
        Listen(bot);
        activeBots.push_back(bot);
    }
}

void TournamentHandler::BuildRankings() {
    ranks.clear();
    if (!recordFault_.empty()) return;
    if (PlayerPrefs::HasKey(prefs_ranks)) {
        std::string why;
        if (!ReadSavedRanking(PlayerPrefs::GetString(prefs_ranks, ""), why))
            recordFault_ = "the saved ranking (\"" + prefs_ranks + "\") does not read: " + why;
        return;
    }
    // A new race starts in list order with the player first, so rank alone proves nothing yet;
    // MainPlayerWon also asks for a score above zero.
    ranks = players;
}

bool TournamentHandler::ReadSavedRanking(const std::string& text, std::string& why) {
    std::set<std::string> seen;
    for (const std::string& id : SplitRecord(text)) {
        PlayerPtr p = FindPlayer(id);
        if (!p) return ranks.clear(), why = "it names " + id + ", who does not play", false;
        if (!seen.insert(id).second) return ranks.clear(), why = id + " stands twice", false;
        ranks.push_back(p);
    }
    // Each ranked id is known and unique by now, so equal sizes mean that every player is ranked
    // exactly once.
    if (ranks.size() != players.size()) return ranks.clear(), why = "a player is missing from it", false;
    return true;
}

void TournamentHandler::Update() {
    if (currState != TournamentStates::OnGoing) return;
    const float dt = engine::Time::DeltaTime();
    timer -= dt;
    ticker += dt;
    if (timer <= 0) {
        EndTournament();
        return;  // the bots stop with the clock
    }
    if (ticker >= 1) {
        ticker = 0;
        // A copy: a bot that reaches the target leaves the active list during its step.
        const std::vector<PlayerPtr> stepping = activeBots;
        for (const PlayerPtr& bot : stepping) {
            // A step can end the tournament through OnPlayerProgressUpdate, and the copy still
            // holds the bots that have not moved.
            if (currState != TournamentStates::OnGoing) break;
            bot->UpdateProgress();
        }
    }
}

void TournamentHandler::StartTournament() {
    if (currState != TournamentStates::Ready) return;
    SetState(TournamentStates::OnGoing);
    Save();
    TournamentStarted.Invoke();
}

// Reached from the clock, from the last needed finisher or from outside. The state check lets only
// the first call through, so the level rises at most once per tournament.
void TournamentHandler::EndTournament() {
    if (currState != TournamentStates::OnGoing) return;
    SetState(TournamentStates::Complete);
    DropAllListeners();
    activeBots.clear();
    if (MainPlayerWon()) {
        // Only the next InitTournament uses the raised level; currTournament keeps the numbers and
        // prizes that were played for.
        ++difficultyLvl;
        PlayerPrefs::SetInt(prefs_level, difficultyLvl);
    }
    // Saved with the raised level, so a restart finds the tournament complete and raises nothing again.
    Save();
    TournamentCompleted.Invoke();
}

// Sets the rank even when it returns false: with three prize lists, rank 4 reports 4 and no win. A
// rank of 0 means the player is not ranked.
bool TournamentHandler::MainPlayerWon(int& rank) const {
    rank = 0;
    for (size_t i = 0; i < ranks.size(); ++i)
        if (ranks[i]->Id == kPlayerId) {
            rank = static_cast<int>(i) + 1;
            if (ranks[i]->GetScore() <= 0) return false;
            return rank <= static_cast<int>(currTournament.GetPrizes().size());
        }
    return false;
}

// Clears the stored tournament only: the level stays, and the players, state and timer in memory
// remain until InitTournament runs.
void TournamentHandler::ResetData() {
    PlayerPrefs::DeleteKey(prefs_lastTime);
    PlayerPrefs::DeleteKey(prefs_lastTimer);
    PlayerPrefs::DeleteKey(prefs_players);
    PlayerPrefs::DeleteKey(prefs_ranks);
    PlayerPrefs::SetInt(prefs_state, 0);
}

void TournamentHandler::ResetAndReInit() {
    ResetData();
    InitTournament();
}

void TournamentHandler::SetState(TournamentStates state) {
    currState = state;
    StateChanged.Invoke(state);
}

void TournamentHandler::Save() {
    PlayerPrefs::SetInt(prefs_level, difficultyLvl);
    PlayerPrefs::SetInt(prefs_state, static_cast<int>(currState));
    // Ready stores no clock or players, so a tournament not yet started loses no time while the
    // game is closed, and its bots are generated anew at the next launch.
    if (currState == TournamentStates::Ready) return;
    PlayerPrefs::SetString(prefs_lastTime, UtcTimeText::Write(Now()));
    PlayerPrefs::SetFloat(prefs_lastTimer, timer);
    std::string pls, rnk;
    for (const PlayerPtr& p : players) pls += p->ToJson() + "|";
    for (const PlayerPtr& p : ranks) rnk += p->Id + "|";
    PlayerPrefs::SetString(prefs_players, pls);
    PlayerPrefs::SetString(prefs_ranks, rnk);
}

void TournamentHandler::LoadTime() {
    if (!PlayerPrefs::HasKey(prefs_lastTime)) return;
    const float savedTimer = PlayerPrefs::GetFloat(prefs_lastTimer, timer);
    if (currState == TournamentStates::Complete) return;  // a finished tournament's clock stands
    const std::string text = PlayerPrefs::GetString(prefs_lastTime, "");
    std::optional<UtcTimeText::TimePoint> then = UtcTimeText::Read(text);
    if (!then) {
        engine::Log::Warning("TournamentHandler: the saved time \"" + text + "\" does not read; no time away is applied.",
                             GetGameObject());
        return;
    }
    // A clock moved back gives no time away, never time back.
    const double elapsed = std::max(0.0, std::chrono::duration<double>(Now() - *then).count());
    // The frames since that save already ran part of it (a window that kept running unfocused).
    const double alreadyRun = std::max(0.0, static_cast<double>(savedTimer) - static_cast<double>(timer));
    // With 600 seconds saved, 50 elapsed and the timer already at 580, 20 have run and 30 are
    // away, leaving 550. A second call at the same moment finds 50 already run and takes nothing,
    // so repeated calls do not charge twice.
    const double away = std::max(0.0, elapsed - alreadyRun);
    if (away <= 0) return;
    timer = static_cast<float>(static_cast<double>(timer) - away);
    // A copy: a bot reaching the target leaves the active list as its progress is reported.
    const std::vector<PlayerPtr> away_bots = activeBots;
    // Thirty seconds away at a rate of 0.05 add 1.5. The timer may be below zero by now; the next
    // Update then ends the tournament.
    for (const PlayerPtr& bot : away_bots) bot->AddProgress(static_cast<float>(away * bot->Rate), true);
}

void TournamentHandler::OnPlayerProgressUpdate(std::string id, int progress) {
    PlayerPtr p = FindPlayer(id);
    if (!p) return;
    auto it = std::find(ranks.begin(), ranks.end(), p);
    if (it == ranks.end()) return;
    // Only the mover's place can have changed, so it climbs past lower scores one at a time: with
    // 10, 8 and 7 ranked, the last one reaching 9 passes 8 and stops behind 10.
    size_t i = static_cast<size_t>(it - ranks.begin());
    // Strictly more to pass: of two equal scores the one that got there first stays ahead.
    while (i >= 1 && ranks[i - 1]->GetScore() < progress) {
        std::swap(ranks[i - 1], ranks[i]);
        --i;
    }
    if (progress >= currTournament.GetTargetKills()) {
        ++achievedRequirements;
        // Without this, a further score change would count the same player as a finisher again.
        StopListening(id);
        if (id == kPlayerId) StopListeningToKills();
        activeBots.erase(std::remove(activeBots.begin(), activeBots.end(), p), activeBots.end());
        // As many finishers as there are prize lists end the race early: with three lists, the
        // third player to reach the target does it.
        if (achievedRequirements >= static_cast<int>(currTournament.GetPrizes().size())) EndTournament();
    }
}

void TournamentHandler::OnMainPlayerProgress(int addedProgress) {
    if (currState != TournamentStates::OnGoing) return;
    if (PlayerPtr you = FindPlayer(kPlayerId)) you->AddProgress(static_cast<float>(addedProgress), false);
}

void TournamentHandler::OnFocusChanged(bool hasFocus) {
    // Before InitTournament has run, a save would replace the stored state with one that was never
    // read.
    if (!initialized_) return;
    // Time away is applied before the save, which overwrites the stored time it is measured from.
    if (hasFocus) LoadTime();
    Save();
}

void TournamentHandler::OnPauseChanged(bool paused) {
    if (initialized_ && paused) Save();
}

void TournamentHandler::OnGameReset() {
    // Every key is gone: the level from 0 and a new tournament to join.
    Load();
    if (initialized_) InitTournament();
}

void TournamentHandler::OnQuitting() {
    if (initialized_) Save();
}

ENGINE_REGISTER(TournamentHandler) {
    // Save writes these numbers as the state, so changing them would change the meaning of stored
    // tournaments.
    engine::Registry::DefineEnum<TournamentStates>("TournamentStates", {{"Ready", 0}, {"OnGoing", 1}, {"Complete", 2}});
    using T = TournamentHandler;
    type.Name("TournamentHandler")
        .Base<engine::Component>()
        .Field("tournamentDataPool", &T::tournamentDataPool, "the pool")
        .Field("identityGenerator", &T::identityGenerator, "names, icons and bot paces")
        .Field("monstersKilled", &T::monstersKilled, "the lifetime kills number; each add counts for the player")
        .Field("playerBots", &T::playerBots, "number of bots")
        .Event("TournamentCreated", &T::TournamentCreated)
        .Event("TournamentStarted", &T::TournamentStarted)
        .Event("TournamentCompleted", &T::TournamentCompleted)
        .Event("StateChanged", &T::StateChanged)
        .Method("InitTournament", &T::InitTournament)
        .Method("StartTournament", &T::StartTournament)
        .Method("EndTournament", &T::EndTournament)
        .Method("ResetData", &T::ResetData)
        .Method("ResetAndReInit", &T::ResetAndReInit)
        .Method("Save", &T::Save)
        .Method("LoadTime", &T::LoadTime)
        .Method("Load", &T::Load);
}
