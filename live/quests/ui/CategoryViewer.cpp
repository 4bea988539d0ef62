/*
 * Shows one quest category as a tab: its quest rows, reward progress, claim button and notify
 * icon. Rows are borrowed from the QuestsPanel and tracked in three places: slotsDic finds a row
 * by quest, questSlots lists the rows in use, and heldRows_ keeps those not yet given back. A
 * finished row is closed with CloseSlot and unlisted with RemoveSlot, stays held while it
 * collapses, and returns to the panel through ReleaseSlot when its hide ends or the screen closes.
 * Category events refresh the rewards and the icon; ClaimRewards notes the amounts, claims them,
 * then starts their animations.
 */
#include "live/quests/ui/CategoryViewer.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "live/quests/ui/QuestSlot.h"
#include "live/quests/ui/QuestsPanel.h"
#include "meta/items/Currency.h"
#include "meta/presentation/ConsumableAnimationHandler.h"

namespace NorvoKit::Quests::UI {

namespace {
// Takes a component handle and switches its object; an empty handle is ignored, and an object
// already in the wanted state is not touched.
template <class T>
void SetObjectActive(const engine::Handle<T>& c, bool active) {
    if (T* t = c.Get(); t && t->GetGameObject()->ActiveSelf() != active) t->GetGameObject()->SetActive(active);
}
void SetActive(const engine::Handle<engine::GameObject>& o, bool active) {
    if (engine::GameObject* g = o.Get(); g && g->ActiveSelf() != active) g->SetActive(active);
}
}  // namespace

bool CategoryViewer::IsOpen() const {
    const engine::UIElementGroup* g = viewerUIEG.Get();
    return g && g->IsVisible();
}

// Has to come before AddSlot, which does nothing without the panel. It adds listeners without
// removing earlier ones, so it is meant to run once for a viewer; OnDestroy takes them off the
// category stored here.
void CategoryViewer::Initialize(QuestsPanel* panel, QuestsCategory* newCategory) {
    // Made before the first ChangeNotifyIconVisibility call below, which returns early while the
    // receiver is null. The callbacks capture this, so the receiver must not outlive the viewer.
    highlightInfluenceReceiver = std::make_unique<NorvoKit::InfluenceReceiver<bool>>(
        [](const bool& a, const bool& b) { return a != b; },
        [this](const bool&) {
            // IsOpen is asked when the callback runs, so the argument follows the tab's state at
            // that moment: true while closed, false while open.
            if (engine::UIElement* icon = notifyIconUIE.Get()) icon->Show(!IsOpen());
        },
        NorvoKit::InfluenceReceiver<bool>::ActiveControllerUpdated{},
        [this] {
            if (engine::UIElement* icon = notifyIconUIE.Get()) icon->Hide(!IsOpen());
        });
    questsPanel = panel;
    category = newCategory;
    // No row exists yet; the first AddSlot hides this again.
    if (engine::UIElement* empty = emptyUIE.Get()) empty->Show(true);
    if (!newCategory) return;
    // Covers rewards already waiting before the listeners were added.
    ChangeNotifyIconVisibility(newCategory->HasUnclaimedRewards());
    newCategory->OnRewardsBecameClaimable.AddListener(this, &CategoryViewer::OnCategoryChanged);
    newCategory->OnRewardsClaimed.AddListener(this, &CategoryViewer::OnCategoryChanged);
    newCategory->OnNewQuestsActivated.AddListener(this, &CategoryViewer::OnNewQuestsActivated);
}

void CategoryViewer::OnDestroy() {
    if (QuestsCategory* c = category.Get()) {
        c->OnRewardsBecameClaimable.RemoveListener(this, &CategoryViewer::OnCategoryChanged);
        c->OnRewardsClaimed.RemoveListener(this, &CategoryViewer::OnCategoryChanged);
        c->OnNewQuestsActivated.RemoveListener(this, &CategoryViewer::OnNewQuestsActivated);
    }
}

// Goes through heldRows_ rather than questSlots, so a row that was unlisted but is still
// collapsing gets its listeners back and can be returned.
void CategoryViewer::OnEnable() {
    listening_ = true;
    for (const auto& h : heldRows_)
        if (QuestSlot* s = h.Get()) AttachRow(s);
}

void CategoryViewer::OnDisable() {
    for (const auto& h : heldRows_)
        if (QuestSlot* s = h.Get()) DetachRow(s);
    listening_ = false;
}

// Gives a row its two ways back to the panel: the end of its own hide, or the screen closing in
// mid-collapse. A row that is already linked is skipped, so enabling again does not double its
// listeners.
void CategoryViewer::AttachRow(QuestSlot* slot) {
    for (const RowLinks& l : rowLinks_)
        if (l.slot.Get() == slot) return;
    RowLinks links{engine::Handle<QuestSlot>(slot), 0, 0};
    // The callbacks hold a handle instead of a raw pointer, so a row destroyed before the event
    // resolves to null and is passed over.
    engine::Handle<QuestSlot> handle(slot);
    if (engine::Event<>* hidden = slot->OnHideCompleted())
        links.rowHidden = hidden->AddListener([this, handle] {
            if (QuestSlot* s = handle.Get()) ReleaseSlot(s);
        });
    if (QuestsPanel* panel = questsPanel.Get())
        if (engine::UIElementGroup* screen = panel->GetPanelUIEG())
            links.screenHidden = screen->OnHidden.AddListener([this, handle] {
                // The screen closed while the row was collapsing: give it back now.
                if (QuestSlot* s = handle.Get(); s && s->IsAnimating()) ReleaseSlot(s);
            });
    rowLinks_.push_back(links);
}

// Can run inside the very event it leaves, as a row's hide event leads through ReleaseSlot to
// here, so the event has to allow a listener to go during its call.
void CategoryViewer::DetachRow(QuestSlot* slot) {
    for (auto it = rowLinks_.begin(); it != rowLinks_.end(); ++it) {
        if (it->slot.Get() != slot) continue;
        if (engine::Event<>* hidden = slot->OnHideCompleted(); hidden && it->rowHidden) hidden->RemoveListener(it->rowHidden);
        if (QuestsPanel* panel = questsPanel.Get())
            if (engine::UIElementGroup* screen = panel->GetPanelUIEG(); screen && it->screenHidden)
                screen->OnHidden.RemoveListener(it->screenHidden);
        rowLinks_.erase(it);
        // Returns right after the erase, which leaves the iterator invalid; AttachRow makes sure a
        // row has one entry at most.
        return;
    }
}

QuestSlot* CategoryViewer::SlotOf(const Quest* quest) const {
    auto it = slotsDic.find(quest);
    return it == slotsDic.end() ? nullptr : it->second.Get();
}

// A quest has one row at most, so a second call for the same quest does nothing. Rows go under
// questsContainer, or under the viewer itself when none is set.
void CategoryViewer::AddSlot(Quest* quest) {
    QuestsPanel* panel = questsPanel.Get();
    if (!panel || !quest || SlotOf(quest)) return;
    if (engine::UIElement* empty = emptyUIE.Get()) empty->Hide(true);
    QuestSlot* slot = panel->RequestQuestSlot(questsContainer.Get() ? questsContainer->GetTransform() : GetTransform());
    if (!slot) return;
    slotsDic[quest] = engine::Handle<QuestSlot>(slot);
    heldRows_.emplace_back(slot);
    // While the viewer is disabled the row is just held; OnEnable attaches it later.
    if (listening_) AttachRow(slot);
    slot->SetQuest(quest);
    questSlots.emplace_back(slot);
    RefreshRewards();
}

// Unlists the row but leaves it in heldRows_, so it can finish collapsing on screen. CloseSlot
// finds rows through slotsDic, so it must be called before this, and this must run before the hide
// ends, or ReleaseSlot still sees the row as listed and keeps it.
void CategoryViewer::RemoveSlot(Quest* quest) {
    // Looked up before the erase, after which the quest no longer leads to its row.
    QuestSlot* slot = SlotOf(quest);
    slotsDic.erase(quest);
    if (slot) questSlots.erase(std::remove(questSlots.begin(), questSlots.end(), engine::Handle<QuestSlot>(slot)), questSlots.end());
    if (QuestsCategory* c = category.Get()) ChangeNotifyIconVisibility(c->HasUnclaimedRewards());
}

void CategoryViewer::RefreshSlotData(Quest* quest) {
    if (QuestSlot* slot = SlotOf(quest)) slot->RefreshQuestData();
    RefreshRewards();
}

void CategoryViewer::RefreshAllSlots() {
    for (const auto& h : questSlots)
        if (QuestSlot* s = h.Get()) s->RefreshQuestData();
    RefreshRewards();
}

// Both the row's hide and the screen's hide can call this for one row. The first call takes it out
// of heldRows_, so the second finds nothing and returns.
void CategoryViewer::ReleaseSlot(QuestSlot* slot) {
    auto held = std::find(heldRows_.begin(), heldRows_.end(), engine::Handle<QuestSlot>(slot));
    if (held == heldRows_.end()) return;
    // A row still listed (its quest kept) is not given back.
    if (std::find(questSlots.begin(), questSlots.end(), engine::Handle<QuestSlot>(slot)) != questSlots.end()) return;
    heldRows_.erase(held);
    // Listeners come off before the row goes back, so a row the panel hands out again does not
    // report to this viewer.
    DetachRow(slot);
    if (QuestsPanel* panel = questsPanel.Get()) panel->ReleaseQuestSlot(slot);
    // Looks at listed rows, not held ones: with two rows collapsing and none listed, the empty
    // notice appears when the first is returned.
    if (questSlots.empty())
        if (engine::UIElement* empty = emptyUIE.Get()) empty->Show(false);
}

// Changes the display order alone; questSlots keeps the order in which rows were added.
void CategoryViewer::SetAsFirstSlot(Quest* quest) {
    if (questSlots.empty()) return;
    if (QuestSlot* slot = SlotOf(quest)) slot->GetTransform()->SetAsFirstSibling();
}

void CategoryViewer::CloseSlot(Quest* quest, bool immediate) {
    if (QuestSlot* slot = SlotOf(quest)) slot->CloseSlot(immediate);
}

void CategoryViewer::SetTab(bool visible, bool immediate) {
    // The tab's own button is disabled while its content shows, so an open tab cannot be pressed
    // again.
    if (NorvoKit::UI::QButton* tab = categoryTabToggle.Get()) tab->interactable = !visible;
    if (engine::UIElementGroup* g = viewerUIEG.Get()) {
        if (visible) g->Show(immediate);
        else g->Hide(immediate);
    }
    if (engine::ScrollRect* scroll = scrollbar.Get()) scroll->SetVerticalNormalizedPosition(1);
}

void CategoryViewer::ChangeTabVisibilityImmediate(bool visible) { SetTab(visible, true); }
void CategoryViewer::ChangeTabVisibility(bool visible) { SetTab(visible, false); }

// The category ID is the influence key, so true twice is still undone by a single false.
void CategoryViewer::ChangeNotifyIconVisibility(bool visible) {
    if (!highlightInfluenceReceiver || !category.Get()) return;
    const std::string& id = category->ID();
    if (visible) {
        highlightInfluenceReceiver->SetInfluence(id, true);
    } else if (highlightInfluenceReceiver->HasAnyInfluence()) {
        highlightInfluenceReceiver->RemoveInfluence(id);
    } else if (engine::UIElement* icon = notifyIconUIE.Get()) {
        // With no influence to remove, the receiver has nothing to react to, so the icon is hidden
        // directly. This happens when Initialize finds nothing waiting.
        icon->Hide(true);
    }
}

void CategoryViewer::OnNewQuestsActivated(QuestsCategory*) { RefreshRewards(); }

// Redraws the whole reward area from the category's present values, so it can be called after a
// change of whatever kind, and repeatedly.
void CategoryViewer::RefreshRewards() {
    QuestsCategory* c = category.Get();
    if (!c) return;
    if (engine::Slider* bar = progressBar.Get()) {
        bar->minValue = 0;
        // Keeps the bar's range above zero. With 2 of 3 quests done the bar stands at 2 of 3 and
        // the text reads 2/3; with a target of 0 the bar still runs to 1 while the text shows 0.
        bar->maxValue = static_cast<float>(std::max(1, c->GetTargetQuestsToCompleteCount()));
        bar->SetValueWithoutNotify(static_cast<float>(c->GetCurrentCompletedQuests()));
    }
    if (engine::Text* t = progressTxt.Get())
        t->SetText(std::to_string(c->GetCurrentCompletedQuests()) + "/" + std::to_string(c->GetTargetQuestsToCompleteCount()));
    const bool claimable = c->CanClaimAwards();
    if (NorvoKit::UI::QButton* b = rewardsClaimBtn.Get()) b->interactable = claimable;
    if (NorvoKit::ObjectMotion* m = rewardsClaimBtnSTSMotion.Get()) {
        if (claimable) {
            // Started just when it is not playing, so frequent refreshes do not restart the
            // motion.
            if (!m->IsPlaying()) m->Play();
        } else {
            m->Stop();
        }
    }
    SetActive(claimBtnReflection, claimable);
    // Every icon is switched off first, so none stays on from an earlier, longer reward list.
    for (const auto& s : rewardSlots) SetObjectActive(s, false);
    const std::vector<FloatChange>& rewards = c->GetRewards();
    if (rewards.size() > rewardSlots.size()) {
        // Shared by all viewers and kept for the whole run, so a category is warned about once
        // although refreshes are frequent.
        static std::unordered_set<std::string> warned;
        if (warned.insert(c->ID()).second)
            engine::Log::Warning("<Color=cyan>Quests System : </color>Category : \"" + c->ID() + "\" has " + std::to_string(rewards.size()) +
                                 " rewards and its tab " + std::to_string(rewardSlots.size()) + " icons; the first ones show.");
    }
    for (size_t i = 0; i < rewards.size() && i < rewardSlots.size(); ++i) {
        ItemSlot* slot = rewardSlots[i].Get();
        if (!slot) continue;
        // A reward whose number is not a Currency gets null item data, but its icon and amount are
        // still set.
        auto* currency = dynamic_cast<Currency*>(rewards[i].GetFloat());
        SetObjectActive(rewardSlots[i], true);
        slot->InitializeSlot(currency ? currency->GetItemData() : nullptr, engine::Mathf::Truncate(rewards[i].GetChangeAmount(false)));
    }
    // Comes last because the icons switched on above decide the size to fit.
    if (LayoutGroupBGFitter* fitter = bGFitter.Get()) fitter->RefreshLayout();
}

// Does nothing unless the category can be claimed and the button, if there is one, is
// interactable. The button is disabled before the claim, so a second press in between stops at
// that test.
void CategoryViewer::ClaimRewards() {
    QuestsCategory* c = category.Get();
    NorvoKit::UI::QButton* button = rewardsClaimBtn.Get();
    if (!c || !c->CanClaimAwards() || (button && !button->interactable)) return;
    if (button) button->interactable = false;
    if (NorvoKit::ObjectMotion* m = rewardsClaimBtnSTSMotion.Get()) m->Stop();
    SetActive(claimBtnReflection, false);
    // The amounts as offered: the claim forgets the frozen equation values.
    struct Flight {
        NorvoKit::ScriptableFloat* number;
        float amount;
        std::optional<engine::Vector2> from;
    };
    std::vector<Flight> flights;
    const std::vector<FloatChange>& rewards = c->GetRewards();
    // Covers the rewards without an icon as well: with 3 rewards and 2 icons, the third is still
    // noted and simply has no start position.
    for (size_t i = 0; i < rewards.size(); ++i) {
        Flight f{rewards[i].GetFloat(), rewards[i].GetChangeAmount(false), std::nullopt};
        if (i < rewardSlots.size())
            if (ItemSlot* slot = rewardSlots[i].Get()) {
                const engine::Vector3 p = slot->GetTransform()->Position();
                f.from = engine::Vector2{p.x, p.y};
            }
        flights.push_back(f);
    }
    // The flights must be complete by now, since rewards refers to the category's own list and
    // this call changes what it reports.
    c->ClaimRewards(true);
    ConsumableAnimationHandler* handler = ConsumableAnimationHandler::Instance.Get();
    for (const Flight& f : flights) {
        if (!f.number) continue;
        if (handler) handler->Play(f.number, f.amount, f.from);
        else f.number->Set(f.number->GetValue(), false);
    }
}

}  // namespace NorvoKit::Quests::UI

// The panel and category are not registered fields; Initialize supplies them at run time.
ENGINE_REGISTER(NorvoKit::Quests::UI::CategoryViewer) {
    using V = NorvoKit::Quests::UI::CategoryViewer;
    type.Name("NorvoKit.Quests.UI.CategoryViewer")
        .Base<engine::Component>()
        .Field("categoryTabToggle", &V::categoryTabToggle, "the tab's button")
        .Field("questsContainer", &V::questsContainer, "parent of the rows")
        .Field("scrollbar", &V::scrollbar, "the rows' scroll view")
        .Field("categoryTxt", &V::categoryTxt, "a timed category's countdown")
        .Field("emptyUIE", &V::emptyUIE, "shown when the tab has no row")
        .Field("viewerUIEG", &V::viewerUIEG, "the tab's content")
        .Field("notifyIconUIE", &V::notifyIconUIE, "on while something waits to be claimed")
        .Field("rewardsClaimBtn", &V::rewardsClaimBtn, "claims the category rewards")
        .Field("rewardsClaimBtnSTSMotion", &V::rewardsClaimBtnSTSMotion, "the claim button's attention motion")
        .Field("rewardSlots", &V::rewardSlots, "the reward icons, in reward order")
        .Field("bGFitter", &V::bGFitter, "fits the rewards' background")
        .Field("claimBtnReflection", &V::claimBtnReflection, "the claim button's shine")
        .Field("progressBar", &V::progressBar, "completed quests toward the rewards")
        .Field("progressTxt", &V::progressTxt, "completed/target")
        .Method("ChangeTabVisibility", &V::ChangeTabVisibility)
        .Method("ChangeTabVisibilityImmediate", &V::ChangeTabVisibilityImmediate)
        .Method("ClaimRewards", &V::ClaimRewards)
        .Method("RefreshRewards", &V::RefreshRewards);
}
