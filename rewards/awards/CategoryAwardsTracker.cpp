/*
 * Mirrors the taken cards of one capped group as a row of icons. Init copies the slots and
 * collects the cards that share the counter, then Populate shows those already taken and puts the
 * others in waiting_. A waiting card's first reward fills the slot at populationIndex and ends the
 * watch on it. waiting_ survives a disable while watched_ does not, which is how OnEnable knows
 * what to listen to again.
 */
#include "rewards/awards/CategoryAwardsTracker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"

void CategoryAwardsTracker::Start() {
    if (initialized) return;
    Init();
    Populate();
}

void CategoryAwardsTracker::OnEnable() {
    for (Award* award : waiting_) Watch(award);
}

void CategoryAwardsTracker::OnDisable() {
    for (Watched& w : watched_) w.award->OnRewardedSelf.RemoveListener(w.id);
    watched_.clear();
}

void CategoryAwardsTracker::Init() {
    NorvoKit::ScriptableFloat* counter = capCounterSF.Get();
    // Without a capped counter there are no slots and no pool, and initialized stays false;
    // HasFreeSlot then answers false, so the menu skips the flight.
    if (!counter || !counter->IsCapped()) return;
    engine::Transform* holder = slotsHolder.Get() ? slotsHolder.Get() : GetTransform();
    // A fractional cap rounds up: 2.5 gives 3 slots, and 3 gives 3.
    const int count = static_cast<int>(std::ceil(counter->GetCap()));
    if (IconTextSlot* sample = slotTemplate.Get())
        for (int i = 0; i < count; ++i)
            if (engine::GameObject* o = engine::Instantiate(sample->GetGameObject(), holder)) {
                if (!o->ActiveSelf()) o->SetActive(true);
                slots.emplace_back(o->GetComponent<IconTextSlot>());
            }
    awardsPool.clear();
    if (AwardsCategory* category = allAwards.Get())
        for (const engine::Handle<Award>& a : category->GetAwards())
            if (Award* award = a.Get(); award && IsCategoryAward(award)) awardsPool.push_back(award);
    initialized = true;
}

void CategoryAwardsTracker::Populate() {
    populationIndex = 0;
    for (Award* award : awardsPool) {
        // The usage counter runs down from the maximum, so the difference is the number of times
        // taken. With a maximum of 3, a counter of 2 gives 1 and the icon is shown; a counter of 3
        // gives 0 and the card waits. A card taken twice still gets one icon.
        if (award->GetMaxUsages() - award->GetUsageCounter() > 0) {
            FillNextSlot(award);
        } else {
            waiting_.push_back(award);
            if (IsActiveAndEnabled()) Watch(award);
        }
    }
}

void CategoryAwardsTracker::Watch(Award* award) {
    // A card is listened to once at most; a second listener would fill two slots for one reward.
    for (const Watched& w : watched_)
        if (w.award == award) return;
    watched_.push_back({award, award->OnRewardedSelf.AddListener(this, &CategoryAwardsTracker::OnAwardRewarded)});
}

void CategoryAwardsTracker::OnAwardRewarded(Award* award) {
    FillNextSlot(award);
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), award), waiting_.end());
    for (auto it = watched_.begin(); it != watched_.end(); ++it)
        if (it->award == award) {
            // The watch ends at the first reward, so further charges of the same card do not take
            // more slots.
            award->OnRewardedSelf.RemoveListener(it->id);
            watched_.erase(it);
            break;
        }
}

void CategoryAwardsTracker::FillNextSlot(const Award* award) {
    // A card taken while every slot is filled (a high-priority one skips the cap) shows nowhere.
    if (!HasFreeSlot()) return;
    if (IconTextSlot* slot = slots[static_cast<size_t>(populationIndex)].Get()) slot->SetIcon(award->GetIcon());
    // The index moves on even when the slot's handle is empty, so it counts the cards placed.
    // HasFreeSlot keeps it within the slots.
    ++populationIndex;
}

bool CategoryAwardsTracker::IsCategoryAward(const Award* award) const {
    // The null test matters: a card with no counter would otherwise match a tracker whose own
    // counter is unset.
    return award && award->GetCapCounterSF() && award->GetCapCounterSF() == capCounterSF.Get();
}

engine::RectTransform* CategoryAwardsTracker::GetCurrSlotRect() const {
    if (!HasFreeSlot()) return nullptr;
    IconTextSlot* slot = slots[static_cast<size_t>(populationIndex)].Get();
    return slot ? slot->GetIconRect() : nullptr;
}

ENGINE_REGISTER(CategoryAwardsTracker) {
    using T = CategoryAwardsTracker;
    type.Name("CategoryAwardsTracker")
        .Base<engine::Component>()
        .Field("allAwards", &T::allAwards, "the category whose capped cards it tracks")
        .Field("capCounterSF", &T::capCounterSF, "the shared capped counter those cards carry")
        .Field("slotTemplate", &T::slotTemplate, "the slot copied once per whole step of the cap")
        .Field("slotsHolder", &T::slotsHolder, "parent of the slots; the tracker itself when none");
}
