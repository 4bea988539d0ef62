/*
 * Shows each secondary weapon's cooldown and firing in a row of pooled slots. At Awake the handler
 * finds the weapons in the world, requests a slot for each that wants one, gives it its weapon and
 * then starts it listening. From then on the weapon's events drive the slot: a started timer runs
 * a countdown routine, a hold cancels it, and an activation plays a pulse. The slot remembers the
 * weapon it subscribed to apart from the weapon it displays, so subscriptions can be moved when
 * the two differ.
 */
#include "secondary/framework/SecondaryWeaponSlot.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"

void SecondaryWeaponSlot::Awake() {
    // Gives the pulse image the icon's sprite, so the two match even before SetData supplies the
    // weapon's own.
    if (engine::UiImage* pulse = pulseIcon.Get())
        if (engine::UiImage* i = icon.Get()) pulse->sprite = i->sprite;
    layoutElement = engine::Handle<engine::LayoutElement>(GetComponent<engine::LayoutElement>());
}

// A slot enabled before it has a weapon does nothing here, and Init subscribes it later; one
// enabled again subscribes anew after OnDisable dropped its listeners. Listen ignores a repeat, so
// both paths may run.
void SecondaryWeaponSlot::OnEnable() {
    if (secondaryWeapon) Listen();
}

void SecondaryWeaponSlot::OnDisable() { StopListening(); }

void SecondaryWeaponSlot::SetData(SecondaryWeapon* weapon) {
    secondaryWeapon = engine::Handle<SecondaryWeapon>(weapon);
    // A null weapon clears the handle but leaves the sprites as they were. Subscriptions do not
    // move in this method; that waits for Init or the next OnEnable.
    if (!weapon) return;
    const std::string sprite = weapon->GetSlotIcon();
    if (engine::UiImage* i = icon.Get()) i->sprite = sprite;
    if (engine::UiImage* pulse = pulseIcon.Get()) pulse->sprite = sprite;
}

void SecondaryWeaponSlot::Init() {
    if (secondaryWeapon) Listen();
}

void SecondaryWeaponSlot::Listen() {
    SecondaryWeapon* weapon = secondaryWeapon.Get();
    // Being subscribed to this same weapon already ends the call, so each event reaches the slot
    // once. For a different weapon the old listeners are removed first, before their ids are
    // overwritten.
    if (!weapon || listened_.Get() == weapon) return;
    StopListening();
    listened_ = secondaryWeapon;
    unlockedId_ = weapon->OnUnlocked.AddListener([this] { OnUnlocked(); });
    timerId_ = weapon->OnTimerStarted.AddListener([this] { StartTimer(); });
    holdId_ = weapon->OnHold.AddListener([this] { OnHold(); });
    activatedId_ = weapon->OnActivated.AddListener([this] { OnActivated(); });
}

void SecondaryWeaponSlot::StopListening() {
    // Works from the remembered weapon, because SetData may already have pointed the slot at
    // another one to which these ids do not belong.
    if (SecondaryWeapon* weapon = listened_.Get()) {
        weapon->OnUnlocked.RemoveListener(unlockedId_);
        weapon->OnTimerStarted.RemoveListener(timerId_);
        weapon->OnHold.RemoveListener(holdId_);
        weapon->OnActivated.RemoveListener(activatedId_);
    }
    listened_.Reset();
}

void SecondaryWeaponSlot::OnUnlocked() {
    // Moving to the end of the siblings makes the row follow the order in which weapons unlock.
    GetTransform()->SetAsLastSibling();
    ShowSlot();
}

void SecondaryWeaponSlot::ShowSlot() {
    // The slot rejoins the row's layout before its group is shown; HideSlot takes it out again, so
    // a hidden slot holds no place.
    if (engine::LayoutElement* e = layoutElement.Get()) e->ignoreLayout = false;
    if (engine::UIElementGroup* g = uieg.Get()) g->Show(false);
}

void SecondaryWeaponSlot::HideSlot() {
    if (engine::LayoutElement* e = layoutElement.Get()) e->ignoreLayout = true;
    if (engine::UIElementGroup* g = uieg.Get()) g->Hide(false);
}

bool SecondaryWeaponSlot::IsShown() const {
    const engine::UIElementGroup* g = uieg.Get();
    return g && g->IsVisible();
}

void SecondaryWeaponSlot::StartTimer() {
    SecondaryWeapon* weapon = secondaryWeapon.Get();
    if (!weapon) return;
    // Read before the routine starts, as Timing divides by it to fill the loader.
    timerMax = weapon->GetTimerValue();
    // A countdown still running is stopped first, or two routines would write the same text and
    // loader.
    if (timerEnum.IsValid()) StopRoutine(timerEnum);
    timerEnum = StartRoutine(Timing());
}

// Texts for 0 to 599 are formatted once and kept, indexed by second; other numbers share one
// scratch string. Use the returned reference before the next call, which may resize the store or
// overwrite the scratch.
const std::string& SecondaryWeaponSlot::CounterText(int seconds) {
    // "{0:0}" rounds half away from zero, as `seconds` was taken, so the whole second formats alike.
    static constexpr int kKept = 600;
    if (seconds < 0 || seconds >= kKept) {
        counterScratch_ = engine::Format("{0:0}", static_cast<float>(seconds));
        return counterScratch_;
    }
    // Asking for 12 first grows the store to 13 entries and leaves 0 to 11 empty; an empty entry
    // means that its text has not been formatted yet.
    if (counterTexts_.size() <= static_cast<size_t>(seconds)) counterTexts_.resize(static_cast<size_t>(seconds) + 1);
    std::string& text = counterTexts_[static_cast<size_t>(seconds)];
    if (text.empty()) text = engine::Format("{0:0}", static_cast<float>(seconds));
    return text;
}

engine::Routine SecondaryWeaponSlot::Timing() {
    SetTimerVisibility(true);
    // No count of zero or more equals -1, so the first pass writes the text even if the last
    // countdown ended on the same number.
    shownSeconds_ = -1;
    SecondaryWeapon* weapon = secondaryWeapon.Get();
    float remaining = weapon ? weapon->GetRemainingTime() : 0.0f;
    while (remaining > 0) {
        // Resolved again on each pass, since the weapon may have gone while the routine waited for
        // the next frame.
        weapon = secondaryWeapon.Get();
        if (!weapon) break;
        // The time is read from the weapon instead of being counted down here, so the display
        // cannot drift from it. Both 3.4 and 2.6 show as 3.
        remaining = weapon->GetRemainingTime();
        // Whole seconds, rounded for display; the text is rebuilt only when the number changes.
        const int seconds = static_cast<int>(std::round(remaining));
        if (seconds != shownSeconds_) {
            shownSeconds_ = seconds;
            if (engine::Text* t = counterTxt.Get()) t->SetText(CounterText(seconds));
        }
        // With 3 of 12 seconds left the loader is a quarter full; a timer length of zero gives an
        // empty loader instead of a division by zero.
        if (engine::UiImage* l = loader.Get()) l->fillAmount = timerMax > 0 ? remaining / timerMax : 0.0f;
        co_await engine::NextFrame{};
    }
    // Clears the handle at the natural end, so that later calls do not try to stop a finished
    // routine.
    timerEnum = {};
    SetTimerVisibility(false);
}

void SecondaryWeaponSlot::OnHold() {
    // Stopping the routine skips its closing lines, so the hiding and the clearing of the handle
    // are done here too.
    SetTimerVisibility(false);
    if (timerEnum.IsValid()) {
        StopRoutine(timerEnum);
        timerEnum = {};
    }
}

void SecondaryWeaponSlot::OnActivated() {
    // A pulse cut short leaves its image at a partial scale; the new one starts again from normal
    // size.
    if (pulseEnum.IsValid()) StopRoutine(pulseEnum);
    pulseEnum = StartRoutine(Pulsing(kPulseDuration));
    SecondaryWeapon* weapon = secondaryWeapon.Get();
    if (weapon && !weapon->IsOnHold()) {
        SetIconFade(true);
        SetTimerVisibility(false);
    }
}

engine::Routine SecondaryWeaponSlot::Pulsing(float duration) {
    engine::UiImage* pulse = pulseIcon.Get();
    if (!pulse) co_return;
    engine::GameObject* object = pulse->GetGameObject();
    object->SetActive(true);
    // The first half grows the image and the second shrinks it. With a kPulseScale of 1.5, the
    // scale is 1.25 midway through the first half, 1.5 at the turn and 1.25 midway through the
    // second. A zero duration runs neither loop, so nothing is divided by zero.
    const float half = duration / 2;
    for (float t = 0; t < half; t += engine::Time::DeltaTime()) {
        if (engine::UiImage* p = pulseIcon.Get()) p->GetTransform()->SetLocalScale(engine::Vector3::One() * (1 + (kPulseScale - 1) * t / half));
        co_await engine::NextFrame{};
    }
    for (float t = 0; t < half; t += engine::Time::DeltaTime()) {
        if (engine::UiImage* p = pulseIcon.Get()) p->GetTransform()->SetLocalScale(engine::Vector3::One() * (kPulseScale - (kPulseScale - 1) * t / half));
        co_await engine::NextFrame{};
    }
    if (engine::UiImage* p = pulseIcon.Get()) {
        // The last loop ends a little short of normal size, as its time stays below the half, so
        // the scale is set exactly before the image is switched off.
        p->GetTransform()->SetLocalScale(engine::Vector3::One());
        p->GetGameObject()->SetActive(false);
    }
    pulseEnum = {};
}

void SecondaryWeaponSlot::SetTimerVisibility(bool state) {
    if (engine::Text* t = counterTxt.Get()) t->GetGameObject()->SetActive(state);
    if (engine::UiImage* l = loader.Get()) l->GetGameObject()->SetActive(state);
}

// True gives the bright look, plain white; false gives an opaque half grey.
void SecondaryWeaponSlot::SetIconFade(bool state) {
    if (engine::UiImage* i = icon.Get()) i->color = state ? engine::Color::White() : engine::Color(0.5f, 0.5f, 0.5f, 1);
}

void SecondaryWeaponsUIHandler::Awake() {
    secondaryWeapons.clear();
    for (SecondaryWeapon* weapon : engine::World::Current()->FindObjectsOfType<SecondaryWeapon>())
        secondaryWeapons.emplace_back(weapon);
    // The pool has to be initialised before the loop requests units from it.
    weaponSlotsPool.Initialize();
    for (const auto& h : secondaryWeapons) {
        SecondaryWeapon* weapon = h.Get();
        if (!weapon || !weapon->HasUISlot()) continue;
        engine::Handle<SecondaryWeaponSlot> slot = weaponSlotsPool.RequestUnit(nullptr, true, false);
        SecondaryWeaponSlot* s = slot.Get();
        if (!s) continue;
        // The weapon has to be set before Init, which does nothing without one.
        s->SetData(weapon);
        s->Init();
        displayedSlots.push_back(slot);
    }
    if (!displayedSlots.empty())
        if (engine::GameObject* view = slotsScrollViewGO.Get()) view->SetActive(true);
}

ENGINE_REGISTER(SecondaryWeaponSlot) {
    using T = SecondaryWeaponSlot;
    type.Name("SecondaryWeaponSlot")
        .Base<engine::Component>()
        .Field("uieg", &T::uieg, "shows and hides the slot with its animation")
        .Field("icon", &T::icon, "the weapon's icon")
        .Field("loader", &T::loader, "the cooldown's radial loader")
        .Field("counterTxt", &T::counterTxt, "the whole seconds left")
        .Field("pulseIcon", &T::pulseIcon, "a copy of the icon that grows and shrinks on firing")
        .Method("ShowSlot", &T::ShowSlot)
        .Method("HideSlot", &T::HideSlot);
}

// The pool is registered as a type of its own because the handler below exposes one as a field.
ENGINE_REGISTER(NorvoKit::DynamicPool<SecondaryWeaponSlot>) {
    NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.SecondaryWeaponSlot");
}

// The weapon and slot lists are not fields, as Awake fills them from the world and the pool.
ENGINE_REGISTER(SecondaryWeaponsUIHandler) {
    using T = SecondaryWeaponsUIHandler;
    type.Name("SecondaryWeaponsUIHandler")
        .Base<engine::Component>()
        .Field("weaponSlotsPool", &T::weaponSlotsPool, "the pool of weapon slots")
        .Field("slotsScrollViewGO", &T::slotsScrollViewGO, "the view holding the row; switched on once a slot exists");
}
