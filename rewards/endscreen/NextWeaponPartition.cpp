/*
 * Plays the experience bar towards the next secondary weapon and presents a card for each weapon
 * newly reached. OnPlayStarted chooses the weapon, collects the new awards and fills bar; Playing
 * then awaits WeaponProgressAnimation, which runs the bar through BarRun once, or once per card.
 * The bar struct is shared: the animation rewrites it before each card's run, and BarRun copies it
 * on entry. Skipping goes through two flags: skipCurrentWeaponProgress asks the bar to jump to its
 * end, and freezeSkips makes Skip ignore further requests until the sequence lifts it.
 */
#include "rewards/endscreen/NextWeaponPartition.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"
#include "services/analytics/AnalyticsManager.h"

namespace {
// A bar run's length: its fraction of the bar over 4 s, kept within 1-2 s when experience was gained.
float RunDuration(float fraction, int diff) {
    // With experience gained, a fraction of 0.1 gives 0.4 and is raised to 1 s, 0.4 gives 1.6 s,
    // and 0.8 gives 3.2 and is cut to 2 s. Without a gain nothing is clamped, so a fraction of 0
    // takes no time.
    const float d = fraction * 4.0f;
    return diff > 0 ? std::clamp(d, 1.0f, 2.0f) : d;
}
}  // namespace

void NextWeaponPartition::Awake() {
    // Read before this partition's first tint changes the fill, so the colour to return to is the
    // original one. The highlight lies three quarters of the way to white: a channel of 0.2
    // becomes 0.8.
    if (const engine::UiImage* fill = nextWeaponFillIMG.Get()) weaponProgressNormalColor = fill->color;
    weaponProgressHighlighterColor = engine::Color::Lerp(weaponProgressNormalColor, engine::Color::White(), 0.75f);
    if (NorvoKit::UI::QButton* ok = newUpgradeScreenOkBTN.Get()) {
        // Remembers the button that was subscribed, so OnDestroy removes the listener from that
        // one even if the public field has been pointed elsewhere.
        okButton_ = newUpgradeScreenOkBTN;
        ok_ = ok->m_OnClick.AddListener(this, &NextWeaponPartition::OnNewUpgradeOkClicked);
    }
}

void NextWeaponPartition::OnDestroy() {
    if (NorvoKit::UI::QButton* ok = okButton_.Get()) ok->m_OnClick.RemoveListener(ok_);
}

void NextWeaponPartition::Initialize() {
    endscreen::Hide(myUIE.Get(), true);
    // Drops a skip left over from an earlier play, which would make the first bar jump.
    skipCurrentWeaponProgress = false;
}

bool NextWeaponPartition::IsThereNewWeapon() {
    // The experience value goes to a local, so asking the question changes no member;
    // OnPlayStarted repeats the lookup and keeps the results.
    int lastXP = 0;
    return endscreen::FindNextWeapon(secondaryWeaponsContainer.Get(), playerLvlLink.Get(), lastXP) != nullptr;
}

bool NextWeaponPartition::AreConditionsMet() { return IsThereNewWeapon(); }

void NextWeaponPartition::Skip() {
    if (unskippable || freezeSkips) return;
    FastForward();
}

// Requests one jump of the bar. If the partition is still waiting for its element to appear, the
// request is held until BarRun reads it. Freezing skips here means repeated taps during one bar
// count as one.
void NextWeaponPartition::FastForward() {
    if (!endscreen::Visible(myUIE.Get())) endscreen::Show(myUIE.Get());
    skipCurrentWeaponProgress = true;
    freezeSkips = true;
}

bool NextWeaponPartition::UpdateNewWeapon(int& lastUnlockedWeaponXP) {
    nextWeapon = engine::Handle<SecondaryWeaponData>(
        endscreen::FindNextWeapon(secondaryWeaponsContainer.Get(), playerLvlLink.Get(), lastUnlockedWeaponXP));
    newWeapon = nextWeapon.Get() != nullptr;
    return newWeapon;
}

void NextWeaponPartition::UpdateNewlyUnlockedAwards() {
    newlyUnlockedAwards = endscreen::EnableReachedWeapons(secondaryWeaponsContainer.Get(), playerLvlLink.Get(), -1);
}

SecondaryWeaponData* NextWeaponPartition::GetAwardSecondaryWeapon(const Award* award) {
    return endscreen::WeaponOfAward(secondaryWeaponsContainer.Get(), award);
}

// The slider is set without notifying its listeners, since this is display and not a change made
// by the player.
void NextWeaponPartition::ShowBar(float fraction, int percent) {
    if (engine::Slider* slider = nextWeaponProgressSlider.Get()) slider->SetValueWithoutNotify(fraction);
    if (engine::Text* text = nextUpgradeProgress.Get()) text->SetText(endscreen::WeaponPercentText(percent));
}

// Fades from whatever colour the fill has now, so it can begin in the middle of an earlier fade
// without a jump. The target is taken by value because the routine outlives the call that started
// it.
engine::Routine NextWeaponPartition::TintFill(engine::Color to) {
    engine::Handle<engine::UiImage> fill = nextWeaponFillIMG;
    if (!fill.Get()) co_return;
    const engine::Color from = fill->color;
    for (float t = 0; t < 0.35f;) {
        co_await engine::NextFrame{};
        // The image can vanish while the routine waits, so it is looked up again after each frame.
        if (!fill.Get()) co_return;
        t += engine::Time::DeltaTime();
        fill->color = engine::Color::Lerp(from, to, std::min(1.0f, t / 0.35f));
    }
}

void NextWeaponPartition::OnPlayStarted() {
    AnimatedUIPartition::OnPlayStarted();
    freezeSkips = false;
    // Runs before the bar is set up, which needs the experience value written here, and before the
    // reached weapons are enabled, so the choice is made on the roster as it stood until then.
    UpdateNewWeapon(lastUnlockedWeaponXP_);
    UpdateNewlyUnlockedAwards();
    SecondaryWeaponData* next = nextWeapon.Get();
    // Playing makes the same test and completes at once, so nothing has to be prepared for that
    // case.
    if (!next) return;
    endscreen::Hide(nextWeaponUnlockedUIE.Get(), true);
    if (engine::UiImage* icon = newUpgradeIcon.Get()) icon->GetGameObject()->SetActive(false);
    endscreen::Show(nextWeaponProgressUIE.Get(), true);
    if (engine::UiImage* portrait = nextWeaponPortrait.Get())
        if (ItemData* item = next->GetItemData()) portrait->sprite = item->GetItemIcon();
    bar = endscreen::SetUpWeaponBar(playerLvlLink.Get(), next, lastUnlockedWeaponXP_, false);
    StartRoutine(TintFill(weaponProgressHighlighterColor));
    // Puts the bar at its starting point before the element appears, so values from an earlier
    // play don't show.
    ShowBar(bar.startFraction, bar.startPercent);
}

engine::Routine NextWeaponPartition::Playing() {
    if (!nextWeapon.Get()) {
        isPlaying = false;
        Complete();
        co_return;
    }
    isPlaying = true;
    endscreen::Show(myUIE.Get());
    co_await engine::WaitForSeconds(0.75f * endscreen::ShowTime(myUIE.Get()));
    // Runs inside the play routine: stopping the play stops the bar with it.
    co_await WeaponProgressAnimation();
    isPlaying = false;
    Complete();
}

// Moves the bar and its percentage together and ends early on a skip. The percentage is floored:
// halfway from 37 to 62 is 49.5 and shows as 49.
engine::Routine NextWeaponPartition::BarRun(float duration) {
    const float from = bar.startFraction, to = bar.targetFraction;
    const int fromPercent = bar.startPercent, toPercent = bar.endPercent;
    for (float t = 0; t < duration;) {
        if (skipCurrentWeaponProgress) {
            // The request is used up here; left set, it would also cut short the next card's bar.
            skipCurrentWeaponProgress = false;
            break;
        }
        const float k = std::min(1.0f, t / duration);
        ShowBar(from + (to - from) * k,
                static_cast<int>(std::floor(static_cast<float>(fromPercent) + static_cast<float>(toPercent - fromPercent) * k)));
        co_await engine::NextFrame{};
        t += engine::Time::DeltaTime();
    }
    // Reached after a full run, a skip or a zero duration alike, so the bar lands exactly on its
    // target in each case.
    ShowBar(to, toPercent);
    StartRoutine(TintFill(weaponProgressNormalColor));
}

engine::Routine NextWeaponPartition::WeaponProgressAnimation() {
    // With no new weapon there is a single run over the values from SetUpWeaponBar, and the skip
    // freeze is lifted after it.
    if (newlyUnlockedAwards.empty()) {
        co_await BarRun(RunDuration(bar.diffFraction, bar.diff));
        freezeSkips = false;
        co_return;
    }
    float s = bar.startFraction;
    // Works on a copy, because UpdateNewlyUnlockedAwards can replace the member while this routine
    // is waiting, and the index has to stay valid.
    const std::vector<engine::Handle<Award>> cards = newlyUnlockedAwards;
    for (size_t i = 0; i < cards.size(); ++i) {
        // Each new weapon fills the bar from where it stands to the end.
        bar.startFraction = s;
        bar.targetFraction = 1.0f;
        // With two cards, experience gained and a start of 0.625, the first run goes from 62 to
        // 100 percent in 1.5 s; the second starts from 0 and its 4 s are cut to 2.
        bar.startPercent = static_cast<int>(std::floor(s * 100.0f));
        bar.endPercent = 100;
        co_await BarRun(RunDuration(1.0f - s, bar.diff));
        // From the full bar until OK is pressed, taps are ignored; otherwise one would be stored
        // and make the next card's bar jump.
        freezeSkips = true;
        endscreen::Hide(nextWeaponProgressUIE.Get());
        endscreen::Show(nextWeaponUnlockedUIE.Get());
        co_await engine::WaitForSeconds(1.0f);
        Award* card = cards[i].Get();
        if (card) {
            if (engine::UiImage* large = newUpgradeScreenLargeIcon.Get()) large->sprite = card->GetIcon();
            if (engine::Text* name = newUpgradeScreenUpgradeName.Get()) name->SetText(card->GetTitle());
            if (engine::Text* text = newUpgradeScreenUpgradeDescription.Get()) text->SetText(card->GetDescription());
            if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get()) analytics->OnUpgradeUnlocked(card->Name());
        }
        endscreen::Show(newUpgradeScreen.Get());
        // The wait ends when the count differs from the value read here, so presses counted
        // earlier don't close this card.
        const int clicks = newUpgradeOkClicks;
        while (newUpgradeOkClicks == clicks) co_await engine::NextFrame{};
        endscreen::Hide(newUpgradeScreen.Get());
        if (engine::UiImage* icon = newUpgradeIcon.Get()) {
            if (card) icon->sprite = card->GetIcon();
            icon->GetGameObject()->SetActive(true);
            if (NorvoKit::UI::RectToRect* mover = newUpgradeIconRTR.Get()) {
                // The first move puts the small icon on the large one, giving the second its
                // starting place for the flight to the holder.
                mover->GoToRect(newUpgradeScreenLargeIconRT.Get(), 0);
                mover->GoToRect(newUpgradeIconHolder.Get(), 1.0f);
            }
        }
        // Skips count again from here, so a tap in the pauses below is held and makes the next bar
        // jump to its end.
        freezeSkips = false;
        co_await engine::WaitForSeconds(1.0f);
        s = 0;
        // Only a following card brings the bar back; after the last one the unlocked state stays
        // on display.
        if (i + 1 < cards.size()) {
            co_await engine::WaitForSeconds(0.5f);
            endscreen::Hide(nextWeaponUnlockedUIE.Get());
            co_await engine::WaitForSeconds(0.5f);
            endscreen::Show(nextWeaponProgressUIE.Get());
            if (engine::UiImage* icon = newUpgradeIcon.Get()) icon->GetGameObject()->SetActive(false);
            if (engine::UiImage* portrait = nextWeaponPortrait.Get())
                if (const Award* following = cards[i + 1].Get()) portrait->sprite = following->GetIcon();
        }
    }
}

ENGINE_REGISTER(NextWeaponPartition) {
    using T = NextWeaponPartition;
    type.Name("NextWeaponPartition")
        .Base<AnimatedUIPartition>()
        .Field("myUIE", &T::myUIE, "the partition's element")
        .Field("secondaryWeaponsContainer", &T::secondaryWeaponsContainer, "the secondary weapon roster")
        .Field("playerLvlLink", &T::playerLvlLink, "the player's experience and level")
        .Field("nextWeaponProgressSlider", &T::nextWeaponProgressSlider, "the experience bar")
        .Field("nextWeaponFillIMG", &T::nextWeaponFillIMG, "the bar's fill")
        .Field("nextWeaponProgressUIE", &T::nextWeaponProgressUIE, "the bar's element")
        .Field("nextWeaponUnlockedUIE", &T::nextWeaponUnlockedUIE, "the unlocked state's element")
        .Field("nextWeaponPortrait", &T::nextWeaponPortrait, "the next weapon's icon")
        .Field("newUpgradeIconHolder", &T::newUpgradeIconHolder, "where the new weapon's small icon flies")
        .Field("newUpgradeIcon", &T::newUpgradeIcon, "the small icon")
        .Field("newUpgradeIconRTR", &T::newUpgradeIconRTR, "the small icon's mover")
        .Field("newUpgradeScreen", &T::newUpgradeScreen, "the screen presenting a new weapon")
        .Field("newUpgradeScreenLargeIcon", &T::newUpgradeScreenLargeIcon, "its large icon")
        .Field("newUpgradeScreenLargeIconRT", &T::newUpgradeScreenLargeIconRT, "the large icon's rect")
        .Field("newUpgradeScreenUpgradeName", &T::newUpgradeScreenUpgradeName, "the card's title")
        .Field("newUpgradeScreenUpgradeDescription", &T::newUpgradeScreenUpgradeDescription, "the card's description")
        .Field("nextUpgradeProgress", &T::nextUpgradeProgress, "the bar's percentage")
        .Field("newUpgradeScreenOkBTN", &T::newUpgradeScreenOkBTN, "closes the new-weapon screen")
        .Method("OnNewUpgradeOkClicked", &T::OnNewUpgradeOkClicked)
        .Method("UpdateNewlyUnlockedAwards", &T::UpdateNewlyUnlockedAwards);
}
