// The shipped quest content: every category and quest loads as its kind, ids hold no "_" (two
// ids joined by "_" could otherwise share saved keys), ids are unique in their category, event
// quests bind to the shared triggers, awards reach every currency, and every description has
// its English and French text.

#include <gtest/gtest.h>

#include <set>

#include "engine/data/Resources.h"
#include "engine/loc/Localization.h"
#include "live/quests/QuestKinds.h"
#include "live/quests/QuestsCategory.h"
#include "support/ShippedGame.h"

using namespace NorvoKit::Quests;

namespace {

TEST(ShippedQuestData, TheCategoriesAndTheirQuestsAreSoundData) {
    test::ShippedGame game;
    // Captured from before the first load, so the count at the end covers the loading of the
    // tables, the categories and their quests.
    engine::LogCapture log;
    engine::Localization tables;
    ASSERT_GE(tables.LoadFolder(std::string(ARENA_SOURCE_DATA_DIR) + "/loc"), 2);

    const char* paths[] = {"Quests/Daily", "Quests/Achievements", "Quests/ArenaTrials"};
    std::set<std::string> currencies;
    bool anyEquation = false;
    for (const char* path : paths) {
        auto* category = engine::Resources::Load<QuestsCategory>(path);
        ASSERT_NE(category, nullptr) << path;
        // Saved keys join the category, the quest and the field with underscores, as in
        // day_a_MadeChange. With ids a_b and c, or a and b_c, two different pairs would both give
        // a_b_c.
        EXPECT_EQ(category->categoryID.find('_'), std::string::npos) << path;
        EXPECT_FALSE(category->autoActivateQuests) << path << ": it would pick a full set at each completion";
        EXPECT_FALSE(category->rewards.empty()) << path;
        // A reward without a number adds an empty path to the set, which avoids reading through
        // null and matches none of the six names checked at the end.
        for (const FloatChange& r : category->rewards) currencies.insert(r.GetFloat() ? r.GetFloat()->Path() : "");
        std::set<std::string> ids;
        for (const auto& handle : category->quests) {
            const Quest* q = handle.Get();
            ASSERT_NE(q, nullptr) << path;
            EXPECT_EQ(q->questID.find('_'), std::string::npos) << q->questID;
            EXPECT_TRUE(ids.insert(q->questID).second) << "duplicate " << q->questID;
            EXPECT_FALSE(q->awards.empty()) << q->questID;
            for (const FloatChange& a : q->awards) currencies.insert(a.GetFloat() ? a.GetFloat()->Path() : "");
            for (const char* locale : {"en", "fr"}) {
                tables.SelectLocale(locale);
                // A missing text comes back as its key, so a result equal to the key means the
                // locale has no entry.
                const std::string text = tables.Get(q->descriptionLoc.table, q->descriptionLoc.key);
                EXPECT_NE(text, q->descriptionLoc.key) << q->questID << " has no " << locale << " description";
            }
            // A new kind of quest needs its own branch here, with a check of what it is bound to;
            // without one it falls to the last branch and fails.
            if (auto* change = dynamic_cast<const QuestSFChange*>(q)) {
                EXPECT_NE(change->floatChange.GetFloat(), nullptr) << q->questID;
                anyEquation = anyEquation || change->floatChange.linkToEquationSF;
            } else if (auto* target = dynamic_cast<const QuestSFTargetValue*>(q)) {
                EXPECT_NE(target->floatChange.GetFloat(), nullptr) << q->questID;
            } else if (auto* event = dynamic_cast<const QuestListenToEvent*>(q)) {
                // Binding changes the quest, so it is tried on a clone; the loaded resource is
                // shared and const here. The clone needs no category for this, hence the null.
                auto copy = event->CloneAs<QuestListenToEvent>();
                copy->Initialize("check", nullptr);
                EXPECT_TRUE(copy->IsBound()) << q->questID << " binds to no trigger";
            } else {
                ADD_FAILURE() << q->questID << " is of no known kind";
            }
        }
    }
    EXPECT_TRUE(anyEquation) << "a kill quest scales with the player's level";
    for (const char* c : {"Coins", "Gems", "HeroMedals", "HeroShards", "Scrap", "ArenaKeys"})
        EXPECT_TRUE(currencies.count(std::string("Currencies/") + c)) << c << " is no quest award";
    // The load asks for the timed kind, so a daily category of another kind would fail here.
    auto* daily = engine::Resources::Load<TimingQuestsCategory>("Quests/Daily");
    ASSERT_NE(daily, nullptr) << "the first category is the timed one the home button counts down";
    EXPECT_EQ(daily->categoryDuration.TotalSeconds(), 86400);
    EXPECT_GE(daily->quests.size(), 8u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
