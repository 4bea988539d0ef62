/*
 * Turns authored equations of the difficulty level into one tournament with fixed numbers, and
 * pays out its prizes. Enabling the pool indexes icon text by currency pointer; the TournamentData
 * constructor then evaluates the equations at the level and copies icons, targets and amounts into
 * its own prize lists, so later edits to the pool do not change it. The pool must be enabled
 * first, or the icon texts come out empty with an error logged for each prize.
 */
#include "live/tournaments/TournamentDataPool.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "meta/presentation/ConsumableAnimationHandler.h"

void TournamentDataPool::OnEnable() {
    sfIconLookup.clear();
    for (const PrizeIcons& entry : Icons) {
        const NorvoKit::ScriptableFloat* sf = entry.scriptableFloat.Get();
        if (!sf) {
            engine::Log::Error("TournamentDataPool: an icon entry names no saved number; it is skipped.", GetGameObject());
            continue;
        }
        // emplace leaves an existing entry untouched, so the first entry wins, the same one
        // GetIcon finds by scanning in order.
        if (!sfIconLookup.emplace(sf, entry.Icon).second)
            engine::Log::Error("TournamentDataPool: a second icon entry for " + sf->StorageId() + " is skipped.",
                               GetGameObject());
    }
}

std::string TournamentDataPool::GetIconRef(const NorvoKit::ScriptableFloat* sf) const {
    auto it = sfIconLookup.find(sf);
    if (it != sfIconLookup.end()) return it->second;
    engine::Log::Error(std::string("TournamentDataPool: no icon entry for the prize ") +
                           (sf ? sf->StorageId() : std::string("(none)")) + "; its icon text is empty.",
                       GetGameObject());
    return {};
}

// Scans the authored list rather than the lookup, so it works before OnEnable too; a null currency
// matches nothing, even an entry whose own handle is empty.
std::string TournamentDataPool::GetIcon(const NorvoKit::ScriptableFloat* sf) const {
    for (const PrizeIcons& entry : Icons)
        if (sf && entry.scriptableFloat.Get() == sf) return entry.IconSprite;
    return {};
}

TournamentData::Prize::Prize(std::string icon, std::string sprite, NorvoKit::ScriptableFloat* targetSF, float val)
    : IconRef(std::move(icon)), IconSprite(std::move(sprite)), Target(targetSF), Value(val) {}

void TournamentData::Prize::Reward() const {
    NorvoKit::ScriptableFloat* target = Target.Get();
    if (!target) return;
    // The saved number takes the whole value first, so the grant does not depend on the flight
    // that follows.
    target->Add(Value, true);
    if (ConsumableAnimationHandler* flights = ConsumableAnimationHandler::Instance.Get())
        flights->Play(target, Value);
    else
        target->Set(target->GetValue(), false);  // no presentation: the bars show the new value at once
}

TournamentData::TournamentData(const TournamentDataPool& pool, int lvl) {
    const float x = static_cast<float>(lvl);
    // Half-way results go to the even neighbour: 12.5 gives 12 and 13.5 gives 14.
    targetKills = engine::Mathf::RoundHalfEven(pool.KillCount.ValueAt(x));
    // Hours become seconds: 1.5 gives 5400.
    duration = pool.DurationInHours.ValueAt(x) * 60 * 60;
    for (const TournamentDataPool::PrizeList& list : pool.PlacementPrizes) {
        // A placement without prizes still gets its empty list, since the number of lists also
        // decides which ranks win and how many finishers end the tournament.
        std::vector<Prize>& placement = prizes.emplace_back();
        for (const TournamentDataPool::PrizeData& data : list.Prizes) {
            NorvoKit::ScriptableFloat* target = data.Target.Get();
            placement.emplace_back(pool.GetIconRef(target), pool.GetIcon(target), target, data.Equation.ValueAt(x));
        }
    }
}

const std::vector<TournamentData::Prize>* TournamentData::GetPrizesForRank(int rank) const {
    // Rank 1 reads element 0; with three lists, ranks 0 and 4 give null.
    if (rank < 1 || rank > static_cast<int>(prizes.size())) return nullptr;
    return &prizes[static_cast<size_t>(rank - 1)];
}

// Keeps no record of having paid: each call grants the prizes again, so the caller must call it
// once per tournament.
void TournamentData::RewardPrizesForRank(int rank) const {
    if (const std::vector<Prize>* list = GetPrizesForRank(rank))
        for (const Prize& prize : *list) prize.Reward();
}

ENGINE_REGISTER(TournamentDataPool::PrizeIcons) {
    using T = TournamentDataPool::PrizeIcons;
    type.Name("TournamentDataPool.PrizeIcons")
        .Field("Icon", &T::Icon, "inline icon text of prize lines, e.g. <sprite name=Coin>")
        .Field("IconSprite", &T::IconSprite, "the icon's sprite")
        .Field("scriptableFloat", &T::scriptableFloat, "the prize currency");
}

ENGINE_REGISTER(TournamentDataPool::PrizeData) {
    using T = TournamentDataPool::PrizeData;
    type.Name("TournamentDataPool.PrizeData")
        .Field("Target", &T::Target, "the saved number that receives the prize")
        .Field("Equation", &T::Equation, "the amount at the difficulty level (not rounded)");
}

ENGINE_REGISTER(TournamentDataPool::PrizeList) {
    type.Name("TournamentDataPool.PrizeList").Field("Prizes", &TournamentDataPool::PrizeList::Prizes, "one placement's prizes");
}

ENGINE_REGISTER(TournamentDataPool) {
    using T = TournamentDataPool;
    type.Name("TournamentDataPool")
        .Base<engine::Component>()
        .Field("Icons", &T::Icons, "the icon of each prize currency, one entry each")
        .Field("KillCount", &T::KillCount, "kill target at the level (rounded half to even)")
        .Field("DurationInHours", &T::DurationInHours, "duration in hours at the level")
        .Field("PlacementPrizes", &T::PlacementPrizes, "element 0 for the 1st place, 1 for the 2nd...");
}
