/*
 * Checks curves over a number, curve values frozen in the preferences, changes applied to saved
 * numbers, and the link that turns experience into levels. In the link tests a write to the
 * experience number is the trigger: the link pays for levels out of it, writes both numbers back
 * and raises OnLevelUp once for the pass. Numbers are built in memory and handed over as raw
 * pointers, so the test has to keep them alive as long as the objects that use them.
 */
#include <cstdint>
#include <limits>
#include <utility>

#include "kit/core/FloatChange.h"
#include "kit/core/ScriptableFloatsEquationLink.h"
#include "tests/kit/core/KitFixture.h"

using namespace NorvoKit;
using engine::PlayerPrefs;
using D = Equation::Directions;

namespace {

// The value at x is start plus or minus coefficient times x to the given power; with None it stays
// at start. Curve(10, Increasing, 5, 2) at 3 gives 10 + 5 * 9 = 55. Limits are off unless the
// caller sets them.
Equation Curve(float start, D direction, float coefficient, float power) {
    Equation e;
    e.startValue = start;
    e.direction = direction;
    e.coefficient = coefficient;
    e.power = power;
    return e;
}

// The name matters beyond display: a number without an id is keyed by it in the preferences. The
// caller owns the result.
std::unique_ptr<ScriptableFloat> Number(const std::string& name, float value) {
    auto sf = std::make_unique<ScriptableFloat>();
    sf->SetName(name);
    sf->Set(value);
    return sf;
}

class Equations : public kittest::KitTest {};

}  // namespace

TEST_F(Equations, ValuesLimitsAndAccumulatedValues) {
    struct Case {
        Equation e;
        bool limited;
        float limit;
        float x;
        float expected;
    } cases[] = {
        {Curve(10, D::Increasing, 5, 2), false, 0, 3, 55},
        {Curve(10, D::Increasing, 5, 2), true, 40, 3, 40},
        {Curve(10, D::Decreasing, 5, 2), false, 0, 3, -35},
        {Curve(10, D::Decreasing, 5, 2), true, 0, 3, 0},
        {Curve(10, D::None, 5, 2), true, 0, 3, 10},
        {Curve(10, D::None, 5, 2), false, 0, 1000, 10},
    };
    // The limit is a ceiling for a rising curve (55 becomes 40) and a floor for a falling one (-35
    // becomes 0). A flat curve ignores it: 10 stays 10 with a limit of 0.
    for (auto& c : cases) {
        c.e.isLimited = c.limited;
        c.e.limitValue = c.limit;
        EXPECT_FLOAT_EQ(c.e.ValueAt(c.x), c.expected);
    }
    Equation linear = Curve(0, D::Increasing, 1, 1);
    // Both ends count: 1 + 2 + 3 = 6. A range that runs backwards sums to 0.
    EXPECT_FLOAT_EQ(linear.GetAccumulatedValue(1, 3), 6);
    EXPECT_FLOAT_EQ(linear.GetAccumulatedValue(3, 1), 0);

    auto limit = Number("Limit", 25);
    Equation limited = Curve(0, D::Increasing, 10, 1);
    limited.isLimited = true;
    limited.limitValue = 40;
    // A saved number set as the limit takes the place of limitValue: 30 is cut to 25, not left
    // under 40. The start value works the same way below, 7 + 10 = 17.
    limited.limitValueSF = limit.get();
    EXPECT_FLOAT_EQ(limited.ValueAt(3), 25);
    EXPECT_FLOAT_EQ(limited.GetAccumulatedValue(1, 3), 10 + 20 + 25) << "every term is limited by the saved number";
    auto start = Number("Start", 7);
    limited.startValueSF = start.get();
    EXPECT_FLOAT_EQ(limited.ValueAt(1), 17);
}

TEST_F(Equations, FrozenValuesAreKeptPerControllerAndPerSavedNumber) {
    auto level = Number("HeroLevel", 2);
    EquationScripatableFloat price;
    price.type = level.get();
    price.equation = Curve(100, D::Increasing, 50, 1);
    // The key is the controller's id, an underscore, then the number's id or, if that is empty,
    // its asset name.
    price.Initialize("shop");
    EXPECT_EQ(price.prefsKeyID, "shop_HeroLevel") << "an empty id keys by the asset name";
    price.Save();
    EXPECT_FLOAT_EQ(price.GetValue(false), 200);
    // The live value rises to 100 + 50 * 4 = 300, but a second Save does not overwrite the 200
    // frozen at level 2.
    level->Set(4);
    price.Save();
    EXPECT_FLOAT_EQ(price.GetValue(false), 200) << "the first value stays frozen";
    EXPECT_FLOAT_EQ(price.GetValue(true), 300) << "ignoring the saved value gives the live one";
    EquationScripatableFloat reloaded = price;
    // The copy brings the key along; zeroing its loaded value proves that the 200 read next comes
    // from the preferences.
    reloaded.loadedValue = 0;
    reloaded.Load();
    EXPECT_FLOAT_EQ(reloaded.GetValue(false), 200);
    price.ClearSavedData();
    price.Save();
    EXPECT_FLOAT_EQ(price.GetValue(false), 300);

    // Two saved numbers without ids under one controller keep separate frozen values.
    auto other = Number("WeaponLevel", 10);
    // The copy still carries the key of price, so Initialize has to run after the type is changed
    // and before Save. The frozen value is then 100 + 50 * 10 = 600 under a key of its own.
    EquationScripatableFloat reward = price;
    reward.type = other.get();
    reward.Initialize("shop");
    reward.Save();
    EXPECT_FLOAT_EQ(reward.GetValue(false), 600);
    EXPECT_FLOAT_EQ(price.GetValue(false), 300);

    auto withId = Number("Anything", 1);
    withId->id = "gems";
    reward.type = withId.get();
    reward.Initialize("quest_3");
    EXPECT_EQ(reward.prefsKeyID, "quest_3_gems") << "keys of non-empty ids stay as they were";
}

TEST_F(Equations, FloatChangesAddAndTestAffordability) {
    auto gems = Number("Gems", 50);
    FloatChange change;
    change.SetFloat(gems.get());
    change.SetAmount(-50);
    EXPECT_TRUE(change.IsAffordable()) << "the absolute amount is tested";
    change.SetAmount(51);
    EXPECT_FALSE(change.IsAffordable());
    // Add does not test affordability itself: 51 is added although the check has just refused it,
    // giving 50 + 51 = 101.
    change.Add(false);
    EXPECT_FLOAT_EQ(gems->GetValue(), 101);

    auto level = Number("Lvl", 3);
    change.linkToEquationSF = true;
    change.equationSF.type = level.get();
    change.equationSF.equation = Curve(0, D::Increasing, 10, 1);
    change.InitializeEquationSF("offer");
    change.LoadEquationSFValue();
    change.SaveEquationSFValue();
    // The amount was frozen at level 3 as 10 * 3 = 30, so level 9 shows only after the saved value
    // is cleared, as 10 * 9 = 90.
    level->Set(9);
    EXPECT_FLOAT_EQ(change.GetChangeAmount(false), 30);
    change.ClearSavedEquationSFValue();
    EXPECT_FLOAT_EQ(change.GetChangeAmount(false), 90);
}

namespace {

// Needs 100 (1 -> 2), 150 (2 -> 3), 200 (3 -> 4): 50 L.
class EquationLink : public kittest::KitTest {
protected:
    EquationLink() {
        level = Number("Level", 1);
        exp = Number("Exp", 0);
        link.level = level.get();
        link.experience = exp.get();
        link.linkingEquation = Curve(0, D::Increasing, 50, 1);
        // The link is a plain member here, so the test calls OnEnable itself, once the numbers and
        // the curve are in place.
        link.OnEnable();
        link.OnLevelUp.AddListener([this] { ++levelUps; });
    }
    // Declared before the link so that they are destroyed after it: the link holds raw pointers to
    // both.
    std::unique_ptr<ScriptableFloat> level, exp;
    ScriptableFloatsEquationLink link;
    int levelUps = 0;
};

}  // namespace

TEST_F(EquationLink, CarriesTheRemainderOrDropsIt) {
    EXPECT_EQ(link.GetRequiredExp(), 100);
    // 300 pays 100 for level 2 and 150 for level 3; the remaining 50 is short of the 200 for level
    // 4.
    exp->Set(300);
    EXPECT_FLOAT_EQ(level->GetValue(), 3);
    EXPECT_FLOAT_EQ(exp->GetValue(), 50);
    EXPECT_EQ(levelUps, 1) << "one event for the whole pass";

    // Without the carry a pass buys one level at most and the other 200 is dropped.
    link.moveRemainderToNextLvl = false;
    level->Set(1);
    exp->Set(300);
    EXPECT_FLOAT_EQ(level->GetValue(), 2);
    EXPECT_FLOAT_EQ(exp->GetValue(), 0);

    link.moveRemainderToNextLvl = true;
    level->Set(1);
    exp->Set(99);
    EXPECT_FLOAT_EQ(level->GetValue(), 1);
    exp->Add(1);
    EXPECT_FLOAT_EQ(level->GetValue(), 2) << "exactly the requirement: one level";
    EXPECT_FLOAT_EQ(exp->GetValue(), 0);
    // One event for each of the three passes that gained a level; setting 99 raised none.
    EXPECT_EQ(levelUps, 3);
}

TEST_F(EquationLink, HiddenFlagReachesOnlyTheExperience) {
    std::vector<bool> levelFlags, expFlags;
    level->OnChange.AddListener([&](bool h) { levelFlags.push_back(h); });
    exp->OnChange.AddListener([&](bool h) { expFlags.push_back(h); });
    // The experience changes twice, to 120 and then to the remainder of 20, and both changes carry
    // the hidden flag. The level's single change is announced as not hidden.
    exp->Set(120, true);
    EXPECT_EQ(levelFlags, (std::vector<bool>{false}));
    EXPECT_EQ(expFlags, (std::vector<bool>{true, true}));
}

TEST_F(EquationLink, TotalsAndPredictions) {
    EXPECT_EQ(link.GetTotalRequiredExpTo(1, 4), 450);
    EXPECT_EQ(link.GetTotalRequiredExpTo(4, 4), 0);
    exp->Set(30);
    // Levels 2 and 3 cost 100 + 150, less the 30 already held. A level already reached costs 0.
    EXPECT_EQ(link.GetRequiredExpTo(3), 250 - 30);
    EXPECT_EQ(link.GetRequiredExpTo(1), 0);
    EXPECT_EQ(link.PredictLevel(260), 3);
    // Only the amount passed in counts: with the held 30 added, 129 would have reached level 2.
    EXPECT_EQ(link.PredictLevel(99), 1);
    link.moveRemainderToNextLvl = false;
    EXPECT_EQ(link.PredictLevel(1000), 2);
    // The range names the levels to be reached, both included: 100 for level 2 and 150 for level
    // 3.
    EXPECT_FLOAT_EQ(link.GetAccumulatedValue(2, 3), 250);
}

TEST_F(EquationLink, ARequirementOfZeroOrLessStopsTheCarryWithAnError) {
    link.linkingEquation = Curve(0, D::None, 0, 1);  // every level needs 0
    exp->Set(40);
    EXPECT_FLOAT_EQ(level->GetValue(), 1) << "no endless level-up";
    EXPECT_FLOAT_EQ(exp->GetValue(), 40) << "the experience is kept";
    EXPECT_EQ(levelUps, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "The experience needed for level 2 is 0; it must be above 0"));
    EXPECT_EQ(link.PredictLevel(10), 1);

    // Needs 100 then 0: one level is taken, then the carry stops.
    log.Clear();
    link.linkingEquation = Curve(300, D::Decreasing, 100, 1);  // L=2: 100, L=3: 0
    exp->Set(150);
    EXPECT_FLOAT_EQ(level->GetValue(), 2);
    EXPECT_FLOAT_EQ(exp->GetValue(), 50);
    EXPECT_EQ(levelUps, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "The experience needed for level 3 is 0"));
}

namespace {

// The plain carry, one level at a time in wide types: the reference for huge amounts.
std::pair<std::int64_t, double> CarryOneByOne(const ScriptableFloatsEquationLink& link, std::int64_t lvl, double exp,
                                              std::int64_t limit) {
    // GetRequiredExpAt takes the level to be reached, hence lvl + 1. Doubles matter here: a float
    // holds whole numbers exactly only up to 16,777,216, so taking 1 from 30 million would change
    // nothing and the loop would pay for levels without using experience up.
    while (lvl < limit) {
        const int need = link.GetRequiredExpAt(static_cast<int>(lvl + 1));
        if (need <= 0 || exp < need) break;
        exp -= need;
        ++lvl;
    }
    return {lvl, exp};
}

}  // namespace

TEST_F(EquationLink, HugeExperienceNextToASmallNeedEndsAtTheRightLevel) {
    Equation limited = Curve(0, D::Increasing, 50, 1);
    limited.isLimited = true;
    limited.limitValue = 1000;  // 50 L up to level 20, then 1000 for every level
    constexpr std::int64_t top = ScriptableFloatsEquationLink::kMaxLevel;
    constexpr float largest = std::numeric_limits<float>::max();
    struct Case {
        const char* name;
        Equation curve;
        float experience;
        float cap;                // 0: the level number has no cap
        std::int64_t wantLevel;   // 0: the one-by-one carry says
        // The top level costs top - 1 payments because the start is level 1. A billion at 100 each
        // buys 10,000,000 levels and ends at 10,000,001 with nothing left. For the largest float
        // the whole cost is below its precision, so the expected remainder is the same number. In
        // the capped case levels 2 to 30 cost 50 * (465 - 1) = 23,200.
        double wantExperience;
    } cases[] = {
        {"need 1, 30 million", Curve(1, D::None, 0, 1), 30'000'000.0f, 0, top, 30'000'000.0 - (top - 1)},
        {"need 100, a billion", Curve(100, D::None, 0, 1), 1e9f, 0, 10'000'001, 0},
        {"need 100, a few billion", Curve(100, D::None, 0, 1), 3e9f, 0, top, 3e9 - 100.0 * (top - 1)},
        {"largest float", Curve(1, D::None, 0, 1), largest, 0, top, largest},
        {"rising need", Curve(0, D::Increasing, 50, 1), 3e9f, 0, 0, 0},
        {"rising then flat need", limited, 1e9f, 0, 0, 0},
        {"capped level", Curve(0, D::Increasing, 50, 1), 1e9f, 30, 30, 1e9 - 50.0 * (30 * 31 / 2 - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.linkingEquation = c.curve;
        level->capped = c.cap > 0;
        level->cap = c.cap;
        level->Set(1);
        exp->Set(0);
        // Cleared last, so that events from putting the numbers back do not count.
        levelUps = 0;
        const std::int64_t limit = c.cap > 0 ? static_cast<std::int64_t>(c.cap) : top;
        const auto [wantLevel, wantExp] = c.wantLevel > 0 ? std::pair{c.wantLevel, c.wantExperience}
                                                          : CarryOneByOne(link, 1, c.experience, limit);
        // Asked while the level is 1 and the experience 0, the same starting point as the real
        // pass below.
        EXPECT_EQ(link.PredictLevel(c.experience), wantLevel);

        exp->Set(c.experience);
        EXPECT_FLOAT_EQ(level->GetValue(), static_cast<float>(wantLevel));
        EXPECT_FLOAT_EQ(exp->GetValue(), static_cast<float>(wantExp));
        EXPECT_EQ(levelUps, 1);

        exp->Add(5000);
        // Further experience may buy more levels in the other cases, so only those that ended at
        // the limit are checked.
        if (wantLevel == limit) {
            EXPECT_FLOAT_EQ(level->GetValue(), static_cast<float>(limit)) << "the top level stays";
        }
    }
}
