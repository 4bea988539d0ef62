#pragma once
// A tournament object as the global managers hold it (pool, identity generator, handler), built
// from inline JSON over test currencies and a test kills number, with the device clock in the
// test's hand and the game's random source seeded. Restart() builds it again over the same
// preferences, as a new launch would.

#include <chrono>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/prefs/PlayerPrefs.h"
#include "live/tournaments/TournamentHandler.h"
#include "tests/game/meta/MetaFixture.h"

class TournamentFixture : public MetaFixture {
protected:
    using Clock = std::chrono::system_clock;

    TournamentFixture() {
        engine::PlayerPrefs::DeleteAll();
        engine::Random::InitState(7);
        now = Clock::time_point{} + std::chrono::seconds(1798300000);
        TournamentHandler::clock = [this] { return now; };
        coins = MakeCurrency("Coins", 0, R"("id": "Coins")");
        gems = MakeCurrency("Gems", 0, R"("id": "Gems")");
        medals = MakeCurrency("Medals", 0, R"("id": "Medals")");
        kills = Number("Kills", 0, R"("id": "Kills")");
    }
    ~TournamentFixture() override {
        TournamentHandler::clock = nullptr;
        engine::PlayerPrefs::DeleteAll();
    }

    // The pool's members: a kill target of 10 + 2 per level, 24 hours, three placements.
    std::string pool = R"("Icons": [{"Icon": "<sprite name=Coin>", "IconSprite": "CoinIcon", "scriptableFloat": "Test/Coins"},
                                     {"Icon": "<sprite name=Gem>", "IconSprite": "GemIcon", "scriptableFloat": "Test/Gems"},
                                     {"Icon": "<sprite name=Medal>", "IconSprite": "MedalIcon", "scriptableFloat": "Test/Medals"}],
        "KillCount": {"startValue": 10, "direction": "Increasing", "coefficient": 2},
        "DurationInHours": {"startValue": 24},
        "PlacementPrizes": [
          {"Prizes": [{"Target": "Test/Coins", "Equation": {"startValue": 300, "direction": "Increasing", "coefficient": 50}},
                      {"Target": "Test/Gems", "Equation": {"startValue": 12.5}}]},
          {"Prizes": [{"Target": "Test/Coins", "Equation": {"startValue": 150}}]},
          {"Prizes": [{"Target": "Test/Medals", "Equation": {"startValue": 2}}]}])";
    // The generator's members: six icons and bot rows that never reach the target unless a test says so.
    std::string generator = R"("icons": ["AvatarA", "AvatarB", "AvatarC", "AvatarD", "AvatarE", "AvatarF"],
        "bots": [{"MinProgress": 0.5, "MaxProgress": 0.5, "MinDuration": 1, "MaxDuration": 1}])";
    // More handler members.
    std::string handlerExtra;
    // Children of the tournament object (the screen's tests add it).
    std::string children = "[]";
    // More components after the handler (the screen).
    std::string moreComponents;

    TournamentHandler* Make() {
        built = Build(R"({"name": "Tournament", "components": [
            {"type": "TournamentDataPool", )" + pool + R"(},
            {"type": "TournamentIdGenerator", )" + generator + R"(},
            {"type": "TournamentHandler", "tournamentDataPool": "", "identityGenerator": "", "monstersKilled": "Test/Kills")" +
                      (handlerExtra.empty() ? "" : ", " + handlerExtra) + "}" + moreComponents + R"(],
            "children": )" + children + "}");
        rt.Frames(1);  // Start builds the tournament
        return Handler();
    }
    TournamentHandler* Handler() { return built ? built->GetComponent<TournamentHandler>() : nullptr; }
    // A new launch over the same preferences.
    TournamentHandler* Restart() {
        if (built) rt.World().Destroy(built);
        rt.Frames(1);
        built = nullptr;
        return Make();
    }
    TournamentPlayer& Player(const std::string& id) {
        auto p = Handler()->FindPlayer(id);
        EXPECT_NE(p, nullptr) << id;
        static TournamentPlayer none("", "", 0);
        return p ? *p : none;
    }
    std::string RankIds() {
        std::string out;
        for (const auto& p : Handler()->GetRankedPlayers()) out += (out.empty() ? "" : " ") + p->Id;
        return out;
    }
    void Kill(int n = 1) {
        for (int i = 0; i < n; ++i) kills->Add(1);
    }

    Clock::time_point now;
    Currency *coins = nullptr, *gems = nullptr, *medals = nullptr;
    NorvoKit::ScriptableFloat* kills = nullptr;
    engine::GameObject* built = nullptr;
};
