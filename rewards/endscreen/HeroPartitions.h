#pragma once
// The next locked hero on the end screen. The next hero is the roster's first locked hero, when it
// has an intro object (otherwise, or with every hero owned, there is none).
//
// NextHeroIntroPartition plays that hero's cinematic introduction once per install
// ("CHARACTER_INTRO_DISPLAYED_" + the hero's asset name): the level's camera and gameplay canvases
// off, the screen faded out, the intro for its timeline's length, then everything back. A timed run
// shorter than `minSurvivedTime` shows none. The intro ignores skips: it restores the camera, the
// canvases and the screen and saves its key only at its end.
//
// NextHeroPartition fills a bar of the hero medals collected towards that hero's price, counting
// up from what the last end screen showed ("CHARACTER_PROGRESS_CURRENCY", capped at the price),
// then shows the ready state once the price is reached; its button takes the player to that hero
// on the home screen.

#include <string>

#include "combat/hero/PlayableCharactersContainer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/ui/widgets/QButton.h"
#include "rewards/endscreen/AnimatedUIPartition.h"
#include "rewards/endscreen/PartitionParts.h"

class LevelEndScreenNew;

namespace endscreen {
// The roster's first locked hero when it has an intro object; null otherwise.
PlayableCharacter* FindNextCharacter(const PlayableCharactersContainer* roster);
// The intro key of a hero.
std::string IntroKey(const PlayableCharacter* hero);
// Fades a canvas group's alpha to `to` over `seconds` of game time.
engine::Routine Fade(engine::Handle<engine::CanvasGroup> group, float to, float seconds);
// Plays a hero's intro on `host`: the level camera and gameplay canvases off and `screen` faded
// out, the intro for its timeline's length, then everything back and the intro key saved.
engine::Routine PlayHeroIntro(engine::Component* host, engine::Handle<PlayableCharacter> hero,
                              engine::Handle<engine::CanvasGroup> screen);
}  // namespace endscreen

class NextHeroIntroPartition : public AnimatedUIPartition {
public:
    static constexpr const char* kIntroKeyPrefix = "CHARACTER_INTRO_DISPLAYED_";
    // Where the intro is placed: far from every arena's floor.
    static constexpr engine::Vector3 kIntroStage{0, 0, 2000};

    engine::Handle<engine::CanvasGroup> screenCanvasGroup;
    engine::Handle<PlayableCharactersContainer> charactersContainer;
    float minSurvivedTime = 120;
    bool disableOnEditor = true;  // editor only

    // Run-time.
    engine::Handle<PlayableCharacter> nextCharacter;
    bool nextCharacterIntroDisplayed = false;

    void Initialize() override;
    bool AreConditionsMet() override;
    void UpdateNextCharacter();
    // The intro runs to its end.
    void Skip() override {}

protected:
    engine::Routine Playing() override;

private:
    engine::RoutineHandle fader_;
};

class NextHeroPartition : public AnimatedUIPartition {
public:
    static constexpr const char* kProgressKey = "CHARACTER_PROGRESS_CURRENCY";

    engine::Handle<engine::UIElement> myUIE;
    engine::Handle<LevelEndScreenNew> levelEndScreen;
    engine::Handle<PlayableCharactersContainer> charactersContainer;
    engine::Handle<engine::Text> nextCharacterPriceProgress;
    engine::Handle<engine::Slider> nextCharacterProgressSlider;
    engine::Handle<engine::UiImage> nextCharacterFillIMG;
    engine::Handle<engine::UIElement> nextCharacterProgressUIE;
    engine::Handle<engine::UIElement> nextCharacterUnlockedUIE;
    engine::Handle<NorvoKit::UI::QButton> unlockNewCharacterBTN;
    engine::Handle<NorvoKit::ScriptableFloat> unlockNewCharacterDirectorSF;
    engine::Handle<engine::UiImage> nextCharacterPortrait;
    engine::Color characterProgressNormalColor = engine::Color::White();
    engine::Color characterProgressHighlighterColor = engine::Color::White();

    // Run-time.
    engine::Handle<PlayableCharacter> nextCharacter;
    bool characterWasAlreadyPurchasable = false;
    int previousSavedCurrency = 0;
    int playerCurrentCurrency = 0;
    int heroCost = 0;

    void OnEnable() override;
    void OnDisable() override;
    void Initialize() override;
    bool AreConditionsMet() override;
    void ContainerClosed() override;
    void UpdateNextCharacter();
    // Button: the home screen presents this hero.
    void UnlockNewCharacter();
    // The bar's text: medals over the price, the price smaller and white (tags closed).
    static std::string ProgressText(int medals, int price);
    // Seconds the count-up lasts from `from` to `to` medals of `price`.
    static float CountUpDuration(int from, int to, int price);

protected:
    void OnPlayStarted() override;
    void FastForward() override;
    engine::Routine Playing() override;

private:
    void ShowBar(float medals);
    void ShowReady();
    engine::Routine TintFill(engine::Color to);
    endscreen::ButtonBinding unlock_;
};
