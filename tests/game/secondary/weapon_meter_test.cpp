// The secondary weapons' cost meter: nested scopes count once, and a damage call with what it
// sets off (or a target's own reaction) is counted apart from the weapon's own work.

#include <gtest/gtest.h>

#include "secondary/framework/SecondaryWeaponMeter.h"

namespace {

long g_fakeAllocations = 0;
long FakeAllocations() { return g_fakeAllocations; }

TEST(SecondaryWeaponMeter, ADamageCallIsCountedApartFromTheWeaponsOwnWork) {
    SecondaryWeaponMeter meter;
    meter.allocationCounter = &FakeAllocations;
    SecondaryWeaponMeter::installed = &meter;
    {
        SecondaryWeaponMeterScope outer;
        g_fakeAllocations += 1;  // the weapon's own
        {
            SecondaryWeaponMeterScope nested;  // counted within the outer scope only
            SecondaryWeaponMeterDamage damage;
            g_fakeAllocations += 5;  // the target's death, its loot
            SecondaryWeaponMeterDamage explosion;  // a death that hurts another: timed once
            g_fakeAllocations += 2;
        }
        {
            SecondaryWeaponMeterDamage reaction(false);  // a freeze stopping the target: apart, not a hit
            g_fakeAllocations += 3;
        }
    }
    SecondaryWeaponMeter::installed = nullptr;
    EXPECT_EQ(meter.scopes, 1);
    EXPECT_EQ(meter.damageCalls, 2);
    EXPECT_EQ(meter.damageWraps, 2);  // the outermost wraps, whose clock reads the bench takes off
    EXPECT_EQ(meter.allocations, 1);
    EXPECT_EQ(meter.damageAllocations, 10);
}

TEST(SecondaryWeaponMeter, WithoutAMeterTheScopesDoNothing) {
    SecondaryWeaponMeter::installed = nullptr;
    SecondaryWeaponMeterScope scope;
    SecondaryWeaponMeterDamage damage;
    EXPECT_FALSE(SecondaryWeaponMeterDamage::Inside());
}

}  // namespace
