/*
 * Presents the next locked hero at the end of a run, as a one-time intro or as a medal bar that
 * fills towards the hero's price. Both partitions pick the hero through the same roster search, so
 * they agree on who is next. Initialize picks the hero, AreConditionsMet then decides from that
 * choice, and Playing runs the show as a coroutine that calls Complete on each of its exits. What
 * was already shown lives in PlayerPrefs: one flag per hero for the intro, and one medal count for
 * the bar. Handles are resolved again after waits because their objects may be gone by then.
 */
#include "rewards/endscreen/HeroPartitions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "kit/progression/ProgressManager.h"
#include "level/modes/TimedEnemiesManager.h"
#include "level/run/LevelManager.h"
#include "rewards/endscreen/LevelEndScreenNew.h"
#include "services/analytics/AnalyticsManager.h"

namespace endscreen {

// Stops at the first locked hero whether or not it qualifies: if that hero has no intro object the
// answer is null, and later locked heroes are not tried. Empty roster slots and unlocked heroes
// are passed over.
PlayableCharacter* FindNextCharacter(const PlayableCharactersContainer* roster) {
    if (!roster) return nullptr;
    for (const auto& handle : roster->GetAllPlayableCharacters()) {
        PlayableCharacter* hero = handle.Get();
        if (!hero || hero->IsUnlocked()) continue;
        return hero->GetIntroGO() ? hero : nullptr;
    }
    return nullptr;
}

// A null hero gives the bare prefix. The key holds the hero's name, so renaming a hero makes its
// intro count as unseen.
std::string IntroKey(const PlayableCharacter* hero) {
    return std::string(NextHeroIntroPartition::kIntroKeyPrefix) + (hero ? hero->Name() : std::string());
}

// Starts from the alpha the group has now, so a fade that takes over from a stopped one does not
// jump. From 1 to 0 over 0.5 s, the alpha is 0.5 after 0.25 s.
engine::Routine Fade(engine::Handle<engine::CanvasGroup> group, float to, float seconds) {
    engine::CanvasGroup* g = group.Get();
    if (!g) co_return;
    const float from = g->alpha;
    for (float t = 0; t < seconds;) {
        co_await engine::NextFrame{};
        // The group may be destroyed while the routine waits for a frame, so the handle is
        // resolved again before each write.
        if (!(g = group.Get())) co_return;
        t += engine::Time::DeltaTime();
        g->alpha = from + (to - from) * std::min(1.0f, t / seconds);
    }
    // Lands exactly on the target, and also covers a duration of 0, where the loop, and with it
    // the division, never runs.
    if ((g = group.Get())) g->alpha = to;
}

// The caller awaits this routine, while the fades run beside it on the host so the intro's length
// is timed from the start of the fade-out. The steps that undo the hiding come after the waits, so
// stopping the routine midway leaves the camera and canvases off.
engine::Routine PlayHeroIntro(engine::Component* host, engine::Handle<PlayableCharacter> hero,
                              engine::Handle<engine::CanvasGroup> screen) {
    if (!hero.Get()) co_return;
    engine::RoutineHandle fader;
    engine::Handle<engine::GameObject> camera;
    // The camera object is remembered before it is switched off, so the same one can be switched
    // back on without a new lookup.
    if (engine::Camera* main = LevelManager::MainCamera()) camera = engine::Handle<engine::GameObject>(main->GetGameObject());
    if (engine::GameObject* c = camera.Get()) c->SetActive(false);
    // The intro plays on a stage of its own, away from the arena, seen through its own camera.
    engine::Handle<engine::GameObject> intro(engine::Instantiate(hero.Get()->GetIntroGO(), NextHeroIntroPartition::kIntroStage, engine::Quaternion::Identity()));
    const std::vector<engine::GameObject*> canvases = LevelManager::GameplayCanvases();
    // Handles are kept instead of raw pointers because a canvas may be destroyed during the intro;
    // such a canvas is skipped when the others come back.
    std::vector<engine::Handle<engine::GameObject>> hidden;
    for (engine::GameObject* canvas : canvases) {
        canvas->SetActive(false);
        hidden.emplace_back(canvas);
    }
    // The key and the length are taken before the waits, so the end of the routine no longer needs
    // the hero. A hero without a timeline gives a length of 0.
    const std::string key = IntroKey(hero.Get());
    const float length = hero.Get()->GetIntroTimeLine() ? hero.Get()->GetIntroTimeLine()->duration : 0;
    fader = host->StartRoutine(Fade(screen, 0, 0.5f));
    co_await engine::WaitForSeconds(length);
    if (engine::GameObject* c = camera.Get()) c->SetActive(true);
    // An intro shorter than the 0.5 s fade-out would otherwise leave two fades writing the same
    // alpha.
    if (fader.IsValid()) host->StopRoutine(fader);
    fader = host->StartRoutine(Fade(screen, 1, 0.5f));
    // Slightly longer than the 0.5 s fade-in, so the screen is opaque again before the canvases
    // return and the intro object is destroyed.
    co_await engine::WaitForSeconds(0.6f);
    for (const auto& canvas : hidden)
        if (engine::GameObject* o = canvas.Get()) o->SetActive(true);
    if (engine::GameObject* o = intro.Get()) engine::World::Current()->Destroy(o);
    // Saved last, so an intro that was cut short plays again next time.
    engine::PlayerPrefs::SetInt(key, 1);
}

}  // namespace endscreen

// --- The intro ----------------------------------------------------------------------------

void NextHeroIntroPartition::UpdateNextCharacter() {
    nextCharacter = engine::Handle<PlayableCharacter>(endscreen::FindNextCharacter(charactersContainer.Get()));
}

// The hero must be picked before the flag is read, because the key is built from its name. No hero
// counts as already displayed, which lets Playing finish at once.
void NextHeroIntroPartition::Initialize() {
    if (fader_.IsValid()) StopRoutine(fader_);
    fader_ = {};
    if (engine::CanvasGroup* group = screenCanvasGroup.Get()) group->alpha = 1;
    UpdateNextCharacter();
    PlayableCharacter* hero = nextCharacter.Get();
    nextCharacterIntroDisplayed = !hero || engine::PlayerPrefs::GetInt(endscreen::IntroKey(hero), 0) == 1;
}

// The time limit applies when a timed manager exists; other runs skip it. With the default of 120,
// a timed run of 119 s is refused and one of 120 s passes. A seen intro does not fail here:
// Playing handles that case.
bool NextHeroIntroPartition::AreConditionsMet() {
    if (TimedEnemiesManager* timed = TimedEnemiesManager::Instance.Get())
        if (timed->GetSurvivedTime() < minSurvivedTime) return false;
    PlayableCharacter* hero = nextCharacter.Get();
    return hero && !hero->IsUnlocked();
}

// Complete is called on the early exit too, so a hero whose intro was already seen does not hold
// up the partition.
engine::Routine NextHeroIntroPartition::Playing() {
    isPlaying = true;
    PlayableCharacter* hero = nextCharacter.Get();
    if (nextCharacterIntroDisplayed || !hero) {
        isPlaying = false;
        Complete();
        co_return;
    }
    co_await endscreen::PlayHeroIntro(this, nextCharacter, screenCanvasGroup);
    isPlaying = false;
    Complete();
}

// --- The medal bar ------------------------------------------------------------------------

std::string NextHeroPartition::ProgressText(int medals, int price) {
    return std::to_string(medals) + "<size=75%><color=white>/" + std::to_string(price) + "</color></size>";
}

// A full bar takes 4 s and a part of it takes its share, but any gain lasts at least 1 s. With a
// price of 100, going from 20 to 70 takes 2 s, and from 20 to 30 takes 1 s instead of 0.4 s. A
// loss gives a negative number, so the caller's loop does not run.
float NextHeroPartition::CountUpDuration(int from, int to, int price) {
    if (price <= 0) return to > from ? 1.0f : 0.0f;
    const float d = static_cast<float>(to - from) / static_cast<float>(price) * 4.0f;
    return to > from ? std::max(d, 1.0f) : d;
}

void NextHeroPartition::OnEnable() {
    unlock_.Bind(unlockNewCharacterBTN.Get(), this, &NextHeroPartition::UnlockNewCharacter);
}

void NextHeroPartition::OnDisable() { unlock_.Unbind(); }

void NextHeroPartition::UpdateNextCharacter() {
    nextCharacter = engine::Handle<PlayableCharacter>(endscreen::FindNextCharacter(charactersContainer.Get()));
}

void NextHeroPartition::Initialize() {
    endscreen::Hide(myUIE.Get(), true);
    UpdateNextCharacter();
}

bool NextHeroPartition::AreConditionsMet() {
    PlayableCharacter* hero = nextCharacter.Get();
    return hero && !hero->IsUnlocked();
}

// Takes a fraction of a medal so the slider glides between whole medals while the text shows a
// rounded count. With a price of 40, 10 medals fill a quarter; a price of 0 fills the bar.
void NextHeroPartition::ShowBar(float medals) {
    const int shown = engine::Mathf::RoundHalfEven(medals);
    if (engine::Text* text = nextCharacterPriceProgress.Get()) text->SetText(ProgressText(shown, heroCost));
    if (engine::Slider* slider = nextCharacterProgressSlider.Get())
        slider->SetValueWithoutNotify(heroCost > 0 ? medals / static_cast<float>(heroCost) : 1.0f);
}

// Reached from both Playing and FastForward, so the swap to the ready state and the analytics
// event are the same for a watched and a skipped count.
void NextHeroPartition::ShowReady() {
    endscreen::Hide(nextCharacterProgressUIE.Get());
    endscreen::Show(nextCharacterUnlockedUIE.Get());
    if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get())
        if (PlayableCharactersContainer* roster = charactersContainer.Get())
            analytics->CharacterRequirementReached(roster->GetCharacterIndex(nextCharacter.Get()));
}

// Blends from whatever colour the fill has when the routine starts. It runs beside the count-up,
// so its 0.35 s does not delay the bar.
engine::Routine NextHeroPartition::TintFill(engine::Color to) {
    engine::Handle<engine::UiImage> fill = nextCharacterFillIMG;
    if (!fill.Get()) co_return;
    const engine::Color from = fill->color;
    for (float t = 0; t < 0.35f;) {
        co_await engine::NextFrame{};
        if (!fill.Get()) co_return;
        t += engine::Time::DeltaTime();
        fill->color = engine::Color::Lerp(from, to, std::min(1.0f, t / 0.35f));
    }
}

// Gathers the numbers that Playing and FastForward use. The saved count must be read here, before
// either of them overwrites it.
void NextHeroPartition::OnPlayStarted() {
    AnimatedUIPartition::OnPlayStarted();
    PlayableCharacter* hero = nextCharacter.Get();
    if (!hero) return;
    endscreen::SetInteractable(unlockNewCharacterBTN.Get(), true);
    previousSavedCurrency = engine::PlayerPrefs::GetInt(kProgressKey, 0);
    const FloatChange& price = hero->GetHeroMedalsPrice();
    playerCurrentCurrency = price.GetFloat() ? engine::Mathf::RoundHalfEven(price.GetFloat()->GetValue()) : 0;
    heroCost = engine::Mathf::RoundHalfEven(price.GetChangeAmount(false));
    // The saved count is capped at the price it was saved for, so reaching the price here means
    // the bar was already filled on an earlier screen and need not count again. ShowBar below
    // reads heroCost, so the price has to be set first.
    characterWasAlreadyPurchasable = previousSavedCurrency >= heroCost;
    if (!characterWasAlreadyPurchasable) ShowBar(static_cast<float>(previousSavedCurrency));
    if (engine::UiImage* portrait = nextCharacterPortrait.Get())
        if (ItemData* item = hero->GetItemData()) portrait->sprite = item->GetItemIcon();
}

// Shows the element, counts the bar up, then either ends below the price or shows the ready state.
// A hero that was already purchasable skips the count and goes straight to its ready look.
engine::Routine NextHeroPartition::Playing() {
    if (!nextCharacter.Get()) {
        Complete();
        co_return;
    }
    isPlaying = true;
    co_await engine::EndOfFrame{};
    if (!characterWasAlreadyPurchasable) {
        endscreen::Show(nextCharacterProgressUIE.Get(), true);
        endscreen::Hide(nextCharacterUnlockedUIE.Get(), true);
    } else {
        endscreen::Hide(nextCharacterProgressUIE.Get(), true);
        endscreen::Show(nextCharacterUnlockedUIE.Get(), true);
    }
    endscreen::Show(myUIE.Get());
    // Starts the count after three quarters of the element's show time, so the bar begins to move
    // while the element is still settling.
    co_await engine::WaitForSeconds(0.75f * endscreen::ShowTime(myUIE.Get()));
    if (characterWasAlreadyPurchasable) {
        isPlaying = false;
        Complete();
        co_return;
    }
    // Medals beyond the price are not counted: with a price of 50 and 80 medals held, the bar ends
    // at 50. The result is saved before the animation, so leaving midway does not replay the same
    // gain.
    playerCurrentCurrency = std::min(playerCurrentCurrency, heroCost);
    engine::PlayerPrefs::SetInt(kProgressKey, playerCurrentCurrency);
    StartRoutine(TintFill(characterProgressHighlighterColor));
    // The bar never counts backwards: medals spent since the last screen show at once.
    const float duration = CountUpDuration(previousSavedCurrency, playerCurrentCurrency, heroCost);
    for (float t = 0; t < duration;) {
        ShowBar(static_cast<float>(previousSavedCurrency) +
                static_cast<float>(playerCurrentCurrency - previousSavedCurrency) * std::min(1.0f, t / duration));
        co_await engine::NextFrame{};
        t += engine::Time::DeltaTime();
    }
    // The loop stops as soon as the time is up, so its last drawn value can lie short of the
    // target; this call sets the exact one.
    ShowBar(static_cast<float>(playerCurrentCurrency));
    StartRoutine(TintFill(characterProgressNormalColor));
    if (playerCurrentCurrency < heroCost) {
        isPlaying = false;
        Complete();
        co_return;
    }
    ShowReady();
    co_await engine::WaitForSeconds(1.5f);
    isPlaying = false;
    Complete();
}

// Jumps to the result that Playing counts towards. It saves the number itself, because a skip can
// come before Playing has done so.
void NextHeroPartition::FastForward() {
    if (!endscreen::Visible(myUIE.Get())) endscreen::Show(myUIE.Get());
    // Capped again here, since Playing may not yet have reached its own cap.
    const int current = std::min(playerCurrentCurrency, heroCost);
    if (current < heroCost) {
        ShowBar(static_cast<float>(current));
        StartRoutine(TintFill(characterProgressNormalColor));
        engine::PlayerPrefs::SetInt(kProgressKey, current);
    } else {
        ShowReady();
        engine::PlayerPrefs::SetInt(kProgressKey, heroCost);
    }
}

// The hero's roster index is stored before the move to the home screen, which presents the hero
// from that number.
void NextHeroPartition::UnlockNewCharacter() {
    PlayableCharactersContainer* roster = charactersContainer.Get();
    if (NorvoKit::ScriptableFloat* director = unlockNewCharacterDirectorSF.Get(); director && roster)
        director->Set(static_cast<float>(roster->GetCharacterIndex(nextCharacter.Get())));
    NorvoKit::ProgressManager::GoToHome();
    if (LevelEndScreenNew* screen = levelEndScreen.Get()) screen->Close();
}

// Blocks presses while the container is closing; OnPlayStarted turns the button on again for the
// next showing.
void NextHeroPartition::ContainerClosed() { endscreen::SetInteractable(unlockNewCharacterBTN.Get(), false); }

ENGINE_REGISTER(NextHeroIntroPartition) {
    using T = NextHeroIntroPartition;
    type.Name("NextHeroIntroPartition")
        .Base<AnimatedUIPartition>()
        .Field("screenCanvasGroup", &T::screenCanvasGroup, "the end screen's canvas group, faded out during the intro")
        .Field("charactersContainer", &T::charactersContainer, "the hero roster")
        .Field("minSurvivedTime", &T::minSurvivedTime, "seconds a timed run must last for the intro")
        .Field("disableOnEditor", &T::disableOnEditor, "editor only")
        .Method("UpdateNextCharacter", &T::UpdateNextCharacter);
}

// The run-time numbers are left out because Initialize and OnPlayStarted work them out afresh for
// each showing.
ENGINE_REGISTER(NextHeroPartition) {
    using T = NextHeroPartition;
    type.Name("NextHeroPartition")
        .Base<AnimatedUIPartition>()
        .Field("myUIE", &T::myUIE, "the partition's element")
        .Field("levelEndScreen", &T::levelEndScreen, "the end screen")
        .Field("charactersContainer", &T::charactersContainer, "the hero roster")
        .Field("nextCharacterPriceProgress", &T::nextCharacterPriceProgress, "medals over the price")
        .Field("nextCharacterProgressSlider", &T::nextCharacterProgressSlider, "the medal bar")
        .Field("nextCharacterFillIMG", &T::nextCharacterFillIMG, "the bar's fill")
        .Field("nextCharacterProgressUIE", &T::nextCharacterProgressUIE, "the bar's element")
        .Field("nextCharacterUnlockedUIE", &T::nextCharacterUnlockedUIE, "the ready state's element")
        .Field("unlockNewCharacterBTN", &T::unlockNewCharacterBTN, "to the hero on the home screen")
        .Field("unlockNewCharacterDirectorSF", &T::unlockNewCharacterDirectorSF, "the hero the home screen presents")
        .Field("nextCharacterPortrait", &T::nextCharacterPortrait, "the hero's portrait")
        .Field("characterProgressNormalColor", &T::characterProgressNormalColor, "the fill at rest")
        .Field("characterProgressHighlighterColor", &T::characterProgressHighlighterColor, "the fill while counting")
        .Method("UpdateNextCharacter", &T::UpdateNextCharacter)
        .Method("UnlockNewCharacter", &T::UnlockNewCharacter);
}
