#pragma once
// CategoryAwardsTracker: a row of icons inside the card menu showing the cards of one capped group
// already taken in the run (the cards that unlock secondary weapons). It makes one slot per whole
// step of the group's shared counter's cap, fills a slot for each card of the group taken before,
// and fills the next one when another is taken; the card menu flies the picked icon there.
// It listens to the group's cards only while it is enabled.

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/ui/widgets/IconTextSlot.h"
#include "rewards/awards/AwardsCategory.h"

class CategoryAwardsTracker : public engine::Component {
public:
    engine::Handle<AwardsCategory> allAwards;
    engine::Handle<NorvoKit::ScriptableFloat> capCounterSF;
    engine::Handle<IconTextSlot> slotTemplate;
    engine::Handle<engine::Transform> slotsHolder;  // the tracker itself when none

    std::vector<Award*> awardsPool;
    std::vector<engine::Handle<IconTextSlot>> slots;
    bool initialized = false;
    int populationIndex = 0;

    // At its first frame (the awards manager has loaded the cards by then): Init and Populate.
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Makes the slots and picks the tracked cards; nothing when the counter has no cap.
    void Init();
    // Fills a slot per card already taken and watches the others.
    void Populate();
    // A watched card was taken: its icon goes into the next free slot (none past the last).
    void OnAwardRewarded(Award* award);
    // The card carries the tracker's capped counter.
    bool IsCategoryAward(const Award* award) const;
    // The icon rect of the next free slot; null when every slot is filled.
    engine::RectTransform* GetCurrSlotRect() const;
    bool HasFreeSlot() const { return populationIndex < static_cast<int>(slots.size()); }

private:
    void Watch(Award* award);
    void FillNextSlot(const Award* award);
    struct Watched {
        Award* award;
        engine::ListenerId id;
    };
    std::vector<Watched> watched_;
    std::vector<Award*> waiting_;  // cards not taken yet (watched while enabled)
};
