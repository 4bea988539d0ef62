/*
 * Launches the shipped game and walks every loot asset found in LootData's folder, checking each
 * against the sprite library, the two languages and the live pools. The launch and its first
 * frames must come first, because the pools are reached through the running game's global
 * instance. While the loop runs, the kinds that collect themselves at level end are gathered by
 * name and then compared with two fixed lists. The last part applies the skull's change until the
 * linked level number rises, and the log must hold no error from launch to finish.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/data/Resources.h"
#include "engine/loc/Localization.h"
#include "engine/physics/Collider.h"
#include "engine/present/SpriteLibrary.h"
#include "engine/ui/UiResources.h"
#include "kit/core/ScriptableFloat.h"
#include "level/boosters/BoosterLootData.h"
#include "kit/core/ScriptableFloatsEquationLink.h"
#include "kit/pools/GlobalPools.h"
#include "rewards/loot/LootData.h"
#include "support/ShippedGame.h"

// Every shipped loot kind is complete: an icon that exists, a name in English and French, a
// saved number to change, sounds, a collect effect and a pool of units in the global managers.
TEST(ShippedLoot, EveryKindIsCompleteAndItsPoolServesUnits) {
    test::ShippedGame game;
    // Capture starts before Launch, so errors logged while the game starts also count in the final
    // check.
    engine::LogCapture log;
    game.Rt().Launch();
    game.Frames(2);
    GlobalPools* pools = GlobalPools::Instance.Get();
    ASSERT_NE(pools, nullptr);

    // Two separate localizations let both languages be read side by side without switching one
    // back and forth.
    engine::Localization en, fr;
    ASSERT_TRUE(en.LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/loc") >= 2);
    ASSERT_TRUE(fr.LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/loc") >= 2);
    en.SelectLocale("en");
    fr.SelectLocale("fr");

    auto kinds = engine::Resources::LoadAll<LootData>(LootData::kFolder);
    EXPECT_GE(kinds.size(), 8u);
    std::set<std::string> autoCollected;
    for (LootData* kind : kinds) {
        SCOPED_TRACE(kind->Name());
        ItemData* item = kind->GetItemData();
        // A failed ASSERT leaves the whole test, so later kinds go unchecked; it is needed here
        // because item is dereferenced below.
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(engine::UiResources::Sprites().Find(item->GetItemIcon()).IsValid()) << item->GetItemIcon();
        const std::string english = en.Get(item->itemNameLoc.table, item->itemNameLoc.key);
        const std::string french = fr.Get(item->itemNameLoc.table, item->itemNameLoc.key);
        EXPECT_FALSE(english.empty());
        // A kind whose name is spelled the same in both languages fails here, even if it has been
        // translated.
        EXPECT_NE(english, french);
        EXPECT_NE(fr.Get(item->itemDescriptionLoc.table, item->itemDescriptionLoc.key),
                  en.Get(item->itemDescriptionLoc.table, item->itemDescriptionLoc.key));
        if (auto* booster = dynamic_cast<BoosterLootData*>(kind)) {
            // A booster's change is its timed effect, not a collected amount.
            EXPECT_NE(booster->TargetStat(), nullptr);
            EXPECT_TRUE(booster->IsUsable());
            EXPECT_FALSE(booster->UseScriptableFloat());
        } else {
            EXPECT_NE(kind->GetFloatChange().GetFloat(), nullptr);
            EXPECT_GT(kind->GetFloatChange().GetChangeAmount(false), 0);
        }
        EXPECT_TRUE(kind->DropSFX().clipSO.Get() != nullptr);
        EXPECT_TRUE(kind->CollectionSFX().clipSO.Get() != nullptr);
        EXPECT_EQ(kind->CollectVFXID(), "lootCollectVFX");
        // Both units are taken before either is released, so the second request cannot be met by
        // the first unit coming back.
        auto unit = pools->RequestLootUnit(kind->PoolID());
        ASSERT_NE(unit.Get(), nullptr) << kind->PoolID();
        auto second = pools->RequestLootUnit(kind->PoolID());
        EXPECT_NE(second.Get(), nullptr) << "the pool grows";
        pools->ReleaseLootUnit(unit);
        pools->ReleaseLootUnit(second);
        if (kind->AutoCollectOnLevelCompletion()) autoCollected.insert(kind->Name());
    }
    for (const char* name : {"Coin", "Gem", "Skull"}) EXPECT_TRUE(autoCollected.count(name)) << name << " is gathered at level end";
    for (const char* name : {"RedSkull", "HeroMedal", "HeroShard", "ArenaKey", "Health"}) {
        // Loading the asset first keeps a renamed or misspelled kind from passing the absence
        // check below by accident.
        EXPECT_NE(engine::Resources::Load<LootData>(std::string(LootData::kFolder) + "/" + name), nullptr) << name;
        EXPECT_FALSE(autoCollected.count(name)) << name;
    }
    EXPECT_NE(pools->RequestSceneObjectUnit("lootCollectVFX").Get(), nullptr);

    // Skulls raise the in-level experience, which the in-run level link turns into levels.
    auto* skull = engine::Resources::Load<LootData>("Loot Data/Skull");
    auto* link = engine::Resources::Load<ScriptableFloatsEquationLink>("Run/InLevelLink");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(skull->GetFloatChange().GetFloat(), link->GetExperienceScriptableFloat());
    const float level = link->GetLevelScriptableFloat()->GetValue();
    // GetRequiredExp is read again on each pass, so a requirement that changes with the level also
    // changes how many skulls are applied.
    for (int i = 0; i < link->GetRequiredExp(); ++i) skull->ApplyChange();
    EXPECT_EQ(link->GetLevelScriptableFloat()->GetValue(), level + 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}
