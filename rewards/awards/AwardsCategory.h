#pragma once
// AwardsCategory: a group of upgrade cards in offer order (the hero's stat cards, the secondary
// weapons' unlock cards, their upgrade cards). The awards manager files it under its id and draws
// from each category in turn. A data reset of the category resets each of its cards.

#include <string>
#include <vector>

#include "kit/core/ResettableAsset.h"
#include "rewards/awards/Award.h"

class AwardsCategory : public NorvoKit::ResettableAsset {
public:
    std::string displayName;
    std::string id;
    std::vector<engine::Handle<Award>> awards;

    const std::string& GetID() const { return id; }
    const std::vector<engine::Handle<Award>>& GetAwards() const { return awards; }
    // Resets each card (its charges, unlocked and available state) in array order.
    void OnDataReset() override;
};
