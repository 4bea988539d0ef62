#include "rewards/endscreen/ExperienceWidgets.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "kit/ui/widgets/InfoPopup.h"

namespace expwidgets {

float Fill(float experience, float required) { return required > 0 ? experience / required : 1.0f; }

}  // namespace expwidgets

namespace {

engine::Color LerpUnclamped(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// ---- LevelXPBar -------------------------------------------------------------------------------

void LevelXPBar::OnEnable() {
    if (NorvoKit::ScriptableFloat* xp = xpSF.Get()) xpListener_ = xp->OnChange.AddListener(this, &LevelXPBar::OnXPChange);
    if (ScriptableFloatsEquationLink* link = levelXPLink.Get())
        levelListener_ = link->OnLevelUp.AddListener(this, &LevelXPBar::OnLevelChange);
    // Back on screen after being switched off: the bar catches up with what it missed.
    if (started_) OnLevelChange();
}

void LevelXPBar::OnDisable() {
    if (NorvoKit::ScriptableFloat* xp = xpSF.Get()) xp->OnChange.RemoveListener(xpListener_);
    if (ScriptableFloatsEquationLink* link = levelXPLink.Get()) link->OnLevelUp.RemoveListener(levelListener_);
    xpListener_ = levelListener_ = 0;
}

void LevelXPBar::Start() {
    if (engine::Transform* skull = skullIMG.Get()) defaultSkullScale = skull->LocalScale();
    if (engine::UiImage* flash = barFlashIMG.Get()) defaultFlashColor = flash->color;
    started_ = true;
    OnLevelChange();
}

void LevelXPBar::OnLevelChange() {
    if (ScriptableFloatsEquationLink* link = levelXPLink.Get()) curRequiredXP = static_cast<float>(link->GetRequiredExp());
    OnXPChange(true);
}

float LevelXPBar::Target() {
    NorvoKit::ScriptableFloat* xp = xpSF.Get();
    return expwidgets::Fill(xp ? xp->GetValue() : 0, curRequiredXP);
}

void LevelXPBar::Restart(engine::RoutineHandle& handle, engine::Routine routine) {
    if (handle.IsValid()) StopRoutine(handle);
    handle = StartRoutine(std::move(routine));
}

void LevelXPBar::OnXPChange(bool immediate) {
    engine::Slider* slider = bar.Get();
    if (immediate) {
        if (changingXPEnum.IsValid()) StopRoutine(changingXPEnum);
        changingXPEnum = {};
        if (slider) slider->SetValue(Target());
        return;
    }
    if (!IsActiveAndEnabled()) return;
    Restart(changingXPEnum, C_ChangingXPBar(slider ? slider->Value() : 0, Target()));
    Restart(flashingXPEnum, C_FlashingXPBar());
    Restart(animatingSkullEnum, C_AnimatingSkull());
}

engine::Routine LevelXPBar::C_ChangingXPBar(float from, float to) {
    for (float elapsed = 0; elapsed < barDuration;) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::DeltaTime();
        const float e = NorvoKit::MotionEquations::GetEaseFloat(std::min(1.0f, elapsed / barDuration), barEasing);
        if (engine::Slider* s = bar.Get()) s->SetValue(from + (to - from) * e);
    }
    if (engine::Slider* s = bar.Get()) s->SetValue(to);
}

engine::Routine LevelXPBar::C_TweenFlash(engine::Color from, engine::Color to, float duration, const NorvoKit::EasingType* easing) {
    for (float elapsed = 0; elapsed < duration;) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::DeltaTime();
        const float e = NorvoKit::MotionEquations::GetEaseFloat(std::min(1.0f, elapsed / duration), *easing);
        if (engine::UiImage* img = barFlashIMG.Get()) img->color = LerpUnclamped(from, to, e);
    }
    if (engine::UiImage* img = barFlashIMG.Get()) img->color = to;
}

engine::Routine LevelXPBar::C_TweenSkull(engine::Vector3 from, engine::Vector3 to, float duration, const NorvoKit::EasingType* easing) {
    for (float elapsed = 0; elapsed < duration;) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::DeltaTime();
        const float e = NorvoKit::MotionEquations::GetEaseFloat(std::min(1.0f, elapsed / duration), *easing);
        if (engine::Transform* t = skullIMG.Get()) t->SetLocalScale(engine::Vector3::LerpUnclamped(from, to, e));
    }
    if (engine::Transform* t = skullIMG.Get()) t->SetLocalScale(to);
}

engine::Routine LevelXPBar::C_FlashingXPBar() {
    engine::UiImage* flash = barFlashIMG.Get();
    if (!flash) co_return;
    co_await C_TweenFlash(flash->color, targetFlashColor, flashInDuration, &flashInEasing);
    co_await C_TweenFlash(targetFlashColor, defaultFlashColor, flashOutDuration, &flashOutEasing);
}

engine::Routine LevelXPBar::C_AnimatingSkull() {
    engine::Transform* skull = skullIMG.Get();
    if (!skull) co_return;
    skull->SetLocalScale(defaultSkullScale);
    co_await C_TweenSkull(defaultSkullScale, targetScale, skullUpDuration, &skullUpEasing);
    co_await C_TweenSkull(targetScale, defaultSkullScale, skullDownDuration, &skullDownEasing);
}

// ---- LevelExpCircularBar ----------------------------------------------------------------------

void LevelExpCircularBar::OnEnable() {
    if (ScriptableFloatsEquationLink* l = link.Get()) {
        exp = l->GetExperienceScriptableFloat();
        lvl = l->GetLevelScriptableFloat();
    }
    if (engine::UiImage* fill = expProgress.Get()) fill->fillAmount = Target();
    RefreshLevelText();
    RefreshTitle();
    engine::Handle<LevelExpCircularBar> self(this);
    locale_.Follow([self] {
        if (LevelExpCircularBar* w = self.Get()) w->RefreshTitle();
    });
    if (NorvoKit::ScriptableFloat* e = exp.Get()) expListener_ = e->OnChange.AddListener(this, &LevelExpCircularBar::OnExpChange);
    if (NorvoKit::ScriptableFloat* l = lvl.Get()) lvlListener_ = l->OnChange.AddListener(this, &LevelExpCircularBar::OnLevelChange);
    if (NorvoKit::UI::QButton* b = btn.Get()) clickListener_ = b->m_OnClick.AddListener(this, &LevelExpCircularBar::ShowHint);
}

void LevelExpCircularBar::OnDisable() {
    locale_.Stop();
    if (NorvoKit::ScriptableFloat* e = exp.Get()) e->OnChange.RemoveListener(expListener_);
    if (NorvoKit::ScriptableFloat* l = lvl.Get()) l->OnChange.RemoveListener(lvlListener_);
    // Removed again on every disable, so one click opens one dialog however often the home shows.
    if (NorvoKit::UI::QButton* b = btn.Get()) b->m_OnClick.RemoveListener(clickListener_);
    expListener_ = lvlListener_ = clickListener_ = 0;
}

float LevelExpCircularBar::Target() {
    NorvoKit::ScriptableFloat* e = exp.Get();
    const ScriptableFloatsEquationLink* l = link.Get();
    return expwidgets::Fill(e ? e->GetValue() : 0, l ? static_cast<float>(l->GetRequiredExp()) : 0);
}

void LevelExpCircularBar::RefreshTitle() {
    if (engine::Text* t = titleTxt.Get()) t->SetText(displayName.GetLocalizedString());
}

void LevelExpCircularBar::RefreshLevelText() {
    NorvoKit::ScriptableFloat* l = lvl.Get();
    if (engine::Text* t = lvlTxt.Get(); t && l) t->SetText(engine::Format("{0}", l->GetValue()));
}

void LevelExpCircularBar::OnExpChange(bool) {
    const engine::UiImage* fill = expProgress.Get();
    if (progressEnum.IsValid()) StopRoutine(progressEnum);
    progressEnum = StartRoutine(C_Progress(fill ? fill->fillAmount : 0, Target()));
}

void LevelExpCircularBar::OnLevelChange(bool) {
    RefreshLevelText();
    if (levelUpEnum.IsValid()) StopRoutine(levelUpEnum);
    levelUpEnum = StartRoutine(C_LevelUp());
}

engine::Routine LevelExpCircularBar::C_Progress(float from, float to) {
    for (float elapsed = 0; elapsed < kFillSeconds;) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::DeltaTime();
        if (engine::UiImage* fill = expProgress.Get()) fill->fillAmount = from + (to - from) * (elapsed / kFillSeconds);
    }
    if (engine::UiImage* fill = expProgress.Get()) fill->fillAmount = to;
}

engine::Routine LevelExpCircularBar::C_LevelUp() {
    const float half = kPulseSeconds / 2;
    for (float elapsed = 0; elapsed < kPulseSeconds;) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::DeltaTime();
        const float t = elapsed < half ? elapsed / half : std::max(0.0f, 2 - elapsed / half);
        const float s = 1 + (kPulseScale - 1) * t;
        if (engine::Text* txt = lvlTxt.Get()) txt->GetTransform()->SetLocalScale({s, s, s});
    }
    if (engine::Text* txt = lvlTxt.Get()) txt->GetTransform()->SetLocalScale({1, 1, 1});
}

engine::Routine LevelExpCircularBar::HideAfter(engine::Handle<engine::UIElement> element, float delay) {
    co_await engine::WaitForSeconds(delay);
    if (engine::UIElement* e = element.Get()) e->Hide();
}

void LevelExpCircularBar::ShowHint() {
    if (InfoPopup* popup = InfoPopup::Instance())
        popup->Display(displayName.GetLocalizedString(), hintMessage.GetLocalizedString(), "Ok", {}, "Cancel", {}, true);
}

// ---- PlayerLevelBar ---------------------------------------------------------------------------

void PlayerLevelBar::OnEnable() {
    ScriptableFloatsEquationLink* link = playerLevelEquationLink.Get();
    NorvoKit::ScriptableFloat* experience = link ? link->GetExperienceScriptableFloat() : nullptr;
    if (!experience) return;
    listened_ = experience;
    listener_ = experience->OnChange.AddListener(this, &PlayerLevelBar::OnExperienceChange);
    Refresh();
}

void PlayerLevelBar::OnDisable() {
    if (NorvoKit::ScriptableFloat* experience = listened_.Get()) experience->OnChange.RemoveListener(listener_);
    listened_.Reset();
    listener_ = 0;
}

void PlayerLevelBar::Start() { Refresh(); }

void PlayerLevelBar::Refresh() {
    ScriptableFloatsEquationLink* link = playerLevelEquationLink.Get();
    NorvoKit::ScriptableFloat* experience = link ? link->GetExperienceScriptableFloat() : nullptr;
    NorvoKit::ScriptableFloat* level = link ? link->GetLevelScriptableFloat() : nullptr;
    if (!experience || !level) return;
    const int l = engine::Mathf::RoundHalfEven(level->GetValue());
    const float exp = experience->GetValue();
    if (engine::UiImage* fill = expFillImg.Get())
        fill->fillAmount = expwidgets::Fill(exp, exp + static_cast<float>(link->GetRequiredExpTo(l + 1)));
    if (engine::Text* t = playerLevelText.Get()) t->SetText(std::to_string(l));
}

// ---- registration -----------------------------------------------------------------------------

ENGINE_REGISTER(LevelXPBar) {
    using T = LevelXPBar;
    type.Name("LevelXPBar")
        .Base<engine::Component>()
        .Field("levelXPLink", &T::levelXPLink, "the run's experience-to-level link")
        .Field("xpSF", &T::xpSF, "the experience shown")
        .Field("bar", &T::bar)
        .Field("barDuration", &T::barDuration, "seconds of the slide")
        .Field("barEasing", &T::barEasing)
        .Field("skullIMG", &T::skullIMG, "the skull beside the bar")
        .Field("skullUpDuration", &T::skullUpDuration)
        .Field("skullUpEasing", &T::skullUpEasing)
        .Field("skullDownDuration", &T::skullDownDuration)
        .Field("skullDownEasing", &T::skullDownEasing)
        .Field("targetScale", &T::targetScale, "the skull's pulse scale (x mirrored)")
        .Field("barFlashIMG", &T::barFlashIMG, "the overlay that flashes on a gain")
        .Field("targetFlashColor", &T::targetFlashColor)
        .Field("flashInDuration", &T::flashInDuration)
        .Field("flashInEasing", &T::flashInEasing)
        .Field("flashOutDuration", &T::flashOutDuration)
        .Field("flashOutEasing", &T::flashOutEasing)
        .Method("OnLevelChange", &T::OnLevelChange);
}

ENGINE_REGISTER(LevelExpCircularBar) {
    using T = LevelExpCircularBar;
    type.Name("LevelExpCircularBar")
        .Base<engine::Component>()
        .Field("link", &T::link, "the experience-to-level link shown")
        .Field("titleTxt", &T::titleTxt)
        .Field("lvlTxt", &T::lvlTxt)
        .Field("expProgress", &T::expProgress, "the round fill")
        .Field("btn", &T::btn, "opens the hint")
        .Field("displayName", &T::displayName)
        .Field("hintMessage", &T::hintMessage)
        .Field("exp", &T::exp, "taken from the link when it is set")
        .Field("lvl", &T::lvl, "taken from the link when it is set")
        .Method("ShowHint", &T::ShowHint);
}

ENGINE_REGISTER(PlayerLevelBar) {
    using T = PlayerLevelBar;
    type.Name("PlayerLevelBar")
        .Base<engine::Component>()
        .Field("playerLevelEquationLink", &T::playerLevelEquationLink, "the player's experience-to-level link")
        .Field("expFillImg", &T::expFillImg)
        .Field("playerLevelText", &T::playerLevelText)
        .Method("Refresh", &T::Refresh);
}
