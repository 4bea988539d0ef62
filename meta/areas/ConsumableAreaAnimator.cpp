/*
 * Turns the events of a ConsumableArea into visuals. OnEnable subscribes to the area and OnDisable
 * undoes it; between the two, a level start stores the level's first requirement in
 * currLvlRequirement and redraws. Each drain step runs the Animating and UpdatingUI routines in
 * sequence, one step at a time, while enter, exit and maximum level blend the frame colour in a
 * routine of their own. The base class leaves the step routines and UpdateUI empty, and the fill
 * variant overrides UpdatingUI and UpdateUI to draw the remaining amount and the paid share.
 */
#include "meta/areas/ConsumableAreaAnimator.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

void ConsumableAreaBaseAnimator::Awake() {
    if (!consumableArea) consumableArea = engine::Handle<ConsumableArea>(GetComponent<ConsumableArea>());
}

// The handlers are virtual, so registering the base members also reaches a subclass's overrides.
// Every pair added here needs its match in OnDisable, or a disabled animator would go on reacting.
void ConsumableAreaBaseAnimator::OnEnable() {
    ConsumableArea* a = consumableArea.Get();
    if (!a) return;
    a->OnEntered.AddListener(this, &ConsumableAreaBaseAnimator::OnEntered);
    a->OnExited.AddListener(this, &ConsumableAreaBaseAnimator::OnExited);
    a->OnConsumableAreaLevelStarted.AddListener(this, &ConsumableAreaBaseAnimator::OnLevelStarted);
    a->OnStepCompleted.AddListener(this, &ConsumableAreaBaseAnimator::OnStepCompleted);
    a->OnConsumableAreaCompleted.AddListener(this, &ConsumableAreaBaseAnimator::OnLevelCompleted);
    a->OnRequirementsFulfilled.AddListener(this, &ConsumableAreaBaseAnimator::OnRequirementsFulfilled);
    a->OnRequirementsUnFulfilled.AddListener(this, &ConsumableAreaBaseAnimator::OnRequirementsUnFulfilled);
    a->OnMaxLevelReached.AddListener(this, &ConsumableAreaBaseAnimator::OnMaxLevelReached);
    // Remembers the area actually subscribed to, so OnDisable detaches from that one even if
    // consumableArea is pointed elsewhere meanwhile.
    listened_ = consumableArea;
}

void ConsumableAreaBaseAnimator::OnDisable() {
    if (ConsumableArea* a = listened_.Get()) {
        a->OnEntered.RemoveListener(this, &ConsumableAreaBaseAnimator::OnEntered);
        a->OnExited.RemoveListener(this, &ConsumableAreaBaseAnimator::OnExited);
        a->OnConsumableAreaLevelStarted.RemoveListener(this, &ConsumableAreaBaseAnimator::OnLevelStarted);
        a->OnStepCompleted.RemoveListener(this, &ConsumableAreaBaseAnimator::OnStepCompleted);
        a->OnConsumableAreaCompleted.RemoveListener(this, &ConsumableAreaBaseAnimator::OnLevelCompleted);
        a->OnRequirementsFulfilled.RemoveListener(this, &ConsumableAreaBaseAnimator::OnRequirementsFulfilled);
        a->OnRequirementsUnFulfilled.RemoveListener(this, &ConsumableAreaBaseAnimator::OnRequirementsUnFulfilled);
        a->OnMaxLevelReached.RemoveListener(this, &ConsumableAreaBaseAnimator::OnMaxLevelReached);
    }
    listened_.Reset();
    // Routines end with their host; the marks would otherwise drop every later step.
    animatingIEnum = {};
    switchingFrameColorEnum = {};
}

void ConsumableAreaBaseAnimator::OnLevelStarted() {
    ConsumableArea* a = consumableArea.Get();
    LevelRequirements* level = a ? a->GetCurrentLevelRequirements() : nullptr;
    // Points into the area's own table, so later redraws see the amounts as they are paid. It is
    // replaced at each level start and is null for a level without requirements; swapping the
    // area's table would leave it dangling until then.
    currLvlRequirement = level && !level->requirements.empty() ? &level->requirements.front() : nullptr;
    UpdateUI();
}

// Both defaults finish at once; a subclass overrides them to give a step some length or something
// to draw.
engine::Routine ConsumableAreaBaseAnimator::Animating() { co_return; }
engine::Routine ConsumableAreaBaseAnimator::UpdatingUI() { co_return; }

// The animation plays to its end before the numbers change. The mark is cleared last, so a step
// counts as running until its redraw is done.
engine::Routine ConsumableAreaBaseAnimator::RunStep() {
    co_await Animating();
    co_await UpdatingUI();
    animatingIEnum = {};
}

void ConsumableAreaBaseAnimator::StartAnimation() {
    // A dropped step loses no progress: the redraw reads the requirement's current amounts, so the
    // next one drawn includes it.
    if (animatingIEnum.IsValid()) return;
    // Marked first: a step whose routines end at once clears the mark inside the start.
    animatingIEnum = engine::RoutineHandle{~uint64_t{0}};
    engine::RoutineHandle h = StartRoutine(RunStep());
    // If RunStep already ended inside StartRoutine, the mark is empty here and must stay so;
    // storing the handle of a finished routine would block every later step.
    if (animatingIEnum.IsValid()) animatingIEnum = h;
}

void ConsumableAreaBaseAnimator::OnMaxLevelReached() {
    if (engine::GameObject* r = requirementContainer.Get()) r->SetActive(false);
    if (engine::GameObject* m = maxLevelContainer.Get()) m->SetActive(true);
    if (NorvoKit::ScaleMotionControl* ind = fulfillmentIndicator.Get()) ind->Hide(false);
    // Also stops a blend towards the enter or exit colour that is still running, which would
    // otherwise go on writing over this one.
    SwitchFrameColor(maxLevelColor);
}

void ConsumableAreaBaseAnimator::OnRequirementsFulfilled() {
    if (NorvoKit::ScaleMotionControl* ind = fulfillmentIndicator.Get()) ind->Show(false);
}

void ConsumableAreaBaseAnimator::OnRequirementsUnFulfilled() {
    if (NorvoKit::ScaleMotionControl* ind = fulfillmentIndicator.Get()) ind->Hide(false);
}

// Looks for a Graphic first and a ShapeRenderer second, in the same order as SetFrameColor, so the
// colour read and the colour written belong to the same component.
engine::Color ConsumableAreaBaseAnimator::FrameColor() const {
    engine::GameObject* o = frameImg.Get();
    if (!o) return engine::Color::White();
    if (auto* g = o->GetComponent<engine::Graphic>()) return g->color;
    if (auto* s = o->GetComponent<engine::ShapeRenderer>()) return s->color;
    return engine::Color::White();
}

void ConsumableAreaBaseAnimator::SetFrameColor(engine::Color color) {
    engine::GameObject* o = frameImg.Get();
    if (!o) return;
    if (auto* g = o->GetComponent<engine::Graphic>()) g->color = color;
    else if (auto* s = o->GetComponent<engine::ShapeRenderer>()) s->color = color;
}

// Progress is measured from the start time rather than counted in frames, so the blend lasts
// equally long at any frame rate. After 0.06 s of 0.15 s the frame is 40% of the way to its
// target.
engine::Routine ConsumableAreaBaseAnimator::BlendFrame(engine::Color from, engine::Color to) {
    const double start = engine::Time::TimeAsDouble();
    for (;;) {
        const float elapsed = static_cast<float>(engine::Time::TimeAsDouble() - start);
        if (elapsed >= kColorBlend) break;
        SetFrameColor(engine::Color::Lerp(from, to, elapsed / kColorBlend));
        co_await engine::NextFrame{};
    }
    // The loop ends before writing a full blend, so the exact target colour is set here.
    SetFrameColor(to);
    switchingFrameColorEnum = {};
}

void ConsumableAreaBaseAnimator::SwitchFrameColor(engine::Color targetColor) {
    // Only one blend may write the frame at a time. The new one starts from the colour now on
    // screen, so leaving halfway through an enter blend causes no jump.
    if (switchingFrameColorEnum.IsValid()) StopRoutine(switchingFrameColorEnum);
    switchingFrameColorEnum = StartRoutine(BlendFrame(FrameColor(), targetColor));
}

// This is how a drain step reaches the screen: RunStep awaits it after the animation, while a
// level start calls UpdateUI directly.
engine::Routine ConsumbaleAreaFillAnimator::UpdatingUI() {
    UpdateUI();
    co_await ConsumableAreaBaseAnimator::UpdatingUI();
}

void ConsumbaleAreaFillAnimator::UpdateUI() {
    const Requirement* r = currLvlRequirement;
    // Nothing is drawn until a level start has supplied a requirement.
    if (!r) return;
    const std::string remaining = engine::Format("{0}", r->GetRemainingAmount());
    // The interface text is preferred; the world text is used only when the object has no
    // interface text.
    if (engine::GameObject* t = remainingRequirementTxt.Get()) {
        if (auto* text = t->GetComponent<engine::Text>()) text->SetText(remaining);
        else if (auto* world = t->GetComponent<engine::WorldText>()) world->text = remaining;
    }
    // A requirement of nothing is paid in full: a full bar, never a division by zero.
    const int target = r->GetTargetAmount();
    // The paid share is kept within 0 and 1: 30 paid of 120 gives 0.25. The casts to float matter,
    // since dividing the integers would give 0 until the target is reached.
    fillAmount = target > 0 ? std::clamp(static_cast<float>(r->GetCurrentAmount()) / static_cast<float>(target), 0.0f, 1.0f) : 1.0f;
    engine::GameObject* bar = fillBar.Get();
    if (auto* image = bar ? bar->GetComponent<engine::UiImage>() : nullptr) {
        image->fillAmount = fillAmount;
    } else if (bar) {
        // Without an image the bar is a world shape: x takes the paid share itself, so a full bar
        // has a local x scale of 1, while y and z keep their values.
        engine::Transform* tr = bar->GetTransform();
        engine::Vector3 s = tr->LocalScale();
        tr->SetLocalScale({fillAmount, s.y, s.z});
    }
}

ENGINE_REGISTER(ConsumableAreaBaseAnimator) {
    using T = ConsumableAreaBaseAnimator;
    // The routine marks and currLvlRequirement are left out because they describe a running
    // animation and are filled in by the area's events.
    type.Name("ConsumableAreaBaseAnimator")
        .Base<engine::Component>()
        .Field("enterColor", &T::enterColor, "the frame while the player is inside")
        .Field("exitColor", &T::exitColor, "the frame while the player is away")
        .Field("maxLevelColor", &T::maxLevelColor, "the frame once the area is maxed out")
        .Field("frameImg", &T::frameImg, "the frame: an object with a UI.Image or an Engine.ShapeRenderer")
        .Field("fulfillmentIndicator", &T::fulfillmentIndicator, "pops up while the player can pay the rest")
        .Field("requirementContainer", &T::requirementContainer, "shown until the maximum level")
        .Field("maxLevelContainer", &T::maxLevelContainer, "shown at the maximum level")
        .Field("consumableArea", &T::consumableArea, "the area; the one on this object when empty");
}

ENGINE_REGISTER(ConsumbaleAreaFillAnimator) {
    using T = ConsumbaleAreaFillAnimator;
    // fillAmount is not registered, as each UpdateUI works it out again from the requirement.
    type.Name("ConsumbaleAreaFillAnimator")
        .Base<ConsumableAreaBaseAnimator>()
        .Field("remainingRequirementTxt", &T::remainingRequirementTxt, "the first requirement's remaining units: an object with a UI.Text or an Engine.WorldText")
        .Field("fillBar", &T::fillBar, "the paid share: an object with a UI.Image (its fill), or a world shape (scaled along x)");
}
