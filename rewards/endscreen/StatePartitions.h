#pragma once
// The run-state banner of the end screen: StateAnnouncementPartition writes "You Died", "Area
// Cleared" or "You Quit" in the state's colour on the banner, places it on the announcement spot
// and holds it there; StateAnnouncementTopPositionPartition then slides the banner to the top.

#include "engine/math/Vector.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "kit/core/LocalizedString.h"
#include "kit/tween/RectToRect.h"
#include "rewards/endscreen/AnimatedUIPartition.h"

class StateAnnouncementPartition : public AnimatedUIPartition {
public:
    engine::Handle<engine::UIElementGroup> myUIEG;
    engine::Handle<NorvoKit::UI::RectToRect> bannerRTR;
    engine::Handle<engine::Text> bannerTXT;
    engine::Handle<engine::RectTransform> announcementPlacement;
    float announcementDuration = 3;
    NorvoKit::LocalizedString lostText{"EndScreen", "YouDied"};
    engine::Color lostColor = engine::Color::Red();
    NorvoKit::LocalizedString wonText{"EndScreen", "AreaCleared"};
    engine::Color wonColor = engine::Color::Green();
    NorvoKit::LocalizedString quitText{"EndScreen", "YouQuit"};
    engine::Color quitColor = engine::Color::Yellow();

    void Initialize() override;
    // Button: ends the announcement.
    void NoThanks() { Complete(); }

protected:
    void OnPlayStarted() override;
    void FastForward() override;
    engine::Routine Playing() override;
};

class StateAnnouncementTopPositionPartition : public AnimatedUIPartition {
public:
    engine::Handle<NorvoKit::UI::RectToRect> bannerRTR;
    engine::Handle<engine::RectTransform> announcementPlacement;  // the top placement
    float bannerMovementDuration = 1;

    // Always shows; the test also switches the placement's object on.
    bool AreConditionsMet() override;

protected:
    void FastForward() override;
    engine::Routine Playing() override;
};
