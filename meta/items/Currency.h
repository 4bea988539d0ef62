#pragma once
// Currency: a saved number the player earns and spends (coins, gems, hero medals, hero shards,
// scrap, arena keys) that also knows how to show itself (icon, slot background, name,
// description) in bars, slots and the rewards screen. It may drag a second counter along: every
// deduction of the currency is taken from that counter too, so a budget tracked beside the
// currency shrinks with each spend.

#include "combat/hero/ItemData.h"
#include "kit/core/ScriptableFloat.h"

class Currency : public NorvoKit::ScriptableFloat {
public:
    engine::Handle<ItemData> itemData;
    engine::Handle<NorvoKit::ScriptableFloat> remainingSF;  // optional

    ItemData* GetItemData() const { return itemData.Get(); }

    // Deducts from the currency and, when it can pay, the same amount from the second counter
    // (its events shown). A deduction the currency refuses changes neither number, so a failed
    // spend never eats into the counter.
    bool Deduct(float value, bool hidden = false) override;
};
