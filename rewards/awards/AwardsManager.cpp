/*
 * Files the cards of the configured categories into available and unavailable lists, one set for
 * all cards and one per category, with priority cards kept apart, and draws offers from them. Init
 * files the cards and binds their events; from then on those events move a card between lists, and
 * RefreshPlacements renews the recorded indexes after each move. A draw fills tempPickedAwards and
 * hands it out through OnAwardsPicked or as a result. Reward applies a card and takes it out once
 * its usage counter is zero. The scratch lists are shared, so a result lasts only until the next
 * draw.
 */
#include "rewards/awards/AwardsManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/text/Format.h"
#include "kit/audio/SFXPlayer.h"
#include "level/run/LevelManager.h"
#include "services/ads/OrlumAdsManager.h"

namespace {

// Removes `award` from `list`, at `index` when it sits there (the placement records keep it so),
// else wherever it is. A stale index never takes out another card.
void RemoveAt(std::vector<Award*>& list, int index, Award* award) {
    // A negative index removes nothing, without a search; any other index that does not match,
    // even one past the end, falls back to the search below.
    if (index < 0 || list.empty()) return;
    if (index < static_cast<int>(list.size()) && list[static_cast<size_t>(index)] == award) {
        list.erase(list.begin() + index);
        return;
    }
    auto it = std::find(list.begin(), list.end(), award);
    if (it != list.end()) list.erase(it);
}

bool Contains(const std::vector<Award*>& list, const Award* award) {
    return std::find(list.begin(), list.end(), award) != list.end();
}

}  // namespace

void AwardsManager::Start() { Init(); }

void AwardsManager::OnEnable() {
    if (!initialized_) return;
    // Back after a switch-off: listen again to what the lists were built from.
    for (const engine::Handle<AwardsCategory>& c : categories)
        if (AwardsCategory* category = c.Get())
            for (const engine::Handle<Award>& a : category->GetAwards())
                if (Award* award = a.Get()) {
                    BindCard(award);
                    if (award->IsEnabled()) BindAvailability(award);
                }
}

void AwardsManager::OnDisable() { UnbindAll(); }

void AwardsManager::Init() {
    for (const engine::Handle<AwardsCategory>& c : categories) {
        AwardsCategory* category = c.Get();
        if (!category) continue;
        // The category's lists must exist before its cards are filed, since ListsOf finds them by
        // id and a card without lists is skipped. A second category with the same id would replace
        // lists already filled.
        categorizedAwards[category->GetID()] = AwardsLists{};
        categoriesLookup[category->GetID()] = category;
        for (const engine::Handle<Award>& a : category->GetAwards()) {
            Award* award = a.Get();
            if (!award) continue;
            award->Init(category);
            awardPlacementsDic.try_emplace(award);
            // The handlers are called directly because the card's events are bound only
            // afterwards. A disabled or used-up card joins no list here: OnAwardBecameUnavailable
            // only moves cards that are already in an available list.
            if (!award->IsEnabled() || !award->HasCharges()) OnAwardDisabled(award);
            else OnAwardEnabled(award);
            BindCard(award);
        }
        // One scratch list per live category, in step with the slot counter in
        // DisplayRandomAwards, which passes over missing categories the same way. The number of
        // live categories must not grow after Init.
        tempAvailableAwardsPerCategory.emplace_back();
    }
    playerHealthy_ = LevelManager::PlayerHealthy();
    if (NorvoKit::Healthy* health = playerHealthy_.Get())
        if (engine::ParticleSystem* vfx = upgradeVFX.Get()) vfx->GetTransform()->SetParent(health->GetTransform(), false);
    initialized_ = true;
}

bool AwardsManager::PlayerIsDead() const {
    NorvoKit::Healthy* health = playerHealthy_.Get();
    return health && health->IsDead();
}

AwardsManager::CardListeners& AwardsManager::ListenersOf(Award* award) {
    for (CardListeners& l : listeners_)
        if (l.award == award) return l;
    listeners_.push_back(CardListeners{award});
    return listeners_.back();
}

void AwardsManager::BindCard(Award* award) {
    CardListeners& l = ListenersOf(award);
    // A nonzero id means already bound, so a repeated call does not register a second listener.
    if (!l.enabled) l.enabled = award->OnEnabled.AddListener(this, &AwardsManager::OnAwardEnabled);
    if (!l.disabled) l.disabled = award->OnDisabled.AddListener(this, &AwardsManager::OnAwardDisabled);
}

void AwardsManager::BindAvailability(Award* award) {
    CardListeners& l = ListenersOf(award);
    if (!l.available) l.available = award->OnBecameAvailable.AddListener(this, &AwardsManager::OnAwardBecameAvailable);
    if (!l.unavailable)
        l.unavailable = award->OnBecameUnavailable.AddListener(this, &AwardsManager::OnAwardBecameUnavailable);
}

void AwardsManager::UnbindAvailability(Award* award) {
    CardListeners& l = ListenersOf(award);
    if (l.available) award->OnBecameAvailable.RemoveListener(l.available);
    if (l.unavailable) award->OnBecameUnavailable.RemoveListener(l.unavailable);
    l.available = l.unavailable = 0;
}

void AwardsManager::UnbindAll() {
    // The records stay in the list with their ids set to zero, so OnEnable can bind the same cards
    // again.
    for (CardListeners& l : listeners_) {
        Award* a = l.award;
        if (l.enabled) a->OnEnabled.RemoveListener(l.enabled);
        if (l.disabled) a->OnDisabled.RemoveListener(l.disabled);
        if (l.available) a->OnBecameAvailable.RemoveListener(l.available);
        if (l.unavailable) a->OnBecameUnavailable.RemoveListener(l.unavailable);
        l.enabled = l.disabled = l.available = l.unavailable = 0;
    }
}

void AwardsManager::OnAwardEnabled(Award* award) {
    if (award->IsUnlocked() || award->IsAvailable()) OnAwardBecameAvailable(award);
    BindAvailability(award);
}

void AwardsManager::OnAwardDisabled(Award* award) {
    // The card leaves the offer lists first; with its availability listeners then gone, a change
    // in its conditions cannot bring a disabled card back.
    OnAwardBecameUnavailable(award);
    UnbindAvailability(award);
}

// Null for a card without a category or with a category id that Init did not file; the callers
// then leave the lists as they are.
AwardsManager::AwardsLists* AwardsManager::ListsOf(const Award* award) {
    AwardsCategory* category = award->GetCategory();
    if (!category) return nullptr;
    auto it = categorizedAwards.find(category->GetID());
    return it == categorizedAwards.end() ? nullptr : &it->second;
}

void AwardsManager::OnAwardBecameAvailable(Award* award) {
    AwardsLists* lists = ListsOf(award);
    if (!lists) return;
    // A used-up card stays out of the offer lists even when its conditions are met again.
    if (!award->HasCharges()) return;
    // The list is chosen by the priority at this moment and again on removal, so a card's priority
    // must not change while it is filed.
    std::vector<Award*>& mine = award->HasHighPriority() ? allAwards.highPriorityAvailableList : allAwards.availableList;
    // A second report for a card already filed (enabled twice) files nothing again.
    if (Contains(mine, award)) return;
    if (debugLogs) Log("<color=green><b>AwardsManager: award became available (" + award->Name() + ")</b></color>");
    // The recorded indexes are used before RefreshPlacements rewrites them. A card filed for the
    // first time is in neither unavailable list, and RemoveAt then takes out nothing.
    AwardPlacement& p = awardPlacementsDic[award];
    RemoveAt(lists->unavailableList, p.indexInCategoryList, award);
    RemoveAt(allAwards.unavailableList, p.indexInAllList, award);
    if (award->HasHighPriority()) lists->highPriorityAvailableList.push_back(award);
    else lists->availableList.push_back(award);
    mine.push_back(award);
    RefreshPlacements(*lists);
}

void AwardsManager::OnAwardBecameUnavailable(Award* award) {
    if (debugLogs) Log("<color=green><b>AwardsManager: award became unavailable (" + award->Name() + ")</b></color>");
    auto placement = awardPlacementsDic.find(award);
    if (placement == awardPlacementsDic.end()) return;
    std::vector<Award*>& mine = award->HasHighPriority() ? allAwards.highPriorityAvailableList : allAwards.availableList;
    // Only a card now in an available list is moved; otherwise a repeated report would add it to
    // the unavailable lists twice.
    if (!Contains(mine, award)) return;
    AwardsLists* lists = ListsOf(award);
    if (!lists) return;
    if (debugLogs) Log("<color=green><b>AwardsManager: award became unavailable pass (" + award->Name() + ")</b></color>");
    AwardPlacement& p = placement->second;
    std::vector<Award*>& categoryList = award->HasHighPriority() ? lists->highPriorityAvailableList : lists->availableList;
    if (debugLogs && !award->HasHighPriority())
        Log(engine::Format("<color=green><b>AwardsManager: award ({0}) placement {1} list count {2}</b></color>", award->Name(),
                           p.indexInCategoryList, static_cast<int>(categoryList.size())));
    RemoveAt(categoryList, p.indexInCategoryList, award);
    RemoveAt(mine, p.indexInAllList, award);
    lists->unavailableList.push_back(award);
    allAwards.unavailableList.push_back(award);
    RefreshPlacements(*lists);
}

// An erase shifts every later card: taking A out of A, B, C moves B from 1 to 0 and C from 2 to 1.
// The overall lists are renumbered in full, but of the category lists only those of the moved
// card's category, as no other changed.
void AwardsManager::RefreshPlacements(AwardsLists& lists) {
    for (size_t i = 0; i < allAwards.availableList.size(); ++i) {
        awardPlacementsDic[allAwards.availableList[i]].indexInAllList = static_cast<int>(i);
        if (debugLogs)
            Log(engine::Format("<color=green><b>AwardsManager: award ({0}) placement in available list is now {1}.</b></color>",
                               allAwards.availableList[i]->Name(), static_cast<int>(i)));
    }
    for (size_t i = 0; i < allAwards.highPriorityAvailableList.size(); ++i)
        awardPlacementsDic[allAwards.highPriorityAvailableList[i]].indexInAllList = static_cast<int>(i);
    for (size_t i = 0; i < lists.availableList.size(); ++i)
        awardPlacementsDic[lists.availableList[i]].indexInCategoryList = static_cast<int>(i);
    for (size_t i = 0; i < lists.highPriorityAvailableList.size(); ++i)
        awardPlacementsDic[lists.highPriorityAvailableList[i]].indexInCategoryList = static_cast<int>(i);
    for (size_t i = 0; i < allAwards.unavailableList.size(); ++i) {
        awardPlacementsDic[allAwards.unavailableList[i]].indexInAllList = static_cast<int>(i);
        if (debugLogs)
            Log(engine::Format("<color=green><b>AwardsManager: award ({0}) placement in unavailable list is now {1}.</b></color>",
                               allAwards.unavailableList[i]->Name(), static_cast<int>(i)));
    }
    for (size_t i = 0; i < lists.unavailableList.size(); ++i)
        awardPlacementsDic[lists.unavailableList[i]].indexInCategoryList = static_cast<int>(i);
}

void AwardsManager::DisplayRandomAwards(int awardsCount) {
    if (PlayerIsDead()) return;
    size_t poolSize = 0;
    size_t slot = 0;
    for (const engine::Handle<AwardsCategory>& c : categories) {
        AwardsCategory* category = c.Get();
        if (!category) continue;
        std::vector<Award*>& scratch = tempAvailableAwardsPerCategory[slot++];
        scratch.clear();
        for (Award* award : categorizedAwards[category->GetID()].availableList)
            if (award->IsCapConditionMet()) scratch.push_back(award);
        poolSize += scratch.size();
    }
    const int categoryCount = static_cast<int>(slot);
    // The request is cut to the number of ordinary cards that pass their cap condition: 3 asked
    // with 2 passing gives 2, and a negative count gives 0.
    const int n = std::clamp(awardsCount, 0, static_cast<int>(poolSize));
    tempPickedAwards.clear();
    const auto& priority = allAwards.highPriorityAvailableList;
    // Priority cards go first, in list order. They are held in their own list and not in the
    // scratch lists, so the draw below cannot pick one again.
    for (size_t i = 0; i < std::min(static_cast<size_t>(n), priority.size()); ++i) tempPickedAwards.push_back(priority[i]);
    // Each cycle over the categories visits every category once, in a random order, so an offer
    // mixes categories before it takes a second card of any.
    int r = categoryCount;
    while (static_cast<int>(tempPickedAwards.size()) < n && poolSize > 0) {
        if (r == 0) r = categoryCount;
        // The lists from 0 to r - 1 are still unvisited in this cycle. The picked one is swapped
        // to the end of that range and r shrinks past it. With three lists, r = 3 and k = 0 swap
        // lists 0 and 2 and draw from place 2; the next k is 0 or 1.
        const int k = engine::Random::Range(0, r);
        std::swap(tempAvailableAwardsPerCategory[static_cast<size_t>(k)], tempAvailableAwardsPerCategory[static_cast<size_t>(r - 1)]);
        --r;
        std::vector<Award*>& drawn = tempAvailableAwardsPerCategory[static_cast<size_t>(r)];
        // An empty list uses up its turn without giving a card, and the cycle goes on.
        if (drawn.empty()) continue;
        const int j = engine::Random::Range(0, static_cast<int>(drawn.size()));
        tempPickedAwards.push_back(drawn[static_cast<size_t>(j)]);
        drawn.erase(drawn.begin() + j);
        --poolSize;
    }
    if (!tempPickedAwards.empty()) OnAwardsPicked.Invoke(tempPickedAwards);
}

void AwardsManager::Reward(Award* award, bool notify) {
    if (!award || PlayerIsDead()) return;
    if (rewardSFX.Clip().IsSet()) NorvoKit::SFXPlayer::Play(rewardSFX);
    if (engine::ParticleSystem* vfx = upgradeVFX.Get()) vfx->Play();
    award->Reward();
    if (NorvoKit::ScriptableFloat* count = upgradesCountSF.Get()) count->Add(1, false);
    if (notify) OnReward.Invoke();
    // If the card already left the lists while it was rewarded, this call finds it in no available
    // list and returns early.
    if (award->GetUsageCounter() == 0) OnAwardBecameUnavailable(award);
    // The ad service refuses every interstitial source but the alerted one; asked all the same.
    if (OrlumAdsManager* ads = OrlumAdsManager::Instance.Get()) ads->ShowInterstitialAd("afterUpgrade", false);
}

const std::vector<Award*>& AwardsManager::GetAvailableAwardsList(const std::string& categoryID) {
    // The returned reference is to a buffer that DrawDistinct also overwrites, so a caller that
    // wants to keep the cards must copy them. An unknown id gives an empty list.
    tempAvailableAwardsToPick.clear();
    auto it = categorizedAwards.find(categoryID);
    if (it == categorizedAwards.end()) return tempAvailableAwardsToPick;
    for (Award* award : it->second.availableList)
        if (award->IsCapConditionMet()) tempAvailableAwardsToPick.push_back(award);
    return tempAvailableAwardsToPick;
}

// Draws without repeats by erasing each picked card from a copy: with 5 cards and n = 3 the index
// is drawn from 5, then 4, then 3 places. An n above the size picks all cards in random order. The
// source must be neither scratch list, as both are overwritten.
void AwardsManager::DrawDistinct(const std::vector<Award*>& from, int n) {
    tempAvailableAwardsToPick.assign(from.begin(), from.end());
    tempPickedAwards.clear();
    n = std::clamp(n, 0, static_cast<int>(tempAvailableAwardsToPick.size()));
    for (int i = 0; i < n; ++i) {
        const int j = engine::Random::Range(0, static_cast<int>(tempAvailableAwardsToPick.size()));
        tempPickedAwards.push_back(tempAvailableAwardsToPick[static_cast<size_t>(j)]);
        tempAvailableAwardsToPick.erase(tempAvailableAwardsToPick.begin() + j);
    }
}

void AwardsManager::PickAnyRandomAwards(int awardsCount) {
    if (PlayerIsDead()) return;
    // Draws from ordinary available cards without testing cap conditions, and the event goes out
    // even when the draw is empty.
    DrawDistinct(allAwards.availableList, awardsCount);
    OnAwardsPicked.Invoke(tempPickedAwards);
}

void AwardsManager::GetCategoryRandomAwards(int awardsCount, const std::string& categoryID) {
    OnAwardsPicked.Invoke(GetCategoryRandomAwardsList(awardsCount, categoryID));
}

const std::vector<Award*>& AwardsManager::GetCategoryRandomAwardsList(int awardsCount, const std::string& categoryID) {
    auto it = categorizedAwards.find(categoryID);
    // A lasting empty list for an unknown id lets both branches bind by reference, so choosing the
    // source copies nothing, and the draw still clears the previous picks.
    static const std::vector<Award*> kNone;
    DrawDistinct(it == categorizedAwards.end() ? kNone : it->second.availableList, awardsCount);
    return tempPickedAwards;
}

std::vector<Award*> AwardsManager::GetAllAwards() const {
    std::vector<Award*> all;
    for (const engine::Handle<AwardsCategory>& c : categories)
        if (AwardsCategory* category = c.Get())
            for (const engine::Handle<Award>& a : category->GetAwards())
                if (Award* award = a.Get()) all.push_back(award);
    return all;
}

void AwardsManager::GetCount() {
    NorvoKit::ScriptableFloat* count = upgradesCountSF.Get();
    engine::Log::Error("AwardsManager: upgrades count " + engine::Format("{0}", count ? count->GetValue() : 0.0f), this);
}

// Points at the live lists, whose contents change as cards move; null for an unknown id.
const AwardsManager::AwardsLists* AwardsManager::CategoryLists(const std::string& categoryID) const {
    auto it = categorizedAwards.find(categoryID);
    return it == categorizedAwards.end() ? nullptr : &it->second;
}

AwardsManager::AwardPlacement AwardsManager::PlacementOf(const Award* award) const {
    auto it = awardPlacementsDic.find(award);
    return it == awardPlacementsDic.end() ? AwardPlacement{} : it->second;
}

// Callers test debugLogs before they build the text, so with it off no message is put together.
void AwardsManager::Log(const std::string& text) const { engine::Log::Info(text, this); }

ENGINE_REGISTER(AwardsManager) {
    using M = AwardsManager;
    type.Name("AwardsManager")
        .Base<engine::Component>()
        .Field("upgradesCountSF", &M::upgradesCountSF, "the run's number of upgrades taken; 1 added per reward")
        .Field("categories", &M::categories, "the card categories, in draw order; unique ids")
        .Field("rewardSFX", &M::rewardSFX, "played on every reward when it has a clip")
        .Field("upgradeVFX", &M::upgradeVFX, "played on every reward; moved under the hero's health at start")
        .Field("debugLogs", &M::debugLogs, "write the list bookkeeping to the log")
        .Field("activeUpgradeScreen", &M::activeUpgradeScreen, "declared; nothing reads it")
        .Field("upgradeRequests", &M::upgradeRequests, "declared; nothing reads it")
        .Event("OnAwardsPicked", &M::OnAwardsPicked, "the cards a draw picked")
        .Event("OnReward", &M::OnReward, "a reward that asks to notify")
        .Method("DisplayRandomAwards", &M::DisplayRandomAwards)
        .Method("PickAnyRandomAwards", &M::PickAnyRandomAwards)
        .Method("GetCount", &M::GetCount);
}
