#pragma once
// DynamicCurrencyBarFetcher: the on-demand currency bars. One bar per currency stays hidden
// until a screen asks for it (the hero screen for medals and shards, the shop for shards and
// scrap, a reward flight for the currency it flies); a bar stays up while any screen holds it,
// and a newly shown bar takes the next placement of a fixed list, so only the currencies that
// matter to the open screens are on show. Placements are not packed again when a bar goes: a
// bar keeps its place, and the next one shown takes the place at the current count.
//
// The count of taken placements falls only when a bar's last holder lets it go (abandoning a bar
// one never held changes nothing), and a screen that asks for a bar already up is recorded as a
// holder even when every placement is taken, so the bar does not vanish under it when another
// holder lets go.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/InfluenceReceiver.h"
#include "meta/presentation/ScriptableFloatUIBase.h"

class DynamicCurrencyBarFetcher : public engine::Component {
public:
    struct DynamicBar {
        engine::Handle<ScriptableFloatUIBase> bar;
        engine::Handle<engine::UIElement> barUIE;
        // The holders' requests by controller id; made at set-up.
        std::shared_ptr<NorvoKit::InfluenceReceiver<bool>> influenceReceiver;
    };

    std::vector<DynamicBar> dynamicBars;
    std::vector<engine::Handle<engine::RectTransform>> placements;
    static engine::Handle<DynamicCurrencyBarFetcher> Instance;
    std::map<std::string, DynamicBar*, std::less<>> barsDic;
    int occupiedSlots = 0;

    void Awake() override;

    // The controller wants the currency's bar shown.
    void FetchBar(const std::string& controllerID, NorvoKit::ScriptableFloat* currencySF);
    // The controller no longer needs it.
    void AbandonBar(const std::string& controllerID, NorvoKit::ScriptableFloat* currencySF);
    // Drops every request: all bars hide and every placement is free.
    void AbandonAllBars();
    // Whether the currency's bar is held by anyone.
    bool IsBarHeld(NorvoKit::ScriptableFloat* currencySF) const;

private:
    DynamicBar* Find(NorvoKit::ScriptableFloat* currencySF, const char* action) const;
};
