/*
 * Runs each currency's reward burst as a set of cooperating routines that share one
 * ConsumableAnimationData entry. Play looks up the entry and starts Playing, which takes icons
 * from the pool, starts one flight per icon, and then starts BarPulse and BarCount for the bar.
 * The routines talk through the entry's flags: a landing icon raises unitJustHitBar and BarPulse
 * consumes it, while isUnitAnimationPlaying keeps the pulse alive and tells CancelAnimation there
 * is something to stop. Awake has to build the dictionary first, and a bar has to be registered
 * through SetConsumableBar, or Play only calls its callback. The assigner component at the end
 * does that registration as bars are enabled and disabled.
 */
#include "meta/presentation/ConsumableAnimationHandler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "engine/ui/Screen.h"
#include "kit/progression/ProgressManager.h"
#include "meta/presentation/BurstIconAnimation.h"
#include "meta/presentation/DynamicCurrencyBarFetcher.h"
#include "meta/presentation/UiPlacement.h"

engine::Handle<ConsumableAnimationHandler> ConsumableAnimationHandler::Instance;

namespace {
// Must stay the same clock as the BurstClock::Real given to the icons, because the bar's count is
// timed by calculation to begin as the first icon lands.
double Now() { return engine::Time::RealtimeAsDouble(); }
engine::Vector3 Lerp3(engine::Vector3 a, engine::Vector3 b, float t) { return engine::Vector3::LerpUnclamped(a, b, t); }
// Packs the generation into the high 32 bits and the index into the low 32, so two ids that share
// an index but differ in generation get different keys. `rt` must not be null.
uint64_t UnitKey(engine::RectTransform* rt) {
    const engine::ObjectId id = rt->GetGameObject()->Id();
    return (static_cast<uint64_t>(id.generation) << 32) | id.index;
}
void SetScale(engine::RectTransform* rt, engine::Vector3 s) {
    if (rt) rt->SetLocalScale(s);
}
}  // namespace

// Indexes the entries by currency and resets their run-time state. The dictionary and the running
// routines hold the addresses of the vector's elements, so consumableAnimationData must not grow,
// shrink or be reordered after this.
void ConsumableAnimationHandler::Awake() {
    Instance = engine::Handle<ConsumableAnimationHandler>(this);
    consumableAnimationDataDictionary.clear();
    for (ConsumableAnimationData& data : consumableAnimationData) {
        data.runningUnitRoutinesDic.clear();
        data.heldVisualUnits.clear();
        // A negative value marks a cache as empty, so the first GetShowingUnitsRadius call
        // measures everything.
        data.cachedShowingUnitRadius = data.cachedShowingUnitRadiusPercentage = data.cachedShowingUnitRadiusDimension = -1;
        NorvoKit::ScriptableFloat* c = data.consumable.Get();
        if (!c) {
            engine::Log::Error("ConsumableAnimationHandler: an entry without a currency is left out.", GetGameObject());
            continue;
        }
        // emplace leaves an existing key alone, so the first entry for a currency wins. The
        // duplicate skips the pool initialization below and cannot be reached through GetData.
        if (!consumableAnimationDataDictionary.emplace(c, &data).second) {
            engine::Log::Error("ConsumableAnimationHandler: " + c->Name() + " has two entries; the second is left out.",
                               GetGameObject());
            continue;
        }
        data.iconsPool.Initialize();
    }
}

void ConsumableAnimationHandler::OnEnable() {
    sceneListener_ = engine::SceneManager::sceneLoaded.AddListener(this, &ConsumableAnimationHandler::OnSceneLoaded);
}

void ConsumableAnimationHandler::OnDisable() {
    engine::SceneManager::sceneLoaded.RemoveListener(sceneListener_);
    sceneListener_ = 0;
}

void ConsumableAnimationHandler::OnSceneLoaded(engine::Scene) {
    for (auto& [key, data] : consumableAnimationDataDictionary) CancelAnimation(*data);
}

ConsumableAnimationHandler::ConsumableAnimationData* ConsumableAnimationHandler::GetData(
    const NorvoKit::ScriptableFloat* consumable) const {
    auto it = consumableAnimationDataDictionary.find(consumable);
    return it == consumableAnimationDataDictionary.end() ? nullptr : it->second;
}

// Passing a null bar clears the target, after which Play finishes at once for this currency. The
// canvas's sorting order is sampled here and put back after a burst, so a bar should be registered
// while its canvas is at its resting order.
void ConsumableAnimationHandler::SetConsumableBar(ScriptableFloatUIText* bar, NorvoKit::ScriptableFloat* consumable) {
    ConsumableAnimationData* data = GetData(consumable);
    if (!data) return;
    data->consumableBar = engine::Handle<ScriptableFloatUIText>(bar);
    engine::Canvas* canvas = bar ? bar->GetGameObject()->GetComponent<engine::Canvas>() : nullptr;
    data->consumableBarCanvas = engine::Handle<engine::Canvas>(canvas);
    data->originalBarSortingOrder = canvas ? canvas->sortingOrder : 0;
}

ScriptableFloatUIText* ConsumableAnimationHandler::GetConsumableBar(NorvoKit::ScriptableFloat* consumable) const {
    ConsumableAnimationData* data = GetData(consumable);
    return data ? data->consumableBar.Get() : nullptr;
}

// Scales the gain by VisualsPer100Units and rounds up, then applies the limits. With 10 visuals
// per 100 units, a gain of 45 gives 4.5 and so 5 icons. The minimum is tested first, so a gain of
// zero still shows MinimumVisualUnits, and a maximum of 0 means no upper limit.
int ConsumableAnimationHandler::VisualUnitsCount(const QCasualGameKit::ConsumableIncreaseAnimationData& d, float addedUnits) {
    int n = static_cast<int>(std::ceil(addedUnits / 100.0f * static_cast<float>(d.VisualsPer100Units)));
    if (n < d.MinimumVisualUnits) n = d.MinimumVisualUnits;
    else if (d.MaximumVisualUnits > 0 && n > d.MaximumVisualUnits) n = d.MaximumVisualUnits;
    return n;
}

void ConsumableAnimationHandler::Play(NorvoKit::ScriptableFloat* consumable, float addedUnits,
                                      std::optional<engine::Vector2> spawnPos, std::function<void()> onAnimationFinished) {
    ConsumableAnimationData* data = GetData(consumable);
    if (!data || !data->consumableBar.Get()) {
        // The callback runs inside this call, before Play returns, so callers must be ready for it
        // immediately.
        if (onAnimationFinished) onAnimationFinished();
        return;
    }
    data->playingEnum = StartRoutine(Playing(data, addedUnits, spawnPos, std::move(onAnimationFinished)));
}

// Caches half the canvas's shorter side in world units, or half the screen's when there is no
// canvas, and multiplies it by the percentage, which is a fraction. A 1080 by 1920 canvas at scale
// 1 gives 540, and 0.25 of that is a radius of 135. A changed percentage is picked up by itself,
// but a changed canvas or screen size needs forceRefresh.
float ConsumableAnimationHandler::GetShowingUnitsRadius(ConsumableAnimationData& data, bool forceRefresh) {
    if (data.cachedShowingUnitRadiusDimension < 0 || forceRefresh) {
        float dimension = 0;
        if (engine::RectTransform* canvas = canvasRT.Get())
            dimension = std::min(canvas->Width(), canvas->Height()) * canvas->LossyScale().x;
        else
            dimension = static_cast<float>(std::min(engine::Screen::Width(), engine::Screen::Height()));
        data.cachedShowingUnitRadiusDimension = dimension / 2;
    }
    const float percentage = data.animationData.ShowingUnitsRadiusPercentage;
    if (data.cachedShowingUnitRadius < 0 || forceRefresh || std::abs(percentage - data.cachedShowingUnitRadiusPercentage) > 0.001f) {
        data.cachedShowingUnitRadius = percentage > 0.0001f ? percentage * data.cachedShowingUnitRadiusDimension : 0;
        data.cachedShowingUnitRadiusPercentage = percentage;
    }
    return data.cachedShowingUnitRadius;
}

// Runs one burst from start to finish. `a` refers to the entry's live settings rather than a copy,
// so overlapping runs of a currency read the same ones.
engine::Routine ConsumableAnimationHandler::Playing(ConsumableAnimationData* data, float addedUnits,
                                                    std::optional<engine::Vector2> spawnPos, std::function<void()> onFinished) {
    const QCasualGameKit::ConsumableIncreaseAnimationData& a = data->animationData;
    ScriptableFloatUIText* bar = data->consumableBar.Get();
    if (bar && !bar->IsStatic()) {
        // The value on show is remembered before the bar is fetched and put back at the end of the
        // frame, so the count starts from what the player last saw. The bar is looked up again
        // after the wait because it may be gone by then.
        const float shown = bar->GetDisplayedValue();
        if (DynamicCurrencyBarFetcher* bars = DynamicCurrencyBarFetcher::Instance.Get())
            bars->FetchBar(kControllerId, data->consumable.Get());
        co_await engine::EndOfFrame{};
        if ((bar = data->consumableBar.Get())) bar->ChangeDisplayedValue(shown);
    }
    if (engine::Canvas* canvas = data->consumableBarCanvas.Get()) {
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(kPlayingSortingOrder);
    }
    // ScatterBurstIcons reads the position from the settings, so it is stored there, and an empty
    // spawnPos clears the one left by an earlier call. Nothing suspends between here and the
    // scatter, so an overlapping run cannot swap in its own position. Keep waits out of this
    // stretch.
    data->animationData.ShowingUnitsCustomPosition = spawnPos;
    const int ticket = ++data->animationsPlayed;
    data->isUnitAnimationPlaying = true;

    const int n = VisualUnitsCount(a, addedUnits);
    std::vector<engine::Handle<engine::RectTransform>> units = data->iconsPool.RequestUnits(n, nullptr, true);
    // Recorded on the entry as well as in the local list, so that CancelAnimation can return the
    // icons to the pool when this routine is stopped before its own release loop.
    for (const auto& u : units) data->heldVisualUnits.push_back(u);
    const float r = GetShowingUnitsRadius(*data, false);
    presentation::ScatterBurstIcons(units, canvasRT.Get(), a, r, random_);
    const double start = Now();
    if (a.ShowingAnimationStartDelay > 0.0001f) co_await engine::WaitForSecondsRealtime(a.ShowingAnimationStartDelay);

    // For example, with AfterSelfShow, 5 icons 0.1 s apart, 0.3 s to show, 0.5 s before hiding and
    // 0.4 s of movement, the delay is 1.2 s and the spread 0.4 s, which makes a total of 1.6 s.
    const presentation::BurstCountTiming timing = presentation::CountTiming(a, n);
    const float countDelay = timing.delay, spread = timing.spread;
    const float total = countDelay + spread;

    // Sampled once for the whole burst, so the icons do not follow a bar that moves afterwards.
    std::optional<engine::Vector3> target;
    if (a.MoveToBar && bar)
        if (engine::RectTransform* icon = bar->GetIconRT()) target = presentation::PivotWorld(icon);

    // Far enough below zero that icon 0 sounds for any ordinary skip count. With
    // SingleUnitSoundSkips at 2, icons 0, 3 and 6 sound.
    int lastSounded = -9999;
    for (size_t i = 0; i < units.size(); ++i) {
        const int ii = static_cast<int>(i);
        const presentation::BurstIconRun run = presentation::IconRun(a, units[i], ii, n, target, lastSounded);
        engine::RectTransform* rt = units[i].Get();
        if (!rt) continue;
        const uint64_t key = UnitKey(rt);
        // A key still in the map belongs to an icon that already has a flight, and two routines
        // would fight over its scale and position.
        if (data->runningUnitRoutinesDic.count(key)) continue;
        data->runningUnitRoutinesDic[key] = {};
        // The flight keeps pointers to the settings and to unitJustHitBar, both inside the entry,
        // so the entry must outlive it. An icon destroyed on the way has no key to erase, and its
        // record stays until StopUnitAnimations clears the map.
        data->runningUnitRoutinesDic[key] = StartRoutine(presentation::AnimateBurstIcon(
            &data->animationData, run, presentation::BurstClock::Real, &data->unitJustHitBar,
            [data](engine::RectTransform* unit) {
                if (unit) data->runningUnitRoutinesDic.erase(UnitKey(unit));
            }));
    }

    // Has to come before the two starts below: it stops the previous run's count, which would
    // otherwise write to the same bar, and resets the text colour before BarPulse records it as
    // the original.
    StopBarAnimationAndResetIt(*data);
    StartRoutine(BarPulse(data, n));
    // Only a count that reaches its target clears isBarCountAnimationPlaying, so one stopped
    // midway leaves it set. The new count then gets a duration of 0 and jumps to the target after
    // its delay. Otherwise it lasts 0.25 s longer than the landings are spread.
    data->runningBarIncrementRoutine = StartRoutine(BarCount(data, countDelay, data->isBarCountAnimationPlaying ? 0 : spread + 0.25f));

    const double end = start + total;
    co_await engine::WaitUntil([end] { return Now() >= end; });

    // Returns only this run's icons, as an overlapping run may hold others. Each is taken off the
    // held list first, so a later cancel does not release it a second time.
    for (const auto& u : units) {
        auto it = std::find(data->heldVisualUnits.begin(), data->heldVisualUnits.end(), u);
        if (it != data->heldVisualUnits.end()) data->heldVisualUnits.erase(it);
        if (u.Get()) data->iconsPool.ReleaseUnit(u, true);
    }
    // If run 1 ends while run 2 is flying, the ticket is 1 and the counter 2, so the flag stays
    // set. Clearing it would let the pulse end early and make CancelAnimation return without doing
    // anything.
    if (ticket == data->animationsPlayed) data->isUnitAnimationPlaying = false;
    if (onFinished) onFinished();
}

// Beats the bar's icon and flashes its text until the burst is over and the last beat has played
// out. One beat rises for 0.25 s and falls for 0.25 s.
engine::Routine ConsumableAnimationHandler::BarPulse(ConsumableAnimationData* data, int iconCount) {
    const QCasualGameKit::ConsumableIncreaseAnimationData& a = data->animationData;
    data->isBarPulseAnimationPlaying = true;
    if (ScriptableFloatUIText* bar = data->consumableBar.Get())
        if (engine::Text* t = bar->GetAmountTXT()) data->barTXTOriginalColor = t->color;
    // Holds the first beat back until an icon lands. A burst without icons has no landing to wait
    // for and starts at once.
    if (iconCount > 0) co_await engine::WaitUntil([data] { return data->unitJustHitBar; });
    const double startTime = Now();
    double iconStart = startTime;
    constexpr double d = 0.25;
    while (true) {
        const double now = Now();
        if (!data->isUnitAnimationPlaying && now >= iconStart + 2 * d) {
            data->isBarPulseAnimationPlaying = false;
            co_return;
        }
        if (data->unitJustHitBar) {
            // A landing within the first 0.125 s of a beat is absorbed by it. A later one restarts
            // the beat at a tenth of its rise: a landing 0.2 s in moves iconStart to 0.025 s
            // before now, so p becomes 0.1.
            if (now > iconStart + 0.5 * d) iconStart = now - 0.1 * d;
            data->unitJustHitBar = false;
        }
        const float p = static_cast<float>((now - iconStart) / d);
        ScriptableFloatUIText* bar = data->consumableBar.Get();
        if (bar) {
            // A triangle over p: 0.4 and 1.6 both give 0.4, the peak is at 1, and the clamp keeps
            // the icon at its normal scale once p passes 2 until another icon lands.
            const float beat = std::clamp(p > 1 ? 2 - p : p, 0.0f, 1.0f);
            SetScale(bar->GetIconRT(), Lerp3({1, 1, 1}, a.BarUnitIconIncreaseScale, beat));
            // The rise is measured from the first beat, not the current one, so a restarted beat
            // does not drop the text back to its original colour. It fades only when a beat is
            // left to fall.
            const float flash = p > 1 ? 2 - p : static_cast<float>((now - startTime) / d);
            bar->SetTextColor(engine::Color::Lerp(data->barTXTOriginalColor, a.BarInreasingColor, flash));
        }
        co_await engine::NextFrame{};
    }
}

engine::Routine ConsumableAnimationHandler::BarCount(ConsumableAnimationData* data, float delay, float duration) {
    NorvoKit::ScriptableFloat* sf = data->consumable.Get();
    // Read before the delay, so changes to the saved number while the icons fly do not move this
    // count's target. `from` is read after the delay, so the count continues from whatever the bar
    // shows then.
    const float target = sf ? sf->GetValue() : 0;
    if (delay > 0.0001f) co_await engine::WaitForSecondsRealtime(delay);
    if (data->lastBarIncrementRoutine.IsValid()) StopRoutine(data->lastBarIncrementRoutine);
    data->lastBarIncrementRoutine = {};
    data->isBarCountAnimationPlaying = true;
    ScriptableFloatUIText* bar = data->consumableBar.Get();
    const float from = bar ? bar->GetDisplayedValue() : 0;
    const double start = Now();
    // A duration of 0 skips the loop, and with it the division by duration, leaving the exact
    // target to be set below.
    while (Now() < start + duration) {
        const float t = static_cast<float>((Now() - start) / duration);
        // Intermediate values are cut to whole numbers: a third of the way from 100 to 150 shows
        // 116.
        if ((bar = data->consumableBar.Get()))
            bar->ChangeDisplayedValue(static_cast<float>(engine::Mathf::Truncate(from + (target - from) * t)));
        co_await engine::NextFrame{};
    }
    if ((bar = data->consumableBar.Get())) bar->ChangeDisplayedValue(target);
    data->isBarCountAnimationPlaying = false;
    // Keeps the bar raised for a while after the count. A newer run that resets the bar during
    // this wait stops the routine here, so the bar is not lowered or given up under the newer
    // burst.
    if (delay > 0.0001f) co_await engine::WaitForSecondsRealtime(delay);
    if (engine::Canvas* canvas = data->consumableBarCanvas.Get()) {
        canvas->SetSortingOrder(data->originalBarSortingOrder);
        canvas->SetOverrideSorting(false);
    }
    if ((bar = data->consumableBar.Get()) && !bar->IsStatic())
        if (DynamicCurrencyBarFetcher* bars = DynamicCurrencyBarFetcher::Instance.Get())
            bars->AbandonBar(kControllerId, data->consumable.Get());
    data->runningBarIncrementRoutine = {};
}

// Releases the icons that are still alive and drops the dead handles. Clearing the flag also lets
// a pulse that has had its first landing finish by itself.
void ConsumableAnimationHandler::ClearHeldVisualUnits(ConsumableAnimationData& data) {
    for (const auto& u : data.heldVisualUnits)
        if (u.Get()) data.iconsPool.ReleaseUnit(u, true);
    data.heldVisualUnits.clear();
    data.isUnitAnimationPlaying = false;
}

void ConsumableAnimationHandler::StopMainRoutine(ConsumableAnimationData& data) {
    if (data.playingEnum.IsValid()) StopRoutine(data.playingEnum);
    data.playingEnum = {};
}

// A stopped flight never reaches the callback that erases its key, so the map is emptied here. A
// leftover key would keep that icon from being animated again.
void ConsumableAnimationHandler::StopUnitAnimations(ConsumableAnimationData& data) {
    for (auto& [key, routine] : data.runningUnitRoutinesDic)
        if (routine.IsValid()) StopRoutine(routine);
    data.runningUnitRoutinesDic.clear();
}

void ConsumableAnimationHandler::StopBarAnimationAndResetIt(ConsumableAnimationData& data) {
    data.isBarPulseAnimationPlaying = false;
    if (data.runningBarIncrementRoutine.IsValid()) StopRoutine(data.runningBarIncrementRoutine);
    data.runningBarIncrementRoutine = {};
    if (ScriptableFloatUIText* bar = data.consumableBar.Get()) {
        bar->ResetTextColor(false);
        SetScale(bar->GetIconRT(), {1, 1, 1});
    }
}

// Does nothing unless a burst is marked as playing. The main routine and the flights are stopped
// before the icons go back to the pool, so neither touches a released icon, and the bar is
// refreshed last, once no count can overwrite it. The stopped run's onFinished is not called.
void ConsumableAnimationHandler::CancelAnimation(ConsumableAnimationData& data) {
    if (!data.isUnitAnimationPlaying) return;
    if (engine::Canvas* canvas = data.consumableBarCanvas.Get()) {
        canvas->SetOverrideSorting(false);
        canvas->SetSortingOrder(data.originalBarSortingOrder);
    }
    StopMainRoutine(data);
    StopUnitAnimations(data);
    ClearHeldVisualUnits(data);
    StopBarAnimationAndResetIt(data);
    if (ScriptableFloatUIText* bar = data.consumableBar.Get()) bar->RefreshDisplayedValue();
}

void ConsumableAnimationHandlerBarAssigner::OnEnable() {
    ConsumableAnimationHandler* handler = ConsumableAnimationHandler::Instance.Get();
    ScriptableFloatUIText* bar = consumableBar.Get();
    if (!handler || !bar) return;
    NorvoKit::ScriptableFloat* currency = bar->GetScriptableFloat();
    // The condition covers only the remembering of the displaced bar. This bar becomes the target
    // below in either case.
    if (ScriptableFloatUIText* current = handler->GetConsumableBar(currency);
        current && (!assignInLevelsOnly || NorvoKit::ProgressManager::IsCurrentSceneALevel()))
        previousBar = engine::Handle<ScriptableFloatUIText>(current);
    handler->SetConsumableBar(bar, currency);
}

void ConsumableAnimationHandlerBarAssigner::OnDisable() {
    ConsumableAnimationHandler* handler = ConsumableAnimationHandler::Instance.Get();
    ScriptableFloatUIText* previous = previousBar.Get();
    // With no remembered bar, or one that has since been destroyed, the registration is left as it
    // is.
    if (handler && previous) handler->SetConsumableBar(previous, previous->GetScriptableFloat());
    previousBar = {};
}

ENGINE_REGISTER(NorvoKit::DynamicPool<engine::RectTransform>) {
    NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.RectTransform");
}

// Only the configured fields are registered. The bar, its canvas, the flags and the routine
// handles are run-time state, filled in by Awake, SetConsumableBar and the routines.
ENGINE_REGISTER(ConsumableAnimationHandler::ConsumableAnimationData) {
    using T = ConsumableAnimationHandler::ConsumableAnimationData;
    type.Name("ConsumableAnimationHandler.ConsumableAnimationData")
        .Field("animationData", &T::animationData, "the animation's settings")
        .Field("iconsPool", &T::iconsPool, "the icon units")
        .Field("consumable", &T::consumable, "the currency this entry animates");
}

ENGINE_REGISTER(ConsumableAnimationHandler) {
    using T = ConsumableAnimationHandler;
    // Ahead of the bars and screens that register with it or fetch from it when they wake.
    type.Name("ConsumableAnimationHandler")
        .Base<engine::Component>()
        .ExecutionOrder(-100)
        .Field("consumableAnimationData", &T::consumableAnimationData, "one entry per animated currency")
        .Field("canvasRT", &T::canvasRT, "the full-screen canvas the icons appear in");
}

ENGINE_REGISTER(ConsumableAnimationHandlerBarAssigner) {
    using T = ConsumableAnimationHandlerBarAssigner;
    type.Name("ConsumableAnimationHandlerBarAssigner")
        .Base<engine::Component>()
        .Field("assignInLevelsOnly", &T::assignInLevelsOnly, "remember the displaced bar only inside levels")
        .Field("consumableBar", &T::consumableBar, "the bar this registers");
}

ENGINE_REGISTER(ConsumableAnimationManager) { type.Name("ConsumableAnimationManager").Base<engine::Component>(); }
