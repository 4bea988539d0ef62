// The secondary weapons' base: the cooldown value, when the first firing comes (an unlock during
// the run, the scene's start, a level unhold), the order of an activation's events, and holding,
// releasing and locking a weapon, driven through a probe weapon in a headless level.

#include <gtest/gtest.h>

#include "engine/data/Registry.h"
#include "tests/game/secondary/SecondaryFixture.h"

using secondarytest::ProbeWeapon;

ENGINE_REGISTER(secondarytest::ProbeWeapon) {
    type.Name("Tests.ProbeWeapon").Base<SecondaryWeapon>().Field("holdOnActivate", &secondarytest::ProbeWeapon::holdOnActivate);
}

namespace {

class SecondaryWeaponTest : public secondarytest::SecondaryTest {
protected:
    ProbeWeapon* OpenWithProbe(float level, float cooldown = 1, const std::string& extra = "") {
        Num("Level", level);
        Num("Offset", cooldown);
        OpenLevelWith(ProbeObject("Probe", R"("levelSF": "W/Level", "timerTF": "W/Offset")" + extra));
        return Find<ProbeWeapon>("Probe");
    }
};

TEST_F(SecondaryWeaponTest, CooldownIsTheDataPlusTheOffsetAndNeverBelowAQuarterSecond) {
    WriteWeaponData("Explicit", 2, 0, 0, 3, 0, R"(, "baseCooldownSF": "W/ExplicitCooldownSF")");
    Num("ExplicitCooldownSF", 1.5f);
    WriteWeaponData("Levelled", 2, 0, 0, 3, 0);
    struct Case {
        const char* data;  // weapon data name, empty for none
        float offset;
        float expected;
    } cases[] = {
        {"", 0, 0.25f},            // no data, no offset: the floor
        {"", 1.2f, 1.2f},          // no data: the offset alone
        {"Levelled", 0.5f, 3.5f},  // the "Cooldown" property at level 1 plus the offset
        {"Levelled", -2.9f, 0.25f},
        {"Explicit", 0, 1.5f},     // the explicit number wins over the property
        {"Explicit", -1.0f, 0.5f},
    };
    std::string objects;
    for (size_t i = 0; i < std::size(cases); ++i) {
        Num("Offset" + std::to_string(i), cases[i].offset, R"(, "allowNegativeValues": true)");
        const std::string data = cases[i].data[0] ? std::string(R"(, "weaponData": "Weapons2/)") + cases[i].data + "\"" : "";
        objects += (i ? "," : "") + ProbeObject("P" + std::to_string(i), R"("timerTF": "W/Offset)" + std::to_string(i) + "\"" + data);
    }
    OpenLevelWith(objects);
    for (size_t i = 0; i < std::size(cases); ++i) {
        ProbeWeapon* w = Find<ProbeWeapon>("P" + std::to_string(i));
        ASSERT_NE(w, nullptr);
        EXPECT_FLOAT_EQ(w->GetTimerValue(), cases[i].expected) << "case " << i;
    }
}

TEST_F(SecondaryWeaponTest, TheFirstCardOfTheRunFiresTheWeaponInTheSameFrame) {
    ProbeWeapon* w = OpenWithProbe(0, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->initialized, 1);
    EXPECT_FALSE(w->IsUnlocked());
    EXPECT_FALSE(w->IsUsedThisRound());
    Saved("Level")->Add(1);
    EXPECT_TRUE(w->IsUnlocked());
    EXPECT_EQ(w->activations, 1);
    EXPECT_TRUE(w->IsUsedThisRound());
    // A further level changes nothing in the base.
    Saved("Level")->Add(1);
    EXPECT_EQ(w->activations, 1);
    EXPECT_EQ(w->unlocks, 1);
    // Then it fires on its cooldown: about one second later.
    rt.Frames(55);
    EXPECT_EQ(w->activations, 1);
    rt.Frames(10);
    EXPECT_EQ(w->activations, 2);
}

TEST_F(SecondaryWeaponTest, AWeaponUnlockedAtTheScenesStartWaitsAFullCooldown) {
    ProbeWeapon* w = OpenWithProbe(1, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsUnlocked());
    EXPECT_TRUE(w->IsTimerActivated());
    EXPECT_EQ(w->activations, 0);
    rt.Frames(50);
    EXPECT_EQ(w->activations, 0);
    rt.Frames(15);
    EXPECT_EQ(w->activations, 1);
}

TEST_F(SecondaryWeaponTest, ALevelHoldLocksAndTheUnholdWaitsAFullCooldown) {
    ProbeWeapon* w = OpenWithProbe(1, 1);
    rt.Frames(30);
    Hub()->HoldLevel();
    EXPECT_FALSE(w->IsUnlocked());
    EXPECT_EQ(w->lockUnlocked, 1);
    EXPECT_FLOAT_EQ(w->GetRemainingTime(), 1.0f);  // reset by the lock
    EXPECT_FALSE(w->timerTickingEnum.IsValid());
    EXPECT_FALSE(w->IsTimerActivated());  // the lock cancelled the countdown
    EXPECT_TRUE(w->IsUsedThisRound());
    rt.Frames(120);
    EXPECT_EQ(w->activations, 0);
    Hub()->UnholdLevel();
    EXPECT_TRUE(w->IsUnlocked());
    EXPECT_EQ(w->activations, 0);
    rt.Frames(50);
    EXPECT_EQ(w->activations, 0);
    rt.Frames(15);
    EXPECT_EQ(w->activations, 1);
    EXPECT_EQ(w->lockUnlocked, 1);
}

TEST_F(SecondaryWeaponTest, AnActivationRaisesActivatedThenStartsTheTimerThenFires) {
    ProbeWeapon* w = OpenWithProbe(0, 1);
    std::vector<std::string> journal;
    w->journal = &journal;
    w->OnTimerFinished.AddListener([&] { journal.push_back("TimerFinished"); });
    w->OnActivated.AddListener([&] { journal.push_back("Activated"); });
    w->OnTimerStarted.AddListener([&] { journal.push_back("TimerStarted"); });
    w->OnUnlocked.AddListener([&] { journal.push_back("Unlocked"); });
    Saved("Level")->Set(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"Activated", "TimerStarted", "OnActivate", "TimerFinished", "Unlocked"}));
    EXPECT_FLOAT_EQ(w->GetRemainingTime(), 1.0f - engine::Time::DeltaTime());  // the first step counts at once
}

TEST_F(SecondaryWeaponTest, HoldCancelsTheCountdownAndReleaseStartsAFullOne) {
    ProbeWeapon* w = OpenWithProbe(0, 1, R"(, "holdOnActivate": true)");
    int cancelled = 0, held = 0, released = 0;
    w->OnTimerCancelled.AddListener([&] { ++cancelled; });
    w->OnHold.AddListener([&] { ++held; });
    w->OnReleased.AddListener([&] { ++released; });
    Saved("Level")->Set(1);
    EXPECT_EQ(w->activations, 1);
    EXPECT_TRUE(w->IsOnHold());
    EXPECT_FALSE(w->timerTickingEnum.IsValid());
    EXPECT_FALSE(w->IsTimerActivated());  // held: no countdown runs
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(held, 1);
    rt.Frames(120);
    EXPECT_EQ(w->activations, 1);  // held: nothing counts

    w->Release();
    EXPECT_FALSE(w->IsOnHold());
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(w->timerTickingEnum.IsValid());
    EXPECT_TRUE(w->IsTimerActivated());
    rt.Frames(65);
    EXPECT_EQ(w->activations, 2);

    // A hold with no countdown running still reports the cancel and the hold.
    EXPECT_TRUE(w->IsOnHold());
    w->Hold();
    EXPECT_EQ(cancelled, 3);
    EXPECT_EQ(held, 3);
}

TEST_F(SecondaryWeaponTest, ALockWhileHeldKeepsTheHoldAndAReleaseOfALockedWeaponStartsNothing) {
    ProbeWeapon* w = OpenWithProbe(0, 1, R"(, "holdOnActivate": true)");
    Saved("Level")->Set(1);
    ASSERT_TRUE(w->IsOnHold());
    w->Lock();
    EXPECT_FALSE(w->IsUnlocked());
    EXPECT_TRUE(w->IsOnHold());
    EXPECT_EQ(w->lockUnlocked, 1);
    w->Release();
    EXPECT_FALSE(w->IsOnHold());
    EXPECT_FALSE(w->timerTickingEnum.IsValid());
    w->Activate();  // a locked weapon does not fire
    EXPECT_EQ(w->activations, 1);
    rt.Frames(120);
    EXPECT_EQ(w->activations, 1);
    // The level number changing again unlocks it afresh, firing at once.
    Saved("Level")->Add(1);
    EXPECT_EQ(w->activations, 2);
}

TEST_F(SecondaryWeaponTest, DebugLinesNameTheObjectAndComeLast) {
    engine::LogCapture log;
    ProbeWeapon* w = OpenWithProbe(0, 1, R"(, "showDebugs": true)");
    log.Clear();
    w->Lock();
    std::vector<std::string> lines;
    for (const auto& e : log.Entries()) lines.push_back(e.message);
    EXPECT_EQ(lines, (std::vector<std::string>{"Probe: Timer is Cancelled", "Reset RemainingTime : 1", "Probe_Weapon_Base: Locked"}));
}

}  // namespace
