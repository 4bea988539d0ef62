/*
 * Turns nine saved numbers into text on the profile panel. Enabling the component runs
 * UpdateValues, which pairs each number with its text and one of three static formatters. Nothing
 * is cached or listened to here, so a number that changes while the panel is open shows only after
 * the next UpdateValues call.
 */
#include "meta/home/PlayerProfileScreen.h"

#include "engine/data/Registry.h"
#include "engine/text/Format.h"
#include "kit/core/QHelper.h"

// The level is written as a plain number, while the other figures go through the compact form of
// CountText.
std::string PlayerProfileScreen::LevelText(float level) { return engine::Format("{0}", level); }
std::string PlayerProfileScreen::CountText(float count) { return NorvoKit::QHelper::CompactNumberString(count); }
// Minutes are not split into hours: 90 goes through CountText as 90 and then gets the letter.
std::string PlayerProfileScreen::MinutesText(float minutes) { return CountText(minutes) + "M"; }

void PlayerProfileScreen::UpdateValues() {
    // Either handle may be empty. Without a text the figure is skipped; without a saved number 0
    // goes through the same formatter, so a missing gems number reads as CountText(0).
    auto write = [](const engine::Handle<NorvoKit::ScriptableFloat>& sf, const engine::Handle<engine::Text>& text,
                    std::string (*format)(float)) {
        if (engine::Text* t = text.Get()) t->SetText(format(sf.Get() ? sf->GetValue() : 0.0f));
    };
    write(levelSF, levelText, &LevelText);
    write(gemsSF, gemsText, &CountText);
    write(keysSF, keysText, &CountText);
    write(medalsSF, medalsText, &CountText);
    write(shardsSF, shardsText, &CountText);
    write(scrapsSF, scrapsText, &CountText);
    write(playTimeSF, playTimeText, &MinutesText);
    write(monstersKilledSF, monstersKilledText, &CountText);
    write(deathsCountSF, deathsCountText, &CountText);
}

ENGINE_REGISTER(PlayerProfileScreen) {
    using T = PlayerProfileScreen;
    type.Name("PlayerProfileScreen")
        .Base<engine::Component>()
        .Field("levelSF", &T::levelSF, "the player's level")
        .Field("levelText", &T::levelText)
        .Field("gemsSF", &T::gemsSF, "gems held")
        .Field("gemsText", &T::gemsText)
        .Field("keysSF", &T::keysSF, "arena keys held")
        .Field("keysText", &T::keysText)
        .Field("medalsSF", &T::medalsSF, "hero medals held")
        .Field("medalsText", &T::medalsText)
        .Field("shardsSF", &T::shardsSF, "hero shards held")
        .Field("shardsText", &T::shardsText)
        .Field("scrapsSF", &T::scrapsSF, "scrap held")
        .Field("scrapsText", &T::scrapsText)
        .Field("playTimeSF", &T::playTimeSF, "minutes played")
        .Field("playTimeText", &T::playTimeText)
        .Field("monstersKilledSF", &T::monstersKilledSF, "lifetime kills")
        .Field("monstersKilledText", &T::monstersKilledText)
        .Field("deathsCountSF", &T::deathsCountSF, "lifetime deaths")
        .Field("deathsCountText", &T::deathsCountText)
        .Method("UpdateValues", &T::UpdateValues);
}
