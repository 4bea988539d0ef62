/*
 * Turns a hero's property into a text and bar fractions, using the display cap and the value at
 * the top level that Limits supplies. SetItemProperty has to come first, because refreshing and
 * predicting both need the hero it stores. Damage takes a detour through GetDPSRange, which asks
 * WeaponAt for sample weapons built on first need and kept until the hero changes. Limits and
 * WeaponAt share reported_, so one logged fault silences the other until a property is set again.
 */
#include "meta/items/CharacterPropertyViewer.h"

#include "combat/weapons/Weapon.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "engine/math/Mathf.h"
#include "meta/items/NumberText.h"

// The match is on the display name's text, so renaming that property in the data turns its row
// into a plain one.
bool CharacterPropertyViewer::IsDamage() const {
    const UpgradableItemPropertyData* d = itemProperty.PropertyData.Get();
    return d && d->DisplayName() == "Damage";
}

// The hero is stored before the base call, so any refresh made there already sees the new one. An
// item that is not a hero gives a null character, and RefreshData then stops after hiding the
// prediction.
void CharacterPropertyViewer::SetItemProperty(const UpgradableProperty& property, UpgradableItemData* item) {
    reported_ = false;
    character = engine::Handle<PlayableCharacter>(dynamic_cast<PlayableCharacter*>(item));
    ItemPropertyViewer::SetItemProperty(property, item);
}

// Writes cap and top only when it returns true; callers start both at zero and draw empty bars
// otherwise. A cap object found in the scene is kept in propertiesCap, so the search is not
// repeated.
bool CharacterPropertyViewer::Limits(float& cap, float& top) {
    PlayableCharacter* hero = character.Get();
    const UpgradableItemPropertyData* data = itemProperty.PropertyData.Get();
    CharacterPropertiesCap* caps = propertiesCap.Get();
    // A panel placed from a template cannot name the scene's caps: it uses the scene's one.
    if (!caps)
        if (engine::World* world = engine::World::Current())
            if ((caps = world->FindObjectOfType<CharacterPropertiesCap>(true))) propertiesCap = caps;
    NorvoKit::ScriptableFloat* capSF = caps && data ? caps->GetPropertyCap(data) : nullptr;
    // The missing cap is tested first because a later test reads its value. A cap equal to
    // VisualCut is refused since Bar would divide by zero.
    std::string fault;
    if (!capSF) fault = "has no display cap";
    else if (hero && hero->LevelCap() == -1) fault = "belongs to a hero without a level cap";
    else if (capSF->GetValue() == itemProperty.VisualCut) fault = "has a display cap equal to its bar's start";
    else if (!itemProperty.propertyEquation) fault = "has no equation";
    if (!fault.empty()) {
        if (!reported_)
            engine::Log::Error("CharacterPropertyViewer: " + (hero ? hero->Describe() : std::string("a hero")) + " property " +
                                   (data ? data->DisplayName() : std::string("?")) + " " + fault + "; its bars stay empty.",
                               GetGameObject());
        reported_ = true;
        return false;
    }
    cap = capSF->GetValue();
    // The equation counts levels from zero: a level cap of 20 is read at 19.
    top = itemProperty.propertyEquation->ValueAt(static_cast<float>(hero->LevelCap() - 1));
    return true;
}

// Damage is measured from zero, other properties from VisualCut. Damage of 150 against a cap of
// 600 fills 0.25; another property at 150 with a cut of 100 and a cap of 300 gives 50 / 200, also
// 0.25.
float CharacterPropertyViewer::Bar(float value, float cap) const {
    return IsDamage() ? value / cap : (value - itemProperty.VisualCut) / (cap - itemProperty.VisualCut);
}

// Both copies are children of the holder, so destroying it removes them too. Emptying weaponsOf_
// makes the next WeaponAt call build again.
void CharacterPropertyViewer::ClearWeapons() {
    if (engine::GameObject* holderObject = weaponHolder_.Get()) if (engine::World* world = engine::World::Current()) world->Destroy(holderObject);
    weaponHolder_ = {};
    w0_ = w3_ = {};
    weaponsOf_ = {};
}

Weapon* CharacterPropertyViewer::WeaponAt(size_t index) {
    PlayableCharacter* hero = character.Get();
    if (!hero) return nullptr;
    if (weaponsOf_.Get() != hero) {
        ClearWeapons();
        // Recorded before the templates are looked at, so a hero without a usable first template
        // is tried once; later calls return null without building.
        weaponsOf_ = character;
        const auto& templates = hero->GetWeaponTemplates();
        if (templates.empty() || !templates[0].Get()) return nullptr;
        // A switched-off holder: the copies are built but never woken.
        engine::GameObject* holderObject = engine::GameObject::Create("WeaponSamples");
        holderObject->SetActive(false);
        holderObject->GetTransform()->SetParent(GetTransform(), false);
        weaponHolder_ = engine::Handle<engine::GameObject>(holderObject);
        auto build = [&](size_t i) -> Weapon* {
            if (i >= templates.size() || !templates[i].Get()) return nullptr;
            engine::GameObject* copy = engine::Instantiate(templates[i].Get(), holderObject->GetTransform());
            // The true argument includes inactive objects, which is needed because the holder is
            // switched off.
            return copy ? copy->GetComponentInChildren<Weapon>(true) : nullptr;
        };
        w0_ = engine::Handle<Weapon>(build(0));
        w3_ = engine::Handle<Weapon>(build(3));
        if (w0_.Get() && !w3_.Get() && !reported_) {
            engine::Log::Error("CharacterPropertyViewer: " + hero->Describe() +
                                   " property Damage: the hero has no fourth weapon; damage shows as the base.",
                               GetGameObject());
            reported_ = true;
        }
    }
    // Any index other than 0 gives the fourth weapon.
    return index == 0 ? w0_.Get() : w3_.Get();
}

// Both weapons are needed for the mean: if they give 200 and 400 at this base damage, the first
// number is 300. With either missing, the base damage itself is returned. The second number puts
// the top-level base damage through the same steps and is 0 when Limits fails.
std::pair<float, float> CharacterPropertyViewer::GetDPSRange(float baseDamage) {
    float cap = 0, top = 0;
    const bool limits = Limits(cap, top);
    Weapon* w0 = WeaponAt(0);
    Weapon* w3 = WeaponAt(3);
    if (w0 && w3) return {(w0->GetDPS(baseDamage) + w3->GetDPS(baseDamage)) / 2, limits ? (w0->GetDPS(top) + w3->GetDPS(top)) / 2 : 0};
    return {baseDamage, limits ? top : 0};
}

// Hiding the prediction first means a refresh also ends a preview. A failed Limits empties the
// bars only; the value text is still written.
void CharacterPropertyViewer::RefreshData() {
    SetPredictionDataVisibility(false);
    if (!character.Get()) return;
    const float value = CurrentValue();
    float cap = 0, top = 0;
    const bool limits = Limits(cap, top);
    const UpgradableItemPropertyData* data = itemProperty.PropertyData.Get();
    auto set = [](const engine::Handle<engine::Slider>& s, float v) {
        if (engine::Slider* slider = s.Get()) slider->SetValueWithoutNotify(v);
    };
    if (IsDamage()) {
        const auto [dps, maxDps] = GetDPSRange(value);
        // Halves go to the even neighbour: 12.5 shows as 12 and 13.5 as 14.
        if (engine::Text* t = propertyCurrValueTxt.Get()) t->SetText(std::to_string(engine::Mathf::RoundHalfEven(dps)));
        set(propertyProgressBar, limits ? Bar(dps, cap) : 0);
        set(capSlider, limits ? Bar(maxDps, cap) : 0);
    } else {
        if (engine::Text* t = propertyCurrValueTxt.Get())
            t->SetText(items::NumberText(value) + (data ? data->PropertyPostfix() : std::string()));
        set(propertyProgressBar, limits ? Bar(value, cap) : 0);
        set(capSlider, limits ? Bar(top, cap) : 0);
    }
}

void CharacterPropertyViewer::ShowPredictionData(float predicted) {
    auto set = [](const engine::Handle<engine::Slider>& s, float v) {
        if (engine::Slider* slider = s.Get()) slider->SetValueWithoutNotify(v);
    };
    // An exact match means the upgrade changes nothing, so the preview is hidden and its bar
    // emptied.
    if (predicted == CurrentValue()) {
        SetPredictionDataVisibility(false);
        set(predictedPropertyProgressBar, 0);
        return;
    }
    SetPredictionDataVisibility(true);
    if (!character.Get()) return;
    float cap = 0, top = 0;
    const bool limits = Limits(cap, top);
    if (IsDamage()) {
        // Only the first number is used: a prediction does not move the top-level value, so
        // capSlider is left as RefreshData set it.
        const float dps = GetDPSRange(predicted).first;
        if (engine::Text* t = propertyPredictedValueTxt.Get()) t->SetText(std::to_string(engine::Mathf::RoundHalfEven(dps)));
        set(predictedPropertyProgressBar, limits ? Bar(dps, cap) : 0);
    } else {
        if (engine::Text* t = propertyPredictedValueTxt.Get()) t->SetText(items::NumberText(predicted));
        set(predictedPropertyProgressBar, limits ? Bar(predicted, cap) : 0);
    }
}

ENGINE_REGISTER(CharacterPropertyViewer) {
    using T = CharacterPropertyViewer;
    type.Name("CharacterPropertyViewer")
        .Base<ItemPropertyViewer>()
        .Field("propertyProgressBar", &T::propertyProgressBar, "the current value against the display cap")
        .Field("predictedPropertyProgressBar", &T::predictedPropertyProgressBar, "the predicted value against it")
        .Field("capSlider", &T::capSlider, "the value at the top level against it")
        .Field("propertiesCap", &T::propertiesCap, "the display caps");
}
