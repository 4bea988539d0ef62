/*
 * Keeps each consumable's amount in the preferences store and treats the bar as a display that
 * follows it. `AddUnits` writes the new amount first and then starts a burst, so the bar count can
 * read its target from the store. A burst is one main routine that places the icons, starts a
 * routine per icon, a bar count and, if none is running, a bar pulse, and finally returns the
 * icons to the pool. These routines share flags on the animation object, chiefly `unitJustHitBar`.
 * `Awake` must run before any lookup, since it fills the id map and gives the animations their
 * host.
 */
#include "meta/areas/Consumables.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "engine/ui/Screen.h"
#include "meta/presentation/BurstIconAnimation.h"
#include "meta/presentation/ConsumableAnimationHandler.h"
#include "meta/presentation/UiPlacement.h"

namespace QCasualGameKit {

namespace {
double Now() { return engine::Time::TimeAsDouble(); }
void SetScale(engine::RectTransform* rt, engine::Vector3 s) {
    if (rt) rt->SetLocalScale(s);
}
// Unclamped, so the caller keeps `t` in 0..1; `BarPulse` clamps its beat before passing it.
engine::Vector3 Lerp3(engine::Vector3 a, engine::Vector3 b, float t) { return engine::Vector3::LerpUnclamped(a, b, t); }
}  // namespace

// ---- ConsumableBar ----

void ConsumableBar::SetAmount(float amount) {
    curAmount = amount;
    if (engine::Text* t = amountTXT.Get()) t->SetText(engine::Format("{0}", amount));
}

// ---- Consumable ----

float Consumable::Units() const {
    // There is no cached copy: the amount is read from the store on each call, so whatever was
    // written last is what every caller sees. Without data there is no key, and the amount counts
    // as 0.
    ConsumableData* d = Data.Get();
    if (!d) return 0;
    return engine::PlayerPrefs::GetFloat(Key(d->ID), d->StartingValue);
}

// Writes the value as given, with no cap and no lower limit; `AddUnits` and `DeductUnits` check
// theirs before calling. It can be const because the amount lives in the store, not in this
// object.
void Consumable::SetUnits(float units) const {
    if (ConsumableData* d = Data.Get()) engine::PlayerPrefs::SetFloat(Key(d->ID), units);
}

// ---- ConsumableAnimation ----

std::vector<engine::Handle<engine::RectTransform>> ConsumableAnimation::GetAndClearHeldVisualUnits() {
    std::vector<engine::Handle<engine::RectTransform>> copy = heldVisualUnits;
    heldVisualUnits.clear();
    // Clearing the flag goes with giving up the icons: from here the burst owns none, and the next
    // `Playing` sets the flag again.
    isUnitAnimationPlaying = false;
    return copy;
}

// A stopped main routine never reaches its last steps, which release the icons and clear the
// playing flag. Take the icons with `GetAndClearHeldVisualUnits` first, or they stay out of the
// pool.
void ConsumableAnimation::StopMainRoutine() {
    if (engine::Component* host = player.Get(); host && playingEnum.IsValid()) host->StopRoutine(playingEnum);
    playingEnum = {};
}

// Halts the icons' flights but does not release the icons; the burst that takes them over scatters
// them again. The handle list is emptied even when the host is gone.
void ConsumableAnimation::StopUnitAnimations() {
    if (engine::Component* host = player.Get())
        for (engine::RoutineHandle h : runningUnitRoutines) host->StopRoutine(h);
    runningUnitRoutines.clear();
}

// Covers the pulse only; the count routines are kept in separate handles and go on. The text
// colour and icon scale are put back by hand, because a stopped `BarPulse` does not get to its own
// restoring lines.
void ConsumableAnimation::StopBarAnimationAndResetIt() {
    isBarPulseAnimationPlaying = false;
    if (engine::Component* host = player.Get()) {
        for (engine::RoutineHandle h : runningBarRoutines) host->StopRoutine(h);
        runningBarRoutines.clear();
    }
    // Null until a first burst has got as far as starting its bar routines, so there is nothing to
    // restore before that.
    if (lastConsumable)
        if (ConsumableBar* bar = lastConsumable->Bar.Get()) {
            if (engine::Text* t = bar->AmountTXT()) t->color = barTXTOriginalColor;
            SetScale(bar->IconRectTransform(), {1, 1, 1});
        }
}

// ---- ConsumableIncreaseAnimation ----

float ConsumableIncreaseAnimation::GetShowingUnitsRadius(const ConsumableIncreaseAnimationData& data, bool forceRefresh) {
    // A negative cache value means not computed yet. Afterwards the half dimension is kept, so a
    // changed canvas size is picked up only with `forceRefresh`, while a changed percentage is
    // noticed by the second test below.
    if (cachedShowingUnitRadiusDimension < 0 || forceRefresh) {
        float dimension = 0;
        // The canvas size is multiplied by its world scale because the icons are placed in world
        // units. A canvas of 1080 by 1920 at scale 1 gives 1080, halved to 540; a percentage of
        // 0.5 then gives a radius of 270.
        if (engine::RectTransform* canvas = canvasRT.Get())
            dimension = std::min(canvas->Width(), canvas->Height()) * canvas->LossyScale().x;
        else
            dimension = static_cast<float>(std::min(engine::Screen::Width(), engine::Screen::Height()));
        cachedShowingUnitRadiusDimension = dimension / 2;
    }
    const float percentage = data.ShowingUnitsRadiusPercentage;
    if (cachedShowingUnitRadius < 0 || forceRefresh || std::abs(percentage - cachedShowingUnitRadiusPercentage) > 0.001f) {
        cachedShowingUnitRadius = percentage > 0.0001f ? percentage * cachedShowingUnitRadiusDimension : 0;
        cachedShowingUnitRadiusPercentage = percentage;
    }
    return cachedShowingUnitRadius;
}

void ConsumableIncreaseAnimation::Play(const ConsumableIncreaseAnimationData& data, Consumable* consumable, float addedUnits,
                                       std::vector<engine::Handle<engine::RectTransform>> alreadyHeld) {
    engine::Component* host = player.Get();
    if (!host || !consumable) return;
    // Holds the newest main routine only. When bursts overlap, `StopMainRoutine` therefore reaches
    // the latest one and the earlier ones run to their end.
    playingEnum = host->StartRoutine(Playing(data, consumable, addedUnits, std::move(alreadyHeld)));
}

// The animation data is taken by value: the routine outlives the call that started it, and a
// reference could dangle or change halfway through. `consumable` stays a plain pointer, so the
// manager's list must not be resized while a burst runs.
engine::Routine ConsumableIncreaseAnimation::Playing(ConsumableIncreaseAnimationData a, Consumable* consumable, float addedUnits,
                                                     std::vector<engine::Handle<engine::RectTransform>> held) {
    engine::Component* host = player.Get();
    // Numbers this burst, so that at its end it can tell whether a later one has started since.
    const int ticket = ++animationsPlayed;
    isUnitAnimationPlaying = true;
    const int n = ConsumableAnimationHandler::VisualUnitsCount(a, addedUnits);

    // The icons: taken-over ones first (their surplus back to the pool), then new ones.
    std::vector<engine::Handle<engine::RectTransform>> units;
    // With 8 icons taken over and 5 needed, the last 3 go back to the pool; with 3 taken over and
    // 5 needed, the pool is asked for 2 more.
    for (size_t i = 0; i < held.size(); ++i) {
        if (static_cast<int>(i) < n) units.push_back(held[i]);
        else if (held[i].Get()) consumable->AnimationUnitsPool.ReleaseUnit(held[i], true);
    }
    if (static_cast<int>(units.size()) < n)
        for (auto& u : consumable->AnimationUnitsPool.RequestUnits(n - static_cast<int>(units.size()), nullptr, true)) units.push_back(u);
    // Listing the icons here is what lets a later burst take them over while this one is still
    // waiting.
    for (const auto& u : units) heldVisualUnits.push_back(u);
    // The canvas is found from the root above the first icon and then remembered. This has to come
    // before the radius is computed, which otherwise falls back to the screen size.
    if (!canvasRT && !units.empty())
        if (engine::RectTransform* first = units.front().Get())
            if (auto* root = first->GetTransform()->Root()->GetGameObject()->GetComponent<engine::RectTransform>())
                canvasRT = engine::Handle<engine::RectTransform>(root);

    const float r = GetShowingUnitsRadius(a, false);
    presentation::ScatterBurstIcons(units, canvasRT.Get(), a, r, random_);
    // Taken before the start delay, so the wait that ends the burst counts from the moment the
    // icons were placed.
    const double start = Now();
    if (a.ShowingAnimationStartDelay > 0.0001f) co_await engine::WaitForSeconds(a.ShowingAnimationStartDelay);

    const presentation::BurstCountTiming timing = presentation::CountTiming(a, n);
    const float countDelay = timing.delay, spread = timing.spread;
    const float total = countDelay + spread;

    // Stays empty when the data does not ask for a flight, or when the bar or its icon is missing.
    std::optional<engine::Vector3> target;
    if (a.MoveToBar)
        if (ConsumableBar* bar = consumable->Bar.Get())
            if (engine::RectTransform* icon = bar->IconRectTransform()) target = presentation::PivotWorld(icon);

    int lastSounded = -9999;
    for (size_t i = 0; i < units.size(); ++i) {
        const int ii = static_cast<int>(i);
        const presentation::BurstIconRun run = presentation::IconRun(a, units[i], ii, n, target, lastSounded);
        // Each icon routine gets the address of `unitJustHitBar`, which is how the landing of an
        // icon reaches `BarPulse`. The flag is a member, so this animation object must not move or
        // be destroyed while icons fly.
        if (host)
            runningUnitRoutines.push_back(
                host->StartRoutine(presentation::AnimateBurstIcon(a, run, presentation::BurstClock::Game, &unitJustHitBar)));
    }
    // One pulse serves overlapping bursts: if it is already running, the new icons keep it going
    // through the shared flags. Otherwise the bar is reset before the pulse starts, so `BarPulse`
    // records the resting text colour and not a tinted one.
    if (!isBarPulseAnimationPlaying && host) {
        StopBarAnimationAndResetIt();
        runningBarRoutines.push_back(host->StartRoutine(BarPulse(a, consumable, n)));
    }
    if (host) {
        const engine::RoutineHandle previous = runningBarIncrementRoutines;
        // If a count is already running, the duration is 0 and the new count jumps straight to its
        // target after the delay instead of counting up a second time.
        runningBarIncrementRoutines = host->StartRoutine(BarCount(consumable, countDelay, isBarCountAnimationPlaying ? 0 : spread + 0.25f, previous));
    }
    lastConsumable = consumable;

    co_await engine::WaitUntil([end = start + total] { return Now() >= end; });
    for (const auto& u : units) {
        auto it = std::find(heldVisualUnits.begin(), heldVisualUnits.end(), u);
        if (it == heldVisualUnits.end()) continue;  // taken over by a later burst
        heldVisualUnits.erase(it);
        // An icon destroyed meanwhile is only dropped from the list, not handed to the pool.
        if (u.Get()) consumable->AnimationUnitsPool.ReleaseUnit(u, true);
    }
    // Only the newest burst may clear the flag. If burst 1 ends while burst 2 is flying, the
    // ticket is 1 and the counter 2, so the flag stays set and the pulse goes on.
    if (ticket == animationsPlayed) isUnitAnimationPlaying = false;
}

engine::Routine ConsumableIncreaseAnimation::BarPulse(ConsumableIncreaseAnimationData a, Consumable* consumable, int iconCount) {
    isBarPulseAnimationPlaying = true;
    if (ConsumableBar* bar = consumable->Bar.Get())
        if (engine::Text* t = bar->AmountTXT()) barTXTOriginalColor = t->color;
    // With no icons, nothing would raise the flag and the wait would not end, so the pulse starts
    // at once.
    if (iconCount > 0) co_await engine::WaitUntil([this] { return unitJustHitBar; });
    const double startTime = Now();
    double iconStart = startTime;
    // Half a beat in seconds: the icon grows for 0.25 and shrinks for 0.25.
    constexpr double d = 0.25;
    while (true) {
        const double now = Now();
        // Ends only when the burst is over and the last beat has had its full 0.5 seconds, so the
        // icon is not cut off while enlarged.
        if (!isUnitAnimationPlaying && now >= iconStart + 2 * d) break;
        if (unitJustHitBar) {
            // A hit in the first 0.125 seconds of a beat is absorbed by it; a later one restarts
            // the beat slightly advanced. With a beat begun at 10.0, a hit at 10.1 changes
            // nothing, while a hit at 10.2 moves the start to 10.175, which makes `p` 0.1.
            if (now > iconStart + 0.5 * d) iconStart = now - 0.1 * d;
            unitJustHitBar = false;
        }
        const float p = static_cast<float>((now - iconStart) / d);
        // The bar is fetched anew each frame, as it may be destroyed between two frames.
        if (ConsumableBar* bar = consumable->Bar.Get()) {
            // Rises from 0 to 1 and falls back: `p` of 0.4 gives 0.4, and 1.6 gives 0.4 again.
            // Past 2, while waiting for the next hit, the clamp holds the icon at its normal size.
            const float beat = std::clamp(p > 1 ? 2 - p : p, 0.0f, 1.0f);
            SetScale(bar->IconRectTransform(), Lerp3({1, 1, 1}, a.BarUnitIconIncreaseScale, beat));
            // The rising half is timed from the start of the whole pulse, not of the beat, so the
            // colour does not fade in again each time a hit restarts the beat.
            const float flash = p > 1 ? 2 - p : static_cast<float>((now - startTime) / d);
            if (engine::Text* t = bar->AmountTXT()) t->color = engine::Color::Lerp(barTXTOriginalColor, a.BarInreasingColor, flash);
        }
        co_await engine::NextFrame{};
    }
    isBarPulseAnimationPlaying = false;
    if (ConsumableBar* bar = consumable->Bar.Get()) {
        if (engine::Text* t = bar->AmountTXT()) t->color = barTXTOriginalColor;
        SetScale(bar->IconRectTransform(), {1, 1, 1});
    }
}

engine::Routine ConsumableIncreaseAnimation::BarCount(Consumable* consumable, float delay, float duration, engine::RoutineHandle previous) {
    // Read from the store, which already holds the added units. Reading it before the delay fixes
    // the target for this count.
    const float target = consumable->Units();
    if (delay > 0.0001f) co_await engine::WaitForSeconds(delay);
    if (engine::Component* host = player.Get(); host && lastBarIncrementRoutines.IsValid()) host->StopRoutine(lastBarIncrementRoutines);
    lastBarIncrementRoutines = previous;
    isBarCountAnimationPlaying = true;
    ConsumableBar* bar = consumable->Bar.Get();
    // Read after the delay, so the count starts from whatever the bar shows at that moment.
    const float from = bar ? bar->Amount() : 0;
    const double start = Now();
    // A duration of 0 skips the loop, so the division by it is not reached. Counting from 100 to
    // 200, a `t` of 0.255 gives 125.5, shown as 125.
    while (Now() < start + duration) {
        const float t = static_cast<float>((Now() - start) / duration);
        if ((bar = consumable->Bar.Get())) bar->SetAmount(static_cast<float>(engine::Mathf::Truncate(from + (target - from) * t)));
        co_await engine::NextFrame{};
    }
    // Sets the exact target, including a fraction that the loop would have cut off.
    if ((bar = consumable->Bar.Get())) bar->SetAmount(target);
    isBarCountAnimationPlaying = false;
}

// ---- ConsumableAnimator ----

void ConsumableAnimator::PlayIncrease(const ConsumableIncreaseAnimationData& data, Consumable* consumable, float units, bool reuseUnits) {
    std::vector<engine::Handle<engine::RectTransform>> taken;
    // The icons are taken before the routines are stopped, because the stopped main routine no
    // longer returns them. Without `reuseUnits` the earlier burst plays on beside the new one,
    // which draws its icons from the pool.
    if (increaseAnimation.IsUnitAnimationPlaying() && reuseUnits) {
        taken = increaseAnimation.GetAndClearHeldVisualUnits();
        increaseAnimation.StopMainRoutine();
        increaseAnimation.StopUnitAnimations();
    }
    increaseAnimation.Play(data, consumable, units, std::move(taken));
}

// ---- ConsumablesManager ----

engine::Handle<ConsumablesManager> ConsumablesManager::Instance;

void ConsumablesManager::Awake() {
    Instance = engine::Handle<ConsumablesManager>(this);
    consumablesDict.clear();
    for (Consumable& c : consumables) {
        ConsumableData* d = c.Data.Get();
        if (!d) {
            engine::Log::Error("ConsumablesManager: a consumable without data is left out", this);
            continue;
        }
        // The map points into the `consumables` vector, so adding or removing entries after this
        // leaves the pointers dangling. If two entries share an id, the later one is found.
        // Entries without data never get in, and `AddUnits` relies on that when it reads the cap.
        consumablesDict[d->ID] = &c;
        c.AnimationUnitsPool.Initialize();
        c.Animator.Initialize(this);
        // Shows the stored amount at once, without animation.
        if (ConsumableBar* bar = c.Bar.Get()) bar->SetAmount(c.Units());
    }
}

void ConsumablesManager::Start() {
    for (Consumable& c : consumables) c.Animator.Initialize(this);
}

Consumable* ConsumablesManager::Find(const std::string& consumableID) {
    auto it = consumablesDict.find(consumableID);
    if (it != consumablesDict.end()) return it->second;
    engine::Log::Error(engine::Format("There's no consumable with the given id ({0})", consumableID), this);
    return nullptr;
}

void ConsumablesManager::AddUnits(const std::string& consumableID, float units, const ConsumableIncreaseAnimationData* animation,
                                  bool disableAnimation, bool hidden) {
    Consumable* c = Find(consumableID);
    if (!c) return;
    const ConsumableData* d = c->Data.Get();
    float next = c->Units() + units;
    if (d->IsCapped && next > d->MaximumAmount) {
        // The units are cut to what really fits, so the burst matches the gain: 950 plus 100 under
        // a cap of 1000 overshoots by 50, leaving 50 units to animate and 1000 to store.
        units -= next - d->MaximumAmount;
        next = d->MaximumAmount;
    }
    // Stored before anything is shown, so an interrupted burst loses no units and `BarCount` finds
    // its target.
    c->SetUnits(next);
    // The bar keeps its old number until the next visible change.
    if (hidden) return;
    if (disableAnimation) {
        if (ConsumableBar* bar = c->Bar.Get()) bar->SetAmount(next);
        return;
    }
    c->Animator.PlayIncrease(animation ? *animation : c->DefaultIncreaseAnimationData, c, units, c->ReusePreviousUnits);
}

bool ConsumablesManager::DeductUnits(const std::string& consumableID, float units, bool displayOutOfUnitsUIEG, bool hidden) {
    Consumable* c = Find(consumableID);
    if (!c) return false;
    const float next = c->Units() - units;
    // Spending the exact balance is allowed: 50 minus 50 gives 0 and succeeds. A negative result
    // leaves the stored amount untouched.
    if (next >= 0) {
        c->SetUnits(next);
        if (!hidden)
            if (ConsumableBar* bar = c->Bar.Get()) bar->SetAmount(next);
        return true;
    }
    if (displayOutOfUnitsUIEG) {
        // The consumable's own panel comes first and the manager's default is the fallback.
        // `hidden` has no effect on this; it concerns the bar alone.
        engine::UIElementGroup* panel = c->OutOfUnitsUIEGOverride.Get();
        if (!panel) panel = defaultOutOfUnitsUIEG.Get();
        if (panel) panel->Show(false);
    }
    return false;
}

// Replaces the amount without applying the cap, which only `AddUnits` looks at.
void ConsumablesManager::SetConsumableUnits(const std::string& consumableID, float units, bool hidden) {
    Consumable* c = Find(consumableID);
    if (!c) return;
    c->SetUnits(units);
    if (!hidden)
        if (ConsumableBar* bar = c->Bar.Get()) bar->SetAmount(units);
}

float ConsumablesManager::GetConsumableUnits(const std::string& consumableID) {
    Consumable* c = Find(consumableID);
    return c ? c->Units() : -1;
}

// ---- ConsumablesDemo ----

void ConsumablesDemo::AddCoins() {
    ConsumablesManager* m = ConsumablesManager::Instance.Get();
    if (!m) return;
    if (engine::Transform* p = coinStartPoint.Get()) {
        // Read on each press, so the burst follows a start point that has moved. The data is
        // copied when the burst starts, so changing it here does not disturb one already playing.
        const engine::Vector3 at = p->Position();
        coinIncreaseAnim.ShowingUnitsCustomPosition = engine::Vector2{at.x, at.y};
    }
    m->AddUnits("coins", coinsToAdd, &coinIncreaseAnim, false, false);
}

void ConsumablesDemo::DeductCoins() {
    if (ConsumablesManager* m = ConsumablesManager::Instance.Get()) m->DeductUnits("coins", coinsToDeduct, true, false);
}

}  // namespace QCasualGameKit

ENGINE_REGISTER(QCasualGameKit::ConsumableData) {
    using T = QCasualGameKit::ConsumableData;
    type.Name("QCasualGameKit.ConsumableData")
        .Base<engine::Asset>()
        .Field("ID", &T::ID, "the key part: CONSUMABLE_<ID>_UNITS")
        .Field("DisplayName", &T::DisplayName)
        .Field("Icon", &T::Icon, "sprite name")
        .Field("StartingValue", &T::StartingValue, "the value before anything is stored")
        .Field("IsRechargeable", &T::IsRechargeable, "read by nothing")
        .Field("ChargingDuration", &T::ChargingDuration, "read by nothing")
        .Field("ChargeAmount", &T::ChargeAmount, "read by nothing")
        .Field("IsCapped", &T::IsCapped)
        .Field("MaximumAmount", &T::MaximumAmount, "the cap");
}

ENGINE_REGISTER(QCasualGameKit::ConsumableBar) {
    using T = QCasualGameKit::ConsumableBar;
    type.Name("QCasualGameKit.ConsumableBar")
        .Base<engine::Component>()
        .Field("amountTXT", &T::amountTXT, "the amount text")
        .Field("iconRT", &T::iconRT, "the icon the burst flies to");
}

// `Animator` is not registered: it holds running state only and gets its host in `Awake`.
ENGINE_REGISTER(QCasualGameKit::Consumable) {
    using T = QCasualGameKit::Consumable;
    type.Name("QCasualGameKit.ConsumablesManager.Consumable")
        .Field("Data", &T::Data)
        .Field("Bar", &T::Bar)
        .Field("DefaultIncreaseAnimationData", &T::DefaultIncreaseAnimationData)
        .Field("AnimationUnitsPool", &T::AnimationUnitsPool, "the burst's icons")
        .Field("ReusePreviousUnits", &T::ReusePreviousUnits, "a second burst takes over the icons of one still playing")
        .Field("OutOfUnitsUIEGOverride", &T::OutOfUnitsUIEGOverride, "shown instead of the default when a deduction fails");
}

// The id map is left out because `Awake` rebuilds it from the list.
ENGINE_REGISTER(QCasualGameKit::ConsumablesManager) {
    using T = QCasualGameKit::ConsumablesManager;
    type.Name("QCasualGameKit.ConsumablesManager")
        .Base<engine::Component>()
        .Field("consumables", &T::consumables)
        .Field("defaultOutOfUnitsUIEG", &T::defaultOutOfUnitsUIEG, "shown when a deduction fails");
}

ENGINE_REGISTER(QCasualGameKit::ConsumablesDemo) {
    using T = QCasualGameKit::ConsumablesDemo;
    type.Name("QCasualGameKit.ConsumablesDemo")
        .Base<engine::Component>()
        .Field("coinsToAdd", &T::coinsToAdd)
        .Field("coinsToDeduct", &T::coinsToDeduct)
        .Field("coinStartPoint", &T::coinStartPoint, "where the burst starts")
        .Field("coinIncreaseAnim", &T::coinIncreaseAnim)
        .Method("AddCoins", &T::AddCoins)
        .Method("DeductCoins", &T::DeductCoins);
}
