/*
 * Shows the tournament held by TournamentHandler and turns the player's choices into calls on it.
 * While its screen is shown, TournamentPanel listens to the handler, and each event leads to one
 * full refresh in UpdateTournamentData: rows, clock, row order, then the status panel. A
 * TournamentPlayerUI row follows one player's score and slides its bar towards each new value.
 * Prizes are first displayed by ClaimTournament and then paid by the Granting routine, or paid
 * straight from the completion popup. Both pay before they reset the handler, because the reset
 * replaces the tournament that holds the rank and the prizes.
 */
#include "live/tournaments/TournamentPanel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/loc/Localization.h"
#include "engine/math/Mathf.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "kit/ui/widgets/InfoPopup.h"
#include "live/TimeSpanText.h"
#include "live/tournaments/TournamentIdGenerator.h"
#include "services/ads/OrlumAdsManager.h"

namespace {

// Translates first and fills in afterwards, so each language can put the placeholder where its
// sentence needs it.
std::string Fill(const NorvoKit::LocalizedString& text, const char* name, const std::string& value) {
    return engine::Localization::Substitute(text.GetLocalizedString(), engine::LocArguments().Set(name, value));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TournamentPlayerUI

void TournamentPlayerUI::OnDisable() { StopFollowing(); }

// May be called repeatedly: an id of 0 means that nothing is registered. The row holds the
// followed player weakly, so if the player is already gone there is no event left to leave.
void TournamentPlayerUI::StopFollowing() {
    if (auto p = followed_.lock(); p && listener_ != 0) p->ProgressUpdated.RemoveListener(listener_);
    followed_.reset();
    listener_ = 0;
}

// Used for the player's own row, which has its own bar and frame sprites; the rest is the shared
// Init below.
void TournamentPlayerUI::Init(std::shared_ptr<TournamentPlayer> p, float maxProgress, const std::string& fill,
                              const std::string& frame) {
    if (engine::UiImage* f = sliderFill.Get()) f->sprite = fill;
    if (engine::UiImage* f = playerFrame.Get()) f->sprite = frame;
    Init(std::move(p), maxProgress);
}

// Binds the row to a player without listening yet; UpdateProgress() starts that. A tournament
// still waiting to be joined therefore shows rows that follow nobody.
void TournamentPlayerUI::Init(std::shared_ptr<TournamentPlayer> p, float maxProgress) {
    // A refresh with the same player keeps its listener. For another player the old one must go
    // first, or that player's kills would still move this bar.
    if (followed_.lock() != p) StopFollowing();
    player = std::move(p);
    progressMax = maxProgress;
    // Without a player the icon and name keep what they showed before.
    if (!player) return;
    if (engine::UiImage* i = icon.Get())
        if (TournamentIdGenerator* gen = TournamentIdGenerator::Instance.Get()) i->sprite = gen->GetIcon(player->Icon);
    if (engine::Text* t = playerName.Get()) t->SetText(player->GetDisplayName());
}

// Shows the current score at once and then follows the player, so the row doesn't wait for the
// next report to be right.
void TournamentPlayerUI::UpdateProgress() {
    if (!player) return;
    UpdateProgress(player->Id, player->GetScore());
    if (followed_.lock() == player) return;  // already following: a refresh adds nothing
    StopFollowing();
    followed_ = player;
    // The cast picks the overload that takes an id and a score; the bare name would be ambiguous.
    listener_ = player->ProgressUpdated.AddListener(
        static_cast<TournamentPlayerUI*>(this),
        static_cast<void (TournamentPlayerUI::*)(std::string, int)>(&TournamentPlayerUI::UpdateProgress));
}

void TournamentPlayerUI::UpdateProgress(std::string, int progressTo) {
    // A bot reports every step, most of them without a new whole score: a bar already on its way
    // to that number goes on, so it reaches it.
    if (sliderEnum.IsValid() && sliderTarget_ == progressTo) return;
    // Only one slide may write to the bar at a time. The new one starts from the slider's present
    // value, so a change of target causes no jump.
    if (sliderEnum.IsValid()) StopRoutine(sliderEnum);
    sliderEnum = {};
    // An inactive row starts no slide. Its handle is already cleared here, so the next report
    // passes the check above even if the score is the same.
    if (!GetGameObject()->ActiveInHierarchy()) return;
    sliderTarget_ = progressTo;
    sliderEnum = StartRoutine(UpdatingSliderTo(static_cast<float>(progressTo)));
}

// The bar runs from 0 to 1 and the number in kills, both with the same time fraction. With a
// maximum of 40, a bar at 0.25 and a target of 20, the number goes from 10 to 20 and the bar from
// 0.25 to 0.5; halfway they show 15 and 0.375.
engine::Routine TournamentPlayerUI::UpdatingSliderTo(float targetProgress) {
    engine::Slider* slider = progressSlider.Get();
    const float fromBar = slider ? slider->value : 0;
    // Without a positive maximum the division has no meaning, so the bar goes to 0 while the
    // number still shows the score.
    const float toBar = progressMax > 0 ? targetProgress / progressMax : 0;
    const float fromNumber = fromBar * progressMax;
    // Progress is measured from a fixed start instead of by adding up frame times, so a slow frame
    // skips ahead and the slide still ends on time.
    const double start = engine::Time::TimeAsDouble();
    for (;;) {
        const double elapsed = engine::Time::TimeAsDouble() - start;
        if (elapsed > kSliderDuration) break;
        const float t = static_cast<float>(elapsed / kSliderDuration);
        // The handle is read anew each frame because the slider may be destroyed between two
        // frames. Setting it without notice keeps the slide from looking like input by the user.
        if (engine::Slider* s = progressSlider.Get()) s->SetValueWithoutNotify(fromBar + (toBar - fromBar) * t);
        if (engine::Text* text = progressText.Get())
            text->SetText(std::to_string(engine::Mathf::RoundHalfEven(fromNumber + (targetProgress - fromNumber) * t)));
        co_await engine::NextFrame{};
    }
    // The bar and the number end on their values (the last frame before the end may fall short).
    if (engine::Slider* s = progressSlider.Get()) s->SetValueWithoutNotify(toBar);
    if (engine::Text* text = progressText.Get()) text->SetText(std::to_string(engine::Mathf::RoundHalfEven(targetProgress)));
    // Cleared at the end, since UpdateProgress takes a valid handle as a slide still under way.
    sliderEnum = {};
}

// ---------------------------------------------------------------------------------------------
// TournamentPanel

void TournamentPanel::Start() {
    // A handler set in the data wins; the search on the own object is only for an empty field.
    if (!handler.Get()) handler = engine::Handle<TournamentHandler>(GetGameObject()->GetComponent<TournamentHandler>());
    if (!handler.Get()) engine::Log::Error("TournamentPanel: no tournament handler on its object.", GetGameObject());
    if (engine::UIElementGroup* g = uieg.Get()) {
        showListener_ = g->OnShowStarted.AddListener(this, &TournamentPanel::OnShow);
        hideListener_ = g->OnHideStarted.AddListener(this, &TournamentPanel::OnHide);
        // A screen that is already visible has sent its show event before this listener existed,
        // so the first refresh is made by hand.
        if (g->IsVisible()) OnShow();
    }
}

// Leaves the screen's events first, then uses OnHide to drop the handler's listeners and the
// repeating clock, which would otherwise call into a destroyed panel.
void TournamentPanel::OnDestroy() {
    if (engine::UIElementGroup* g = uieg.Get()) {
        g->OnShowStarted.RemoveListener(showListener_);
        g->OnHideStarted.RemoveListener(hideListener_);
    }
    OnHide();
}

void TournamentPanel::OnShow() {
    TournamentHandler* h = handler.Get();
    if (!h) return;
    // A second show event without a hide in between must not register again: the first ids would
    // be overwritten and could no longer be removed.
    if (!listening_) {
        stateListener_ = h->StateChanged.AddListener(this, &TournamentPanel::OnStateChanged);
        createdListener_ = h->TournamentCreated.AddListener(this, &TournamentPanel::OnTournamentCreated);
        listening_ = true;
    }
    // Events sent while the screen was hidden were not heard, so showing it always catches up.
    UpdateTournamentData();
}

void TournamentPanel::OnHide() {
    if (listening_)
        if (TournamentHandler* h = handler.Get()) {
            h->StateChanged.RemoveListener(stateListener_);
            h->TournamentCreated.RemoveListener(createdListener_);
        }
    // Cleared even when the handler is gone, so that the next OnShow registers again.
    listening_ = false;
    CancelInvoke("UpdateTimer");
}

// The state passed in is ignored; the refresh reads everything from the handler, so it suits any
// change.
void TournamentPanel::OnStateChanged(TournamentStates) { UpdateTournamentData(); }

void TournamentPanel::OnTournamentCreated() { UpdateTournamentData(); }

// Rebuilds the whole screen from the handler and may run at any time. The lookup has to be filled
// before the progress and sorting steps, as both find their rows through it.
void TournamentPanel::UpdateTournamentData() {
    TournamentHandler* h = handler.Get();
    if (!h) return;
    const int target = h->GetTournamentData().GetTargetKills();
    if (engine::Text* t = questTitle.Get()) t->SetText(Fill(questString, "Quest", engine::Format("<color=white>{0}</color>", target)));

    // The keys are plain player addresses, so entries of an earlier tournament must not remain:
    // they could point to players that no longer exist.
    playerSlotLookup.clear();
    const auto& players = h->GetPlayers();
    if (players.size() > progressSlots.size())
        engine::Log::Error("TournamentPanel: " + std::to_string(players.size()) + " players but " +
                               std::to_string(progressSlots.size()) + " rows; the last players are not shown.",
                           GetGameObject());
    // Players and rows are paired by position here; the order by rank comes later from
    // SortProgressSlots. An empty row slot is skipped together with its player.
    for (size_t i = 0; i < players.size() && i < progressSlots.size(); ++i) {
        TournamentPlayerUI* row = progressSlots[i].Get();
        if (!row) continue;
        const auto& p = players[i];
        if (p->Id == TournamentHandler::kPlayerId) {
            // Init writes the name from the record, so the translated label can only be set after
            // it.
            row->Init(p, static_cast<float>(target), playerSliderFill, playerFrame);
            // The record keeps "You"; the row says it in the player's language.
            if (!youLabel.IsEmpty())
                if (engine::Text* name = row->playerName.Get()) name->SetText(youLabel.GetLocalizedString());
        } else {
            row->Init(p, static_cast<float>(target));
        }
        playerSlotLookup[p.get()] = engine::Handle<TournamentPlayerUI>(row);
    }

    // Called directly as well, because in Ready no repeating call is started and the clock would
    // keep its old text.
    UpdateTimer();
    // Each refresh passes here, and without the cancel every one would add another repeating call.
    CancelInvoke("UpdateTimer");
    // Once joined, and also after the end, the rows show scores and follow their players. In Ready
    // they stay still and the join panel is offered.
    if (h->GetState() != TournamentStates::Ready) {
        InvokeRepeating("UpdateTimer", 0, 1);
        for (const auto& [player, row] : playerSlotLookup)
            if (TournamentPlayerUI* r = row.Get()) r->UpdateProgress();
        SortProgressSlots();
        if (engine::UIElementGroup* j = joinPanel.Get(); j && j->IsVisible()) j->Hide(true);
    } else if (engine::UIElementGroup* j = joinPanel.Get()) {
        j->Show(false);
    }
    UpdateInfoSection();
}

// The finished label depends on a negative timer alone; exactly 0 still prints four zero fields.
void TournamentPanel::UpdateTimer() {
    TournamentHandler* h = handler.Get();
    engine::Text* text = questTime.Get();
    if (!h || !text) return;
    const float timer = h->GetTimer();
    if (timer < 0) {
        text->SetText("<color=#febd2b>" + finishedLabel.GetLocalizedString() + "</color>");
        return;
    }
    // As an example, 93784 seconds are 1 day, 2 hours, 3 minutes and 4 seconds, shown as 01D : 02H
    // : 03M : 04S.
    const TimeSpanText::Parts p = TimeSpanText::Split(timer);
    text->SetText(engine::Format(
        "{0:00}<size=75%><color=#8b9bfa>D</color></size> : {1:00}<size=75%><color=#8b9bfa>H</color></size> : "
        "{2:00}<size=75%><color=#8b9bfa>M</color></size> : {3:00}<size=75%><color=#8b9bfa>S</color></size>",
        p.days, p.hours, p.minutes, p.seconds));
}

// Puts the leader in the middle and the others alternately before and after, so that better ranks
// stand nearer the centre. It changes only the sibling order of the rows, not the list
// progressSlots.
void TournamentPanel::SortProgressSlots() {
    TournamentHandler* h = handler.Get();
    if (!h || progressSlots.empty()) return;
    const int n = static_cast<int>(progressSlots.size());
    const int c = n / 2;
    std::vector<engine::Transform*> order(static_cast<size_t>(n), nullptr);
    int base = -1;
    for (const auto& slot : progressSlots)
        if (TournamentPlayerUI* row = slot.Get()) {
            // The smallest index among the rows is where their block begins; counting from there
            // leaves siblings in front of the block in place.
            const int index = row->GetTransform()->SiblingIndex();
            base = base < 0 ? index : std::min(base, index);
        }
    const auto& ranked = h->GetRankedPlayers();
    std::vector<bool> placed(progressSlots.size(), false);
    for (size_t k = 0; k < ranked.size(); ++k) {
        // The search goes by address, so it finds a row only if the ranking holds the same player
        // object as the player list. A ranked player without a row leaves the place free for the
        // filling step below.
        auto it = playerSlotLookup.find(ranked[k].get());
        if (it == playerSlotLookup.end() || !it->second.Get()) continue;
        const int ki = static_cast<int>(k);
        // With 5 rows the centre is 2, and ranks 1 to 5 go to positions 2, 1, 3, 0 and 4. With 4
        // rows the centre is also 2, and the positions are 2, 1, 3 and 0.
        const int position = ki % 2 == 0 ? c + ki / 2 : c - (ki + 1) / 2;
        // Reached only by ranks beyond the number of rows: with 5 rows, the sixth would land on
        // -1.
        if (position < 0 || position >= n) continue;
        order[static_cast<size_t>(position)] = it->second.Get()->GetTransform();
    }
    // Rows left without a ranked player fill the free places in their current order.
    std::vector<engine::Transform*> rest;
    for (const auto& slot : progressSlots)
        if (TournamentPlayerUI* row = slot.Get())
            if (std::find(order.begin(), order.end(), row->GetTransform()) == order.end()) rest.push_back(row->GetTransform());
    size_t r = 0;
    for (auto& t : order)
        if (!t && r < rest.size()) t = rest[r++];
    int position = base < 0 ? 0 : base;
    // Indices are given out in ascending order. With the rows side by side, each one moves forward
    // from behind the rows already placed, so those keep their positions.
    for (engine::Transform* t : order)
        if (t) t->SetSiblingIndex(position++);
}

// Both result panels are closed before one is chosen, so a result from the tournament before
// cannot stay open beside the new status.
void TournamentPanel::UpdateInfoSection() {
    TournamentHandler* h = handler.Get();
    if (!h) return;
    if (engine::UIElement* w = winPanel.Get(); w && w->IsVisible()) w->Hide(true);
    if (engine::UIElement* l = losePanel.Get(); l && l->IsVisible()) l->Hide(true);
    if (h->GetState() == TournamentStates::Complete) {
        if (engine::UIElement* o = ongoingPanel.Get()) o->Hide(true);
        int rank = 0;
        // MainPlayerWon also writes the rank, which the placement line and the visuals below need.
        if (h->MainPlayerWon(rank)) {
            if (engine::UIElement* w = winPanel.Get()) w->Show(false);
            if (engine::Text* t = winPlaceText.Get())
                t->SetText(Fill(placemetMessage, "Place", engine::Format("<size=150%>{0}{1}</size>", rank, LocalizedOrdinal(rank))));
            // Ranks count from 1 and the list from 0, so rank 2 uses entry 1. A rank beyond the
            // list leaves the chest and background as they are.
            if (rank >= 1 && rank <= static_cast<int>(placementVisuals.size())) {
                const PlacementVisuals& v = placementVisuals[static_cast<size_t>(rank - 1)];
                if (engine::UiImage* chest = winChest.Get()) chest->sprite = v.Chest;
                if (engine::UiImage* bg = winBg.Get()) bg->color = v.BgColor;
            }
        } else if (engine::UIElement* l = losePanel.Get()) {
            l->Show(false);
        }
        return;
    }
    // Ready and OnGoing share this panel.
    if (engine::UIElement* o = ongoingPanel.Get(); o && !o->IsVisible()) o->Show(false);
}

std::string TournamentPanel::GetOrdinalPlacement(int n) {
    // In C++ the remainder keeps the sign of n; adding 10 and taking it again gives a digit from 0
    // to 9, so -3 becomes 7.
    switch (((n % 10) + 10) % 10) {
        case 1: return "st";
        case 2: return "nd";
        case 3: return "rd";
        default: return "th";
    }
}

std::string TournamentPanel::LocalizedOrdinal(int n) {
    const std::string suffix = GetOrdinalPlacement(n);
    // Rank 2 looks up "Ordinal_nd". A result equal to the key itself is taken as a missing entry.
    NorvoKit::LocalizedString text{"Tournament", "Ordinal_" + suffix};
    const std::string shown = text.GetLocalizedString();
    return shown == text.key ? suffix : shown;  // a table without the suffix keeps the English one
}

// Gives one line per prize, each ending in a line break. Without a handler or without prizes for
// the rank the text is empty, so callers can append it unchecked.
std::string TournamentPanel::PrizeLines(int rank) const {
    std::string lines;
    const TournamentHandler* h = handler.Get();
    if (!h) return lines;
    if (const auto* prizes = h->GetTournamentData().GetPrizesForRank(rank))
        for (const TournamentData::Prize& prize : *prizes) lines += prize.IconRef + " " + engine::Format("{0}", prize.Value) + "\n";
    return lines;
}

void TournamentPanel::ShowPromptPopup() {
    InfoPopup* popup = InfoPopup::Instance();
    if (!popup) {
        engine::Log::Error("TournamentPanel: no info popup to ask the player to join.", GetGameObject());
        return;
    }
    // The popup may be answered after this panel is gone, so the callbacks hold a handle and check
    // it instead of using `this`.
    engine::Handle<TournamentPanel> self(this);
    popup->Display(
        tournamentLabel.GetLocalizedString(), promptMessage.GetLocalizedString(), "Ok",
        [self] {
            if (TournamentPanel* p = self.Get())
                if (TournamentHandler* h = p->handler.Get()) h->StartTournament();
        },
        "Cancel",
        [self] {
            // Declining closes the tournament screen; the handler is not touched, so the
            // tournament stays ready to be joined.
            if (TournamentPanel* p = self.Get()) p->SetUIEGVisibility(false);
        });
}

void TournamentPanel::ShowCompletionPopup() {
    // A repeated request starts the delay again, so two waits never end in two popups.
    if (completionPopupEnum.IsValid()) StopRoutine(completionPopupEnum);
    completionPopupEnum = StartRoutine(CompletionPopup());
}

engine::Routine TournamentPanel::CompletionPopup() {
    co_await engine::WaitForSeconds(kCompletionPopupDelay);
    // The wait is over, so the handle is cleared before the popup opens. The handler and the popup
    // are looked up only now, since either may have changed during the delay.
    completionPopupEnum = {};
    TournamentHandler* h = handler.Get();
    InfoPopup* popup = InfoPopup::Instance();
    if (!h || !popup) co_return;
    engine::Handle<TournamentHandler> hh(h);
    int rank = 0;
    if (h->MainPlayerWon(rank)) {
        const std::string text = engine::Localization::Substitute(
            winMessage.GetLocalizedString(), engine::LocArguments()
                                                 .Set("Rank", engine::Format("{0}{1}", rank, LocalizedOrdinal(rank)))
                                                 .Set("RewardsList", PrizeLines(rank)));
        // The rank is copied into the callback, so the prize paid is the one the text promised.
        popup->Display(winLabel.GetLocalizedString(), text, claimLabel.GetLocalizedString(), [hh, rank] {
            if (TournamentHandler* handler = hh.Get()) {
                // Paying comes first: the reset brings in the next tournament, whose prizes for
                // this rank may be others.
                handler->GetTournamentData().RewardPrizesForRank(rank);
                handler->ResetAndReInit();
            }
        });
    } else {
        popup->Display("", loseMessage.GetLocalizedString(), "Ok", [hh] {
            if (TournamentHandler* handler = hh.Get()) handler->ResetAndReInit();
        });
    }
}

void TournamentPanel::DisplayPrizesFor(int rank) {
    InfoPopup* popup = InfoPopup::Instance();
    if (!popup) return;
    // For information only: both buttons have empty callbacks, and nothing is paid.
    popup->Display("", engine::Format("{0}{1}\n\n", rank, LocalizedOrdinal(rank)) + PrizeLines(rank), "Ok", [] {}, "Cancel",
                   [] {});
}

void TournamentPanel::SetUIEGVisibility(bool state) {
    if (engine::UIElementGroup* g = uieg.Get()) {
        if (state)
            g->Show(false);
        else
            g->Hide(false);
    }
}

void TournamentPanel::NextTournament() {
    if (TournamentHandler* h = handler.Get()) {
        // The saved record is deleted before the new start, so that InitTournament doesn't find
        // the old tournament in it.
        h->ResetData();
        h->InitTournament();
    }
}

// Fills and opens the claim view but pays nothing; that is left to ClaimRewards or ClaimRewardsAd.
// It does nothing unless the player has won.
void TournamentPanel::ClaimTournament() {
    TournamentHandler* h = handler.Get();
    int rank = 0;
    if (!h || !h->MainPlayerWon(rank)) return;
    if (rank >= 1 && rank <= static_cast<int>(placementVisuals.size()))
        if (engine::UiImage* chest = rewardsChest.Get()) chest->sprite = placementVisuals[static_cast<size_t>(rank - 1)].OpenChest;
    // Slots from an earlier opening are destroyed first, or each opening would add the prizes to
    // the view once more.
    for (const auto& s : rewardSlots)
        if (IconTextSlot* slot = s.Get()) engine::World::Current()->Destroy(slot->GetGameObject());
    rewardSlots.clear();
    IconTextSlot* sample = rewardsSlotTemplate.Get();
    engine::RectTransform* holder = rewardsSlotHolder.Get();
    if (const auto* prizes = h->GetTournamentData().GetPrizesForRank(rank); prizes && sample)
        for (const TournamentData::Prize& prize : *prizes) {
            engine::GameObject* o = engine::Instantiate(sample->GetGameObject(), holder ? holder : sample->GetTransform()->Parent());
            if (!o) continue;
            // The template is kept inactive and its copy starts out the same way, so it must be
            // switched on to be seen.
            o->SetActive(true);
            if (IconTextSlot* slot = o->GetComponent<IconTextSlot>()) {
                slot->Init(prize.IconSprite, engine::Format("<size=70%>x</size>{0}", prize.Value));
                rewardSlots.emplace_back(slot);
            }
        }
    if (engine::UIElementGroup* g = rewardsUIEG.Get()) g->Show(false);
}

void TournamentPanel::ClaimRewards() {
    // A second tap while prizes are being granted is ignored, so they are not paid twice.
    if (granting_.IsValid()) return;
    granting_ = StartRoutine(Granting(1));
}

void TournamentPanel::ClaimRewardsAd() {
    if (granting_.IsValid()) return;
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    if (!ads) {
        engine::Log::Error("TournamentPanel: no ad service for the double prizes.", GetGameObject());
        return;
    }
    engine::Handle<TournamentPanel> self(this);
    ads->ShowRewardedAd(
        kDoublePlacement,
        [self] {
            if (TournamentPanel* p = self.Get()) p->OnRVSuccess();
        },
        [self] {
            if (TournamentPanel* p = self.Get()) p->OnRVFailed();
        });
}

void TournamentPanel::OnRVSuccess() {
    // Checked again, because the ad takes time and the plain claim may have started a grant since
    // ClaimRewardsAd made its own check.
    if (granting_.IsValid()) return;
    granting_ = StartRoutine(Granting(2));
}

// A failed ad pays nothing and leaves the claim view open, so the plain claim can still be used.
void TournamentPanel::OnRVFailed() {}

// Pays and resets before its wait, so closing the screen during the pause cannot cost the player
// the prizes. After the wait it uses only the panel's own handles and no longer the plain handler
// pointer.
engine::Routine TournamentPanel::Granting(int times) {
    TournamentHandler* h = handler.Get();
    int rank = 0;
    // Asked again at the moment of paying. A win needs at least one kill, so a new tournament
    // without kills pays nothing here.
    if (!h || !h->MainPlayerWon(rank)) {
        granting_ = {};
        co_return;
    }
    if (engine::UiImage* blocker = rewardsTouchBlocker.Get()) blocker->GetGameObject()->SetActive(true);
    // Doubling means paying the full list twice: a prize of 50 gives 100 when `times` is 2.
    for (int i = 0; i < times; ++i) h->GetTournamentData().RewardPrizesForRank(rank);
    // The reset can fire the handler's events and so refresh the rows behind the claim view, while
    // the slots in that view stay until the wait is over.
    h->ResetAndReInit();
    co_await engine::WaitForSeconds(kClaimTime);
    if (engine::UiImage* blocker = rewardsTouchBlocker.Get()) blocker->GetGameObject()->SetActive(false);
    for (const auto& s : rewardSlots)
        if (IconTextSlot* slot = s.Get()) engine::World::Current()->Destroy(slot->GetGameObject());
    rewardSlots.clear();
    if (engine::UIElementGroup* g = rewardsUIEG.Get()) g->Hide(false);
    granting_ = {};
}

ENGINE_REGISTER(TournamentPlayerUI) {
    using T = TournamentPlayerUI;
    // Only the parts set up in data are listed; the followed player, the listener and the running
    // slide are set while the game runs.
    type.Name("TournamentPlayerUI")
        .Base<engine::Component>()
        .Field("icon", &T::icon, "the player's avatar")
        .Field("playerFrame", &T::playerFrame, "the avatar's frame")
        .Field("playerName", &T::playerName, "the name text")
        .Field("progressSlider", &T::progressSlider, "the progress bar (0 to 1)")
        .Field("progressText", &T::progressText, "the kills number")
        .Field("sliderFill", &T::sliderFill, "the bar's fill");
}

ENGINE_REGISTER(TournamentPanel::PlacementVisuals) {
    using T = TournamentPanel::PlacementVisuals;
    // Registered separately because the panel's placementVisuals is a list of this type.
    type.Name("TournamentPanel.PlacementVisuals")
        .Field("BgColor", &T::BgColor, "the win panel's background tint")
        .Field("Chest", &T::Chest, "the closed chest sprite")
        .Field("OpenChest", &T::OpenChest, "the open chest sprite of the claim view");
}

ENGINE_REGISTER(TournamentPanel) {
    using T = TournamentPanel;
    // Each quoted name matches its member's spelling, placemetMessage included, so renaming a
    // member means looking at its text as well. "UpdateTimer" is also the text passed to
    // InvokeRepeating and CancelInvoke, and the three must stay the same.
    type.Name("TournamentPanel")
        .Base<engine::Component>()
        .Field("uieg", &T::uieg, "the screen")
        .Field("questTitle", &T::questTitle, "the goal line")
        .Field("questTime", &T::questTime, "the clock")
        .Field("joinPanel", &T::joinPanel, "shown while the tournament waits to be joined")
        .Field("progressSlots", &T::progressSlots, "one row per player")
        .Field("ongoingPanel", &T::ongoingPanel, "status: on")
        .Field("winPanel", &T::winPanel, "status: won")
        .Field("losePanel", &T::losePanel, "status: lost")
        .Field("winBg", &T::winBg, "the win panel's tinted background")
        .Field("winChest", &T::winChest, "the win panel's chest")
        .Field("winPlaceText", &T::winPlaceText, "the placement line")
        .Field("rewardsUIEG", &T::rewardsUIEG, "the claim view")
        .Field("rewardsChest", &T::rewardsChest, "the claim view's open chest")
        .Field("rewardsSlotHolder", &T::rewardsSlotHolder, "where prize slots go")
        .Field("rewardsSlotTemplate", &T::rewardsSlotTemplate, "an inactive prize slot to copy")
        .Field("rewardsTouchBlocker", &T::rewardsTouchBlocker, "blocks touches while prizes are granted")
        .Field("playerSliderFill", &T::playerSliderFill, "the player's own bar fill sprite")
        .Field("playerFrame", &T::playerFrame, "the player's own frame sprite")
        .Field("placementVisuals", &T::placementVisuals, "per placement, first place first")
        .Field("questString", &T::questString, "the goal line, with {Quest}")
        .Field("tournamentLabel", &T::tournamentLabel, "the join popup's title")
        .Field("winLabel", &T::winLabel, "the win popup's title")
        .Field("claimLabel", &T::claimLabel, "the win popup's confirm")
        .Field("promptMessage", &T::promptMessage, "the join popup's text")
        .Field("winMessage", &T::winMessage, "the win popup's text, with {Rank} and {RewardsList}")
        .Field("loseMessage", &T::loseMessage, "the lose popup's text")
        .Field("placemetMessage", &T::placemetMessage, "the placement line, with {Place}")
        .Field("finishedLabel", &T::finishedLabel, "the clock once time is up")
        .Field("youLabel", &T::youLabel, "the player's row name")
        .Field("handler", &T::handler, "the handler (found on the object when empty)")
        .Method("UpdateTournamentData", &T::UpdateTournamentData)
        .Method("UpdateTimer", &T::UpdateTimer)
        .Method("ShowPromptPopup", &T::ShowPromptPopup)
        .Method("ShowCompletionPopup", &T::ShowCompletionPopup)
        .Method("DisplayPrizesFor", &T::DisplayPrizesFor)
        .Method("SetUIEGVisibility", &T::SetUIEGVisibility)
        .Method("NextTournament", &T::NextTournament)
        .Method("ClaimTournament", &T::ClaimTournament)
        .Method("ClaimRewards", &T::ClaimRewards)
        .Method("ClaimRewardsAd", &T::ClaimRewardsAd);
}
