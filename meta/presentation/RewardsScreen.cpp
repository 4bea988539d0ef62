/*
 * Queues batches of currency awards, mirrors the queue in PlayerPrefs and pays the batches out one
 * claim at a time. Awake maps storage ids to currencies and then loads the saved queue through
 * that map; both loading and registering pass through Enqueue, which filters and splits.
 * ShowScreen only displays the front batch, and the Claiming routine is what pays and removes it,
 * then calls ShowScreen for the next. The queue in memory is the master copy: after a change to
 * it, Save writes the whole of it again.
 */
#include "meta/presentation/RewardsScreen.h"

#include <memory>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"
#include "kit/progression/ProgressManager.h"
#include "meta/presentation/ConsumableAnimationHandler.h"

engine::Handle<RewardsScreen> RewardsScreen::Instance;

namespace {
// Keys are built from positions in the queue: the second award of the first batch is stored under
// Rewards_Batches_0_Award_1_Id and Rewards_Batches_0_Award_1_Amount. Changing these patterns would
// leave already saved queues unread.
std::string BatchCountKey(size_t i) { return engine::Format("Rewards_Batches_{0}_Count", static_cast<int>(i)); }
std::string AwardIdKey(size_t i, size_t j) {
    return engine::Format("Rewards_Batches_{0}_Award_{1}_Id", static_cast<int>(i), static_cast<int>(j));
}
std::string AwardAmountKey(size_t i, size_t j) {
    return engine::Format("Rewards_Batches_{0}_Award_{1}_Amount", static_cast<int>(i), static_cast<int>(j));
}
}  // namespace

// The id map must be filled before Load, which drops any award whose id it can't find there. Empty
// handles are skipped, and of two currencies with one id the first stays.
void RewardsScreen::Awake() {
    Instance = engine::Handle<RewardsScreen>(this);
    currenciesDic.clear();
    for (const auto& handle : currencies) {
        Currency* c = handle.Get();
        if (!c) continue;
        if (!currenciesDic.emplace(c->StorageId(), c).second)
            engine::Log::Error("RewardsScreen: two currencies share the id " + c->StorageId() + "; the second is left out.",
                               GetGameObject());
    }
    Load();
}

void RewardsScreen::OnEnable() {
    sceneListener_ = engine::SceneManager::sceneLoaded.AddListener(this, &RewardsScreen::OnSceneLoaded);
}

void RewardsScreen::OnDisable() {
    engine::SceneManager::sceneLoaded.RemoveListener(sceneListener_);
    sceneListener_ = 0;
}

void RewardsScreen::OnSceneLoaded(engine::Scene) {
    if (!NorvoKit::ProgressManager::IsCurrentSceneALevel()) ShowScreen();
}

size_t RewardsScreen::SlotCount() const { return awardSlots.size(); }

// Changes only the queue in memory; callers save. Seven valid awards with three slots become
// batches of 3, 3 and 1, in order, and a list with no valid award adds nothing.
void RewardsScreen::Enqueue(std::vector<FloatChange> awards) {
    std::vector<FloatChange> kept;
    for (FloatChange& award : awards) {
        if (!dynamic_cast<Currency*>(award.GetFloat())) {
            engine::Log::Error("RewardsScreen: an award whose target is no currency is dropped.", GetGameObject());
            continue;
        }
        kept.push_back(std::move(award));
    }
    const size_t slots = SlotCount();
    // This return also protects the loop below, whose step is the slot count: a step of 0 would
    // never end.
    if (slots == 0) {
        if (!kept.empty()) engine::Log::Error("RewardsScreen: no award slots to show a batch in; it is dropped.", GetGameObject());
        return;
    }
    if (kept.size() > slots)
        engine::Log::Warning("RewardsScreen: a batch of " + std::to_string(kept.size()) + " awards is split to fit " +
                                 std::to_string(slots) + " slots.",
                             GetGameObject());
    for (size_t start = 0; start < kept.size(); start += slots) {
        RewardsBatch batch;
        for (size_t j = start; j < kept.size() && j < start + slots; ++j) batch.awards.push_back(kept[j]);
        rewardsBatches.push_back(std::move(batch));
    }
}

// Opens nothing by itself: the batch waits until ShowScreen next runs and it has reached the
// front.
void RewardsScreen::RegisterBatch(const std::vector<FloatChange>& awards) {
    Enqueue(awards);
    Save();
}

void RewardsScreen::RegisterNewBatch_TEST() {
    for (const RewardsBatch& batch : batches_TEST) RegisterBatch(batch.awards);
}

// Rebuilds the queue from the store, reading absent counts as 0. `mended` records that the result
// differs from what was saved, so the store is rewritten once at the end and the same errors don't
// return at the next launch.
void RewardsScreen::Load() {
    rewardsBatches.clear();
    const int n = engine::PlayerPrefs::GetInt(kCountKey, 0);
    bool mended = false;
    for (int i = 0; i < n; ++i) {
        const size_t bi = static_cast<size_t>(i);
        const int m = engine::PlayerPrefs::GetInt(BatchCountKey(bi), 0);
        std::vector<FloatChange> awards;
        for (int j = 0; j < m; ++j) {
            const size_t aj = static_cast<size_t>(j);
            const std::string id = engine::PlayerPrefs::GetString(AwardIdKey(bi, aj));
            auto it = currenciesDic.find(id);
            if (it == currenciesDic.end()) {
                engine::Log::Error("RewardsScreen: a saved award names no currency (\"" + id + "\"); it is dropped.",
                                   GetGameObject());
                mended = true;
                continue;
            }
            FloatChange award;
            award.SetFloat(it->second);
            award.SetAmount(static_cast<float>(engine::PlayerPrefs::GetInt(AwardAmountKey(bi, aj), 0)));
            awards.push_back(award);
        }
        if (awards.empty()) {
            mended = mended || m > 0;
            continue;
        }
        // Has to be read before the move on the next line empties `awards`. More awards than slots
        // means Enqueue will split the batch, which shifts the saved positions.
        mended = mended || awards.size() > SlotCount();
        Enqueue(std::move(awards));
    }
    if (mended) Save();
}

// Keys of batches that are gone are left in place. When the queue shrinks from 3 to 2, the entries
// numbered 2 remain, but the saved count stops Load before it reaches them.
void RewardsScreen::Save() const {
    engine::PlayerPrefs::SetInt(kCountKey, static_cast<int>(rewardsBatches.size()));
    for (size_t i = 0; i < rewardsBatches.size(); ++i) {
        const RewardsBatch& batch = rewardsBatches[i];
        engine::PlayerPrefs::SetInt(BatchCountKey(i), static_cast<int>(batch.awards.size()));
        for (size_t j = 0; j < batch.awards.size(); ++j) {
            const FloatChange& award = batch.awards[j];
            NorvoKit::ScriptableFloat* target = award.GetFloat();
            engine::PlayerPrefs::SetString(AwardIdKey(i, j), target ? target->StorageId() : std::string());
            // Stored as a whole number: a change amount of 12.7 is saved as 12 and is worth 12
            // after a reload, while the award in memory keeps its fraction.
            engine::PlayerPrefs::SetInt(AwardAmountKey(i, j), engine::Mathf::Truncate(award.GetChangeAmount(false)));
        }
    }
}

// Leaves the batch in the queue, so it can be called repeatedly. It also turns the claim button
// back on, which Claiming had switched off.
void RewardsScreen::ShowScreen() {
    if (rewardsBatches.empty()) return;
    if (NorvoKit::UI::QButton* btn = claimBtn.Get()) btn->interactable = true;
    // All slots go off first; otherwise a batch of one award would leave the extra slots of a
    // longer one before it on show.
    for (const auto& s : awardSlots)
        if (ItemSlot* slot = s.Get()) slot->GetGameObject()->SetActive(false);
    const RewardsBatch& batch = rewardsBatches.front();
    for (size_t i = 0; i < batch.awards.size() && i < awardSlots.size(); ++i) {
        ItemSlot* slot = awardSlots[i].Get();
        auto* currency = dynamic_cast<Currency*>(batch.awards[i].GetFloat());
        if (!slot || !currency) continue;
        slot->GetGameObject()->SetActive(true);
        slot->InitializeSlot(currency->GetItemData(), engine::Mathf::Truncate(batch.awards[i].GetChangeAmount(false)));
    }
    if (engine::UIElementGroup* group = screenUIEG.Get()) group->Show(false);
}

void RewardsScreen::HideScreen() {
    if (engine::UIElementGroup* group = screenUIEG.Get()) group->Hide(false);
}

// One claim runs at a time. The button alone can't ensure that, since a ShowScreen during a claim,
// for example from a scene load, makes it interactable again.
void RewardsScreen::ClaimAwards() {
    if (claiming_.IsValid() || rewardsBatches.empty()) return;
    claiming_ = StartRoutine(Claiming());
}

engine::Routine RewardsScreen::Claiming() {
    if (NorvoKit::UI::QButton* btn = claimBtn.Get()) btn->interactable = false;
    // `remaining` starts at the number of awards, and each award must lower it exactly once: when
    // its target is null, when its flight calls back, or at once when there is no flight handler.
    const RewardsBatch batch = rewardsBatches.front();
    // Shared with the flights' callbacks, which may outlive this routine.
    auto remaining = std::make_shared<int>(static_cast<int>(batch.awards.size()));
    ConsumableAnimationHandler* flights = ConsumableAnimationHandler::Instance.Get();
    for (size_t i = 0; i < batch.awards.size(); ++i) {
        NorvoKit::ScriptableFloat* currency = batch.awards[i].GetFloat();
        const float amount = batch.awards[i].GetChangeAmount(false);
        if (!currency) {
            --*remaining;
            continue;
        }
        // Added as a hidden change, which ScriptableFloatUIBase ignores, so the bar doesn't jump
        // to the new total before the flight.
        currency->Add(amount, true);
        // Stays unset when the award has no slot, and is passed to the flight that way.
        std::optional<engine::Vector2> from;
        if (i < awardSlots.size())
            if (ItemSlot* slot = awardSlots[i].Get()) {
                const engine::Vector3 p = slot->GetTransform()->Position();
                from = engine::Vector2{p.x, p.y};
            }
        if (flights) {
            flights->Play(currency, amount, from, [remaining] { --*remaining; });
        } else {
            currency->Set(currency->GetValue(), false);  // no presentation: the bars show the new value at once
            --*remaining;
        }
    }
    // Removed and saved after the amounts are added but before the first wait, so a game closed
    // during the flights doesn't offer a paid batch again.
    rewardsBatches.pop_front();
    Save();
    {
        // Goes on once every award is accounted for. A flight that never called back would hold
        // the routine here, and ClaimAwards would go on refusing.
        engine::WaitUntil done([remaining] { return *remaining <= 0; });
        co_await done;
    }
    HideScreen();
    co_await engine::WaitForSecondsRealtime(kNextBatchPause);
    co_await engine::NextFrame{};
    // Cleared so the next batch can be claimed; with an empty queue ShowScreen returns and the
    // popup stays hidden.
    claiming_ = {};
    ShowScreen();
}

ENGINE_REGISTER(RewardsScreen::RewardsBatch) {
    type.Name("RewardsScreen.RewardsBatch").Field("awards", &RewardsScreen::RewardsBatch::awards, "currency amounts");
}

ENGINE_REGISTER(RewardsScreen) {
    using T = RewardsScreen;
    type.Name("RewardsScreen")
        .Base<engine::Component>()
        .Field("currencies", &T::currencies, "every currency a batch may hold")
        .Field("screenUIEG", &T::screenUIEG, "the popup")
        .Field("awardSlots", &T::awardSlots, "one slot per award position")
        .Field("claimBtn", &T::claimBtn, "the claim button")
        .Field("batches_TEST", &T::batches_TEST, "batches a designer can queue by hand")
        .Method("ShowScreen", &T::ShowScreen)
        .Method("HideScreen", &T::HideScreen)
        .Method("ClaimAwards", &T::ClaimAwards)
        .Method("RegisterNewBatch_TEST", &T::RegisterNewBatch_TEST)
        .Method("ShowScreen_TEST", &T::ShowScreen_TEST);
}
