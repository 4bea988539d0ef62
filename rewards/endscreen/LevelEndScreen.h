#pragma once
// LevelEndScreen: the older end screen, for a level that is failed or quit (the endless runs, which
// end only so). One routine builds and reveals the whole screen: the banner (quit, death, or the
// endless wave reached with its new-best mark), the best wave in the waves mode, the revive offer
// when the level hub grants one, the player level-up screen, the next hero's intro and medal bar
// ("END_SCREEN_REDSKULLS"), the next secondary weapon's experience bar (at most one weapon card
// enabled and presented per showing), the collected items, the next-hero tutorial, the review
// prompt after a quit and the next and home buttons.
//
// Sound behaviour where the older design went wrong: the revive is offered only when the hub's
// ConsumeRevive grants one (not whenever a reviver exists, which gave unlimited revives), the
// reviver is taken fresh at every showing, declining it concludes the run, and a second level
// event stops the running routine before starting another.

#include <string>
#include <vector>

#include "combat/hero/PlayableCharactersContainer.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/LocalizedString.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/core/ScriptableFloatsEquationLink.h"
#include "kit/tutorial/TutorialCycle.h"
#include "kit/tween/RectToRect.h"
#include "kit/ui/widgets/QButton.h"
#include "meta/items/ItemSlot.h"
#include "rewards/endscreen/LevelUpScreen.h"
#include "rewards/endscreen/PartitionParts.h"
#include "rewards/endscreen/WeaponProgress.h"

class PlayerReviver;

class LevelEndScreen : public engine::Component {
public:
    static constexpr const char* kProgressKey = "END_SCREEN_REDSKULLS";

    // Screen.
    engine::Handle<engine::UIElementGroup> myUIEG;
    engine::Handle<engine::CanvasGroup> screenCanvasGroup;
    float showQuitScreenDelay = 1;
    float showLoseScreenDelay = 1;
    engine::Handle<PlayableCharactersContainer> charactersContainer;
    engine::Handle<NorvoKit::ScriptableFloat> gameMode;  // 0 waves, else endless
    engine::Handle<ScriptableFloatsEquationLink> playerLvlLink;
    engine::Handle<LevelUpScreen> playerLevelUpScreen;
    engine::Handle<NorvoKit::UI::QButton> playerLevelScreenOkBTN;
    // Banner.
    engine::Handle<engine::UIElement> deathBannerUIE;
    engine::Handle<NorvoKit::UI::RectToRect> deathBannerRTR;
    engine::Handle<engine::Text> bannerTXT;
    engine::Color bannerDeathColor = engine::Color::Red();
    engine::Color bannerQuitColor = engine::Color::Yellow();
    engine::Color bannerNightmareColor = engine::Color::Red();
    engine::Handle<engine::RectTransform> deathBannerIntroPlacement;
    engine::Handle<engine::RectTransform> deathBannerFinalPlacement;
    engine::Handle<engine::RectTransform> deathBannerPlacementAvailableRevives;
    NorvoKit::LocalizedString quitMsg, deathMsg, bestScoreLabel, waveLabel, newBestLabel;
    // Best wave.
    engine::Handle<engine::GameObject> highScorePartition;
    engine::Handle<engine::Text> highScoreTXT;
    engine::Handle<engine::UIElement> highScoreUIE;
    // Revive.
    engine::Handle<engine::GameObject> revivePartition;
    engine::Handle<NorvoKit::UI::QButton> reviveBTN;
    engine::Handle<NorvoKit::UI::QButton> skipReviveBTN;
    engine::Handle<engine::UIElement> reviveUIE;
    engine::Handle<engine::UIElement> skipReviveUIE;
    // Next hero.
    engine::Handle<engine::GameObject> nextCharacterPartition;
    engine::Handle<engine::UIElement> nextCharacterPartitionUIE;
    engine::Handle<engine::Text> nextCharacterPriceProgress;
    engine::Handle<engine::Slider> nextCharacterProgressSlider;
    engine::Handle<engine::UiImage> nextCharacterFillIMG;
    engine::Handle<engine::UIElement> nextCharacterProgressUIE;
    engine::Handle<engine::UIElement> nextCharacterUnlockedUIE;
    engine::Handle<engine::UiImage> nextCharacterPortrait;
    engine::Handle<NorvoKit::UI::QButton> unlockNewCharacterBTN;
    engine::Handle<NorvoKit::ScriptableFloat> unlockNewCharacterDirectorSF;
    // Next weapon.
    engine::Handle<SecondaryWeaponsContainer> secondaryWeaponsContainer;
    engine::Handle<engine::GameObject> nextWeaponPartition;
    engine::Handle<engine::UIElement> nextWeaponPartitionUIE;
    engine::Handle<engine::Slider> nextWeaponProgressSlider;
    engine::Handle<engine::UiImage> nextWeaponFillIMG;
    engine::Handle<engine::UIElement> nextWeaponProgressUIE;
    engine::Handle<engine::UIElement> nextWeaponUnlockedUIE;
    engine::Handle<engine::UiImage> nextWeaponPortrait;
    engine::Handle<engine::GameObject> newUpgradePartition;
    engine::Handle<engine::UIElement> newUpgradePartitionUIE;
    std::vector<engine::Handle<engine::RectTransform>> newUpgradeIconHolders;
    std::vector<engine::Handle<engine::UiImage>> newUpgradeIcons;
    std::vector<engine::Handle<NorvoKit::UI::RectToRect>> newUpgradeIconRTRs;
    engine::Handle<engine::UIElementGroup> newUpgradeScreen;
    engine::Handle<engine::UiImage> newUpgradeScreenLargeIcon;
    engine::Handle<engine::RectTransform> newUpgradeScreenLargeIconRT;
    engine::Handle<engine::Text> newUpgradeScreenUpgradeName;
    engine::Handle<engine::Text> newUpgradeScreenUpgradeDescription;
    engine::Handle<engine::Text> nextUpgradeProgress;
    engine::Handle<NorvoKit::UI::QButton> newUpgradeScreenOkBTN;
    // Collected items.
    engine::Handle<engine::GameObject> itemsCollectedPartition;
    engine::Handle<engine::UIElement> itemsCollectedPartitionUIE;
    engine::Handle<engine::RectTransform> collectedItemsLayoutElement;
    std::vector<engine::Handle<ItemSlot>> itemSlots;
    // Buttons.
    engine::Handle<NorvoKit::UI::QButton> nextBTN;
    engine::Handle<engine::UIElement> nextUIE;
    engine::Handle<NorvoKit::UI::QButton> homeBTN;
    engine::Handle<engine::UIElement> homeButtonUIE;
    engine::Handle<engine::GameObject> nextAreaPartition;
    // Tutorial.
    bool enableTutorials = true;
    engine::Handle<QCasualGameKit::TutorialCycle> nextCharacterTutorialCycle;
    engine::Event<> nextCharacterTutorialTrigger;

    // Run-time.
    engine::Handle<PlayableCharacter> nextCharacter;
    engine::Handle<PlayerReviver> reviver;
    std::vector<engine::Handle<engine::UIElement>> curVisibleScreenElements;
    bool playerLost = false;
    bool playerQuit = false;
    bool isWaitingReviveChoice = false;
    bool showCharacterTutorial = false;
    bool reviveOffered = false;
    engine::Color characterProgressNormalColor;
    engine::Color weaponProgressNormalColor;
    engine::Color weaponProgressHighlighterColor;
    engine::Handle<SecondaryWeaponData> nextWeapon;
    std::vector<engine::Handle<Award>> newlyUnlockedAwards;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnLevelFailed();
    void OnLevelQuit();
    void UpdateNextCharacter();
    // The banner text after an endless loss: the wave label, the wave and the new-best mark.
    static std::string EndlessBannerText(const std::string& waveLabel, int wave, bool newBest, const std::string& newBestLabel);
    static std::string BestWaveText(const std::string& bestScoreLabel, const std::string& waveLabel, int bestWave);

    // Buttons.
    void Next();
    void Replay();
    void Home();
    void UnlockNewCharacter();
    void RequestRevive();
    void SkipRevive();
    // Ad callbacks.
    void Revive();
    void OnReviveRVFailed();
    void CloseScreen();
    bool IsBuilding() const { return routine_.IsValid(); }

private:
    void Start(bool quit);
    engine::Routine ConstructScreen();
    engine::Routine CharacterProgressAnimation();
    // The weapon bar from the last unlocked weapon's experience, then the presentation of the
    // cards enabled at this showing.
    engine::Routine WeaponProgressAnimation(int lastUnlockedWeaponXP);
    void ShowWeaponBar(float fraction, int percent);
    void ShowRecorded(engine::UIElement* e);
    void SetButtons(bool on);
    void OnOk();
    void OnNewUpgradeOk();
    engine::RoutineHandle routine_;
    engine::ListenerId failed_ = 0, quit_ = 0;
    endscreen::ButtonBinding next_, home_, revive_, skip_, unlock_, ok_, newUpgradeOk_;
    bool okPressed_ = false;
    bool newUpgradeOkPressed_ = false;
    int lastUnlockedWeaponXP_ = 0;
};
