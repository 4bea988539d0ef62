#pragma once
// The identity and pace of a tournament's generated opponents (bots): a display name built from
// word tables with optional gamer-style decorations (digits for capitals, a filler word in front,
// a flair pair around it), an icon, and per bot slot the ranges from which the tournament handler
// draws how far each bot gets (a fraction of the kill target) and how long it takes (a fraction
// of the tournament's duration). The ranking rows take their icons from it too.
// Every random draw comes from the game's one seeded source.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

class TournamentIdGenerator : public engine::Component {
public:
    // One bot slot's pace ranges.
    struct BotProperties {
        float MinProgress = 0;  // final score as a fraction of the kill target
        float MaxProgress = 0;
        float MinDuration = 0;  // time to get there as a fraction of the tournament's duration
        float MaxDuration = 0;
    };

    static engine::Handle<TournamentIdGenerator> Instance;

    bool usePrefixes = false;
    int maxNameLength = 6;  // name words this long or longer are dropped at creation
    float leetProbability = 0.25f;
    float flairProbability = 0.3f;
    float fillerProbability = 0.5f;
    std::vector<std::string> icons;  // sprites; a player's Icon is an index into them
    std::vector<BotProperties> bots;
    std::vector<std::string> prefixes;
    std::vector<std::string> names;
    std::vector<std::string> flairs_start;
    std::vector<std::string> flairs_end;
    std::vector<std::pair<std::string, std::string>> leet;  // in replacement order

    // The word tables and decorations as the game ships them.
    TournamentIdGenerator();

    // Publishes the instance and keeps the name words shorter than maxNameLength.
    void Awake() override;

    // A new display name.
    std::string Generate();
    // `str`, or, at leetProbability, `str` with the capitals of `leet` turned into digits.
    std::string AddLeetSpeak(const std::string& str);
    // A random index into icons (0 when there are none).
    int GetRandomIconIndex();
    std::string GetRandomIcon();
    // The icon at `index`; empty below 0 or beyond the list.
    std::string GetIcon(int index) const;
    int GetBotPropertiesCount() const { return static_cast<int>(bots.size()); }
    // Row `botIndex`, or the last row beyond the list (an empty row without rows).
    BotProperties GetBotProperties(int botIndex) const;
    // A uniform draw in the row's progress range times the target.
    float GetRandomBotProgress(int botIndex, int targetProgress);
    // A uniform draw in the row's duration range times the duration.
    float GetRandomBotDuration(int botIndex, float targetDuration);
    // Draws both for the row and returns progress / duration, logging the figures.
    float CalcRandomBotRate(int botIndex, int targetProgress, float targetDuration);
    // Logs three names between two rules (a designer's test hook).
    void DebugGenerate();

    // The fillers put in front of a short name: the prefixes under 5 characters, then "The".
    std::vector<std::string> FillerCandidates() const;
};
