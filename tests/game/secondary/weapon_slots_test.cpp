// The level's row of secondary-weapon slots: the row follows the unlock order, a level without
// weapons that want a slot leaves the view off, the counter and loader follow the countdown and
// hide while the weapon is held, and firing pulses the icon.

#include <gtest/gtest.h>

#include <set>

#include "engine/text/Format.h"
#include "secondary/framework/SecondaryWeaponSlot.h"
#include "tests/game/secondary/SecondaryFixture.h"

using secondarytest::ProbeWeapon;

namespace {

// The HUD as a level places it: the view (off until a slot exists) with the row, whose first
// child is the pool's slot template.
constexpr const char* kHud = R"({"name": "Hud", "components": [{"type": "UI.RectTransform"},
  {"type": "UI.Canvas", "referenceResolution": [540, 960]},
  {"type": "SecondaryWeaponsUIHandler", "slotsScrollViewGO": "Hud/View",
   "weaponSlotsPool": {"pool": ["Hud/View/Row/Slot"], "poolHolder": "Hud/View/Row", "flexibleSize": true, "sizeLimit": 6}}],
  "children": [{"name": "View", "active": false, "components": [{"type": "UI.RectTransform", "sizeDelta": [400, 70]}],
    "children": [{"name": "Row", "components": [{"type": "UI.RectTransform", "sizeDelta": [400, 70]},
      {"type": "UI.HorizontalLayoutGroup", "spacing": 6, "childControlWidth": false, "childControlHeight": false,
       "childForceExpandWidth": false, "childForceExpandHeight": false}],
      "children": [{"name": "Slot", "components": [{"type": "UI.RectTransform", "sizeDelta": [64, 64]},
          {"type": "UI.LayoutElement", "ignoreLayout": true}, {"type": "UI.UIElementGroup", "startVisible": false},
          {"type": "SecondaryWeaponSlot", "uieg": "Hud/View/Row/Slot", "icon": "Hud/View/Row/Slot/Icon",
           "loader": "Hud/View/Row/Slot/Loader", "counterTxt": "Hud/View/Row/Slot/Counter", "pulseIcon": "Hud/View/Row/Slot/Pulse"}],
        "children": [
          {"name": "Icon", "components": [{"type": "UI.RectTransform", "sizeDelta": [64, 64]}, {"type": "UI.Image"},
            {"type": "UI.UIElement", "startVisible": false}]},
          {"name": "Loader", "active": false, "components": [{"type": "UI.RectTransform", "sizeDelta": [64, 64]},
            {"type": "UI.Image", "imageType": "Filled"}]},
          {"name": "Counter", "active": false, "components": [{"type": "UI.RectTransform", "sizeDelta": [64, 64]}, {"type": "UI.Text"}]},
          {"name": "Pulse", "active": false, "components": [{"type": "UI.RectTransform", "sizeDelta": [64, 64]}, {"type": "UI.Image"}]}]}]}]}]})";

class WeaponSlotsTest : public secondarytest::SecondaryTest {
protected:
    // Opens the level with the HUD and probe weapons "A", "B" (slots) and "NoSlot".
    void Open(float levelA, float levelB, const std::string& extraA = "") {
        rt.WriteResource("Items/A.asset.json", R"({"type": "ItemData", "itemIcon": "IconA"})");
        rt.WriteResource("Items/B.asset.json", R"({"type": "ItemData", "itemIcon": "IconB"})");
        Num("LevelA", levelA);
        Num("LevelB", levelB);
        Num("CooldownA", 2);
        Num("CooldownB", 3);
        OpenLevelWith(std::string(kHud) + "," +
                      ProbeObject("A", R"("levelSF": "W/LevelA", "timerTF": "W/CooldownA", "itemData": "Items/A")" + extraA) + "," +
                      ProbeObject("B", R"("levelSF": "W/LevelB", "timerTF": "W/CooldownB", "itemData": "Items/B")") + "," +
                      ProbeObject("NoSlot", R"("hasUISlot": false)"));
    }
    static SecondaryWeaponsUIHandler* Handler() { return Find<SecondaryWeaponsUIHandler>("Hud"); }
    static SecondaryWeaponSlot* SlotOf(const std::string& weapon) {
        for (const auto& s : Handler()->displayedSlots)
            if (s.Get() && s->GetWeapon()->GetGameObject()->Name() == weapon) return s.Get();
        return nullptr;
    }
    // The shown slots' weapons in row order.
    static std::vector<std::string> Row() {
        std::vector<std::string> out;
        for (engine::Transform* child : Handler()->slotsScrollViewGO->GetTransform()->GetChild(0)->Children())
            if (auto* s = child->GetGameObject()->GetComponent<SecondaryWeaponSlot>(); s && s->IsShown() && s->GetWeapon())
                out.push_back(s->GetWeapon()->GetGameObject()->Name());
        return out;
    }
    static bool CounterShown(SecondaryWeaponSlot* s) {
        return s->counterTxt->GetGameObject()->ActiveSelf() && s->loader->GetGameObject()->ActiveSelf();
    }
};

TEST_F(WeaponSlotsTest, ALevelWithoutWeaponsThatWantASlotLeavesTheViewOff) {
    OpenLevelWith(std::string(kHud) + "," + ProbeObject("NoSlot", R"("hasUISlot": false)"));
    EXPECT_TRUE(Handler()->displayedSlots.empty());
    EXPECT_FALSE(Handler()->slotsScrollViewGO->ActiveSelf());
}

TEST_F(WeaponSlotsTest, SlotsJoinTheRowInTheOrderTheirWeaponsUnlock) {
    Open(0, 0);
    ASSERT_EQ(Handler()->displayedSlots.size(), 2u);
    EXPECT_TRUE(Handler()->slotsScrollViewGO->ActiveSelf());
    EXPECT_TRUE(Row().empty());
    EXPECT_EQ(SlotOf("A")->icon->sprite, "IconA");
    Saved("LevelB")->Set(1);
    rt.Frames(2);
    Saved("LevelA")->Set(1);
    rt.Frames(2);
    EXPECT_EQ(Row(), (std::vector<std::string>{"B", "A"}));
    EXPECT_FALSE(SlotOf("A")->layoutElement->ignoreLayout);
}

TEST_F(WeaponSlotsTest, TheCounterAndLoaderFollowTheCountdown) {
    Open(1, 0);  // unlocked at the scene's start: a full 2 s countdown
    SecondaryWeaponSlot* a = SlotOf("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Row(), (std::vector<std::string>{"A"}));
    ASSERT_TRUE(CounterShown(a));
    EXPECT_FLOAT_EQ(a->timerMax, 2);
    rt.Frames(45);  // about 1.25 s left
    const float left = a->GetWeapon()->GetRemainingTime();
    EXPECT_EQ(a->counterTxt->text, engine::Format("{0:0}", left));
    EXPECT_EQ(a->counterTxt->text, "1");
    EXPECT_NEAR(a->loader->fillAmount, left / 2, 0.02f);
    // The firing hides the counter and the next countdown brings it back full.
    ASSERT_TRUE(rt.RunUntil([&] { return static_cast<ProbeWeapon*>(a->GetWeapon())->activations == 1; }, 120));
    EXPECT_TRUE(CounterShown(a));
    rt.Frames(1);
    EXPECT_GT(a->loader->fillAmount, 0.97f);
}

TEST_F(WeaponSlotsTest, AHeldWeaponHidesItsCounterUntilTheReleaseBringsItBackFull) {
    Open(0, 0, R"(, "holdOnActivate": true)");
    Saved("LevelA")->Set(1);  // fires at once and holds itself
    SecondaryWeaponSlot* a = SlotOf("A");
    rt.Frames(1);
    EXPECT_FALSE(CounterShown(a));
    EXPECT_FALSE(a->timerEnum.IsValid());
    a->GetWeapon()->Release();
    rt.Frames(1);
    EXPECT_TRUE(CounterShown(a));
    EXPECT_GT(a->loader->fillAmount, 0.97f);
    // A hold in the middle of a countdown hides it at once.
    rt.Frames(30);
    a->GetWeapon()->Hold();
    EXPECT_FALSE(CounterShown(a));
}

TEST_F(WeaponSlotsTest, FiringPulsesTheIconForAThirdOfASecond) {
    Open(0, 0);
    SecondaryWeaponSlot* a = SlotOf("A");
    Saved("LevelA")->Set(1);
    engine::GameObject* pulse = a->pulseIcon->GetGameObject();
    EXPECT_TRUE(pulse->ActiveSelf());
    EXPECT_EQ(pulse->GetTransform()->LocalScale().x, 1);
    rt.Frames(9);  // near the half: the largest
    EXPECT_GT(pulse->GetTransform()->LocalScale().x, 1.15f);
    rt.Frames(12);
    EXPECT_FALSE(pulse->ActiveSelf());
    EXPECT_EQ(pulse->GetTransform()->LocalScale().x, 1);
    EXPECT_EQ(a->icon->color, engine::Color::White());
}

TEST_F(WeaponSlotsTest, AShortCooldownEmptiesTheLoaderWithinAFewFrames) {
    Open(1, 0);
    Saved("CooldownA")->Set(0);  // the 0.25 s floor from the next countdown
    SecondaryWeaponSlot* a = SlotOf("A");
    ASSERT_TRUE(rt.RunUntil([&] { return static_cast<ProbeWeapon*>(a->GetWeapon())->activations == 1; }, 130));
    EXPECT_FLOAT_EQ(a->timerMax, 0.25f);
    std::set<std::string> shown;
    const int before = static_cast<ProbeWeapon*>(a->GetWeapon())->activations;
    while (static_cast<ProbeWeapon*>(a->GetWeapon())->activations == before) {
        shown.insert(a->counterTxt->text);
        rt.Frames(1);
    }
    EXPECT_EQ(shown, (std::set<std::string>{"0"}));
}

}  // namespace
