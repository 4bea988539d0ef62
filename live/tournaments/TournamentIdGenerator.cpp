/*
 * Makes the display names, icons and pace figures of the tournament's bots. Awake publishes the
 * instance and trims the word table once, and the later calls draw from what is left. Generate
 * builds a name in a fixed order: optional prefix, name word, filler in front, flair around the
 * whole. The bot methods pick a row by slot number, draw a share of the target and a share of the
 * duration, and divide one by the other to get a rate. Empty tables and lists give empty text,
 * index 0 or a rate of 0 instead of an error.
 */
#include "live/tournaments/TournamentIdGenerator.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/text/Format.h"

// Stays empty until Awake runs, so users of the instance have to check the handle first.
engine::Handle<TournamentIdGenerator> TournamentIdGenerator::Instance;

namespace {

// A uniform pick from a list; empty text for an empty one.
const std::string& Pick(const std::vector<std::string>& list) {
    // Static because the function returns a reference: a local string would be gone by the time
    // the caller reads it.
    static const std::string none;
    if (list.empty()) return none;
    // The upper bound must be exclusive: with 3 words the index has to be 0, 1 or 2.
    return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

// Every occurrence of `from` in `s` replaced by `to`.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // An empty search text matches at every position, so the loop below would never come to an
    // end.
    if (from.empty()) return;
    // The search goes on behind the inserted text, so a replacement that itself contains `from` is
    // not replaced again.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

}  // namespace

// Picks are uniform over the entries, so a word listed twice, such as "Decay" in the names, comes
// up twice as often as the others. The two flair lists belong together by position: entry 0 of
// one, "<", closes with entry 0 of the other, ">". Adding to one list means adding to the other at
// the same place.
TournamentIdGenerator::TournamentIdGenerator()
    : prefixes{"1337", "Aggro", "Alpha", "Altered", "Ancient", "Angel", "Anonymous", "Aqua", "Arcane", "Ashen",
               "Assault", "Atomic", "Awakened", "Bad", "Baneful", "Bio", "Bionic", "Black", "Blade", "Blessed",
               "Blood", "Bloody", "Boosted", "Brutal", "Buffed", "Carnage", "Catastrophic", "Chaos", "Charged",
               "Chrome", "Chrono", "Combo", "Concealed", "Consumptive", "Corrupted", "Creeping", "Crimson", "Cryptic",
               "Cunning", "Cyber", "Dark", "Darth", "Dead", "Decimate", "Deep", "Destructive", "Devil", "Diamond",
               "Divine", "Doom", "Dormant", "Draconic", "Dynamic", "Elder", "Electro", "Elite", "Emerald", "Enemy",
               "Eon", "Epic", "Eradicate", "Evanescent", "Exiled", "Fallen", "Fatal", "Fire", "First", "Frost",
               "Frozen", "Gold", "Gosu", "Grim", "Guerilla", "Hardcore", "Hate", "Hazardous", "Hidden", "Holy", "Icy",
               "Imba", "Incendiary", "Incognito", "Infinite", "Invisible", "Iron", "Killer", "Last", "Leeroy", "Lone",
               "Mad", "Majestic", "Malefic", "Malevolent", "Malignant", "Master", "Menacing", "Metal", "Mind",
               "Mirror", "Mist", "Mono", "Moon", "Murderous", "Mystic", "Nameless", "Necro", "Negative", "Neo",
               "Nightmare", "Nocturnal", "Occult", "Omnipotent", "Panic", "Pernicious", "Platinum", "Prime",
               "Psychic", "Quantum", "Radical", "Radient", "Rage", "Random", "Savage", "Secret", "Shadow", "Silver",
               "Sinister", "Sky", "Solar", "Solid", "Solitary", "Somber", "Soul", "Stealth", "Steel", "Storm",
               "Supernatural", "Swift", "Terror", "Toxic", "Tranquil", "Transcendent", "Treacherous", "True",
               "Twisted", "Uber", "Ultimate", "Undercover", "Unknowable", "Unpredictable", "Urban", "Veiled", "Venom",
               "Vindictive", "Virulent", "Warp", "Wicked", "Xeno", "Zero"},
      names{"Aegis", "Aether", "Agent", "Agitator", "Alias", "Archetype", "Archon", "Armor", "Arrow", "Arsenal",
            "Arsonist", "Assassin", "Assault", "Asylum", "Atonement", "Augur", "Aura", "Avenger", "Axiom", "Axon",
            "Battle", "Beast", "Beastmode", "Being", "Betrayal", "Blade", "Blaster", "Blaze", "Blood", "Boss", "Burn",
            "Cabal", "Cannon", "Captain", "Carnage", "Caster", "Cataclysm", "Catalyst", "Chaos", "Chief", "Child",
            "Chimera", "Clairvoyant", "Cloud", "Combat", "Commander", "Crypt", "Cut", "Cyborg", "Damage", "Death",
            "Deathmatch", "Decay", "Decay", "Demon", "Destruction", "Devil", "Divinity", "Doom", "Doppleganger",
            "Dragon", "Dragoon", "Dream", "Dynasty", "Edge", "Effect", "Elder", "Elixir", "Elysium", "Emperor",
            "Empire", "Enemy", "Enigma", "Entity", "Epidemic", "Equilibrium", "Equinox", "Eve", "Executioner",
            "Exekutioner", "Exodus", "Explosive", "Fatality", "Fate", "Fire", "Firebreath", "Flame", "Flux", "Focus",
            "Force", "Freak", "Frenzy", "Frost", "Fury", "Fusion", "Galaxy", "Genesis", "Ghost", "Glitch", "God",
            "Godmode", "Grenade", "Grimoire", "Guard", "Guardian", "Gun", "Hacker", "Haxxor", "Headshot", "Hell",
            "Hellion", "Hivemind", "Hunter", "Hysteria", "Impunity", "Inferno", "Intellect", "Juggernaut", "Kaos",
            "Killer", "Killswitch", "Legend", "Limit", "Lucifer", "Machete", "Machine", "Maelstrom", "Master",
            "Mercenary", "Mercy", "Mind", "Mine", "Monarch", "Monolith", "Mood", "Nexus", "Night", "Nightmare",
            "Ninja", "Nuke", "Oath", "Obelisk", "Obliteration", "Oblivion", "Odyssey", "Omen", "Omnichrom", "Oracle",
            "Outlaw", "Overmind", "Pain", "Panic", "Panzer", "Paradox", "Paragon", "Partisan", "Planet", "Plasma",
            "Priest", "Prison", "Propaganda", "Prophet", "Psychosis", "Punishment", "Pwner", "Pyromaniac", "Quake",
            "Rachet", "Radical", "Raid", "Raider", "Rat", "Ray", "Razor", "Reaper", "Rebel", "Redshift", "Reflux",
            "Requiem", "Rhapsody", "Ringleader", "Rival", "Rogue", "Root", "Rush", "Sabotage", "Scream", "Seeker",
            "Seer", "Seizure", "Shade", "Shooter", "Sin", "Slash", "Slayer", "Sniper", "Snow", "Soul", "Space",
            "Spark", "Star", "Storm", "Strategy", "Stroke", "Tank", "Tempest", "Terror", "Thunder", "Titan",
            "Tornado", "Trigger", "Trinity", "Universe", "Vehicle", "Vengeance", "Venom", "Venus", "Visionary",
            "Void", "Voltage", "Voodoo", "Vortex", "Warlock", "Warrior", "Whisper", "Wing", "Wizard", "Wolf",
            "Zealot", "Zephyr", "Zone"},
      flairs_start{"<", "-", "~", "*", "#", ":"},
      flairs_end{">", "-", "~", "*", "#", ":"},
      leet{{"A", "4"}, {"E", "3"}, {"I", "1"}, {"O", "0"}, {"S", "5"}, {"T", "7"}} {}

void TournamentIdGenerator::Awake() {
    Instance = engine::Handle<TournamentIdGenerator>(this);
    std::vector<std::string> kept;
    // The limit itself is already too long: with maxNameLength 6, "Aegis" (5) stays and "Aether"
    // (6) goes. A limit that drops every word leaves the table empty, and Generate then adds no
    // name word.
    for (const std::string& word : names)
        if (static_cast<int>(word.size()) < maxNameLength) kept.push_back(word);
    names = std::move(kept);
    // A mismatch is only reported; Generate limits its index to the shorter list, so an unpaired
    // entry is never used.
    if (flairs_start.size() != flairs_end.size())
        engine::Log::Error("TournamentIdGenerator: " + std::to_string(flairs_start.size()) + " flair starts but " +
                               std::to_string(flairs_end.size()) + " ends; only whole pairs are used.",
                           GetGameObject());
}

// Rebuilt from the prefixes on each call, so it follows changes to that table. "Dark" (4)
// qualifies and "Angel" (5) does not. "The" is added unconditionally, which keeps the list from
// being empty even without prefixes.
std::vector<std::string> TournamentIdGenerator::FillerCandidates() const {
    std::vector<std::string> out;
    for (const std::string& p : prefixes)
        if (p.size() < 5) out.push_back(p);
    out.push_back("The");
    return out;
}

std::string TournamentIdGenerator::AddLeetSpeak(const std::string& str) {
    // One draw decides for the whole word, so either all its listed capitals change or none do.
    if (!(engine::Random::Value() < leetProbability)) return str;
    std::string out = str;
    // Matching is case-sensitive, so "Toxic" becomes "7oxic" and its small letters i and o stay as
    // they are.
    for (const auto& [from, to] : leet) ReplaceAll(out, from, to);
    return out;
}

// The prefix and the name word each get their own digit draw, so one can change while the other
// stays plain. Filler and flair are added afterwards and never pass through AddLeetSpeak.
std::string TournamentIdGenerator::Generate() {
    std::string text;
    if (usePrefixes) text += AddLeetSpeak(Pick(prefixes));
    text += AddLeetSpeak(Pick(names));
    // The length counts a prefix too: "Shadow" plus "Blade" has 11 characters and gets no filler,
    // while "Aegis" alone may become "DarkAegis". The chance is drawn only for a short text, so a
    // long one uses up no random number here. Pick returns a reference into the temporary list,
    // which lives just until the end of this statement, so the insert has to happen within it.
    if (text.size() <= 9 && engine::Random::Value() < fillerProbability) text.insert(0, Pick(FillerCandidates()));
    if (engine::Random::Value() < flairProbability) {
        const size_t pairs = std::min(flairs_start.size(), flairs_end.size());
        if (pairs > 0) {
            // One index serves both lists, which keeps the start and the end of a pair matched.
            const size_t k = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pairs)));
            text = flairs_start[k] + text + flairs_end[k];
        }
    }
    return text;
}

// Index 0 for an empty list is harmless, because GetIcon checks the range and answers with empty
// text.
int TournamentIdGenerator::GetRandomIconIndex() {
    return icons.empty() ? 0 : engine::Random::Range(0, static_cast<int>(icons.size()));
}

std::string TournamentIdGenerator::GetRandomIcon() { return GetIcon(GetRandomIconIndex()); }

std::string TournamentIdGenerator::GetIcon(int index) const {
    if (index < 0 || index >= static_cast<int>(icons.size())) return {};
    return icons[static_cast<size_t>(index)];
}

// Slots beyond the table share its last row: with 3 rows, slot 7 gets row 2. A negative slot gets
// row 0. Without rows the result has all ranges at 0, which CalcRandomBotRate turns into a rate of
// 0.
TournamentIdGenerator::BotProperties TournamentIdGenerator::GetBotProperties(int botIndex) const {
    if (bots.empty()) return {};
    if (botIndex < 0) botIndex = 0;
    return bots[std::min(static_cast<size_t>(botIndex), bots.size() - 1)];
}

float TournamentIdGenerator::GetRandomBotProgress(int botIndex, int targetProgress) {
    const BotProperties row = GetBotProperties(botIndex);
    // A range of 0.5 to 1.0 and a target of 40 give a final score between 20 and 40. The result
    // keeps its fraction.
    return engine::Random::Range(row.MinProgress, row.MaxProgress) * static_cast<float>(targetProgress);
}

float TournamentIdGenerator::GetRandomBotDuration(int botIndex, float targetDuration) {
    const BotProperties row = GetBotProperties(botIndex);
    return engine::Random::Range(row.MinDuration, row.MaxDuration) * targetDuration;
}

// Score and time are drawn independently, so a far-reaching bot can also be a quick one. A score
// of 30 reached in 600 units of time gives a rate of 0.05 per unit.
float TournamentIdGenerator::CalcRandomBotRate(int botIndex, int targetProgress, float targetDuration) {
    const float progress = GetRandomBotProgress(botIndex, targetProgress);
    const float duration = GetRandomBotDuration(botIndex, targetDuration);
    // A zero duration, as from an empty row, would divide by zero; the bot stands still instead.
    const float rate = duration != 0 ? progress / duration : 0;
    // Used for the log line only; -1 there means that the table has no rows.
    const int row = bots.empty() ? -1 : std::min(botIndex, GetBotPropertiesCount() - 1);
    engine::Log::Info(engine::Format(">> Bot: {0} ({1}) -> {2}/{3} = {4}", botIndex, row, progress, duration, rate),
                      GetGameObject());
    return rate;
}

// The names come from Generate itself, so running this moves the shared random sequence on, and
// the draws after it differ.
void TournamentIdGenerator::DebugGenerate() {
    engine::Log::Info("------------------------", GetGameObject());
    for (int i = 0; i < 3; ++i) engine::Log::Info(Generate(), GetGameObject());
    engine::Log::Info("------------------------", GetGameObject());
}

ENGINE_REGISTER(TournamentIdGenerator::BotProperties) {
    using T = TournamentIdGenerator::BotProperties;
    // The row type is described separately because `bots` below is a list of it.
    type.Name("TournamentIdGenerator.BotProperties")
        .Field("MinProgress", &T::MinProgress, "final score as a fraction of the kill target")
        .Field("MaxProgress", &T::MaxProgress, "final score as a fraction of the kill target")
        .Field("MinDuration", &T::MinDuration, "time to get there as a fraction of the duration")
        .Field("MaxDuration", &T::MaxDuration, "time to get there as a fraction of the duration");
}

ENGINE_REGISTER(TournamentIdGenerator) {
    using T = TournamentIdGenerator;
    // The `leet` pairs are not among the fields, so their values come from the constructor and not
    // from registered data.
    type.Name("TournamentIdGenerator")
        .Base<engine::Component>()
        .Field("usePrefixes", &T::usePrefixes, "start every name with a prefix word")
        .Field("maxNameLength", &T::maxNameLength, "name words this long or longer are dropped")
        .Field("leetProbability", &T::leetProbability, "chance per word of digits for capitals")
        .Field("flairProbability", &T::flairProbability, "chance of a flair pair around the name")
        .Field("fillerProbability", &T::fillerProbability, "chance of a filler word before a short name")
        .Field("icons", &T::icons, "avatar sprites of the player and the bots")
        .Field("bots", &T::bots, "one row of pace ranges per bot slot")
        .Field("prefixes", &T::prefixes, "prefix words")
        .Field("names", &T::names, "name words")
        .Field("flairs_start", &T::flairs_start, "flair pair starts")
        .Field("flairs_end", &T::flairs_end, "flair pair ends")
        .Method("DebugGenerate", &T::DebugGenerate);
}
