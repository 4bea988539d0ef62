/*
 * Turns one RunRecord into text in two forms that read the same fields. The summary line is built
 * by hand with Fixed and Joined, while both JSON lines go through ToJson, so a field added there
 * reaches both. Only the wall time depends on which JSON line is asked for. Nothing here changes
 * the record or keeps state.
 */
#include "app/bot/RunRecord.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace bot {

namespace {

std::string Fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string Joined(const std::vector<std::string>& items) {
    if (items.empty()) return "none";
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

nlohmann::ordered_json ToJson(const RunRecord& r, bool withWallTime) {
    // The ordered type keeps keys in insertion order, so moving an assignment below changes the
    // output bytes.
    nlohmann::ordered_json j;
    j["arena"] = r.arena;
    j["mode"] = r.mode;
    j["outcome"] = r.outcome;
    j["waves"] = r.wavesReached;
    j["kills"] = r.kills;
    // Rounded to the millisecond so the line does not carry float noise.
    j["game_time"] = static_cast<double>(static_cast<int64_t>(r.gameSeconds * 1000 + 0.5)) / 1000;
    j["hero_level"] = r.heroLevel;
    // Made an object explicitly, so a run without loot writes {} rather than null. Zero amounts
    // are kept here, unlike in the summary line.
    nlohmann::ordered_json loot = nlohmann::ordered_json::object();
    for (const auto& [name, amount] : r.loot) loot[name] = amount;
    j["loot"] = loot;
    j["cards"] = r.cards;
    j["secondary_weapons"] = r.secondaryWeapons;
    j["revives"] = r.revives;
    j["frames"] = r.frames;
    if (withWallTime) j["wall_time"] = static_cast<double>(static_cast<int64_t>(r.wallSeconds * 1000 + 0.5)) / 1000;
    return j;
}

}  // namespace

std::string RunRecord::SummaryLine() const {
    std::string line = "arena " + std::to_string(arena) + " " + mode + ": " + outcome;
    if (mode != "timed") line += " at wave " + std::to_string(wavesReached);
    line += ", " + std::to_string(kills) + " kills, " + Fixed(gameSeconds, 1) + " s of game, hero level " +
            std::to_string(heroLevel) + ", loot ";
    std::string lootText;
    // Zero amounts are skipped: gold 12 and gems 0 give "gold=12", and all zeros end as "none".
    for (const auto& [name, amount] : loot)
        if (amount != 0) lootText += (lootText.empty() ? "" : ",") + name + "=" + std::to_string(amount);
    line += lootText.empty() ? "none" : lootText;
    line += ", cards " + Joined(cards) + ", secondary " + Joined(secondaryWeapons) + ", revives " +
            std::to_string(revives) + ", " + std::to_string(frames) + " frames, " + Fixed(wallSeconds, 2) +
            " s wall";
    return line;
}

std::string RunRecord::JsonLine() const { return ToJson(*this, true).dump(); }

std::string RunRecord::DeterministicJsonLine() const { return ToJson(*this, false).dump(); }

}  // namespace bot
