/*
 * Shows newly earned cards at the end of a level before the result. Start binds the hero's death,
 * level completion, the panel's hidden event and the confirm button, and sorts the thresholds.
 * Either ending fills unlockedAwards and stores the result display as confirmBtnAction. Confirm
 * hides the panel, its hidden event advances rewardIndex, and this repeats until the list runs out
 * and the stored action runs. With no new card the result is shown at once.
 */
#include "rewards/awards/AwardsExpUnlocker.h"

#include <algorithm>

#include "engine/data/Registry.h"
#include "kit/core/TimeMachine.h"
#include "kit/progression/GameManager.h"
#include "kit/progression/ProgressManager.h"
#include "level/run/LevelManager.h"

void AwardsExpUnlocker::Start() {
    if (!playerHealthy.Get()) playerHealthy = LevelManager::PlayerHealthy();
    if (NorvoKit::Healthy* health = playerHealthy.Get()) {
        deathListener_ = health->OnDeath.AddListener(this, &AwardsExpUnlocker::OnPlayerDeath);
        // Remembers which health carries the listener, so Unbind removes it from that one even if
        // playerHealthy is set to another later.
        boundHealth_ = playerHealthy;
    }
    completedListener_ = NorvoKit::ProgressManager::OnLevelCompleted.AddListener(this, &AwardsExpUnlocker::OnWavesClear);
    if (engine::UIElementGroup* group = menuUIEG.Get())
        hiddenListener_ = group->OnHidden.AddListener(this, &AwardsExpUnlocker::OnMenuClosed);
    if (NorvoKit::UI::QButton* button = confirmBtn.Get())
        confirmListener_ = button->m_OnClick.AddListener(this, &AwardsExpUnlocker::HideMenu);
    // Ascending thresholds; an entry without a card sorts after the others.
    std::stable_sort(awardExps.begin(), awardExps.end(), [](const AwardExp& a, const AwardExp& b) {
        // Thresholds 300, no card, 100 become 100, 300, no card. Two entries without a card
        // compare as equal, which keeps this a valid ordering.
        if (!a.Award.Get() || !b.Award.Get()) return a.Award.Get() && !b.Award.Get();
        return a.EXP < b.EXP;
    });
}

void AwardsExpUnlocker::OnDisable() {
    Unbind();
    // HideMenu may have lifted the pause already; the flag limits this to a pause the panel still
    // holds.
    if (holdsPause_) NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleId);
    holdsPause_ = false;
}

void AwardsExpUnlocker::Unbind() {
    if (NorvoKit::Healthy* health = boundHealth_.Get(); health && deathListener_) health->OnDeath.RemoveListener(deathListener_);
    if (completedListener_) NorvoKit::ProgressManager::OnLevelCompleted.RemoveListener(completedListener_);
    if (engine::UIElementGroup* group = menuUIEG.Get(); group && hiddenListener_) group->OnHidden.RemoveListener(hiddenListener_);
    if (NorvoKit::UI::QButton* button = confirmBtn.Get(); button && confirmListener_)
        button->m_OnClick.RemoveListener(confirmListener_);
    // Zero marks a listener as not registered, so a second Unbind does nothing.
    deathListener_ = completedListener_ = hiddenListener_ = confirmListener_ = 0;
}

std::vector<Award*> AwardsExpUnlocker::GetUnlockedAwards() {
    std::vector<Award*> enabled;
    const float exp = expSF.Get() ? expSF->GetValue() : 0.0f;
    for (const AwardExp& entry : awardExps) {
        Award* award = entry.Award.Get();
        // Relies on the sort in Start: at 150 experience with thresholds 100 and 300, the first
        // card is enabled and the walk ends at 300. An entry without a card ends it too, since
        // only such entries follow.
        if (!award || exp < static_cast<float>(entry.EXP)) break;
        if (award->IsEnabled()) continue;
        award->SetEnabled(true);
        enabled.push_back(award);
    }
    // Each new list is shown from its first card.
    rewardIndex = 0;
    return enabled;
}

void AwardsExpUnlocker::OnPlayerDeath() {
    unlockedAwards = GetUnlockedAwards();
    if (unlockedAwards.empty()) GameManager::DisplayLevelFail();
    else ShowMenu([] { GameManager::DisplayLevelFail(); });
}

void AwardsExpUnlocker::OnWavesClear() {
    unlockedAwards = GetUnlockedAwards();
    if (unlockedAwards.empty()) GameManager::DisplayLevelWin();
    else ShowMenu([] { GameManager::DisplayLevelWin(); });
}

void AwardsExpUnlocker::ShowMenu(std::function<void()> confirmAction) {
    NorvoKit::TimeMachine::SetTimeScale(kTimeScaleId, 0);
    holdsPause_ = true;
    if (engine::Canvas* c = canvasRaycaster.Get()) c->SetRaycasterEnabled(true);
    if (rewardIndex >= 0 && rewardIndex < static_cast<int>(unlockedAwards.size())) {
        Award* award = unlockedAwards[static_cast<size_t>(rewardIndex)];
        if (AwardSlot* slot = awardDisplaySlot.Get()) slot->Populate(award);
        if (engine::UiImage* image = awardDisplayImage.Get()) image->sprite = award->GetIcon();
    }
    // The call for a following card passes no action, so the result display given with the first
    // card stays stored.
    if (confirmAction) confirmBtnAction = std::move(confirmAction);
    if (engine::UIElementGroup* group = menuUIEG.Get()) group->ShowAnimated();
}

void AwardsExpUnlocker::HideMenu() {
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleId);
    holdsPause_ = false;
    if (engine::Canvas* c = canvasRaycaster.Get()) c->SetRaycasterEnabled(false);
    if (engine::UIElementGroup* group = menuUIEG.Get()) group->HideAnimated();
}

void AwardsExpUnlocker::OnMenuClosed() { StartRoutine(OnMenuClosedDelayed()); }

engine::Routine AwardsExpUnlocker::OnMenuClosedDelayed() {
    const float wait = menuUIEG.Get() ? menuUIEG->TotalHideTime() : 0.0f;
    co_await engine::WaitForSeconds(wait);
    // With two cards the first close takes rewardIndex from 0 to 1 and shows the second; the next
    // close takes it to 2, the list size, and the stored action runs.
    ++rewardIndex;
    if (rewardIndex < static_cast<int>(unlockedAwards.size())) {
        ShowMenu({});
        co_return;
    }
    // Taken out and cleared before the call, so the member is already empty if the action leads to
    // a new ShowMenu.
    std::function<void()> action = std::move(confirmBtnAction);
    confirmBtnAction = {};
    unlockedAwards.clear();
    if (action) action();
}

ENGINE_REGISTER(AwardsExpUnlocker::AwardExp) {
    using E = AwardsExpUnlocker::AwardExp;
    type.Name("AwardsExpUnlocker.AwardExp").Field("Award", &E::Award).Field("EXP", &E::EXP, "experience threshold");
}

ENGINE_REGISTER(AwardsExpUnlocker) {
    using U = AwardsExpUnlocker;
    type.Name("AwardsExpUnlocker")
        .Base<engine::Component>()
        .Field("expSF", &U::expSF, "the experience total compared with the thresholds")
        .Field("awardExps", &U::awardExps, "cards with their experience thresholds")
        .Field("canvasRaycaster", &U::canvasRaycaster, "the panel's canvas")
        .Field("menuUIEG", &U::menuUIEG, "the panel group")
        .Field("confirmBtn", &U::confirmBtn)
        .Field("awardDisplayImage", &U::awardDisplayImage, "large image of the card's icon")
        .Field("awardDisplaySlot", &U::awardDisplaySlot, "the card shown")
        .Field("playerHealthy", &U::playerHealthy, "the hero's health; the level hub's when not set")
        .Method("OnPlayerDeath", &U::OnPlayerDeath)
        .Method("OnWavesClear", &U::OnWavesClear)
        .Method("HideMenu", &U::HideMenu);
}
