/*
 * Builds the screen that follows a lost or quit run and carries out the player's choice on it. A
 * level event calls Start, which runs ConstructScreen: it first gathers results, applies the run's
 * experience and hides each part, then reveals the parts one after another. Button handlers talk
 * to the waiting routine through flags such as isWaitingReviveChoice and okPressed_, which must be
 * reset before the routine waits on them. Elements shown through ShowRecorded are collected in
 * curVisibleScreenElements, from which CloseScreen hides them. Handlers that leave the screen stop
 * the routines first, so nothing more is revealed on a closing screen.
 */
#include "rewards/endscreen/LevelEndScreen.h"

#include <algorithm>

#include "combat/health/PlayerReviver.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "engine/ui/LayoutGroup.h"
#include "kit/progression/ProgressManager.h"
#include "kit/review/GameReviewPrompt.h"
#include "level/modes/EndlessHandler.h"
#include "level/modes/EnemiesHandler.h"
#include "level/modes/EnemiesManager.h"
#include "level/modes/WavesHandler.h"
#include "level/run/LevelManager.h"
#include "rewards/drops/LevelLootHandler.h"
#include "rewards/endscreen/HeroPartitions.h"
#include "rewards/loot/LootCollector.h"
#include "services/ads/OrlumAdsManager.h"
#include "services/analytics/AnalyticsManager.h"

using NorvoKit::ProgressManager;

namespace {
// Used both as the banner's travel time and as the wait after it, so the next step begins with the
// banner in place.
constexpr float kMove = 0.5f;
// Does nothing when the mover or the destination is missing. A time of 0 puts the element at its
// starting place without a visible move.
void Place(NorvoKit::UI::RectToRect* mover, engine::RectTransform* place, float seconds) {
    if (mover && place) mover->GoToRect(place, seconds);
}
}  // namespace

// The new-best label follows in small white type on the same line, and both tags are closed so
// later text is unaffected. Wave 7 with a label of "New best" reads "Wave 7 New best"; without a
// record it reads "Wave 7".
std::string LevelEndScreen::EndlessBannerText(const std::string& waveLabel, int wave, bool newBest, const std::string& newBestLabel) {
    std::string text = engine::Format("{0} {1}", waveLabel, wave);
    if (newBest) text += "<size=30%> <color=white>" + newBestLabel + "</color></size>";
    return text;
}

// The label comes first in smaller yellow type, then the wave in the text's own style, for example
// "Best Wave 12".
std::string LevelEndScreen::BestWaveText(const std::string& bestScoreLabel, const std::string& waveLabel, int bestWave) {
    return engine::Format("<size=75%><color=yellow>{0}</color></size> {1} {2}", bestScoreLabel, waveLabel, bestWave);
}

// The resting colours are read from the fills before any animation has tinted them. The weapon
// highlight lies three quarters of the way to white, so a channel of 0.4 becomes 0.85.
void LevelEndScreen::Awake() {
    if (engine::UiImage* fill = nextCharacterFillIMG.Get()) characterProgressNormalColor = fill->color;
    if (engine::UiImage* fill = nextWeaponFillIMG.Get()) weaponProgressNormalColor = fill->color;
    weaponProgressHighlighterColor = engine::Color::Lerp(weaponProgressNormalColor, engine::Color::White(), 0.75f);
}

// The OK buttons of the level-up and new-upgrade pop-ups are not bound here: the routine binds
// each one just before it waits for that press.
void LevelEndScreen::OnEnable() {
    failed_ = ProgressManager::OnLevelFailed.AddListener(this, &LevelEndScreen::OnLevelFailed);
    quit_ = ProgressManager::OnLevelQuit.AddListener(this, &LevelEndScreen::OnLevelQuit);
    next_.Bind(nextBTN.Get(), this, &LevelEndScreen::Next);
    home_.Bind(homeBTN.Get(), this, &LevelEndScreen::Home);
    revive_.Bind(reviveBTN.Get(), this, &LevelEndScreen::RequestRevive);
    skip_.Bind(skipReviveBTN.Get(), this, &LevelEndScreen::SkipRevive);
    unlock_.Bind(unlockNewCharacterBTN.Get(), this, &LevelEndScreen::UnlockNewCharacter);
}

// The level-up OK binding is released here as well, since the component can be disabled while the
// routine is still waiting for that press. The listener ids go back to 0 so no old id is kept.
void LevelEndScreen::OnDisable() {
    ProgressManager::OnLevelFailed.RemoveListener(failed_);
    ProgressManager::OnLevelQuit.RemoveListener(quit_);
    failed_ = quit_ = 0;
    for (endscreen::ButtonBinding* b : {&next_, &home_, &revive_, &skip_, &unlock_, &ok_}) b->Unbind();
    routine_ = {};
}

void LevelEndScreen::OnLevelFailed() { Start(false); }

void LevelEndScreen::OnLevelQuit() { Start(true); }

// The two flags are exact opposites: a run that was not quit counts as lost. They must be set
// before the routine starts, because its first steps already branch on them.
void LevelEndScreen::Start(bool quit) {
    playerLost = !quit;
    playerQuit = quit;
    // One building routine at a time: a second level event starts afresh.
    StopAllRoutines();
    routine_ = StartRoutine(ConstructScreen());
}

void LevelEndScreen::UpdateNextCharacter() {
    nextCharacter = engine::Handle<PlayableCharacter>(endscreen::FindNextCharacter(charactersContainer.Get()));
}

// Shows an element and remembers it for CloseScreen. An element shown in any other way has to be
// hidden by whoever showed it.
void LevelEndScreen::ShowRecorded(engine::UIElement* e) {
    if (!e) return;
    e->Show();
    curVisibleScreenElements.emplace_back(e);
}

void LevelEndScreen::SetButtons(bool on) {
    for (NorvoKit::UI::QButton* b : {nextBTN.Get(), homeBTN.Get(), reviveBTN.Get(), skipReviveBTN.Get(), unlockNewCharacterBTN.Get()})
        endscreen::SetInteractable(b, on);
}

// Steps 1 to 9 decide what this showing contains and leave the parts hidden; the later steps
// reveal them in order and wait for the player where a choice is needed. The results are kept in
// locals such as weapon, anyItem and heroShown, so both halves work from the same decisions.
engine::Routine LevelEndScreen::ConstructScreen() {
    // 1-2. The delay; after a quit, the loot the level's end gathers flies in.
    if (playerQuit) NorvoKit::ReviewPrompt::GameReviewPrompt::GetPlayReviewInfo(false);
    // The review information is requested at the start of a quit so it has the whole sequence to
    // arrive before the prompt in step 17. A delay of practically 0 skips the wait altogether.
    const float delay = playerQuit ? showQuitScreenDelay : showLoseScreenDelay;
    if (delay > 0.001f) co_await engine::WaitForSeconds(delay);
    // The extra 1.25 s is spent when the collector reports that it gathered something. It comes
    // before step 8, which reads the collected amounts.
    if (playerQuit)
        if (::Player* player = LevelManager::Player())
            if (LootCollector* collector = player->GetGameObject()->GetComponent<LootCollector>();
                collector && collector->CollectAutoCollectLoot())
                co_await engine::WaitForSeconds(1.25f);

    // 3. Banner and best wave.
    if (engine::CanvasGroup* group = screenCanvasGroup.Get()) group->alpha = 1;
    // Elements recorded by an earlier showing must not be carried into this one.
    curVisibleScreenElements.clear();
    if (engine::GameObject* o = highScorePartition.Get()) o->SetActive(false);
    // Without a game mode variable the run is treated as the authored waves, as it is for the
    // value 0.
    const bool wavesMode = !gameMode.Get() || engine::Mathf::RoundHalfEven(gameMode->GetValue()) == 0;
    if (engine::Text* banner = bannerTXT.Get()) {
        // A quit takes precedence over the game mode, so quitting an endless run shows the quit
        // message and not the wave reached.
        if (playerQuit) {
            banner->SetText(quitMsg.GetLocalizedString());
            banner->color = bannerQuitColor;
        } else if (!wavesMode) {
            // Without an endless handler the banner falls back to wave 1 and claims no new best.
            EndlessHandler* endless = EndlessHandler::Instance.Get();
            banner->SetText(EndlessBannerText(waveLabel.GetLocalizedString(), endless ? endless->CurrentWaveNumber() : 1,
                                              endless && endless->IsNewHighScoreAchieved(), newBestLabel.GetLocalizedString()));
            banner->color = bannerNightmareColor;
        } else {
            banner->SetText(deathMsg.GetLocalizedString());
            banner->color = bannerDeathColor;
        }
    }
    // Cleared first, so a quit or a missing motor cannot leave the reviver of an earlier loss in
    // place; the revive offer below depends on this handle.
    reviver = {};
    if (playerLost)
        if (NorvoKit::PlayerMotor* motor = LevelManager::PlayerMotor())
            reviver = engine::Handle<PlayerReviver>(motor->GetComponent<PlayerReviver>());
    if (wavesMode) {
        if (engine::GameObject* o = highScorePartition.Get()) o->SetActive(true);
        if (engine::Text* t = highScoreTXT.Get()) {
            // The best wave falls back to 1 when there is no waves handler.
            WavesHandler* waves = WavesHandler::Instance.Get();
            const int best = waves ? engine::Mathf::RoundHalfEven(waves->GetHighScore(0)) : 1;
            t->SetText(BestWaveText(bestScoreLabel.GetLocalizedString(), waveLabel.GetLocalizedString(), best));
        }
    }

    // 4. The screen, the next hero, the kills as experience, the revive.
    endscreen::Show(myUIEG.Get());
    // Picked again for each showing, because the hero presented last time may have been unlocked
    // since.
    UpdateNextCharacter();
    PlayableCharacter* hero = nextCharacter.Get();
    const bool introDisplayed = !hero || engine::PlayerPrefs::GetInt(endscreen::IntroKey(hero), 0) == 1;
    ScriptableFloatsEquationLink* link = playerLvlLink.Get();
    NorvoKit::ScriptableFloat* level = link ? link->GetLevelScriptableFloat() : nullptr;
    // Read before the kills are added, because step 12 compares the level with this number: 4 here
    // and 5 later opens the level-up screen.
    const int previousLevel = level ? engine::Mathf::RoundHalfEven(level->GetValue()) : 0;
    if (EnemiesManager* director = EnemiesManager::BaseInstance.Get(); director && link && link->GetExperienceScriptableFloat()) {
        // Each kill is worth one experience, so 37 kills add 37. The count is then reset, so if
        // the player revives and loses again, the second screen adds just the kills made since.
        link->GetExperienceScriptableFloat()->Add(static_cast<float>(director->GetKillsCount()));
        director->ResetKillsCount();
    }
    LevelManager* hub = LevelManager::Instance.Get();
    // ConsumeRevive stands last in the chain on purpose: it spends the revive, so it must not run
    // after a quit, or when there is no reviver to use it.
    reviveOffered = playerLost && reviver.Get() && hub && hub->ConsumeRevive();
    // The next weapon is taken before this showing's unlock, of which there is at most one.
    nextWeapon = engine::Handle<SecondaryWeaponData>(
        endscreen::FindNextWeapon(secondaryWeaponsContainer.Get(), link, lastUnlockedWeaponXP_));
    // Runs after the kills were added, so the experience behind the link already includes this
    // run. The result drives the upgrade partition in step 7 and the pop-ups in step 14.
    newlyUnlockedAwards = endscreen::EnableReachedWeapons(secondaryWeaponsContainer.Get(), link, 1);

    // 5-6. Revive buttons, banner start, the hero bar's first look.
    if (engine::GameObject* o = reviveBTN.Get() ? reviveBTN->GetGameObject() : nullptr) o->SetActive(reviveOffered);
    if (engine::GameObject* o = skipReviveBTN.Get() ? skipReviveBTN->GetGameObject() : nullptr) o->SetActive(reviveOffered);
    // The banner is put at its starting place while still hidden, so its first appearance does not
    // show a jump.
    Place(deathBannerRTR.Get(), deathBannerIntroPlacement.Get(), 0);
    const bool heroShown = hero && !hero->IsUnlocked();
    if (engine::GameObject* o = nextCharacterPartition.Get()) o->SetActive(heroShown);
    // Two separate questions are asked about the price. The saved count is what the last screen
    // showed, while affordability looks at what the player holds now. With 30 saved, a price of 50
    // and 55 held, the hero is affordable but not yet purchasable here, so the bar still counts
    // from 30 to 50.
    int saved = 0, price = 0;
    bool purchasable = false, affordable = false;
    if (heroShown) {
        saved = engine::PlayerPrefs::GetInt(kProgressKey, 0);
        price = engine::Mathf::RoundHalfEven(hero->GetHeroMedalsPrice().GetChangeAmount(false));
        purchasable = saved >= price;
        affordable = hero->GetHeroMedalsPrice().IsAffordable();
        if (!purchasable) {
            if (engine::Text* t = nextCharacterPriceProgress.Get()) t->SetText(NextHeroPartition::ProgressText(saved, price));
            // A price of 0 or less shows a full bar and avoids the division.
            if (engine::Slider* s = nextCharacterProgressSlider.Get()) s->SetValueWithoutNotify(price > 0 ? static_cast<float>(saved) / price : 1);
        }
        if (engine::UiImage* portrait = nextCharacterPortrait.Get())
            if (ItemData* item = hero->GetItemData()) portrait->sprite = item->GetItemIcon();
    }

    // 7. The next weapon's first look.
    SecondaryWeaponData* weapon = nextWeapon.Get();
    if (engine::GameObject* o = nextWeaponPartition.Get()) o->SetActive(weapon != nullptr);
    // The upgrade partition needs both a next weapon and a fresh unlock, because its icons are
    // revealed by the weapon animation, which does not run without a weapon.
    if (engine::GameObject* o = newUpgradePartition.Get()) o->SetActive(weapon && !newlyUnlockedAwards.empty());
    if (weapon) {
        // The bar is shown first even if the weapon has just been reached; WeaponProgressAnimation
        // swaps in the ready state when its count is done.
        endscreen::Hide(nextWeaponUnlockedUIE.Get(), true);
        for (size_t i = 0; i < newUpgradeIcons.size(); ++i) {
            engine::UiImage* icon = newUpgradeIcons[i].Get();
            if (!icon) continue;
            // Each icon gets its picture now but stays off until its pop-up has been confirmed in
            // step 14.
            icon->GetGameObject()->SetActive(false);
            if (i < newlyUnlockedAwards.size())
                if (const Award* card = newlyUnlockedAwards[i].Get()) icon->sprite = card->GetIcon();
        }
        endscreen::Show(nextWeaponProgressUIE.Get(), true);
        if (engine::UiImage* portrait = nextWeaponPortrait.Get())
            if (ItemData* item = weapon->GetItemData()) portrait->sprite = item->GetItemIcon();
    }

    // 8. Collected items.
    bool anyItem = false;
    // Slots filled by an earlier showing are switched off first, so an item that is not collected
    // this time does not linger.
    for (const auto& slot : itemSlots)
        if (ItemSlot* s = slot.Get()) s->GetGameObject()->SetActive(false);
    if (engine::World* world = engine::World::Current())
        if (LevelLootHandler* loot = world->FindObjectOfType<LevelLootHandler>()) {
            size_t next = 0;
            for (const auto& record : loot->GetCollectedLoot()) {
                // Items with nothing collected take no slot, so the filled slots have no gaps for
                // them. Once the slots run out, further items are left off the screen.
                if (record.cachedRoundLootAmount <= 0 || next >= itemSlots.size()) continue;
                if (ItemSlot* slot = itemSlots[next++].Get()) {
                    slot->InitializeSlot(record.lootItemData.Get(), record.cachedRoundLootAmount);
                    slot->GetGameObject()->SetActive(true);
                    anyItem = true;
                }
            }
        }
    if (engine::GameObject* o = itemsCollectedPartition.Get()) o->SetActive(anyItem);
    // The layout is rebuilt at once because switching slots on and off has changed its contents.
    if (engine::RectTransform* layout = collectedItemsLayoutElement.Get()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(layout);

    // 9. Everything hidden; the banner shows.
    PlayableCharactersContainer* roster = charactersContainer.Get();
    // Meant for the hero at index 1 of the roster, and just when the player can already pay for
    // it. Step 16 reads the flag.
    showCharacterTutorial = heroShown && roster && roster->GetCharacterIndex(hero) == 1 && affordable;
    if (engine::GameObject* o = revivePartition.Get()) o->SetActive(reviveOffered);
    if (engine::GameObject* o = nextAreaPartition.Get()) o->SetActive(false);
    // CloseScreen disabled these buttons at the end of an earlier showing, so they are enabled
    // again before any of them appears.
    SetButtons(true);
    // The parts were switched on above but must not be seen yet; each is revealed by a later step.
    for (engine::UIElement* e : {deathBannerUIE.Get(), nextCharacterPartitionUIE.Get(), nextWeaponPartitionUIE.Get(),
                                 newUpgradePartitionUIE.Get(), itemsCollectedPartitionUIE.Get(),
                                 reviveUIE.Get(), skipReviveUIE.Get(), homeButtonUIE.Get(), nextUIE.Get(), highScoreUIE.Get()})
        endscreen::Hide(e, true);
    if (engine::UIElementGroup* up = playerLevelUpScreen.Get() ? playerLevelUpScreen->uieg.Get() : nullptr) up->Hide(true);
    if (heroShown) {
        // The inner look is prepared while the hero partition itself is still hidden: the ready
        // state if the price was reached on an earlier screen, otherwise the bar.
        endscreen::Show(purchasable ? nextCharacterUnlockedUIE.Get() : nextCharacterProgressUIE.Get(), true);
        endscreen::Hide(purchasable ? nextCharacterProgressUIE.Get() : nextCharacterUnlockedUIE.Get(), true);
    }
    ShowRecorded(deathBannerUIE.Get());
    co_await engine::WaitForSeconds(1);

    // 10. The banner's way up.
    const bool heroToPay = heroShown && !purchasable;
    engine::RectTransform* reviveSpot = deathBannerPlacementAvailableRevives.Get();
    engine::RectTransform* finalSpot = deathBannerFinalPlacement.Get();
    if (!heroToPay) {
        Place(deathBannerRTR.Get(), reviveOffered ? reviveSpot : finalSpot, kMove);
        co_await engine::WaitForSeconds(kMove);
    }
    // With a revive on offer the banner stops at a spot that leaves room for the buttons; step 11
    // moves it on to its final place once the choice is made.
    Place(deathBannerRTR.Get(), reviveOffered ? reviveSpot : finalSpot, kMove);
    co_await engine::WaitForSeconds(kMove);

    // 11. The revive choice.
    if (reviveOffered) {
        // The flag is raised before the buttons can be seen, so an early press clears it and is
        // not lost.
        isWaitingReviveChoice = true;
        // The revive button draws attention to itself unless the player can already afford the
        // next hero.
        if (engine::UIElement* e = reviveUIE.Get()) e->attention.playOnShow = !affordable;
        ShowRecorded(reviveUIE.Get());
        // The skip button follows a second after the revive button, so the offer is seen first.
        co_await engine::WaitForSeconds(1);
        ShowRecorded(skipReviveUIE.Get());
        // The routine rests here until SkipRevive clears the flag. Accepting the revive clears it
        // too, but Revive stops this routine first, so the steps below belong to a declined offer.
        co_await engine::WaitUntil([this] { return !isWaitingReviveChoice; });
        for (engine::UIElement* e : {reviveUIE.Get(), skipReviveUIE.Get()}) {
            endscreen::Hide(e);
            // Removed from the record as well, so CloseScreen does not hide them a second time.
            std::erase_if(curVisibleScreenElements, [e](const auto& h) { return h.Get() == e; });
        }
        Place(deathBannerRTR.Get(), finalSpot, kMove);
        co_await engine::WaitForSeconds(kMove);
    }

    // 12. The player level.
    if (level && engine::Mathf::RoundHalfEven(level->GetValue()) > previousLevel) {
        co_await engine::WaitForSeconds(0.5f);
        if (LevelUpScreen* screen = playerLevelUpScreen.Get()) {
            // Reset before the button is bound; a press left over from an earlier level-up would
            // otherwise end the wait at once.
            okPressed_ = false;
            ok_.Bind(playerLevelScreenOkBTN.Get(), this, &LevelEndScreen::OnOk);
            // Given the level from before the kills were added, so the screen knows where the rise
            // began.
            screen->Show(previousLevel);
            co_await engine::WaitUntil([this] { return okPressed_; });
            ok_.Unbind();
        }
    }

    // 13. Next hero and best wave.
    auto bestWave = [&]() -> bool {
        // Reports whether the best wave was shown, so callers pause 0.15 s after it in the waves
        // mode and lose no time in the endless one.
        if (!wavesMode) return false;
        ShowRecorded(highScoreUIE.Get());
        return true;
    };
    if (heroToPay) {
        EnemiesHandler* director = EnemiesHandler::BaseInstance.Get();
        // The intro needs an unseen hero and a run that reached at least wave 2, so a run lost in
        // wave 1 does not trigger it. It is awaited, so the hero bar appears after the intro has
        // ended.
        if (!introDisplayed && director && director->CurrentWaveNumber() >= 2) {
            co_await engine::WaitForSeconds(1);
            co_await endscreen::PlayHeroIntro(this, nextCharacter, screenCanvasGroup);
        }
        if (bestWave()) co_await engine::WaitForSeconds(0.15f);
        ShowRecorded(nextCharacterPartitionUIE.Get());
        co_await engine::WaitForSeconds(0.5f);
        co_await CharacterProgressAnimation();
    } else if (heroShown) {
        // The price was already reached on an earlier screen, so there is no count to play and the
        // ready look is simply revealed.
        ShowRecorded(nextCharacterPartitionUIE.Get());
        if (bestWave()) co_await engine::WaitForSeconds(0.15f);
    } else if (bestWave()) {
        co_await engine::WaitForSeconds(0.15f);
    }

    // 14. Next weapon.
    if (weapon) {
        ShowRecorded(nextWeaponPartitionUIE.Get());
        // Awaited, so the collected items wait for the bar and for each new-upgrade pop-up to be
        // confirmed.
        co_await WeaponProgressAnimation(lastUnlockedWeaponXP_);
    }

    // 15. Collected items.
    if (anyItem) {
        ShowRecorded(itemsCollectedPartitionUIE.Get());
        co_await engine::WaitForSeconds(0.5f);
    }

    // 16. The next-hero tutorial ends the routine without the buttons.
    QCasualGameKit::TutorialCycle* cycle = nextCharacterTutorialCycle.Get();
    // When the tutorial runs, the routine returns before step 17, so the home and next buttons
    // stay hidden. A cycle that is already completed falls through to the normal ending.
    if (enableTutorials && showCharacterTutorial && cycle && !cycle->IsCompleted()) {
        cycle->Activate();
        co_await engine::WaitForSeconds(2);
        nextCharacterTutorialTrigger.Invoke();
        if (OrlumAdsManager* ads = OrlumAdsManager::Instance.Get()) ads->ShowCrossPromoAd(5, 85, 20, 20, -20);
        routine_ = {};
        co_return;
    }

    // 17. The buttons.
    if (playerQuit) {
        // The prompt uses the information requested in step 1, which is why both calls depend on
        // playerQuit. The next button is likewise offered after a quit, while the home button
        // appears after a loss as well.
        NorvoKit::ReviewPrompt::GameReviewPrompt::ShowPrompt();
        ShowRecorded(nextUIE.Get());
    }
    ShowRecorded(homeButtonUIE.Get());
    if (OrlumAdsManager* ads = OrlumAdsManager::Instance.Get()) ads->ShowCrossPromoAd(5, 85, 20, 20, -20);
    routine_ = {};
}

// Raises the flag that step 12 waits on and closes the level-up screen; the routine then releases
// the binding itself.
void LevelEndScreen::OnOk() {
    okPressed_ = true;
    if (LevelUpScreen* screen = playerLevelUpScreen.Get()) screen->Hide();
}

// Counts the medal bar up from the number the last screen saved, and shows the ready state if the
// price is reached. ConstructScreen calls it for a hero whose saved count is below the price.
engine::Routine LevelEndScreen::CharacterProgressAnimation() {
    PlayableCharacter* hero = nextCharacter.Get();
    if (!hero) co_return;
    const int start = engine::PlayerPrefs::GetInt(kProgressKey, 0);
    const FloatChange& priceChange = hero->GetHeroMedalsPrice();
    const int price = engine::Mathf::RoundHalfEven(priceChange.GetChangeAmount(false));
    // Capped at the price, so surplus medals do not overfill the bar or the saved number. A
    // missing currency variable counts as 0 medals.
    const int target = std::min(priceChange.GetFloat() ? engine::Mathf::RoundHalfEven(priceChange.GetFloat()->GetValue()) : 0, price);
    // Saved before the count begins: leaving the screen midway does not replay the gain, and the
    // start value was already read above.
    engine::PlayerPrefs::SetInt(kProgressKey, target);
    engine::UiImage* fill = nextCharacterFillIMG.Get();
    if (fill) fill->color = engine::Color::Lerp(characterProgressNormalColor, engine::Color::White(), 0.75f);
    const float duration = NextHeroPartition::CountUpDuration(start, target, price);
    // Sets text and slider from one value, so they cannot drift apart. The captured locals live in
    // the coroutine, so they stay valid across its waits.
    auto show = [&](float medals) {
        if (engine::Text* t = nextCharacterPriceProgress.Get())
            t->SetText(NextHeroPartition::ProgressText(engine::Mathf::RoundHalfEven(medals), price));
        if (engine::Slider* s = nextCharacterProgressSlider.Get()) s->SetValueWithoutNotify(price > 0 ? medals / price : 1);
    };
    // With 20 medals saved, a target of 70 and a price of 100, the count lasts 2 s and stands at
    // 45 after the first. If medals were spent since, the duration is not positive and the lower
    // number shows directly.
    for (float t = 0; t < duration;) {
        show(static_cast<float>(start) + static_cast<float>(target - start) * std::min(1.0f, t / duration));
        co_await engine::NextFrame{};
        t += engine::Time::DeltaTime();
    }
    show(static_cast<float>(target));
    // Looked up again because the fill may have been destroyed during the count.
    if ((fill = nextCharacterFillIMG.Get())) fill->color = characterProgressNormalColor;
    // Below the price the bar stays as it is; the ready state and the analytics event are for a
    // price that was reached.
    if (target < price) co_return;
    endscreen::Hide(nextCharacterProgressUIE.Get());
    endscreen::Show(nextCharacterUnlockedUIE.Get());
    if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get())
        if (PlayableCharactersContainer* roster = charactersContainer.Get())
            analytics->CharacterRequirementReached(roster->GetCharacterIndex(hero));
    // Leaves the ready state on view for a moment before the caller reveals the next part.
    co_await engine::WaitForSeconds(1.5f);
}

// The fraction and the percentage are passed separately because the caller rounds the percentage
// on its own, so the text need not be worked out from the slider.
void LevelEndScreen::ShowWeaponBar(float fraction, int percent) {
    if (engine::Slider* slider = nextWeaponProgressSlider.Get()) slider->SetValueWithoutNotify(fraction);
    if (engine::Text* text = nextUpgradeProgress.Get()) text->SetText(endscreen::WeaponPercentText(percent));
}

// Fills the bar towards the next weapon, then presents each newly unlocked upgrade in a pop-up
// that waits for its OK button. The caller resumes after the last pop-up, so this can last as long
// as the player takes.
engine::Routine LevelEndScreen::WeaponProgressAnimation(int lastUnlockedWeaponXP) {
    SecondaryWeaponData* weapon = nextWeapon.Get();
    if (!weapon) co_return;
    // This screen takes its percentages to the nearest, and its bar cannot be skipped.
    const endscreen::WeaponBar bar = endscreen::SetUpWeaponBar(playerLvlLink.Get(), weapon, lastUnlockedWeaponXP, true);
    ShowWeaponBar(bar.startFraction, bar.startPercent);
    if (engine::UiImage* fill = nextWeaponFillIMG.Get()) fill->color = weaponProgressHighlighterColor;
    co_await engine::WaitForSeconds(0.5f);
    // A full bar takes 4 s: a rise of half the bar takes 2 s, and one of a tenth is stretched from
    // 0.4 s to 1 s. Without a gain the loop may not run at all, and the end values are set
    // directly below it.
    float duration = bar.diffFraction * 4.0f;
    if (bar.diff > 0) duration = std::max(duration, 1.0f);
    for (float t = 0; t < duration;) {
        // One progress value drives both bar and text, so they arrive together. From 20 to 60
        // percent, the text reads 40 at the halfway point.
        const float k = std::min(1.0f, t / duration);
        ShowWeaponBar(bar.startFraction + (bar.targetFraction - bar.startFraction) * k,
                      engine::Mathf::RoundHalfEven(static_cast<float>(bar.startPercent) +
                                                   static_cast<float>(bar.endPercent - bar.startPercent) * k));
        co_await engine::NextFrame{};
        t += engine::Time::DeltaTime();
    }
    ShowWeaponBar(bar.targetFraction, bar.endPercent);
    if (engine::UiImage* fill = nextWeaponFillIMG.Get()) fill->color = weaponProgressNormalColor;
    // Compares experience and not the rounded percentage, because a text of 100 could come from a
    // value just short of the requirement.
    if (bar.targetExp >= bar.nextXP) {
        endscreen::Hide(nextWeaponProgressUIE.Get());
        endscreen::Show(nextWeaponUnlockedUIE.Get());
    }
    if (newlyUnlockedAwards.empty()) co_return;
    ShowRecorded(newUpgradePartitionUIE.Get());
    co_await engine::WaitForSeconds(1);
    // The loop works on its own copy, since it waits for the player between cards and should not
    // depend on the member staying unchanged.
    const std::vector<engine::Handle<Award>> cards = newlyUnlockedAwards;
    for (size_t i = 0; i < cards.size(); ++i) {
        if (const Award* card = cards[i].Get()) {
            if (engine::UiImage* large = newUpgradeScreenLargeIcon.Get()) large->sprite = card->GetIcon();
            if (engine::Text* name = newUpgradeScreenUpgradeName.Get()) name->SetText(card->GetTitle());
            if (engine::Text* text = newUpgradeScreenUpgradeDescription.Get()) text->SetText(card->GetDescription());
            if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get()) analytics->OnUpgradeUnlocked(card->Name());
        }
        // Cleared for each card before its button is bound, otherwise the press for one card would
        // also dismiss the next.
        newUpgradeOkPressed_ = false;
        newUpgradeOk_.Bind(newUpgradeScreenOkBTN.Get(), this, &LevelEndScreen::OnNewUpgradeOk);
        endscreen::Show(newUpgradeScreen.Get());
        co_await engine::WaitUntil([this] { return newUpgradeOkPressed_; });
        newUpgradeOk_.Unbind();
        // Card and icon are matched by index, as they were when the pictures were set in step 7.
        // Cards beyond the number of icons still get their pop-up but no small icon.
        if (i < newUpgradeIcons.size())
            if (engine::UiImage* icon = newUpgradeIcons[i].Get()) {
                icon->GetGameObject()->SetActive(true);
                NorvoKit::UI::RectToRect* mover = i < newUpgradeIconRTRs.size() ? newUpgradeIconRTRs[i].Get() : nullptr;
                if (mover && i < newUpgradeIconHolders.size()) {
                    // The icon is first placed on the large picture without delay, then flies to
                    // its holder in 1 s. The wait at the end of the loop lasts just as long, so it
                    // lands before the next pop-up opens.
                    mover->GoToRect(newUpgradeScreenLargeIconRT.Get(), 0);
                    mover->GoToRect(newUpgradeIconHolders[i].Get(), 1.0f);
                }
            }
        co_await engine::WaitForSeconds(1);
    }
}

// Raises the flag for the waiting loop and hides the pop-up here, because it was not shown through
// ShowRecorded and CloseScreen would not find it in the record.
void LevelEndScreen::OnNewUpgradeOk() {
    newUpgradeOkPressed_ = true;
    endscreen::Hide(newUpgradeScreen.Get());
}

// The routines are stopped first, so no later step can reveal a part after CloseScreen has hidden
// the rest. Replay and Home keep the same order; this one also reports an attempt to analytics.
void LevelEndScreen::Next() {
    StopAllRoutines();
    routine_ = {};
    if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get()) analytics->AddAttempt();
    ProgressManager::LoadNextLevel();
    CloseScreen();
}

void LevelEndScreen::Replay() {
    StopAllRoutines();
    routine_ = {};
    ProgressManager::ReplayCurrentLevel();
    CloseScreen();
}

void LevelEndScreen::Home() {
    StopAllRoutines();
    routine_ = {};
    ProgressManager::GoToHome();
    CloseScreen();
}

// The roster index is stored before Home leaves the screen, so the number is in place when the
// home screen looks for the hero to present. If the variable or the roster is missing, the player
// still goes home.
void LevelEndScreen::UnlockNewCharacter() {
    if (NorvoKit::ScriptableFloat* director = unlockNewCharacterDirectorSF.Get())
        if (PlayableCharactersContainer* roster = charactersContainer.Get())
            director->Set(static_cast<float>(roster->GetCharacterIndex(nextCharacter.Get())));
    Home();
}

// Both buttons are disabled while the ad is pending, so a second press cannot request another ad
// and the offer cannot be declined meanwhile.
void LevelEndScreen::RequestRevive() {
    endscreen::SetInteractable(reviveBTN.Get(), false);
    endscreen::SetInteractable(skipReviveBTN.Get(), false);
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    // Without an ads manager the request counts as failed, which gives the player the buttons
    // back.
    if (!ads) {
        OnReviveRVFailed();
        return;
    }
    // The ad answers later, when this screen may already be gone. The callbacks therefore hold a
    // handle and check it, instead of keeping a bare pointer.
    engine::Handle<LevelEndScreen> self(this);
    auto failed = [self] {
        if (LevelEndScreen* s = self.Get()) s->OnReviveRVFailed();
    };
    ads->ShowRewardedAd(
        "revive_loseScreen",
        [self] {
            if (LevelEndScreen* s = self.Get()) s->Revive();
        },
        failed, failed, failed);
}

// isWaitingReviveChoice is still set, so the routine keeps waiting and the player can try again or
// skip.
void LevelEndScreen::OnReviveRVFailed() {
    endscreen::SetInteractable(reviveBTN.Get(), true);
    endscreen::SetInteractable(skipReviveBTN.Get(), true);
}

// The routine is stopped before the flag is cleared; otherwise its wait could end and continue
// with the steps for a declined revive.
void LevelEndScreen::Revive() {
    StopAllRoutines();
    routine_ = {};
    isWaitingReviveChoice = false;
    // The last opened level is marked as opened again before the player is revived, because the
    // run goes on in the same level.
    ProgressManager::OpenedLevelNumber(ProgressManager::LastOpenedLevelNumber());
    if (PlayerReviver* r = reviver.Get()) r->Revive();
    CloseScreen();
}

// Clearing the flag lets ConstructScreen go on from step 11. The screen stays open, so neither the
// routine nor the recorded elements are touched here.
void LevelEndScreen::SkipRevive() {
    endscreen::SetInteractable(reviveBTN.Get(), false);
    endscreen::SetInteractable(skipReviveBTN.Get(), false);
    isWaitingReviveChoice = false;
    // The revive was spent by the offer: declining ends the run for good.
    if (LevelManager* hub = LevelManager::Instance.Get()) hub->ConcludeLevel();
}

// The buttons are disabled first, so a press during the hide animation cannot start a second
// action. Elements destroyed since they were recorded leave empty handles in the list. The
// cross-promotion ad is taken down with the screen.
void LevelEndScreen::CloseScreen() {
    SetButtons(false);
    endscreen::Hide(myUIEG.Get());
    for (const auto& e : curVisibleScreenElements) endscreen::Hide(e.Get());
    curVisibleScreenElements.clear();
    if (OrlumAdsManager* ads = OrlumAdsManager::Instance.Get()) ads->HideCrossPromoAd();
}

// The fills' tint colours are not registered because Awake takes them from the images. Replay has
// no button binding in this class, so it is reached by its registered name or from other code.
ENGINE_REGISTER(LevelEndScreen) {
    using T = LevelEndScreen;
    type.Name("LevelEndScreen")
        .Base<engine::Component>()
        .Field("myUIEG", &T::myUIEG, "the whole screen")
        .Field("screenCanvasGroup", &T::screenCanvasGroup, "faded out during a hero intro")
        .Field("showQuitScreenDelay", &T::showQuitScreenDelay, "seconds before the screen after a quit")
        .Field("showLoseScreenDelay", &T::showLoseScreenDelay, "seconds before the screen after a loss")
        .Field("charactersContainer", &T::charactersContainer, "the hero roster")
        .Field("gameMode", &T::gameMode, "0 the authored waves, else endless")
        .Field("playerLvlLink", &T::playerLvlLink, "the player's experience and level")
        .Field("playerLevelUpScreen", &T::playerLevelUpScreen, "the level-up screen")
        .Field("playerLevelScreenOkBTN", &T::playerLevelScreenOkBTN, "its OK button")
        .Field("deathBannerUIE", &T::deathBannerUIE)
        .Field("deathBannerRTR", &T::deathBannerRTR)
        .Field("bannerTXT", &T::bannerTXT)
        .Field("bannerDeathColor", &T::bannerDeathColor)
        .Field("bannerQuitColor", &T::bannerQuitColor)
        .Field("bannerNightmareColor", &T::bannerNightmareColor)
        .Field("deathBannerIntroPlacement", &T::deathBannerIntroPlacement)
        .Field("deathBannerFinalPlacement", &T::deathBannerFinalPlacement)
        .Field("deathBannerPlacementAvailableRevives", &T::deathBannerPlacementAvailableRevives)
        .Field("quitMsg", &T::quitMsg)
        .Field("deathMsg", &T::deathMsg)
        .Field("bestScoreLabel", &T::bestScoreLabel)
        .Field("waveLabel", &T::waveLabel)
        .Field("newBestLabel", &T::newBestLabel)
        .Field("highScorePartition", &T::highScorePartition)
        .Field("highScoreTXT", &T::highScoreTXT)
        .Field("highScoreUIE", &T::highScoreUIE)
        .Field("revivePartition", &T::revivePartition)
        .Field("reviveBTN", &T::reviveBTN)
        .Field("skipReviveBTN", &T::skipReviveBTN)
        .Field("reviveUIE", &T::reviveUIE)
        .Field("skipReviveUIE", &T::skipReviveUIE)
        .Field("nextCharacterPartition", &T::nextCharacterPartition)
        .Field("nextCharacterPartitionUIE", &T::nextCharacterPartitionUIE)
        .Field("nextCharacterPriceProgress", &T::nextCharacterPriceProgress)
        .Field("nextCharacterProgressSlider", &T::nextCharacterProgressSlider)
        .Field("nextCharacterFillIMG", &T::nextCharacterFillIMG)
        .Field("nextCharacterProgressUIE", &T::nextCharacterProgressUIE)
        .Field("nextCharacterUnlockedUIE", &T::nextCharacterUnlockedUIE)
        .Field("nextCharacterPortrait", &T::nextCharacterPortrait)
        .Field("unlockNewCharacterBTN", &T::unlockNewCharacterBTN)
        .Field("unlockNewCharacterDirectorSF", &T::unlockNewCharacterDirectorSF)
        .Field("secondaryWeaponsContainer", &T::secondaryWeaponsContainer, "the secondary weapon roster")
        .Field("nextWeaponPartition", &T::nextWeaponPartition)
        .Field("nextWeaponPartitionUIE", &T::nextWeaponPartitionUIE)
        .Field("nextWeaponProgressSlider", &T::nextWeaponProgressSlider)
        .Field("nextWeaponFillIMG", &T::nextWeaponFillIMG)
        .Field("nextWeaponProgressUIE", &T::nextWeaponProgressUIE)
        .Field("nextWeaponUnlockedUIE", &T::nextWeaponUnlockedUIE)
        .Field("nextWeaponPortrait", &T::nextWeaponPortrait)
        .Field("newUpgradePartition", &T::newUpgradePartition)
        .Field("newUpgradePartitionUIE", &T::newUpgradePartitionUIE)
        .Field("newUpgradeIconHolders", &T::newUpgradeIconHolders, "where each new weapon's small icon flies")
        .Field("newUpgradeIcons", &T::newUpgradeIcons)
        .Field("newUpgradeIconRTRs", &T::newUpgradeIconRTRs)
        .Field("newUpgradeScreen", &T::newUpgradeScreen)
        .Field("newUpgradeScreenLargeIcon", &T::newUpgradeScreenLargeIcon)
        .Field("newUpgradeScreenLargeIconRT", &T::newUpgradeScreenLargeIconRT)
        .Field("newUpgradeScreenUpgradeName", &T::newUpgradeScreenUpgradeName)
        .Field("newUpgradeScreenUpgradeDescription", &T::newUpgradeScreenUpgradeDescription)
        .Field("nextUpgradeProgress", &T::nextUpgradeProgress)
        .Field("newUpgradeScreenOkBTN", &T::newUpgradeScreenOkBTN)
        .Field("itemsCollectedPartition", &T::itemsCollectedPartition)
        .Field("itemsCollectedPartitionUIE", &T::itemsCollectedPartitionUIE)
        .Field("collectedItemsLayoutElement", &T::collectedItemsLayoutElement)
        .Field("itemSlots", &T::itemSlots)
        .Field("nextBTN", &T::nextBTN)
        .Field("nextUIE", &T::nextUIE)
        .Field("homeBTN", &T::homeBTN)
        .Field("homeButtonUIE", &T::homeButtonUIE)
        .Field("nextAreaPartition", &T::nextAreaPartition)
        .Field("enableTutorials", &T::enableTutorials)
        .Field("nextCharacterTutorialCycle", &T::nextCharacterTutorialCycle)
        .Event("nextCharacterTutorialTrigger", &T::nextCharacterTutorialTrigger)
        .Method("OnLevelFailed", &T::OnLevelFailed)
        .Method("OnLevelQuit", &T::OnLevelQuit)
        .Method("Next", &T::Next)
        .Method("Replay", &T::Replay)
        .Method("Home", &T::Home)
        .Method("UnlockNewCharacter", &T::UnlockNewCharacter)
        .Method("RequestRevive", &T::RequestRevive)
        .Method("SkipRevive", &T::SkipRevive)
        .Method("Revive", &T::Revive)
        .Method("OnReviveRVFailed", &T::OnReviveRVFailed)
        .Method("CloseScreen", &T::CloseScreen);
}
