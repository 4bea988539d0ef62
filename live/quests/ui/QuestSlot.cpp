/*
 * Shows one quest as a row and carries it from binding to removal. SetQuest fills the row and
 * chooses how progress is drawn, and RefreshQuestData later updates the values and the claim
 * button from the quest's own state. A claim reads the offered amounts first, pays, then starts
 * the award animations. Closing shrinks the row in a routine and hides its element, while
 * OnDisable cuts that short. Because a row is reused for other quests, each stage restores what an
 * earlier quest left hidden, shrunk or subscribed.
 */
#include "live/quests/ui/QuestSlot.h"

#include <optional>
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "engine/ui/LayoutGroup.h"
#include "live/quests/QuestKinds.h"
#include "live/quests/ui/QuestsPanel.h"
#include "meta/items/Currency.h"
#include "meta/presentation/ConsumableAnimationHandler.h"

namespace NorvoKit::Quests::UI {

namespace {
// A quest with more awards than its row has icons is reported once per quest.
void WarnShortOfSlots(const Quest& q, size_t slots) {
    static std::unordered_set<std::string> warned;
    // The set lasts as long as the process, so refreshing a row again stays silent. The category
    // is part of the key, so equal quest ids in two categories are reported separately.
    if (!warned.insert(q.CategoryID() + "_" + q.ID()).second) return;
    engine::Log::Warning("<Color=cyan>Quests System : </color>Quest : \"" + q.ID() + "\" has " + std::to_string(q.GetAwards().size()) +
                         " awards and its row " + std::to_string(slots) + " icons; the first ones show.");
}

// Calls SetActive only on a real change, so repeated refreshes do not switch the object again. An
// empty handle is ignored.
void SetActive(const engine::Handle<engine::GameObject>& o, bool active) {
    if (engine::GameObject* g = o.Get(); g && g->ActiveSelf() != active) g->SetActive(active);
}
template <class T>
void SetObjectActive(const engine::Handle<T>& c, bool active) {
    if (T* t = c.Get(); t && t->GetGameObject()->ActiveSelf() != active) t->GetGameObject()->SetActive(active);
}
}  // namespace

// Null when the row has no element, so callers must check before subscribing. The event belongs to
// the element, not to the row.
engine::Event<>* QuestSlot::OnHideCompleted() {
    engine::UIElement* e = slotUIE.Get();
    return e ? &e->OnHidden : nullptr;
}

void QuestSlot::Awake() {
    // The button stays off until RefreshQuestData finds a completed, unrewarded quest.
    if (NorvoKit::UI::QButton* b = claimBtn.Get()) b->interactable = false;
    if (!rectTransform.Get()) rectTransform = GetGameObject()->GetComponent<engine::RectTransform>();
    if (engine::Transform* p = GetTransform()->Parent(); p && !parentRectTransform.Get())
        parentRectTransform = p->GetGameObject()->GetComponent<engine::RectTransform>();
    if (!questsPanel.Get())
        if (engine::World* world = engine::World::Current()) questsPanel = world->FindObjectOfType<QuestsPanel>(true);
}

void QuestSlot::OnEnable() {
    // A pooled row moves between tabs: its layout parent is where it is now.
    if (engine::Transform* p = GetTransform()->Parent())
        if (auto* parentRect = p->GetGameObject()->GetComponent<engine::RectTransform>()) parentRectTransform = parentRect;
    // The previous use of the row ended with this element hidden, so it has to be shown again.
    if (engine::UIElement* e = slotUIE.Get()) e->Show(true);
    // Covers a quest bound while the row was inactive, when SetQuest skips Listen. A row enabled
    // before it has a quest does nothing here, and SetQuest subscribes later.
    if (Quest* q = myQuest.Get()) {
        Listen(q);
        RefreshQuestData();
        if (LayoutGroupBGFitter* fitter = bGFitter.Get()) fitter->RefreshLayout();
    }
}

void QuestSlot::OnDisable() {
    // An inactive row must not keep following its quest's language changes; OnEnable subscribes
    // again.
    StopListening();
    if (collapse_.IsValid()) {
        // Given back mid-collapse (the screen closed): the row goes back to its full size.
        StopRoutine(collapse_);
        collapse_ = {};
        if (engine::RectTransform* rt = rectTransform.Get()) rt->sizeDelta = collapseStartSize_;
    }
    isAnimating = false;
}

void QuestSlot::Listen(Quest* quest) {
    // SetQuest and OnEnable can both ask for the same quest; this keeps a single subscription.
    if (listened_.Get() == quest && descriptionListener_) return;
    StopListening();
    listened_ = quest;
    descriptionListener_ = quest->OnDescriptionLangChanged.AddListener(this, &QuestSlot::OnDescriptionLabelChanged);
}

// Works from listened_ rather than myQuest, because SetQuest has already overwritten myQuest by
// the time the old subscription is dropped. If the old quest is gone, only the id and handle are
// cleared.
void QuestSlot::StopListening() {
    if (Quest* q = listened_.Get(); q && descriptionListener_) q->OnDescriptionLangChanged.RemoveListener(descriptionListener_);
    descriptionListener_ = 0;
    listened_.Reset();
}

void QuestSlot::OnDescriptionLabelChanged() {
    if (Quest* q = myQuest.Get())
        if (engine::Text* t = descriptionTXT.Get()) t->SetText(q->GetDisplayedDescription());
}

void QuestSlot::SetQuest(Quest* quest) {
    // ClaimAwards hides this element, so a reused row would otherwise offer its next quest no
    // button.
    if (engine::UIElement* e = claimBtnUIE.Get()) e->Show(true);
    myQuest = quest;
    if (!quest) return;
    if (GetGameObject()->ActiveInHierarchy()) Listen(quest);
    OnDescriptionLabelChanged();
    RefreshAwards();
    const Quest::ProgressType type = quest->QuestProgressType();
    const bool bar = type == Quest::ProgressType::Bar;
    const bool xOutOfY = type == Quest::ProgressType::XOutOfY;
    // At most one of the two displays is on. This must come before RefreshQuestData, which picks
    // the one to write by looking at which object is active.
    SetObjectActive(XOutOfYTxt, xOutOfY);
    SetObjectActive(barSlider, bar);
    if (bar)
        if (engine::Slider* s = barSlider.Get()) {
            // The range is set before the value is written, so a bar last used for a quest needing
            // 5 does not show 12 of 20 on the old scale.
            s->minValue = 0;
            if (auto* change = dynamic_cast<QuestSFChange*>(quest)) s->maxValue = static_cast<float>(change->RequiredChange());
            else if (auto* target = dynamic_cast<QuestSFTargetValue*>(quest)) s->maxValue = static_cast<float>(target->RequiredValue());
        }
    RefreshQuestData();
}

void QuestSlot::RefreshAwards() {
    Quest* q = myQuest.Get();
    // All icons go off first. A row that showed three awards and now has one would otherwise keep
    // two old icons.
    for (const auto& slot : itemSlots) SetObjectActive(slot, false);
    if (!q) return;
    std::vector<FloatChange>& awards = q->GetAwards();
    if (awards.size() > itemSlots.size()) WarnShortOfSlots(*q, itemSlots.size());
    for (size_t i = 0; i < awards.size() && i < itemSlots.size(); ++i) {
        ItemSlot* slot = itemSlots[i].Get();
        if (!slot) continue;
        // Loaded before the amount is read for the icon. ClaimAwards reads its amounts the same
        // way, so what flies matches what was shown.
        awards[i].LoadEquationSFValue();
        auto* currency = dynamic_cast<Currency*>(awards[i].GetFloat());
        SetObjectActive(itemSlots[i], true);
        // An award that is not a Currency passes null item data but still gets its amount.
        // Fractions are dropped, so 12.9 shows as 12.
        slot->InitializeSlot(currency ? currency->GetItemData() : nullptr, engine::Mathf::Truncate(awards[i].GetChangeAmount(false)));
    }
}

void QuestSlot::SetClaimable(bool claimable) {
    if (NorvoKit::UI::QButton* b = claimBtn.Get()) b->interactable = claimable;
    if (NorvoKit::ObjectMotion* m = claimBtnSTSMotion.Get()) {
        if (claimable) {
            // Refreshes can repeat while the quest waits to be claimed; a running motion is left
            // alone instead of restarting.
            if (!m->IsPlaying()) m->Play();
        } else {
            m->Stop();
        }
    }
    SetActive(claimBtnReflection, claimable);
}

void QuestSlot::RefreshQuestData() {
    Quest* q = myQuest.Get();
    if (!q) return;
    OnDescriptionLabelChanged();
    // Done before the quest's kind is tested, since a quest of neither kind returns early below
    // and still needs the right button state.
    SetClaimable(q->IsCompleted() && !q->IsRewarded());
    int value = 0, required = 0;
    if (auto* change = dynamic_cast<QuestSFChange*>(q)) {
        value = change->CurrentChange();
        required = change->RequiredChange();
    } else if (auto* target = dynamic_cast<QuestSFTargetValue*>(q)) {
        value = target->CurrentValue();
        required = target->RequiredValue();
    } else {
        return;
    }
    const std::string text = std::to_string(value) + "/" + std::to_string(required);
    engine::Slider* bar = barSlider.Get();
    // Tests the object's own active flag, so the choice made in SetQuest holds even while a parent
    // is hidden. A value of 3 with 10 required gives "3/10".
    if (bar && bar->GetGameObject()->ActiveSelf()) {
        bar->SetValueWithoutNotify(static_cast<float>(value));
        if (engine::Text* t = barTxt.Get()) t->SetText(text);
    } else if (engine::Text* t = XOutOfYTxt.Get(); t && t->GetGameObject()->ActiveSelf()) {
        t->SetText(text);
    }
}

void QuestSlot::ClaimAwards() {
    Quest* q = myQuest.Get();
    NorvoKit::UI::QButton* button = claimBtn.Get();
    // Without a button the quest's own state alone decides; with one, it must also be
    // interactable.
    if (!q || !q->IsCompleted() || q->IsRewarded() || (button && !button->interactable)) return;
    if (button) button->interactable = false;
    if (NorvoKit::ObjectMotion* m = claimBtnSTSMotion.Get()) m->Stop();
    SetActive(claimBtnReflection, false);
    if (engine::UIElement* e = claimBtnUIE.Get()) e->Hide(false);
    // The amounts as offered: the claim forgets the frozen equation values.
    struct Flight {
        NorvoKit::ScriptableFloat* number;
        float amount;
        std::optional<engine::Vector2> from;
    };
    // Amounts and positions are copied before the claim, because the claim event makes the panel
    // close this row. With four awards and three icons, the fourth has no start position.
    std::vector<Flight> flights;
    const std::vector<FloatChange>& awards = q->GetAwards();
    for (size_t i = 0; i < awards.size(); ++i) {
        Flight f{awards[i].GetFloat(), awards[i].GetChangeAmount(false), std::nullopt};
        if (i < itemSlots.size())
            if (ItemSlot* slot = itemSlots[i].Get()) {
                const engine::Vector3 p = slot->GetTransform()->Position();
                f.from = engine::Vector2{p.x, p.y};
            }
        flights.push_back(f);
    }
    q->ClaimAwards(true);
    ConsumableAnimationHandler* handler = ConsumableAnimationHandler::Instance.Get();
    for (const Flight& f : flights) {
        if (!f.number) continue;
        if (handler) handler->Play(f.number, f.amount, f.from);
        else f.number->Set(f.number->GetValue(), false);  // no presentation: the bars show the new value at once
    }
}

void QuestSlot::CloseSlot(bool immediate) {
    // No collapse is started on an inactive row; its element is hidden directly.
    if (!GetGameObject()->ActiveInHierarchy()) {
        if (engine::UIElement* e = slotUIE.Get()) e->Hide(true);
        return;
    }
    // A second close during a collapse restores the full size first. Otherwise a row of height 120
    // caught at 60 would record 60 as its full size.
    if (collapse_.IsValid()) {
        StopRoutine(collapse_);
        if (engine::RectTransform* rt = rectTransform.Get()) rt->sizeDelta = collapseStartSize_;
    }
    // The full size, put back when the row is given back, however far its collapse went.
    if (engine::RectTransform* rt = rectTransform.Get()) collapseStartSize_ = rt->sizeDelta;
    isAnimating = true;
    collapse_ = StartRoutine(Collapse(immediate));
}

engine::Routine QuestSlot::Collapse(bool immediate) {
    // The flag skips only the wait; the shrink still runs over kCollapseDuration.
    if (!immediate) co_await engine::WaitForSecondsRealtime(kCollapseDelay);
    engine::RectTransform* rt = rectTransform.Get();
    const engine::Vector2 start = collapseStartSize_;
    float elapsed = 0;
    while (rt && elapsed < kCollapseDuration) {
        co_await engine::NextFrame{};
        // Fetched again after each frame, since the rect may have been destroyed while the routine
        // was suspended.
        rt = rectTransform.Get();
        if (!rt) break;
        // Unscaled time is needed because the open quests screen sets the time scale to 0. With
        // height 100 and 0.1 s elapsed, t is 0.4 and the height 60; a last step to 0.27 s is
        // capped at t = 1.
        elapsed += static_cast<float>(engine::Time::UnscaledDeltaTime());
        const float t = std::min(1.0f, elapsed / kCollapseDuration);
        rt->sizeDelta = engine::Vector2{start.x, start.y * (1 - t)};
        if (engine::RectTransform* parent = parentRectTransform.Get()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
    }
    // Put the row back as it was before its hide hands it to the pool.
    if (rt) rt->sizeDelta = start;
    // Cleared before the hide. If hiding disables the row, OnDisable then finds no collapse to
    // stop, and this routine does not stop itself.
    isAnimating = false;
    collapse_ = {};
    if (engine::UIElement* e = slotUIE.Get()) e->Hide(true);
}

}  // namespace NorvoKit::Quests::UI

ENGINE_REGISTER(NorvoKit::Quests::UI::QuestSlot) {
    using S = NorvoKit::Quests::UI::QuestSlot;
    // The bound quest, the panel and isAnimating are left out: they are runtime state set by code.
    type.Name("NorvoKit.Quests.UI.QuestSlot")
        .Base<engine::Component>()
        .Field("slotUIE", &S::slotUIE, "the whole row")
        .Field("descriptionTXT", &S::descriptionTXT, "the quest's description")
        .Field("itemSlots", &S::itemSlots, "the award icons, in award order")
        .Field("barSlider", &S::barSlider, "progress as a bar")
        .Field("barTxt", &S::barTxt, "the bar's X/Y text")
        .Field("XOutOfYTxt", &S::XOutOfYTxt, "progress as X/Y text")
        .Field("claimBtn", &S::claimBtn, "claims the awards")
        .Field("claimBtnUIE", &S::claimBtnUIE, "the claim button's element")
        .Field("claimBtnSTSMotion", &S::claimBtnSTSMotion, "the claim button's attention motion")
        .Field("bGFitter", &S::bGFitter, "fits the row's background")
        .Field("claimBtnReflection", &S::claimBtnReflection, "the claim button's shine")
        .Field("rectTransform", &S::rectTransform, "the row's rect (found when empty)")
        .Field("parentRectTransform", &S::parentRectTransform, "the rows' container (found when empty)")
        .Method("ClaimAwards", &S::ClaimAwards)
        .Method("RefreshQuestData", &S::RefreshQuestData);
}
