/*
 * Keeps a bar on show for as long as at least one controller id has a request recorded on it.
 * Awake builds two things the rest depends on: a receiver per bar, whose callbacks show and hide
 * the panel, and a lookup from the saved number's name to the bar's entry. Fetching and abandoning
 * go through that lookup and then change the receiver, while occupiedSlots follows along, rising
 * when an unheld bar is fetched and falling when its last request goes. Before Awake the lookup is
 * empty, so both calls only log a warning.
 */
#include "meta/presentation/DynamicCurrencyBarFetcher.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "meta/presentation/UiPlacement.h"

engine::Handle<DynamicCurrencyBarFetcher> DynamicCurrencyBarFetcher::Instance;

// barsDic keeps pointers into dynamicBars, so that vector must not grow, shrink or be reassigned
// once this has run. Each entry gets its receiver before its number is checked, so a bar left out
// of the lookup still starts hidden.
void DynamicCurrencyBarFetcher::Awake() {
    Instance = engine::Handle<DynamicCurrencyBarFetcher>(this);
    barsDic.clear();
    for (DynamicBar& entry : dynamicBars) {
        engine::Handle<engine::UIElement> uie = entry.barUIE;
        // Captures the panel's handle by value and resolves it at each call, so a missing panel is
        // skipped and no reference to the loop's entry is kept.
        auto show = [uie](bool visible) {
            if (engine::UIElement* e = uie.Get()) visible ? e->Show(false) : e->Hide(false);
        };
        entry.influenceReceiver = std::make_shared<NorvoKit::InfluenceReceiver<bool>>(
            [](const bool& newValue, const bool& oldValue) { return newValue != oldValue; }, show,
            [](const std::string&, const bool&) {}, [uie] {
                if (engine::UIElement* e = uie.Get()) e->Hide(false);
            });
        if (engine::UIElement* e = uie.Get()) e->Hide(true);
        ScriptableFloatUIBase* bar = entry.bar.Get();
        NorvoKit::ScriptableFloat* sf = bar ? bar->GetScriptableFloat() : nullptr;
        if (!sf) {
            engine::Log::Error("DynamicCurrencyBarFetcher: a bar without a saved number is left out.", GetGameObject());
            continue;
        }
        // emplace leaves the existing entry alone on a repeated name, so the bar listed first
        // wins.
        if (!barsDic.emplace(sf->Name(), &entry).second)
            engine::Log::Error("DynamicCurrencyBarFetcher: two bars show " + sf->Name() + "; the second is left out.",
                               GetGameObject());
    }
}

// Matches by the number's name, not its address; `action` is just the verb that completes the
// warning.
DynamicCurrencyBarFetcher::DynamicBar* DynamicCurrencyBarFetcher::Find(NorvoKit::ScriptableFloat* currencySF,
                                                                       const char* action) const {
    if (!currencySF) {
        engine::Log::Warning(std::string("DynamicCurrencyBarFetcher: no currency to ") + action + ".", GetGameObject());
        return nullptr;
    }
    auto it = barsDic.find(currencySF->Name());
    if (it == barsDic.end()) {
        engine::Log::Warning(std::string("DynamicCurrencyBarFetcher: ") + currencySF->Name() + " has no bar to " + action + ".",
                             GetGameObject());
        return nullptr;
    }
    return it->second;
}

void DynamicCurrencyBarFetcher::FetchBar(const std::string& controllerID, NorvoKit::ScriptableFloat* currencySF) {
    DynamicBar* entry = Find(currencySF, "fetch");
    if (!entry || controllerID.empty()) {
        // The receiver reports an empty id in the kit's own words.
        if (entry) entry->influenceReceiver->SetInfluence(controllerID, true);
        return;
    }
    const bool held = entry->influenceReceiver->HasAnyInfluence();
    // With every placement taken the request is dropped, not queued: the controller has to fetch
    // again later.
    if (!held) {
        // A bar that is not up needs a free placement.
        if (occupiedSlots >= static_cast<int>(placements.size())) return;
        // Raised first, then used less one as the index: with one placement taken the count
        // becomes 2 and the bar goes to placements[1].
        ++occupiedSlots;
        engine::RectTransform* place = placements[static_cast<size_t>(occupiedSlots - 1)].Get();
        ScriptableFloatUIBase* bar = entry->bar.Get();
        auto* barRt = bar ? dynamic_cast<engine::RectTransform*>(bar->GetTransform()) : nullptr;
        // If either rect is missing the bar stays where it is, yet still counts as taking a
        // placement.
        if (place && barRt) {
            const engine::Vector3 p = presentation::PivotWorld(place);
            presentation::PlaceAtWorld(barRt, {p.x, p.y});
        }
    }
    entry->influenceReceiver->SetInfluence(controllerID, true);
}

void DynamicCurrencyBarFetcher::AbandonBar(const std::string& controllerID, NorvoKit::ScriptableFloat* currencySF) {
    DynamicBar* entry = Find(currencySF, "abandon");
    if (!entry) return;
    auto& receiver = *entry->influenceReceiver;
    bool had = false;
    // Checked before the removal erases the id. On a bar nobody holds, HasAnyInfluence is already
    // false, so without this check a stray abandon would lower the count for a placement that bar
    // never took.
    for (const auto& [id, value] : receiver.controllerInfluences) had = had || id == controllerID;
    if (!had) return;
    receiver.RemoveInfluence(controllerID);
    if (!receiver.HasAnyInfluence() && occupiedSlots > 0) --occupiedSlots;
}

// Walks dynamicBars rather than the lookup, so bars left out of it are reset too; the null check
// covers a call made before Awake.
void DynamicCurrencyBarFetcher::AbandonAllBars() {
    for (DynamicBar& entry : dynamicBars)
        if (entry.influenceReceiver) entry.influenceReceiver->RemoveAllInfluences();
    occupiedSlots = 0;
}

// Does its own lookup instead of calling Find, so asking about a currency without a bar logs no
// warning.
bool DynamicCurrencyBarFetcher::IsBarHeld(NorvoKit::ScriptableFloat* currencySF) const {
    if (!currencySF) return false;
    auto it = barsDic.find(currencySF->Name());
    return it != barsDic.end() && it->second->influenceReceiver && it->second->influenceReceiver->HasAnyInfluence();
}

ENGINE_REGISTER(DynamicCurrencyBarFetcher::DynamicBar) {
    using T = DynamicCurrencyBarFetcher::DynamicBar;
    type.Name("DynamicCurrencyBarFetcher.DynamicBar")
        .Field("bar", &T::bar, "the bar widget; its saved number is the currency")
        .Field("barUIE", &T::barUIE, "the bar's panel, shown and hidden with its animation");
}

ENGINE_REGISTER(DynamicCurrencyBarFetcher) {
    using T = DynamicCurrencyBarFetcher;
    // Ahead of the bars and screens that register with it or fetch from it when they wake.
    type.Name("DynamicCurrencyBarFetcher")
        .Base<engine::Component>()
        .ExecutionOrder(-100)
        .Field("dynamicBars", &T::dynamicBars, "one bar per currency")
        .Field("placements", &T::placements, "the on-screen places, used in order")
        .Field("occupiedSlots", &T::occupiedSlots, "placements taken")
        .Method("AbandonAllBars", &T::AbandonAllBars);
}
