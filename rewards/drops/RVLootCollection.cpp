/*
 * Runs two button offers that, once a rewarded ad pays out, send uncollected loot units to the
 * hero. Both classes work in the same loop: a gather pass fills the component's own handle lists
 * from the loot pools, a coroutine writes the counts at the end of the frame and shows or hides
 * the button, and the reward callback gathers again before handing the lists to the hero's loot
 * collector. One class starts its checks from a countdown in its update, the other from the wave
 * timer events of the enemy director. Start has to run first, since it attaches the listeners and
 * looks up the loot kinds.
 */
#include "rewards/drops/RVLootCollection.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/pools/GlobalPools.h"
#include "level/modes/EnemiesHandler.h"
#include "level/run/LevelManager.h"
#include "rewards/loot/DroppedLootHandler.h"
#include "rewards/loot/LootCollector.h"
#include "services/ads/OrlumAdsManager.h"
#include "services/analytics/AnalyticsManager.h"

// Walks the pool's units in use and keeps those on the loot layer that no record marks as flying
// to the collector. A unit without a record still counts as lying. With no pools object or no pool
// under this id nothing is appended, so an unknown id counts as zero units.
void CollectAll::GatherLying(const std::string& poolId, std::vector<engine::Handle<engine::Collider>>& out) {
    GlobalPools* pools = GlobalPools::Instance.Get();
    NorvoKit::DynamicPool<engine::Collider>* pool = pools ? pools->GetLootPool(poolId) : nullptr;
    if (!pool) return;
    for (const auto& handle : pool->GetAllTakenUnits()) {
        engine::Collider* unit = handle.Get();
        if (!unit || unit->GetGameObject()->Layer() != engine::kLootLayer) continue;
        const DroppedLootHandler::LootGOData* record = DroppedLootHandler::GetLootGOData(unit);
        if (record && record->flyingToCollector) continue;
        out.push_back(handle);
    }
}

// The result may be null when neither object has an element; the callers store it in a handle and
// test that handle before using it.
engine::UIElement* CollectAll::FindElement(engine::Component* self, engine::Component* button) {
    if (button)
        if (auto* e = button->GetComponent<engine::UIElement>()) return e;
    return self->GetComponent<engine::UIElement>();
}

namespace {
// Falls back to the level's current player when the handle taken in Start gives none. Without a
// player or a loot collector the call does nothing.
void CollectInto(const engine::Handle<Player>& player, const std::vector<engine::Handle<engine::Collider>>& units) {
    Player* p = player.Get();
    if (!p) p = LevelManager::Player();
    if (LootCollector* c = p ? p->GetLootCollector() : nullptr) c->CollectLoot(units);
}
// Called once for each reward, after the collecting, so the two collections of the skulls offer
// are reported as one.
void ReportCollection() {
    if (AnalyticsManager* a = AnalyticsManager::Instance.Get()) a->CollectLootAd();
}
}  // namespace

// ---- RVLootCollection ----------------------------------------------------------------------

void RVLootCollection::Awake() { btnUIE = engine::Handle<engine::UIElement>(CollectAll::FindElement(this, rvBtn.Get())); }

void RVLootCollection::Start() {
    if (NorvoKit::UI::QButton* b = rvBtn.Get()) clickListener_ = b->onClick().AddListener(this, &RVLootCollection::ShowAd);
    playerClass = LevelManager::player;
    // The first check waits a full interval; a timer left at 0 would check on the first update.
    cooldownTimer = checkInterval;
    lootData = DroppedLootHandler::GetAllAutoCollectLootData();
    // A kind that is both auto-collected and listed by id must enter once: its pool would
    // otherwise be gathered twice, and 12 lying units would count as 24. An id with no known kind
    // is skipped.
    for (const std::string& id : nonAutoCollectedLootIds)
        if (LootData* kind = DroppedLootHandler::GetLootDataByPoolId(id))
            if (std::find(lootData.begin(), lootData.end(), kind) == lootData.end()) lootData.push_back(kind);
}

void RVLootCollection::OnDisable() {
    if (NorvoKit::UI::QButton* b = rvBtn.Get()) b->onClick().RemoveListener(clickListener_);
    clickListener_ = 0;
}

void RVLootCollection::Gather() {
    // GatherLying appends, so the list is emptied first; otherwise each recount would add the same
    // units again.
    lootOnGround.clear();
    for (LootData* kind : lootData) CollectAll::GatherLying(kind->PoolID(), lootOnGround);
}

void RVLootCollection::WriteCount() {
    if (engine::Text* t = lootCountTxt.Get()) t->SetText(std::to_string(lootOnGround.size()));
}

void RVLootCollection::Update() {
    const float dt = engine::Time::DeltaTime();
    if (cooldownTimer > 0) {
        cooldownTimer -= dt;
    } else {
        Gather();
        // The size is cast to int to keep the comparison signed. A minimum of 0 shows the offer
        // even when nothing lies on the ground.
        if (static_cast<int>(lootOnGround.size()) < minLootOnGround) {
            cooldownTimer = checkInterval;
        } else {
            progressTimer = displayDuration;
            WriteCount();
            ShowBtn();
            // The countdown runs on during the display, so the display time is part of it. With
            // the defaults 20 and 60 the next check comes 80 s after the button appears, 60 s
            // after its time runs out. Hiding the button early does not bring that check forward.
            cooldownTimer = displayDuration + cooldown;
        }
    }
    engine::UIElement* element = btnUIE.Get();
    if (!element || !element->IsVisible()) return;
    progressTimer -= dt;
    // With 5 s left of 20 the bar stands at 0.25; a display duration of 0 gives 0 instead of a
    // division by zero.
    if (engine::Slider* bar = progressBar.Get()) bar->SetValueWithoutNotify(displayDuration > 0 ? progressTimer / displayDuration : 0);
    updateTimer += dt;
    if (updateTimer >= kRecountInterval) {
        updateTimer = 0;
        StartRoutine(Recount());
    }
    if (progressTimer < 0) HideBtn();
}

// Separate limits for showing and hiding keep the button from flickering around one number. With a
// minimum of 30 and a hiding count of 10, the offer appears at 30 units, stays while they drop to
// 10, and goes at 9. The list is the shared member, so a HideBtn during the wait makes the count
// read 0.
engine::Routine RVLootCollection::Recount() {
    Gather();
    co_await engine::EndOfFrame{};
    WriteCount();
    if (static_cast<int>(lootOnGround.size()) < hidingLootCount) HideBtn();
}

void RVLootCollection::StartShowCounts() { StartRoutine(ShowCounts()); }

engine::Routine RVLootCollection::ShowCounts() {
    for (LootData* kind : lootData) CollectAll::GatherLying(kind->PoolID(), lootOnGround);
    co_await engine::EndOfFrame{};
    WriteCount();
    if (static_cast<int>(lootOnGround.size()) >= minLootOnGround) ShowBtn();
}

void RVLootCollection::ShowAd() {
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    if (!ads) return;
    // The ad ends at some later time, when this component may be gone, so the callback holds a
    // handle and looks the component up again instead of keeping the raw pointer.
    engine::Handle<RVLootCollection> self(this);
    ads->ShowRewardedAd(kPlacement, [self] {
        if (RVLootCollection* s = self.Get()) s->OnRVSuccess();
    });
}

void RVLootCollection::ShowBtn() {
    if (engine::UIElement* e = btnUIE.Get()) e->Show(false);
}

// Emptying the list makes LootCount read 0 until the next gather. The visibility test keeps a
// repeated call from starting the hide again, as Update and Recount can both ask for it.
void RVLootCollection::HideBtn() {
    lootOnGround.clear();
    if (engine::UIElement* e = btnUIE.Get())
        if (e->IsVisible()) e->Hide(false);
}

void RVLootCollection::OnRVSuccess() {
    Gather();
    CollectInto(playerClass, lootOnGround);
    ReportCollection();
    // This has to come last, because it clears the list that CollectInto reads.
    HideBtn();
}

// ---- RVSkullsCollection --------------------------------------------------------------------

void RVSkullsCollection::Awake() { btnUIE = engine::Handle<engine::UIElement>(CollectAll::FindElement(this, rvBtn.Get())); }

void RVSkullsCollection::Start() {
    if (NorvoKit::UI::QButton* b = rvBtn.Get()) clickListener_ = b->onClick().AddListener(this, &RVSkullsCollection::ShowAd);
    playerClass = LevelManager::player;
    skullsLootData = engine::Handle<LootData>(DroppedLootHandler::GetLootDataByPoolId(skullsPoolId));
    redSkullsLootData = engine::Handle<LootData>(DroppedLootHandler::GetLootDataByPoolId(redSkullsPoolId));
    if (EnemiesHandler* director = EnemiesHandler::BaseInstance.Get()) {
        director_ = engine::Handle<engine::Component>(director);
        startedListener_ = director->OnWaveStartedTimer.AddListener(this, &RVSkullsCollection::OnWaveStartedTimer);
        completedListener_ = director->OnWaveCompletedTimer.AddListener(this, &RVSkullsCollection::OnWaveCompletedTimer);
    }
}

void RVSkullsCollection::OnDisable() {
    if (NorvoKit::UI::QButton* b = rvBtn.Get()) b->onClick().RemoveListener(clickListener_);
    // The cast holds because Start puts nothing but an EnemiesHandler in this handle. If the
    // director is already gone, only the ids are zeroed.
    if (auto* director = static_cast<EnemiesHandler*>(director_.Get())) {
        director->OnWaveStartedTimer.RemoveListener(startedListener_);
        director->OnWaveCompletedTimer.RemoveListener(completedListener_);
    }
    director_.Reset();
    clickListener_ = startedListener_ = completedListener_ = 0;
}

void RVSkullsCollection::Gather() {
    skullsOnGround.clear();
    redSkullsOnGround.clear();
    CollectAll::GatherLying(skullsPoolId, skullsOnGround);
    CollectAll::GatherLying(redSkullsPoolId, redSkullsOnGround);
}

void RVSkullsCollection::WriteCounts() {
    if (engine::Text* t = skullsCountTxt.Get()) t->SetText(std::to_string(skullsOnGround.size()));
    if (engine::Text* t = redSkullsCountTxt.Get()) t->SetText(std::to_string(redSkullsOnGround.size()));
}

void RVSkullsCollection::OnWaveStartedTimer(int, float delay) {
    // A delay this short leaves no pause to show the offer in.
    if (delay < 0.01f) return;
    progressTimer = progressDuration = delay;
    StartRoutine(Showing());
}

engine::Routine RVSkullsCollection::Showing() {
    Gather();
    co_await engine::EndOfFrame{};
    WriteCounts();
    // The two kinds are counted together: 6 skulls and 4 red skulls meet a minimum of 10.
    if (static_cast<int>(SkullsCount()) >= minSkullsOnGround) ShowBtn();
}

engine::Routine RVSkullsCollection::Recount() {
    Gather();
    co_await engine::EndOfFrame{};
    WriteCounts();
    if (static_cast<int>(SkullsCount()) < hidingSkullsCount) HideBtn();
}

// The event marks the end of the delay before the wave, not the end of the wave itself.
void RVSkullsCollection::OnWaveCompletedTimer(int) {
    HideBtn();
    progressTimer = 0;
}

// Unlike in the other offer, running out of time does not hide the button here; that is left to
// the wave event, a low recount or the reward. The timer can therefore pass below 0, which is why
// the bar's value is clamped.
void RVSkullsCollection::Update() {
    engine::UIElement* element = btnUIE.Get();
    if (!element || !element->IsVisible()) return;
    const float dt = engine::Time::DeltaTime();
    progressTimer -= dt;
    if (engine::Slider* bar = progressBar.Get())
        bar->SetValueWithoutNotify(progressDuration > 0 ? std::max(progressTimer, 0.0f) / progressDuration : 0);
    updateTimer += dt;
    if (updateTimer >= kRecountInterval) {
        updateTimer = 0;
        StartRoutine(Recount());
    }
}

void RVSkullsCollection::ShowAd() {
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    if (!ads) return;
    engine::Handle<RVSkullsCollection> self(this);
    ads->ShowRewardedAd(kPlacement, [self] {
        if (RVSkullsCollection* s = self.Get()) s->OnRVSuccess();
    });
}

void RVSkullsCollection::ShowBtn() {
    if (engine::UIElement* e = btnUIE.Get()) e->Show(false);
}

void RVSkullsCollection::HideBtn() {
    skullsOnGround.clear();
    redSkullsOnGround.clear();
    if (engine::UIElement* e = btnUIE.Get())
        if (e->IsVisible()) e->Hide(false);
}

void RVSkullsCollection::OnRVSuccess() {
    Gather();
    // Two collections: each kind gets its own sound and effect.
    CollectInto(playerClass, skullsOnGround);
    CollectInto(playerClass, redSkullsOnGround);
    ReportCollection();
    HideBtn();
}

ENGINE_REGISTER(RVLootCollection) {
    using T = RVLootCollection;
    type.Name("RVLootCollection")
        .Base<engine::Component>()
        .Field("minLootOnGround", &T::minLootOnGround, "units on the ground needed to show the offer")
        .Field("hidingLootCount", &T::hidingLootCount, "while shown, it hides below this many units")
        .Field("displayDuration", &T::displayDuration, "game seconds the offer stays up")
        .Field("cooldown", &T::cooldown, "game seconds after the display before checking again")
        .Field("checkInterval", &T::checkInterval, "game seconds between checks")
        .Field("rvBtn", &T::rvBtn, "the offer's button")
        .Field("lootCountTxt", &T::lootCountTxt, "the number of lying units")
        .Field("progressBar", &T::progressBar, "display time left, 1 to 0")
        .Field("nonAutoCollectedLootIds", &T::nonAutoCollectedLootIds, "pool ids of further kinds to count and collect")
        .Method("ShowAd", &T::ShowAd)
        .Method("HideBtn", &T::HideBtn);
}

ENGINE_REGISTER(RVSkullsCollection) {
    using T = RVSkullsCollection;
    type.Name("RVSkullsCollection")
        .Base<engine::Component>()
        .Field("minSkullsOnGround", &T::minSkullsOnGround, "skulls of both kinds needed to show the offer")
        .Field("hidingSkullsCount", &T::hidingSkullsCount, "while shown, it hides below this many skulls")
        .Field("rvBtn", &T::rvBtn, "the offer's button")
        .Field("skullsPoolId", &T::skullsPoolId, "pool id of the skulls")
        .Field("redSkullsPoolId", &T::redSkullsPoolId, "pool id of the red skulls")
        .Field("skullsCountTxt", &T::skullsCountTxt, "the skulls' count")
        .Field("redSkullsCountTxt", &T::redSkullsCountTxt, "the red skulls' count")
        .Field("progressBar", &T::progressBar, "wave delay left, 1 to 0")
        .Method("ShowAd", &T::ShowAd)
        .Method("HideBtn", &T::HideBtn);
}
