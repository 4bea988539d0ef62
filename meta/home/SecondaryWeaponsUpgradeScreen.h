#pragma once
// The secondary-weapon screen (navigation cell 1): a row of slots, one per roster weapon in
// unlock-level order, the model of the weapon under view on a stand, its stats, and either the
// upgrade panel (paid in scrap) or the level at which it unlocks. Every showing puts the first
// weapon under view. The arrows only show a weapon; tapping a slot also hands it to the upgrade
// panel. The stand (HomeSecondaryWeaponsController) makes each model once and then only shows and
// hides it. Nothing here is saved.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/data/Resources.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/LocalizedString.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/tween/RectToRect.h"
#include "kit/ui/widgets/game/HighlighterCellChain.h"
#include "meta/items/ItemStatsDisplayer.h"
#include "meta/items/ItemUpgrader.h"
#include "secondary/framework/SecondaryWeaponData.h"

class SecondaryWeaponsUpgradeScreen;

// The model stand of the weapon screen.
class HomeSecondaryWeaponsController : public engine::Component {
public:
    engine::Handle<SecondaryWeaponsContainer> secondaryWeaponsContainer;
    engine::Handle<NorvoKit::HighlighterCellChain> navigationBar;  // not read
    int navigationBarShopIndex = 4;                                 // not read
    engine::Handle<engine::Transform> spawnPoint;

    // Run-time state.
    std::map<int, engine::Handle<engine::GameObject>> loadedWeapons;
    int displayedWeaponIndex = -1;
    int selectedWeaponIndex = -1;
    engine::Handle<engine::GameObject> displayedWeapon;
    engine::Handle<SecondaryWeaponData> displayedWeaponData;

    void Awake() override;

    void ReplaceSpawnedWeapon(int newWeaponIndex, bool animateSpawn);
    engine::GameObject* SpawnWeapon(int weaponIndex, bool animateSpawn);
    void DespawnLoadedWeapon();
    // Selects the weapon when the one on display is unlocked.
    void SelectWeapon(int weaponIndex);
    void SpawnSelectedWeapon();
    int GetDisplayedWeaponIndex() const { return displayedWeaponIndex; }
};

// One weapon's cell in the row.
class SecondaryWeaponHomeScreenSlot : public engine::Component {
public:
    enum class State { Selected = 0, Unlocked = 1, Locked = 2 };

    engine::Handle<engine::UiImage> portrait;
    engine::Handle<engine::UiImage> background;
    engine::Handle<engine::GameObject> selectedFrame;
    engine::Handle<engine::GameObject> selectedCheckMark;
    engine::Handle<engine::GameObject> lockedContent;
    engine::Handle<NorvoKit::UI::RectToRect> heroBoxRTR;  // places: 0 resting, 1 under view
    engine::Handle<engine::Text> unlockAtLevelText;
    NorvoKit::LocalizedString lvlLabel;
    engine::Color bgLockedColor = engine::Color::White();
    engine::Color bgUnlockedColor = engine::Color::White();
    engine::Color bgSelectedColor = engine::Color::White();
    engine::Color bgSelectedPreviewColor = engine::Color::White();

    // Run-time state.
    engine::Handle<SecondaryWeaponData> thisWeapon;
    engine::Handle<SecondaryWeaponsUpgradeScreen> secondaryWeaponsUpgradeScreen;
    int myIndex = -1;

    void OnEnable() override;
    void OnDisable() override;

    void SetWeapon(SecondaryWeaponData* weapon, SecondaryWeaponsUpgradeScreen* screen, int index);
    void SetState(State state);
    void SetDisplayedState(bool displayed);
    void DisplayWeapon();
    void SelectWeapon();

private:
    void WriteUnlockLine();
    int localeListener_ = 0;
};

// A one-line stat text.
class SecondaryWeaponStatSlot : public engine::Component {
public:
    engine::Handle<engine::Text> statValueText;
    void SetValue(const std::string& value);
};

class SecondaryWeaponsUpgradeScreen : public engine::Component {
public:
    static constexpr const char* kBarControllerId = "WeaponScreen";

    int expTest = 10;
    engine::Handle<engine::UIElementGroup> myUIEG;
    engine::Handle<engine::ScrollRect> scrollRect;
    engine::Handle<SecondaryWeaponsContainer> secondaryWeaponsContainer;
    engine::Handle<HomeSecondaryWeaponsController> homeSecondaryWeaponsController;
    engine::Handle<engine::Template> secondaryWeaponHomeScreenSlotTemplate;
    engine::Handle<ItemStatsDisplayer> itemStatsDisplayer;
    engine::Handle<ItemUpgrader> itemUpgrader;
    engine::Handle<engine::RectTransform> secondaryWeaponLayout;
    engine::Handle<engine::Transform> secondaryWeaponHomeScreenSlotsHolder;
    engine::Handle<engine::GameObject> unlockedGO;
    engine::Handle<engine::GameObject> lockedGO;
    engine::Handle<engine::Text> unlockAtLevelText;
    NorvoKit::LocalizedString lvlLabel;
    engine::Handle<NorvoKit::ScriptableFloat> scrapSF;
    NorvoKit::SFXClip upgradeSFX;

    // Run-time state.
    std::vector<engine::Handle<SecondaryWeaponHomeScreenSlot>> secondaryWeaponsSlots;
    int selectedWeaponIndex = -1;
    int upgradeSoundsPlayed = 0;  // level-ups of the weapon under view heard since the scene began
    engine::Event<> OnWeaponDirected;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void DisplayWeapon(int weaponIndex, bool forced);
    void SelectWeapon(int weaponIndex, bool forced);
    void DisplayNextWeapon();
    void DisplayPreviousWeapon();
    // Developer action: experience for the weapon under view.
    void UpgradeSelectedWeapon();
    void UpdateStates();
    void UpdateStatsSlots();
    void OnScreenShow();
    void OnScreenHide();
    void OnSelectedWeaponLevelUp();
    void OnSelectedLocaleChanged(const std::string& locale);

    // The two arrows and the tap, for the scene's buttons.
    void SelectWeaponByIndex(int weaponIndex) { SelectWeapon(weaponIndex, false); }

private:
    engine::Routine ShowFirstWeapon();
    SecondaryWeaponData* Weapon(int index) const;
    SecondaryWeaponHomeScreenSlot* Slot(int index) const;
    void StopListeningToLevelUp();

    engine::ListenerId showListener_ = 0, hideListener_ = 0;
    int localeListener_ = 0;
    engine::Handle<ScriptableFloatsEquationLink> listenedLink_;
    engine::ListenerId levelUpListener_ = 0;
    engine::RoutineHandle showRoutine_;
};
