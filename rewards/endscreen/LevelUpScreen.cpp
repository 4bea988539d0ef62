/*
 * Pays out level-up rewards and keeps the screen that lists them. A rise of the player level
 * reaches OnLevelAdded, which calls HandleRewardsAt for each level gained; that picks the rewards
 * and passes them to Grant, which credits the saved number and then updates or creates its slot.
 * The choice between listed and recurring rewards rests on lastSpecifiedLevel, so Start has to run
 * before the first level is handled.
 */
#include "rewards/endscreen/LevelUpScreen.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "engine/math/Mathf.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"

void LevelUpScreen::Awake() {
    // The template is only a pattern to copy, so it is kept out of sight; Grant activates each
    // copy.
    if (IconTextSlot* sample = slotTemplate.Get()) sample->GetGameObject()->SetActive(false);
}

void LevelUpScreen::Start() {
    // Takes the last entry as the highest, which holds only while the list is ascending. With an
    // empty list the result is 0, and levels from 1 up get the recurring rewards.
    lastSpecifiedLevel = specificLevelRewards.empty() ? 0 : specificLevelRewards.back().Level;
}

void LevelUpScreen::Update() {
    // Adds a small turn to the present rotation, scaled by frame time so the speed doesn't depend
    // on frame rate: 10 degrees a second, or a full turn in 36 seconds.
    if (engine::Transform* glow = glowGO.Get())
        glow->SetLocalRotation(glow->LocalRotation() *
                               engine::Quaternion::Euler(0, 0, kGlowDegreesPerSecond * engine::Time::DeltaTime()));
}

void LevelUpScreen::Show(int prevLevel) {
    (void)prevLevel;
    if (engine::UIElementGroup* group = uieg.Get()) group->Show();
    UpdateLevelTextToCurrentLevel();
}

void LevelUpScreen::Hide() {
    if (engine::UIElementGroup* group = uieg.Get()) group->Hide();
}

// LevelUpPartition calls this directly instead of Show, since it brings up its own group. If the
// text or the level is missing, the old text stays.
void LevelUpScreen::UpdateLevelTextToCurrentLevel() {
    if (engine::Text* text = levelTxt.Get())
        if (NorvoKit::ScriptableFloat* level = levelSF.Get()) text->SetText(engine::Format("{0}", level->GetValue()));
}

void LevelUpScreen::Grant(const std::string& icon, NorvoKit::ScriptableFloat* number, float amount) {
    if (!number) return;
    // The number is credited before any slot is looked for, so a missing template or a failed copy
    // costs only the display, not the reward.
    number->Add(amount);
    for (auto& [sf, slot] : slotsLookup)
        if (sf.Get() == number) {
            // A number that already has a slot gets the amount added there, and the icon of its
            // first grant stays even if this one names another.
            if (IconTextSlot* s = slot.Get()) s->AddAmount(amount);
            return;
        }
    IconTextSlot* sample = slotTemplate.Get();
    if (!sample) return;
    // Without a content transform the copies go beside the template, under the same parent.
    engine::Transform* content = rewardsScrollerContent.Get() ? rewardsScrollerContent.Get() : sample->GetTransform()->Parent();
    engine::GameObject* o = engine::Instantiate(sample->GetGameObject(), content);
    if (!o) return;
    // The copy comes from an inactive template, so it has to be switched on itself.
    o->SetActive(true);
    IconTextSlot* slot = o->GetComponent<IconTextSlot>();
    if (!slot) return;
    slot->Init(icon, engine::Format("{0}", amount));
    slotsLookup.emplace_back(number, slot);
    slots.emplace_back(slot);
}

void LevelUpScreen::HandleRewardsAt(int lvl) {
    engine::Log::Info(engine::Format(">> HandleRewardsAt: {0} | LSL: {1}", lvl, lastSpecifiedLevel));
    if (lvl > lastSpecifiedLevel) {
        for (const RecurringLevelReward& r : recurringLevelRewards) {
            // The increase counts levels past the last listed one: with 10 as the last, a base of
            // 100 and an increase of 20, level 13 gives 100 + 3 * 20 = 160.
            const float amount = r.Reward.GetChangeAmount(false) + static_cast<float>((lvl - lastSpecifiedLevel) * r.IncreasePerLevel);
            Grant(r.Icon, r.Reward.GetFloat(), amount);
        }
        return;
    }
    // The search runs to the end, so of two entries for one level the later wins. A gap pays
    // nothing: with levels 2 and 5 listed, level 3 gets neither listed nor recurring rewards.
    const LevelRewards* entry = nullptr;
    for (const LevelRewards& e : specificLevelRewards)
        if (e.Level == lvl) entry = &e;
    if (!entry) return;
    for (const LevelReward& r : entry->Rewards) Grant(r.Icon, r.Reward.GetFloat(), r.Reward.GetChangeAmount(false));
}

void PlayerLevelUpRewarder::OnEnable() {
    // The listener_ check prevents a second subscription, which would pay each level twice.
    if (NorvoKit::ScriptableFloat* level = levelSF.Get(); level && !listener_)
        listener_ = level->OnAdd.AddListener(this, &PlayerLevelUpRewarder::OnLevelAdded);
}

void PlayerLevelUpRewarder::OnDisable() {
    if (NorvoKit::ScriptableFloat* level = levelSF.Get(); level && listener_) level->OnAdd.RemoveListener(listener_);
    listener_ = 0;
}

void PlayerLevelUpRewarder::OnLevelAdded(int addition) {
    LevelUpScreen* screen = levelUpScreen.Get();
    NorvoKit::ScriptableFloat* level = levelSF.Get();
    if (!screen || !level || addition <= 0) return;
    // The add event comes after the change: the levels gained end at the current one.
    const int now = engine::Mathf::RoundHalfEven(level->GetValue());
    // With an addition of 3 and a present level of 7, this handles 5, 6 and 7 in that order.
    for (int reached = now - addition + 1; reached <= now; ++reached) screen->HandleRewardsAt(reached);
}

ENGINE_REGISTER(LevelUpScreen::LevelReward) {
    using T = LevelUpScreen::LevelReward;
    type.Name("LevelUpScreen.LevelReward").Field("Icon", &T::Icon, "sprite").Field("Reward", &T::Reward);
}

ENGINE_REGISTER(LevelUpScreen::LevelRewards) {
    using T = LevelUpScreen::LevelRewards;
    type.Name("LevelUpScreen.LevelRewards").Field("Level", &T::Level).Field("Rewards", &T::Rewards);
}

ENGINE_REGISTER(LevelUpScreen::RecurringLevelReward) {
    using T = LevelUpScreen::RecurringLevelReward;
    type.Name("LevelUpScreen.RecurringLevelReward")
        .Field("Icon", &T::Icon, "sprite")
        .Field("Reward", &T::Reward)
        .Field("IncreasePerLevel", &T::IncreasePerLevel, "added per level beyond the last listed one");
}

ENGINE_REGISTER(LevelUpScreen) {
    using T = LevelUpScreen;
    type.Name("LevelUpScreen")
        .Base<engine::Component>()
        .Field("levelSF", &T::levelSF, "the player level")
        .Field("uieg", &T::uieg, "the screen's group")
        .Field("levelTxt", &T::levelTxt, "the level's text")
        .Field("glowGO", &T::glowGO, "the turning glow")
        .Field("rewardsScroller", &T::rewardsScroller)
        .Field("rewardsScrollerContent", &T::rewardsScrollerContent, "where reward slots are made")
        .Field("slotTemplate", &T::slotTemplate, "the reward slot copied for each saved number")
        .Field("specificLevelRewards", &T::specificLevelRewards, "listed levels, ascending")
        .Field("recurringLevelRewards", &T::recurringLevelRewards, "beyond the last listed level")
        .Method("Show", &T::Show)
        .Method("Hide", &T::Hide)
        .Method("UpdateLevelTextToCurrentLevel", &T::UpdateLevelTextToCurrentLevel)
        .Method("HandleRewardsAt", &T::HandleRewardsAt);
}

ENGINE_REGISTER(PlayerLevelUpRewarder) {
    using T = PlayerLevelUpRewarder;
    type.Name("PlayerLevelUpRewarder")
        .Base<engine::Component>()
        .Field("levelSF", &T::levelSF, "the player level")
        .Field("levelUpScreen", &T::levelUpScreen, "grants and lists the rewards");
}
