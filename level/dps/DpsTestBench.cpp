/*
 * Keeps the dummies standing and turns button presses into a change of hero or weapon. A hero step
 * stores its choice in static variables and loads the scene again, so the choice outlives this
 * component; a weapon step writes the attacker's shared index and leaves the scene as it is. Both
 * wrap round at the ends of their lists, and ShowNames then prints what the bench believes is
 * shown.
 */
#include "level/dps/DpsTestBench.h"

#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/PlayableCharactersContainer.h"
#include "combat/hero/PlayerSkinner.h"
#include "engine/data/Registry.h"
#include "engine/scene/SceneManager.h"
#include "kit/core/ScriptableFloat.h"
#include "level/enemies/Enemy.h"

namespace {
// The remainder of a negative number is negative in C++, hence the added count: -1 of 5 gives -1,
// then 4, and 5 of 5 gives 0. An empty list gives 0 instead of a division by zero.
int Wrap(int value, int count) { return count > 0 ? ((value % count) + count) % count : 0; }
}  // namespace

void DpsTestBench::Start() {
    // Done in Start because EnemiesTracker's Awake empties the live-enemy registry: a dummy
    // registered before that would be lost.
    for (const auto& d : dummies)
        if (Enemy* e = d.Get()) e->SetIsTargetable(true);
    CharacterAttacker* a = characterAttacker.Get();
    NorvoKit::ScriptableFloat* index = a ? a->heldWeaponIndexSF.Get() : nullptr;
    heldIndex_ = index ? static_cast<int>(index->GetValue()) : 0;
    // Only a negative shownHero, as in the first run, takes the saved selection. After a reload it
    // holds the hero stepped to, which must not be overwritten here.
    if (PlayableCharactersContainer* roster = heroes.Get(); roster && shownHero < 0)
        shownHero = roster->GetSelectedCharacterIndex();
    ShowNames();
}

// With a maximum of 100, a dummy at 50 is left alone and one at 49 is healed.
void DpsTestBench::Update() {
    // Dummies stand for ever: back to full health before a weapon can bring one down.
    for (const auto& d : dummies)
        if (Enemy* e = d.Get())
            if (NorvoKit::Healthy* h = e->GetHealthyTarget(); h && h->GetCurHealth() < 0.5f * h->GetMaxHealth())
                h->Heal(h->GetMaxHealth(), true);
}

void DpsTestBench::StepHero(int step) {
    PlayableCharactersContainer* roster = heroes.Get();
    if (!roster) return;
    ShowHero(Wrap(shownHero + step, static_cast<int>(roster->GetAllPlayableCharacters().size())));
}

void DpsTestBench::ShowHero(int index) {
    shownHero = index;
    // Written before the load, so the new scene finds the override whenever it reads it.
    PlayerSkinner::developerHeroOverride = index;
    engine::SceneManager::LoadSceneFile("scenes/" + sceneFile + ".scene.json");
}

void DpsTestBench::StepWeapon(int step) {
    CharacterAttacker* a = characterAttacker.Get();
    if (!a) return;
    ShowWeapon(Wrap(heldIndex_ + step, static_cast<int>(a->weapons.size())));
}

void DpsTestBench::ShowWeapon(int index) {
    CharacterAttacker* a = characterAttacker.Get();
    NorvoKit::ScriptableFloat* number = a ? a->heldWeaponIndexSF.Get() : nullptr;
    // Without the shared index the weapon cannot be changed, so heldIndex_ stays too and the text
    // does not run ahead of the hero.
    if (!number) return;
    heldIndex_ = index;
    number->Set(static_cast<float>(index));
    ShowNames();
}

void DpsTestBench::ShowNames() {
    PlayableCharactersContainer* roster = heroes.Get();
    PlayableCharacter* hero = roster ? roster->GetCharacter(shownHero) : nullptr;
    if (engine::Text* t = heroText.Get()) t->SetText(hero ? hero->GetName() : std::string("-"));
    CharacterAttacker* a = characterAttacker.Get();
    // heldIndex_ comes from a shared number or a caller and is not checked before this point;
    // outside the list the name becomes a dash.
    const engine::Template* held = a && heldIndex_ >= 0 && heldIndex_ < static_cast<int>(a->weapons.size())
                                       ? a->weapons[static_cast<size_t>(heldIndex_)].Get()
                                       : nullptr;
    std::string name = held ? held->Path() : std::string("-");
    // Keeps what follows the last slash, so "a/b/Name" shows as "Name"; a path without a slash
    // stays whole.
    if (const size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    // The index counts from 0 and the display from 1: index 0 of 6 templates reads "1/6".
    if (engine::Text* t = weaponText.Get())
        t->SetText(std::to_string(heldIndex_ + 1) + "/" + std::to_string(a ? a->weapons.size() : 0) + "  " + name);
}

ENGINE_REGISTER(DpsTestBench) {
    using T = DpsTestBench;
    type.Name("DpsTestBench")
        .Base<engine::Component>()
        .Field("characterAttacker", &T::characterAttacker, "the hero's weapon holder")
        .Field("heroes", &T::heroes, "the roster stepped through")
        .Field("dummies", &T::dummies, "the target dummies, registered at the first frame and kept standing")
        .Field("heroText", &T::heroText, "shows the hero's name")
        .Field("weaponText", &T::weaponText, "shows the held template's rank and name")
        .Field("sceneFile", &T::sceneFile, "the scene built again around the next hero")
        .Method("NextHero", &T::NextHero)
        .Method("PreviousHero", &T::PreviousHero)
        .Method("NextWeapon", &T::NextWeapon)
        .Method("PreviousWeapon", &T::PreviousWeapon);
}
