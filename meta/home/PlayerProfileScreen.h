#pragma once
// PlayerProfileScreen: the player's totals (level, the currencies held, minutes played, monsters
// killed, deaths), each read from its saved number whenever the screen is enabled. It keeps
// nothing of its own.

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"
#include "kit/core/ScriptableFloat.h"

class PlayerProfileScreen : public engine::Component {
public:
    engine::Handle<NorvoKit::ScriptableFloat> levelSF;
    engine::Handle<engine::Text> levelText;
    engine::Handle<NorvoKit::ScriptableFloat> gemsSF;
    engine::Handle<engine::Text> gemsText;
    engine::Handle<NorvoKit::ScriptableFloat> keysSF;
    engine::Handle<engine::Text> keysText;
    engine::Handle<NorvoKit::ScriptableFloat> medalsSF;
    engine::Handle<engine::Text> medalsText;
    engine::Handle<NorvoKit::ScriptableFloat> shardsSF;
    engine::Handle<engine::Text> shardsText;
    engine::Handle<NorvoKit::ScriptableFloat> scrapsSF;
    engine::Handle<engine::Text> scrapsText;
    engine::Handle<NorvoKit::ScriptableFloat> playTimeSF;  // minutes
    engine::Handle<engine::Text> playTimeText;
    engine::Handle<NorvoKit::ScriptableFloat> monstersKilledSF;
    engine::Handle<engine::Text> monstersKilledText;
    engine::Handle<NorvoKit::ScriptableFloat> deathsCountSF;
    engine::Handle<engine::Text> deathsCountText;

    void OnEnable() override { UpdateValues(); }
    // Writes every figure.
    void UpdateValues();

    static std::string LevelText(float level);
    static std::string CountText(float count);
    static std::string MinutesText(float minutes);
};
