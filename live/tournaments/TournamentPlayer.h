#pragma once
// One entrant of a tournament: the player ("PLAYER", shown as "You") or a generated bot
// ("BOT-1".. "BOT-4") with its name, avatar icon, score and, for a bot, its pace: the score it
// gains per second and the score at which it stops. Every change raises ProgressUpdated with the
// id and the whole score, which the ranking and the screen's rows follow.
// Saved as a JSON object of Id, DisplayName, Icon, Score, Rate and MaxScore, in that order.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

class TournamentPlayer {
public:
    std::string Id;
    std::string DisplayName;
    int Icon = 0;
    float Score = 0;
    float Rate = 0;      // a bot's score per second; 0 for the player
    float MaxScore = 0;  // where a bot stops; 0 for the player
    engine::Event<std::string, int> ProgressUpdated;

    TournamentPlayer(std::string id, std::string name, int icon);
    TournamentPlayer(std::string id, std::string name, int icon, float rate, float maxScore);

    // A bot's one-second step: below MaxScore it gains Rate (and may end above MaxScore).
    void UpdateProgress();
    // Adds `val`, held at MaxScore when `limited`.
    void AddProgress(float val, bool limited);
    // The whole score (rounded down).
    int GetScore() const;
    const std::string& GetId() const { return Id; }
    const std::string& GetDisplayName() const { return DisplayName; }
    int GetIcon() const { return Icon; }
    float GetRate() const { return Rate; }
    // Orders by score, highest first (negative when this one is ahead).
    int CompareTo(const TournamentPlayer& other) const;
    // "<name> : <score>".
    std::string ToString() const;

    // The saved form.
    std::string ToJson() const;
    // A player read from its saved form; nothing, with `error` set, when it does not read (not
    // JSON, a member missing or of the wrong kind, a number that is not finite, an empty id).
    static std::optional<TournamentPlayer> FromJson(std::string_view text, std::string& error);

private:
    void Raise() { ProgressUpdated.Invoke(Id, GetScore()); }
};
