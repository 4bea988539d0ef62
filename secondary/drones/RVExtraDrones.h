#pragma once
// RVExtraDrones: the level's extra-drone offer. Its button comes up firstActivationTime seconds
// (game time) into the level, stays displayDuration seconds with its bar running down, and comes
// back repeatedActivationTime seconds after each hiding. Watching the rewarded ad gives spawnCount
// extra drones (never counted in the hero's drone number) and turns the offer off for good on this
// device ("DRVDisplay" 0). It gives way whenever the skull offer shows.

#include <string>

#include "engine/ui/Slider.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/ResettableAsset.h"
#include "kit/ui/widgets/QButton.h"

class DroneSpawner;
class RVSkullsCollection;
class TimedEnemiesManager;

class RVExtraDrones : public ResettableComponent {
public:
    static constexpr const char* kPlacement = "extra_drones";

    float displayDuration = 10;
    float firstActivationTime = 90;
    float repeatedActivationTime = 120;
    engine::Handle<NorvoKit::UI::QButton> btn;
    engine::Handle<engine::Slider> progressBar;
    int spawnCount = 1;
    engine::Handle<RVSkullsCollection> skullsCollectionBtn;
    engine::Handle<DroneSpawner> droneSpawner;
    engine::Handle<TimedEnemiesManager> enemiesManager;
    // Run time.
    engine::Handle<engine::UIElement> btnUIE;
    bool canDisplay = false;
    bool firstDisplay = true;
    float displayTimer = 0;
    std::string playerPrefsDisplayKey = "DRVDisplay";
    float progressTimer = 0;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDataReset() override;

    void ShowAd();
    void OnRVSuccess();
    void OnRVFailed() { HideBtn(); }
    void DelayedHide(float duration);
    void ShowBtn();
    void HideBtn();
    bool IsShown() const;

private:
    void DoHide() { HideBtn(); }
    // After a developer reset the offer may show again.
    void OnGameReset();

    engine::ListenerId clickListener_ = 0;
    engine::ListenerId skullsShownListener_ = 0;
    engine::Handle<engine::UIElement> listenedSkulls_;
    engine::ListenerId resetListener_ = 0;
};
