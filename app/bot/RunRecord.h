#pragma once
// RunRecord: what the bot writes about one run, as one summary line for people and as one JSON
// line for scripts (bot-runs.jsonl in the save folder). Every field but the wall time follows from
// the seed, the data and the flags, so two runs with one seed give the same record apart from it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bot {

struct RunRecord {
    int arena = 0;                 // numbered from 1, as the home shows arenas
    std::string mode;              // "waves", "endless" or "timed": what the level ran
    std::string outcome;           // "won", "lost", "quit", or "unfinished" when the bot gave up
    int wavesReached = 0;          // the wave number last shown (0 in timed arenas)
    int kills = 0;
    double gameSeconds = 0;        // scaled game time spent in the level
    int heroLevel = 0;             // the in-level experience level reached
    std::map<std::string, int> loot;  // currency name -> amount gained over the run
    std::vector<std::string> cards;   // the cards taken, in order
    std::vector<std::string> secondaryWeapons;  // secondary weapons that fired during the run
    int revives = 0;
    int64_t frames = 0;            // frames from leaving the home to arriving back
    double wallSeconds = 0;

    // "arena 1 waves: lost at wave 4, 37 kills, 95.2 s, hero level 3, ..." on one line.
    std::string SummaryLine() const;
    // The same fields as one JSON object on one line, keys in a fixed order.
    std::string JsonLine() const;
    // The JSON line without the wall time: what two runs with one seed must share byte for byte.
    std::string DeterministicJsonLine() const;
};

}  // namespace bot
