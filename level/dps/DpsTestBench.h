#pragma once
// The weapon test scene's bench: it registers the scene's target dummies with the live-enemy
// registry (they have no AI and never fall: the bench heals them back), and its buttons step
// through the roster's heroes (the scene is built again around the next hero, without touching
// the saved selection) and through the held hero's weapon templates.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

class CharacterAttacker;
class Enemy;
class PlayableCharactersContainer;

class DpsTestBench : public engine::Component {
public:
    engine::Handle<CharacterAttacker> characterAttacker;
    engine::Handle<PlayableCharactersContainer> heroes;
    std::vector<engine::Handle<Enemy>> dummies;
    engine::Handle<engine::Text> heroText;    // the hero's name
    engine::Handle<engine::Text> weaponText;  // the held template's name and rank
    std::string sceneFile = "DpsTest";             // reloaded around the next hero

    // The hero the bench shows, kept across the scene's reloads.
    static inline int shownHero = -1;

    void Start() override;
    void Update() override;

    void NextHero() { StepHero(1); }
    void PreviousHero() { StepHero(-1); }
    void NextWeapon() { StepWeapon(1); }
    void PreviousWeapon() { StepWeapon(-1); }
    // Builds the scene again around the hero at that roster index.
    void ShowHero(int index);
    // Holds the hero's template at that index.
    void ShowWeapon(int index);

private:
    void StepHero(int step);
    void StepWeapon(int step);
    void ShowNames();
    int heldIndex_ = 0;
};
