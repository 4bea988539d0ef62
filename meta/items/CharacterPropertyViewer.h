#pragma once
// CharacterPropertyViewer: a hero screen's stat row: value, predicted value and bars scaled
// against the property's display cap, the cap bar showing the value at the hero's top level. The
// hero's Damage is shown as damage per second: the mean of its first and fourth weapons' damage
// per second at that base damage (each weapon read from a copy of its template built switched
// off, so nothing of it runs). Data limits (a property without a display cap, a cap equal to the
// bar's start, a hero without a level cap or with fewer than four weapon templates) are reported
// once, naming the hero and the property; the bars then stay empty and damage shows as the base.

#include "combat/hero/PlayableCharacter.h"
#include "combat/hero/PlayableCharactersContainer.h"
#include "engine/ui/Slider.h"
#include "meta/items/ItemStatsDisplayer.h"

class Weapon;

class CharacterPropertyViewer : public ItemPropertyViewer {
public:
    engine::Handle<engine::Slider> propertyProgressBar;
    engine::Handle<engine::Slider> predictedPropertyProgressBar;
    engine::Handle<engine::Slider> capSlider;
    engine::Handle<CharacterPropertiesCap> propertiesCap;
    engine::Handle<PlayableCharacter> character;

    void SetItemProperty(const UpgradableProperty& property, UpgradableItemData* item) override;
    void RefreshData() override;
    void ShowPredictionData(float predictedValue) override;

    // (damage per second, at the top level) for a base damage.
    std::pair<float, float> GetDPSRange(float baseDamage);

private:
    bool IsDamage() const;
    // The display cap C and the value at the top level E; false (reported once) when the data
    // cannot give bars.
    bool Limits(float& cap, float& top);
    float Bar(float value, float cap) const;
    Weapon* WeaponAt(size_t index);
    void ClearWeapons();
    engine::Handle<engine::GameObject> weaponHolder_;
    engine::Handle<Weapon> w0_, w3_;
    engine::Handle<PlayableCharacter> weaponsOf_;
    bool reported_ = false;
};
