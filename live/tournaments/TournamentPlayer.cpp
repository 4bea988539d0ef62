/*
 * Keeps one entrant's score and converts the entrant to and from JSON. UpdateProgress steps the
 * score by Rate and AddProgress by a given amount; both then raise the event with the whole score,
 * while Score keeps its fraction for ranking and saving. FromJson checks each member it reads, so
 * a caller gets a complete player or nothing.
 */
#include "live/tournaments/TournamentPlayer.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/data/JsonText.h"
#include "engine/text/Format.h"

TournamentPlayer::TournamentPlayer(std::string id, std::string name, int icon)
    : Id(std::move(id)), DisplayName(std::move(name)), Icon(icon) {}

TournamentPlayer::TournamentPlayer(std::string id, std::string name, int icon, float rate, float maxScore)
    : Id(std::move(id)), DisplayName(std::move(name)), Icon(icon), Rate(rate), MaxScore(maxScore) {}

void TournamentPlayer::UpdateProgress() {
    // The limit is tested before the step: with Rate 3 and MaxScore 10, a score of 9 goes to 12
    // and then stays there, raising no more events.
    if (Score < MaxScore) {
        Score += Rate;
        Raise();
    }
}

void TournamentPlayer::AddProgress(float val, bool limited) {
    Score += val;
    if (limited && Score > MaxScore) Score = MaxScore;
    // Raised even when the cap left the score as it was.
    Raise();
}

// The negated test below also catches NaN, which fails every comparison, before it can reach the
// cast.
int TournamentPlayer::GetScore() const {
    const float whole = std::floor(Score);
    // Held inside an int: a score is a kill count, never near the limits in play.
    if (!(whole > static_cast<float>(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
    // The int maximum rounds up to 2147483648 as a float, so equality must be caught here too.
    if (whole >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(whole);
}

int TournamentPlayer::CompareTo(const TournamentPlayer& other) const {
    // Fractions count: 10.7 ranks ahead of 10.2 although GetScore gives 10 for both.
    if (Score > other.Score) return -1;
    if (Score < other.Score) return 1;
    return 0;
}

std::string TournamentPlayer::ToString() const { return engine::Format("{0} : {1}", DisplayName, Score); }

std::string TournamentPlayer::ToJson() const {
    // The ordered type keeps members in insertion order; the plain one sorts them by key.
    nlohmann::ordered_json j;
    j["Id"] = Id;
    j["DisplayName"] = DisplayName;
    j["Icon"] = Icon;
    j["Score"] = Score;
    j["Rate"] = Rate;
    j["MaxScore"] = MaxScore;
    return j.dump();
}

std::optional<TournamentPlayer> TournamentPlayer::FromJson(std::string_view text, std::string& error) {
    nlohmann::json j;
    if (!engine::ParseJsonText(text, j, error, 4)) return std::nullopt;
    if (!j.is_object()) return error = "is not a JSON object", std::nullopt;
    auto text_of = [&](const char* key, std::string& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return error = std::string("has no text ") + key, false;
        out = it->get<std::string>();
        return true;
    };
    auto number_of = [&](const char* key, float& out) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number()) return error = std::string("has no number ") + key, false;
        // Read as a double so that 1e39, too large for a float, is refused before narrowing.
        const double v = it->get<double>();
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
            return error = std::string("has a number out of range for ") + key, false;
        out = static_cast<float>(v);
        return true;
    };
    TournamentPlayer p("", "", 0);
    if (!text_of("Id", p.Id) || !text_of("DisplayName", p.DisplayName)) return std::nullopt;
    if (p.Id.empty()) return error = "has an empty Id", std::nullopt;
    auto icon = j.find("Icon");
    if (icon == j.end() || !icon->is_number_integer()) return error = "has no whole number Icon", std::nullopt;
    // Read wide so that 3000000000 fails the range check instead of being cut to an int.
    const auto iconValue = icon->get<long long>();
    if (iconValue < 0 || iconValue > std::numeric_limits<int>::max()) return error = "has an Icon out of range", std::nullopt;
    p.Icon = static_cast<int>(iconValue);
    // Stops at the first failure, so the error names the first bad member in this order.
    if (!number_of("Score", p.Score) || !number_of("Rate", p.Rate) || !number_of("MaxScore", p.MaxScore))
        return std::nullopt;
    return p;
}
