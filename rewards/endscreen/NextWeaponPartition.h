#pragma once
// NextWeaponPartition: the end screen's secondary-weapon progress. At each showing it enables the
// cards of every weapon whose unlock level the player has reached, then fills a bar of the player's
// total experience from the last unlocked weapon towards the next one (starting where the last end
// screen left it, "END_SCREEN_UPGRADE_STARTEXP"), and presents each weapon unlocked at this
// showing in turn: a full bar, the "unlocked" state, a screen with the weapon's card that waits for
// its OK button, and the weapon's small icon flying to its place on the bar.
//
// A skip makes the running bar jump to its end and never completes the partition; skips are
// frozen while a new weapon is presented, so the OK tap cannot skip ahead. A bar whose span is zero
// shows full.

#include <vector>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "kit/core/ScriptableFloatsEquationLink.h"
#include "kit/tween/RectToRect.h"
#include "kit/ui/widgets/QButton.h"
#include "rewards/endscreen/AnimatedUIPartition.h"
#include "rewards/endscreen/PartitionParts.h"
#include "rewards/endscreen/WeaponProgress.h"

class NextWeaponPartition : public AnimatedUIPartition {
public:
    engine::Handle<engine::UIElement> myUIE;
    engine::Handle<SecondaryWeaponsContainer> secondaryWeaponsContainer;
    engine::Handle<ScriptableFloatsEquationLink> playerLvlLink;
    engine::Handle<engine::Slider> nextWeaponProgressSlider;
    engine::Handle<engine::UiImage> nextWeaponFillIMG;
    engine::Handle<engine::UIElement> nextWeaponProgressUIE;
    engine::Handle<engine::UIElement> nextWeaponUnlockedUIE;
    engine::Handle<engine::UiImage> nextWeaponPortrait;
    engine::Handle<engine::RectTransform> newUpgradeIconHolder;
    engine::Handle<engine::UiImage> newUpgradeIcon;
    engine::Handle<NorvoKit::UI::RectToRect> newUpgradeIconRTR;
    engine::Handle<engine::UIElementGroup> newUpgradeScreen;
    engine::Handle<engine::UiImage> newUpgradeScreenLargeIcon;
    engine::Handle<engine::RectTransform> newUpgradeScreenLargeIconRT;
    engine::Handle<engine::Text> newUpgradeScreenUpgradeName;
    engine::Handle<engine::Text> newUpgradeScreenUpgradeDescription;
    engine::Handle<engine::Text> nextUpgradeProgress;
    engine::Handle<NorvoKit::UI::QButton> newUpgradeScreenOkBTN;

    // Run-time.
    engine::Color weaponProgressNormalColor = engine::Color::White();
    engine::Color weaponProgressHighlighterColor = engine::Color::White();
    engine::Handle<SecondaryWeaponData> nextWeapon;
    bool newWeapon = false;
    endscreen::WeaponBar bar;
    int newUpgradeOkClicks = 0;
    bool skipCurrentWeaponProgress = false;
    std::vector<engine::Handle<Award>> newlyUnlockedAwards;

    void Awake() override;
    void OnDestroy() override;
    void Initialize() override;
    bool AreConditionsMet() override;
    // Makes the running bar jump to its end; never completes the partition.
    void Skip() override;

    // Some weapon of the roster has a card not enabled yet.
    bool IsThereNewWeapon();
    // Finds the next weapon (before this showing's unlocks); lastUnlockedWeaponXP is the total
    // experience at the last enabled weapon.
    bool UpdateNewWeapon(int& lastUnlockedWeaponXP);
    // Enables the cards of every weapon the player's level has reached.
    void UpdateNewlyUnlockedAwards();
    void OnNewUpgradeOkClicked() { ++newUpgradeOkClicks; }
    // The weapon whose unlocking card is `award`, or null.
    SecondaryWeaponData* GetAwardSecondaryWeapon(const Award* award);

protected:
    void OnPlayStarted() override;
    void FastForward() override;
    engine::Routine Playing() override;

private:
    engine::Routine WeaponProgressAnimation();
    engine::Routine BarRun(float duration);
    engine::Routine TintFill(engine::Color to);
    void ShowBar(float fraction, int percent);
    int lastUnlockedWeaponXP_ = 0;
    engine::ListenerId ok_ = 0;
    engine::Handle<NorvoKit::UI::QButton> okButton_;
};
