#pragma once
// The tournament screen (on the tournament handler's object among the global managers): the kill
// target and the clock, one row per player with an animated progress bar, arranged as a podium,
// and a status section (ongoing, won with the placement, lost). The player joins through a
// confirm popup, claims the prizes of a winning placement once, or twice after a rewarded ad, and
// moves on to the next tournament. Popups go through the kit's single info popup; prizes fly to
// the currency bars.
//
// The screen follows the handler only while it is shown: on each state change and on each new
// tournament (a new tournament's players are built after its state is set, so the state change
// alone would show the old rows).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/LocalizedString.h"
#include "kit/ui/widgets/IconTextSlot.h"
#include "live/tournaments/TournamentHandler.h"

// One row of the screen: the player's icon, frame, name, progress bar and number.
class TournamentPlayerUI : public engine::Component {
public:
    static constexpr float kSliderDuration = 1.5f;  // seconds of game time a bar takes to a new value

    engine::Handle<engine::UiImage> icon;
    engine::Handle<engine::UiImage> playerFrame;
    engine::Handle<engine::Text> playerName;
    engine::Handle<engine::Slider> progressSlider;
    engine::Handle<engine::Text> progressText;
    engine::Handle<engine::UiImage> sliderFill;
    std::shared_ptr<TournamentPlayer> player;
    float progressMax = 0;  // the kill target
    engine::RoutineHandle sliderEnum;

    void OnDisable() override;

    // Sets the row's fill and frame sprites, then binds it.
    void Init(std::shared_ptr<TournamentPlayer> p, float maxProgress, const std::string& fill, const std::string& frame);
    // Binds the row to `p` (stops following the player it showed before) and shows icon and name.
    void Init(std::shared_ptr<TournamentPlayer> p, float maxProgress);
    // Animates toward the player's whole score and follows its progress from now on (once).
    void UpdateProgress();
    // Restarts the bar's animation toward `progressTo`.
    void UpdateProgress(std::string id, int progressTo);
    // The bar's animation: over 1.5 s of game time, bar and number blend linearly to the target.
    engine::Routine UpdatingSliderTo(float targetProgress);

private:
    void StopFollowing();
    engine::ListenerId listener_ = 0;
    std::weak_ptr<TournamentPlayer> followed_;
    int sliderTarget_ = 0;  // where the running bar animation heads
};

class TournamentPanel : public engine::Component {
public:
    struct PlacementVisuals {
        engine::Color BgColor = engine::Color::White();
        std::string Chest;
        std::string OpenChest;
    };

    static constexpr float kCompletionPopupDelay = 1.5f;  // seconds of game time
    static constexpr float kClaimTime = 2.0f;             // seconds of game time the touch blocker stays
    static constexpr const char* kDoublePlacement = "tournament_double_rwards";

    engine::Handle<engine::UIElementGroup> uieg;
    engine::Handle<engine::Text> questTitle;
    engine::Handle<engine::Text> questTime;
    engine::Handle<engine::UIElementGroup> joinPanel;
    std::vector<engine::Handle<TournamentPlayerUI>> progressSlots;
    engine::Handle<engine::UIElement> ongoingPanel;
    engine::Handle<engine::UIElement> winPanel;
    engine::Handle<engine::UIElement> losePanel;
    engine::Handle<engine::UiImage> winBg;
    engine::Handle<engine::UiImage> winChest;
    engine::Handle<engine::Text> winPlaceText;
    engine::Handle<engine::UIElementGroup> rewardsUIEG;
    engine::Handle<engine::UiImage> rewardsChest;
    engine::Handle<engine::RectTransform> rewardsSlotHolder;
    engine::Handle<IconTextSlot> rewardsSlotTemplate;  // an inactive sample slot, copied per prize
    engine::Handle<engine::UiImage> rewardsTouchBlocker;
    std::string playerSliderFill;
    std::string playerFrame;
    std::vector<PlacementVisuals> placementVisuals;
    NorvoKit::LocalizedString questString, tournamentLabel, winLabel, claimLabel, promptMessage, winMessage, loseMessage,
        placemetMessage, finishedLabel;
    NorvoKit::LocalizedString youLabel;  // the player's row shows "You" in the player's language
    engine::Handle<TournamentHandler> handler;
    std::map<const TournamentPlayer*, engine::Handle<TournamentPlayerUI>> playerSlotLookup;
    engine::RoutineHandle completionPopupEnum;
    std::vector<engine::Handle<IconTextSlot>> rewardSlots;

    void Start() override;
    void OnDestroy() override;

    void UpdateTournamentData();
    void UpdateTimer();
    void SortProgressSlots();
    void UpdateInfoSection();
    // "st", "nd" or "rd" by the last digit, else "th" (so 11 gives "st").
    static std::string GetOrdinalPlacement(int n);
    // The same suffix in the player's language (the "Tournament" table's "Ordinal_st"...).
    static std::string LocalizedOrdinal(int n);
    void ShowPromptPopup();
    void ShowCompletionPopup();
    void DisplayPrizesFor(int rank);
    void SetUIEGVisibility(bool state);
    void NextTournament();
    void ClaimTournament();
    void ClaimRewards();
    void ClaimRewardsAd();
    void OnRVSuccess();
    void OnRVFailed();

    // The screen's show and hide.
    void OnShow();
    void OnHide();
    bool IsGranting() const { return granting_.IsValid(); }

private:
    engine::Routine CompletionPopup();
    engine::Routine Granting(int times);
    void OnStateChanged(TournamentStates state);
    void OnTournamentCreated();
    std::string PrizeLines(int rank) const;
    engine::ListenerId showListener_ = 0, hideListener_ = 0, stateListener_ = 0, createdListener_ = 0;
    engine::RoutineHandle granting_;
    bool listening_ = false;
};
